/*
 * Carries one rating prompt from request to answer. RequestJudgement opens the registered view and
 * queues the dismiss callbacks, and the view answers through OnWantToRate or OnDontWantToRate,
 * which both end in Answer. The _open flag decides whether an answer counts and whether a new
 * request joins the waiting ones. Whenever the prompt closes, by answer, by a failed opening or by
 * removal of its view, the queued callbacks run once.
 */
#include "modules_ratavo/Ratavo.hpp"

#include "engine_platform/SettingsStore.h"

namespace modules {

namespace {
Ratavo* g_live = nullptr;
}

const char* ToString(RatavoAnswer answer) {
    switch (answer) {
        case RatavoAnswer::WantToRate: return "WantToRate";
        case RatavoAnswer::DontWantToRate: return "DontWantToRate";
        case RatavoAnswer::None: break;
    }
    return "None";
}

Ratavo::Ratavo() : Module("Ratavo") { g_live = this; }

Ratavo::~Ratavo() {
    // An older instance that dies after a newer one was made must not clear the newer one's
    // pointer.
    if (g_live == this) g_live = nullptr;
}

Ratavo* Ratavo::Instance() { return g_live; }

void Ratavo::OnInitialize(CompleteFn complete) { complete(InitializationResult::Initialized); }

int Ratavo::SetView(ShowFn show) {
    _view = std::move(show);
    // Ids start at 1 and grow with each view, so the id of a replaced view no longer matches in
    // ClearView.
    return ++_viewId;
}

void Ratavo::ClearView(int id) {
    if (id != _viewId) return;  // a newer view took over
    _view = nullptr;
    if (_open) {
        // The prompt went with its scene: nobody can answer it any more.
        _open = false;
        auto waiting = std::move(_onDismiss);
        _onDismiss.clear();
        for (auto& fn : waiting)
            if (fn) fn();
    }
}

void Ratavo::RequestJudgement(std::function<void()> onDismiss) {
    if (_open) {
        _onDismiss.push_back(std::move(onDismiss));
        return;
    }
    if (!_view) {
        Logger().Warning("No rating prompt view: nothing to show");
        if (onDismiss) onDismiss();
        return;
    }
    _onDismiss.push_back(std::move(onDismiss));
    // The prompt counts as open before the view is called, so an answer given from inside _view()
    // is accepted.
    _open = true;
    if (!_view()) {
        Logger().Warning("The rating prompt view could not open");
        _open = false;
        auto waiting = std::move(_onDismiss);
        _onDismiss.clear();
        for (auto& fn : waiting)
            if (fn) fn();
        return;
    }
    ++_shown;
    Report(kShownEvent);
}

void Ratavo::OnWantToRate() { Answer(RatavoAnswer::WantToRate, kWantEvent); }
void Ratavo::OnDontWantToRate() { Answer(RatavoAnswer::DontWantToRate, kDontWantEvent); }

void Ratavo::Answer(RatavoAnswer answer, const char* eventName) {
    if (!_open) {
        Logger().Warning("An answer without an open rating prompt is ignored");
        return;
    }
    // Closing first makes a second answer a no-op and lets a dismiss callback request a new
    // prompt.
    _open = false;
    engine::Prefs::SetInt(kAnswerKey, static_cast<int>(answer));
    engine::Prefs::SetInt(kAnswerCountKey, engine::Prefs::GetInt(kAnswerCountKey, 0) + 1);
    engine::Prefs::Save();
    Logger().Info(std::string("Rating prompt answered: ") + ToString(answer));
    Report(eventName);
    // The list is moved out because a callback may call RequestJudgement, which adds to _onDismiss
    // while this loop runs.
    auto waiting = std::move(_onDismiss);
    _onDismiss.clear();
    for (auto& fn : waiting)
        if (fn) fn();
}

RatavoAnswer Ratavo::LastAnswer() const {
    // Any stored number other than 1 or 2, such as 7, reads as None.
    const int stored = engine::Prefs::GetInt(kAnswerKey, 0);
    if (stored == 1) return RatavoAnswer::WantToRate;
    if (stored == 2) return RatavoAnswer::DontWantToRate;
    return RatavoAnswer::None;
}

void Ratavo::Report(const char* eventName) const {
    if (_report) _report(eventName);
}

}  // namespace modules
