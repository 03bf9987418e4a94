#pragma once
// What a scene shows: meshes with materials, the sun, world sprites, and the
// scene-wide lighting a level sets.
#include <memory>
#include <string>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Color.hpp"
#include "engine_render/Mesh.hpp"

namespace engine {

// The pattern a lit surface gets from the shader, in metres on the object.
enum class SurfaceDetail { Plain = 0, Grain = 1, Brick = 2, Concrete = 3, Wood = 4, Metal = 5, Fabric = 6, Ground = 7, Skin = 8 };

struct Material {
    Color color = Color::White;            // multiplied with the texture; alpha used when transparent
    std::shared_ptr<const Image> texture;  // null: plain colour
    std::string texturePath;               // content path the texture came from ("" when set by code)
    Color emission = Color::Black;         // added after lighting
    bool unlit = false;                    // colour as is, no sun or ambient
    bool transparent = false;              // alpha blended, drawn after opaque objects, back to front
    SurfaceDetail detail = SurfaceDetail::Grain;
    bool castShadows = true;               // opaque lit surfaces cast into the sun's shadow map
};

// Draws a mesh (a primitive or a loaded one) with a material.
class MeshRenderer final : public Component {
public:
    PrimitiveType primitive = PrimitiveType::Box;
    std::string meshPath;  // content mesh; wins over `primitive` when set
    Material material;

    // The mesh drawn: the one set by code, else the loaded path, else the primitive.
    std::shared_ptr<const Mesh> GetMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
    const char* TypeName() const override { return "MeshRenderer"; }

private:
    std::shared_ptr<const Mesh> _mesh;
    mutable std::shared_ptr<const Mesh> _loaded;
    mutable std::string _loadedPath;
};

enum class LightType { Directional = 0, Point = 1 };

// The sun (shines along its transform's forward direction) or a lamp (a point light with a range).
class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White;
    float intensity = 1.0f;
    float range = 10.0f;  // point lights: units to where the light has faded out
    const char* TypeName() const override { return "Light"; }
};

// A camera-facing quad in the world (kill badges, markers). Size in world units.
class SpriteRenderer final : public Component {
public:
    std::shared_ptr<const Image> sprite;  // null: plain colour
    std::string spritePath;
    Color color = Color::White;           // alpha fades it
    Vec2 size{1, 1};
    bool faceCamera = true;               // false: the quad follows the transform's rotation
    bool depthTest = true;                // false: drawn over the scene (badges stay readable)
    const char* TypeName() const override { return "SpriteRenderer"; }
};

// Ambient modes keep the numbers level content uses.
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

// Scene-wide lighting, set by a level's lighting component. Static: it
// survives scene loads like the rest of the engine's global state.
struct RenderSettings {
    static inline AmbientMode ambientMode = AmbientMode::Skybox;
    // Flat (and Custom): this colour. Trilight: the colour from above.
    static inline Color ambientLight{0.21f, 0.23f, 0.26f, 1};
    static inline Color ambientEquatorColor{0.11f, 0.12f, 0.13f, 1};
    static inline Color ambientGroundColor{0.05f, 0.04f, 0.03f, 1};
    static inline float ambientIntensity = 1.0f;

    // Exponential squared: visibility = exp(-(density * distance)^2).
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogDensity = 0.01f;

    // The background: one colour, or a gradient from the horizon up to the top.
    // With ambient mode Skybox the ambient light comes from these colours.
    static inline Color skyColor{0.45f, 0.62f, 0.85f, 1};
    static inline Color skyHorizonColor{0.80f, 0.85f, 0.90f, 1};
    static inline bool skyGradient = true;

    // The light used as the sun; when none, the first enabled Light in the scene.
    static inline Ref<Light> sun;

    static void Reset();
};

}  // namespace engine
