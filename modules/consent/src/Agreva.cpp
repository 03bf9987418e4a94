#include "modules_consent/Agreva.hpp"

#include "engine_platform/SettingsStore.h"

namespace modules {

namespace {
Agreva* g_live = nullptr;
const std::string kDefaultKey = AgrevaConfig{}.storageKey;
}  // namespace

const char* ToString(UserConsent consent) {
    switch (consent) {
        case UserConsent::Yes: return "Yes";
        case UserConsent::No: return "No";
        case UserConsent::Unknown: break;
    }
    return "Unknown";
}

Agreva::Agreva() : Module("Agreva") { g_live = this; }

Agreva::~Agreva() {
    if (g_live == this) g_live = nullptr;
}

Agreva* Agreva::Instance() { return g_live; }

const std::string& Agreva::StorageKey() const {
    if (auto* config = dynamic_cast<AgrevaConfig*>(Config()); config && !config->storageKey.empty()) return config->storageKey;
    return kDefaultKey;
}

UserConsent Agreva::UserConsent() const {
    // Read from the store every time: it is the one place the answer lives,
    // also when a settings reset deletes it.
    const int stored = engine::Prefs::GetInt(StorageKey(), 0);
    if (stored == static_cast<int>(UserConsent::Yes)) return UserConsent::Yes;
    if (stored == static_cast<int>(UserConsent::No)) return UserConsent::No;
    return UserConsent::Unknown;
}

void Agreva::SetUserConsent(modules::UserConsent answer) {
    if (answer != UserConsent::Yes && answer != UserConsent::No) {
        Logger().Warning("An answer must be yes or no");
        return;
    }
    if (answer == UserConsent()) return;
    engine::Prefs::SetInt(StorageKey(), static_cast<int>(answer));
    engine::Prefs::Save();
    Logger().Info(std::string("User consent: ") + ToString(answer));
    _changed.Raise(answer);
}

void Agreva::OnInitialize(CompleteFn complete) {
    // Nothing to fetch: the answer is local. The question, when it is still
    // open, is the game's to show.
    Logger().Info(std::string("Stored user consent: ") + ToString(UserConsent()));
    complete(InitializationResult::Initialized);
}

}  // namespace modules
