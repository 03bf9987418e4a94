/*
 * Registers the audio components with the type registry, so scenes can load and save their fields.
 * A source's clip needs custom code: it is stored as a content path, turned into a shared clip by
 * AudioClip::Load and written back from the clip's path.
 */
#include "engine_audio/Audio.hpp"
#include "engine_data/Register.hpp"

namespace engine {

void RegisterAudioTypes() {
    auto& r = TypeRegistry::Get();
    // Clips are authored as content paths ("Audio/Shot").
    r.Component<AudioSource>("AudioSource")
        .Custom(
            "clip",
            [](AudioSource& s, const Json& j, LoadContext& ctx) {
                if (j.is_null()) {
                    s.clip.reset();
                    return;
                }
                if (!j.is_string()) ctx.Fail(std::string("expected a clip path, got ") + j.type_name());
                auto c = AudioClip::Load(j.get<std::string>());
                if (!c) ctx.Fail("clip not found: " + j.get<std::string>());
                s.clip = c;
            },
            [](const AudioSource& s, Json& j, SaveContext&) {
                // A clip made from samples has no path, so it is saved as null and loads back as
                // no clip.
                if (s.clip && !s.clip->Path().empty()) j = s.clip->Path();
                else j = nullptr;
            })
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake);
    r.Component<AudioListener>("AudioListener");
}

}  // namespace engine
