/*
 * Registers the render types with TypeRegistry under their JSON names: Material as a record, then
 * MeshRenderer, Light, SpriteRenderer and ParticleSystem as components. Plain members go through
 * Field, which ties a JSON key to a member pointer. Pictures need two members, the loaded image
 * and the path it came from, so ImageField adds a custom load and save pair for them.
 */
#include "engine_data/Register.hpp"
#include "engine_render/Components.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "engine_render/Renderer.hpp"

namespace engine {

namespace {
// Textures are authored as content image paths ("Sprites/Badge").
template <class T>
void ImageField(TypeRegistry::Builder<T>& b, const std::string& name, std::shared_ptr<const Image> T::*image,
                std::string T::*path) {
    // On load the image and its path are assigned together, so the path names the picture that is
    // held. On save only the path is read: an image assigned from code without a path is written
    // as null.
    b.Custom(
        name,
        [image, path](T& o, const Json& j, LoadContext& ctx) {
            if (j.is_null()) {
                o.*image = nullptr;
                (o.*path).clear();
                return;
            }
            if (!j.is_string()) ctx.Fail(std::string("expected an image path, got ") + j.type_name());
            std::string p = j.get<std::string>();
            // The path is checked before the load, because it comes from content and names what is
            // to be opened.
            if (!Assets::IsSafePath(p)) ctx.Fail("unsafe image path \"" + p + "\"");
            auto img = Assets::LoadImage(p);
            if (!img) ctx.Fail("image not found: " + p);
            o.*image = img;
            o.*path = p;
        },
        [path](const T& o, Json& j, SaveContext&) {
            // Null is the written form of "no picture", and the load half above reads it back as a
            // null image and an empty path.
            if ((o.*path).empty()) j = nullptr;
            else j = o.*path;
        });
}
}  // namespace

void RegisterRenderTypes() {
    auto& r = TypeRegistry::Get();
    auto mat = r.Record<Material>("Material");
    mat.Field("color", &Material::color)
        .Field("emission", &Material::emission)
        .Field("unlit", &Material::unlit)
        .Field("transparent", &Material::transparent)
        .Field("detail", &Material::detail)
        .Field("castShadows", &Material::castShadows);
    // The builder is kept in a named variable because ImageField takes it by non-const reference,
    // which a temporary cannot bind to.
    ImageField(mat, "texture", &Material::texture, &Material::texturePath);

    r.Component<MeshRenderer>("MeshRenderer")
        .Field("primitive", &MeshRenderer::primitive)
        .Field("mesh", &MeshRenderer::meshPath)
        .Field("material", &MeshRenderer::material);

    // Keys need not match member names: "lightType" fills Light::type, as "mesh" fills
    // MeshRenderer::meshPath above. Renaming a key changes what existing content must say;
    // renaming a member does not.
    r.Component<Light>("Light")
        .Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);

    auto sprite = r.Component<SpriteRenderer>("SpriteRenderer");
    sprite.Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("faceCamera", &SpriteRenderer::faceCamera)
        .Field("depthTest", &SpriteRenderer::depthTest);
    ImageField(sprite, "sprite", &SpriteRenderer::sprite, &SpriteRenderer::spritePath);

    r.Component<ParticleSystem>("ParticleSystem")
        .Field("preset", &ParticleSystem::preset)
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("drag", &ParticleSystem::drag)
        .Field("inheritedVelocity", &ParticleSystem::inheritedVelocity)
        .Field("additive", &ParticleSystem::additive)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("seed", &ParticleSystem::seed);
}

}  // namespace engine
