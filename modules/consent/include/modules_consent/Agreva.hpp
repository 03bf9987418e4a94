#pragma once
// The data-usage consent module: asks once per installation whether the
// player's data may be used for personalised ads, and keeps the answer. The
// module asks nothing itself; the game puts its own question on screen while
// the answer is Unknown and hands the answer back through SetUserConsent.
#include <memory>
#include <string>

#include "engine_core/Event.hpp"
#include "modules_framework/Module.hpp"
#include "modules_framework/ModuleConfig.hpp"

namespace modules {

enum class UserConsent : int { Unknown = 0, Yes = 1, No = 2 };
const char* ToString(UserConsent consent);

struct AgrevaConfig : ModuleConfig {
    // Stored-settings key of the answer (an integer, 1 yes, 2 no).
    std::string storageKey = "AgrevaUserConsent";
};

class Agreva : public Module {
public:
    static constexpr const char* kConfigPath = "Configs/AgrevaConfig";

    Agreva();
    ~Agreva() override;

    // The live consent module of the process, or null.
    static Agreva* Instance();

    // The stored answer; Unknown until the player has answered (a stored value
    // that is neither yes nor no reads as Unknown, so the question comes again).
    modules::UserConsent UserConsent() const;
    // Stores an answer and announces it. Unknown is refused: an answer, once
    // given, is only ever replaced by another answer.
    void SetUserConsent(modules::UserConsent answer);
    // The ads module's question: may ads be personalised?
    bool PersonalisedAdsAllowed() const { return UserConsent() == modules::UserConsent::Yes; }

    // Raised on every stored change of the answer.
    engine::Event<modules::UserConsent>& ConsentChanged() { return _changed; }

    const std::string& StorageKey() const;

protected:
    void OnInitialize(CompleteFn complete) override;

private:
    engine::Event<modules::UserConsent> _changed;
};

void RegisterConsentTypes();

}  // namespace modules
