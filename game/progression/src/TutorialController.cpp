/*
 * Keeps tutorial steps by key and hands them to whoever listens. Awake makes one controller live
 * and hooks it to the level's triggers, which can ask whether a key exists and then request it.
 * Init fills the map, first from the built-in list and then from the texts asset, so requests find
 * nothing until it has run. Request looks up the key and raises OnOpenTutorial with the step and
 * the optional focus position.
 */
#include "game_progression/TutorialController.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_data/Assets.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

namespace {
// Leaves the slogan empty and the input type at Tap; a different value for either has to come from
// the texts asset.
TutorialData Step(const char* title, const char* description) {
    return TutorialData{title, description, "", TutorialInputType::Tap};
}
constexpr const char* kRevenge = "Take Your Revenge";
}  // namespace

// Built once on the first call and shared from then on, so the returned reference stays valid.
// Init copies from it, and edits to the map never reach this list.
const std::vector<std::pair<std::string, TutorialData>>& TutorialController::BuiltInSteps() {
    static const std::vector<std::pair<std::string, TutorialData>> steps = {
        {"Italy", Step(kRevenge, "Things are not going well in Italy. We need to take care of Marco Russo, who wants to monopolize the entire wine trade")},
        {"America", Step(kRevenge, "We're heading to New York. It seems that Samuel Jr. has decided to take over the area's gas stations. Streets are full of his men!")},
        {"Tropic", Step(kRevenge, "You need to clear the area and kill the dictator Kapule. I found out he's at the port where he runs his smuggling business.")},
        {"Siberia", Step(kRevenge, "Our target is General Ivanov, who runs a mysterious base in Siberia. We have some evidence that he hides some nuclear weapons there.")},
        {"Italy2", Step(kRevenge, "Marco Russo's men are trying to take back the mansion. Stop them before it's too late.")},
        {"America2", Step(kRevenge, "Samuel's men are causing chaos in the city. Take them down.")},
        {"Tropic2", Step(kRevenge, "Kapule's men are working on one last shipment. Stop them before it's too late.")},
        {"Siberia2", Step(kRevenge, "Destroy weapon loaded trucks and burn down the base.")},
        {"City1", Step(kRevenge, "The war between the barons has spread across the city. Kill the leaders one by one.")},
        {"City2", Step(kRevenge, "The police need your help. Help the hostages before they are killed.")},
        {"City3", Step(kRevenge, "Stop the looters around the city and kill their boss.")},
        {"City4", Step(kRevenge, "Samuel Jr's partner is back for revenge! You must stop him!")},
        {"Input", Step("Basic Control", "Guards should be killed. Tap and hold to aim then release to fire.")},
        {"Run", Step("Run!", "Tap and hold to run faster.")},
        {"DoubleKill", Step("Double Kill", "You have limited bullets. Use them carefully. Kill two guards with one shot.")},
        {"CreativeKill", Step("Creative Kill", "Kill your enemies by shooting surrounding items.")},
    };
    return steps;
}

// A second controller destroys its own object and returns before touching the trigger hooks, so
// the first one's hooks stay in place.
void TutorialController::Awake() {
    TutorialController* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<TutorialController>(this);
    // The level's trigger volumes ask whether a step exists, then request it.
    engine::Ref<TutorialController> self(this);
    // Captures a Ref and checks it on every call, so the answer is false once the Ref no longer
    // resolves.
    TutorialTrigger::HasTutorial = [self](const std::string& key) {
        TutorialController* c = self.Get();
        return c && c->GetTutorialData(key) != nullptr;
    };
    // Reads lastFocus when the request arrives, so each request carries the position set at that
    // moment.
    TutorialTrigger::OnTutorialRequested.Add(this, [this](const std::string& key) {
        Request(key, TutorialTrigger::lastFocus);
    });
}

void TutorialController::OnDestroy() {
    // A duplicate removed in Awake fails this test and so leaves the live controller's hook alone.
    if (_instance.Get() == this) {
        _instance = {};
        TutorialTrigger::HasTutorial = nullptr;
    }
}

void TutorialController::Init() {
    // Starting empty means a repeated Init drops keys that came only from an earlier version of
    // the asset.
    TutorialDictionaryData.clear();
    for (const auto& [key, data] : BuiltInSteps()) TutorialDictionaryData[key] = data;
    if (textsAsset.empty()) return;
    // Edited texts replace the built-in ones; a bad file keeps them (the loader logs why).
    std::shared_ptr<TutorialTexts> texts;
    // A failed load is logged and leaves texts null, so the merge below is skipped and the
    // built-in steps remain usable.
    try {
        texts = engine::Assets::LoadConfig<TutorialTexts>(textsAsset);
    } catch (const std::exception& e) {
        GameLogger::LogError(std::string("Tutorial texts not loaded, the built-in steps stay: ") + e.what());
    }
    if (texts) {
        for (const TutorialEntry& e : texts->steps) {
            if (e.key.empty()) {
                GameLogger::LogWarning(textsAsset + ": a tutorial step without a key was skipped");
                continue;
            }
            // Replaces the whole step, not single fields: an entry for "Run" with only a title
            // loses the built-in description. If a key occurs twice in the asset, the later entry
            // wins.
            TutorialDictionaryData[e.key] = TutorialData{e.title, e.description, e.slogan, e.inputType};
        }
    }
}

// Uses find, since operator[] would add an empty step for an unknown key. The pointer dies when
// Init clears the map.
const TutorialData* TutorialController::GetTutorialData(const std::string& key) const {
    auto it = TutorialDictionaryData.find(key);
    return it == TutorialDictionaryData.end() ? nullptr : &it->second;
}

bool TutorialController::Request(const std::string& key, std::optional<engine::Vec3> focus) {
    const TutorialData* data = GetTutorialData(key);
    if (!data) {
        GameLogger::LogWarning("Tutorial data not defined! : " + key);
        return false;
    }
    TutorialData copy = *data;  // handlers may refill the map
    // Handlers get a reference to a local that ends with this call, so one that needs the step
    // later must copy it.
    OnOpenTutorial.Raise(copy, focus);
    return true;
}

}  // namespace game
