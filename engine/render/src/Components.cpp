/*
 * Resolves which mesh a MeshRenderer draws and puts the scene-wide lighting back to its starting
 * values.
 */
#include "engine_render/Components.hpp"

namespace engine {

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
    if (_mesh) return _mesh;
    if (!meshPath.empty()) {
        // The path is remembered even when the load gives null, so a failed path is not asked for
        // again on every call.
        if (_loadedPath != meshPath) {
            _loadedPath = meshPath;
            _loaded = Mesh::Load(meshPath);  // logs once per path when missing
        }
        if (_loaded) return _loaded;
    }
    return Mesh::Primitive(primitive);
}

// Repeats the initialisers in the header, so a changed default must be edited in both places.
void RenderSettings::Reset() {
    ambientMode = AmbientMode::Skybox;
    ambientLight = {0.21f, 0.23f, 0.26f, 1};
    ambientEquatorColor = {0.11f, 0.12f, 0.13f, 1};
    ambientGroundColor = {0.05f, 0.04f, 0.03f, 1};
    ambientIntensity = 1.0f;
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1};
    fogDensity = 0.01f;
    skyColor = {0.45f, 0.62f, 0.85f, 1};
    skyHorizonColor = {0.80f, 0.85f, 0.90f, 1};
    skyGradient = true;
    sun.Reset();
}

}  // namespace engine
