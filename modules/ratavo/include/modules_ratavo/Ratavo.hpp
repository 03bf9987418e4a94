#pragma once
// The rating-prompt module. RequestJudgement puts the game's starred prompt on
// screen (the view the game registers); the view hands back one of two
// answers. Both answers are stored and reported; there is no store to send a
// player to, so wanting to rate ends in a thank-you inside the game.
#include <functional>
#include <string>
#include <vector>

#include "modules_framework/Module.hpp"
#include "modules_framework/ModuleConfig.hpp"

namespace modules {

enum class RatavoAnswer : int { None = 0, WantToRate = 1, DontWantToRate = 2 };
const char* ToString(RatavoAnswer answer);

struct RatavoConfig : ModuleConfig {};

class Ratavo : public Module {
public:
    static constexpr const char* kConfigPath = "Configs/RatavoConfig";
    // Stored settings: the last answer (RatavoAnswer) and the number of answers.
    static constexpr const char* kAnswerKey = "RatavoAnswer";
    static constexpr const char* kAnswerCountKey = "RatavoAnswerCount";
    // Analytics names of the prompt and its answers.
    static constexpr const char* kShownEvent = "rate_prompt_shown";
    static constexpr const char* kWantEvent = "rate_prompt_want";
    static constexpr const char* kDontWantEvent = "rate_prompt_not_now";

    using ShowFn = std::function<bool()>;  // true when the prompt went on screen
    using ReportFn = std::function<void(const std::string& eventName)>;

    Ratavo();
    ~Ratavo() override;
    static Ratavo* Instance();

    // Shows the prompt once for this call. onDismiss runs when the player has
    // answered, or at once when no view is there to show it. A call while the
    // prompt is open shows nothing more; its onDismiss runs with the open one's.
    void RequestJudgement(std::function<void()> onDismiss);
    // The view's two answers; without an open prompt they change nothing.
    void OnWantToRate();
    void OnDontWantToRate();

    // The game's prompt view. The id removes it again (a view goes with its scene).
    int SetView(ShowFn show);
    void ClearView(int id);
    void SetReporter(ReportFn report) { _report = std::move(report); }

    bool IsPromptOpen() const { return _open; }
    int PromptsShown() const { return _shown; }
    RatavoAnswer LastAnswer() const;

protected:
    void OnInitialize(CompleteFn complete) override;

private:
    void Answer(RatavoAnswer answer, const char* eventName);
    void Report(const char* eventName) const;

    ShowFn _view;
    int _viewId = 0;
    ReportFn _report;
    bool _open = false;
    int _shown = 0;
    std::vector<std::function<void()>> _onDismiss;
};

void RegisterRatavoTypes();

}  // namespace modules
