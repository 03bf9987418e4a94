#include "engine_data/Register.hpp"
#include "game_flow/Flow.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Services.hpp"

namespace game {

void RegisterServicesTypes() {
    // Bases first (registering twice is harmless).
    RegisterFlowTypes();
    engine::RegisterAudioTypes();
    auto& r = engine::TypeRegistry::Get();
    r.Component<AudioController>("AudioController")
        .Base<BaseController>()
        .Field("musicSources", &AudioController::musicSources)
        .Field("sfxSources", &AudioController::sfxSources);
    r.Component<AudioChecker>("AudioChecker");
    // Clips are authored as content paths ("Audio/Crowd1").
    r.Component<RandomAudioPlayer>("RandomAudioPlayer")
        .Custom(
            "audioClips",
            [](RandomAudioPlayer& p, const engine::Json& j, engine::LoadContext& ctx) {
                if (!j.is_array()) ctx.Fail(std::string("expected a list of clip paths, got ") + j.type_name());
                std::vector<std::shared_ptr<engine::AudioClip>> clips;
                for (const auto& item : j) {
                    if (!item.is_string()) ctx.Fail(std::string("expected a clip path, got ") + item.type_name());
                    auto clip = engine::AudioClip::Load(item.get<std::string>());
                    if (!clip) ctx.Fail("clip not found: " + item.get<std::string>());
                    clips.push_back(std::move(clip));
                }
                p.audioClips = std::move(clips);
            },
            [](const RandomAudioPlayer& p, engine::Json& j, engine::SaveContext&) {
                j = engine::Json::array();
                for (const auto& clip : p.audioClips)
                    if (clip && !clip->Path().empty()) j.push_back(clip->Path());
            });
}

}  // namespace game
