/*
 * Turns focus and pause notices from the application into one observable paused value. Gaining
 * focus or resuming always gives false, while losing focus or pausing asks the replaceable getter,
 * which answers true by default.
 */
#include "modules_framework/PauseStateManager.hpp"

#include <stdexcept>

namespace modules {

namespace {
std::function<bool()>& Getter() {
    static std::function<bool()> getter = [] { return true; };
    return getter;
}
}  // namespace

Subject<bool>& PauseStateManager::Paused() {
    static Subject<bool> paused(false);
    return paused;
}

void PauseStateManager::SetExternalPauseStateGetter(std::function<bool()> getter) {
    // OnApplicationFocus and OnApplicationPause call the getter without a check, so an empty one
    // is refused here.
    if (!getter) throw std::invalid_argument("You cannot set a null external pause state getter");
    Getter() = std::move(getter);
}

void PauseStateManager::OnApplicationFocus(bool hasFocus) { Paused().SetValue(hasFocus ? false : Getter()()); }

void PauseStateManager::OnApplicationPause(bool paused) { Paused().SetValue(paused ? Getter()() : false); }

void PauseStateManager::Reset() {
    Getter() = [] { return true; };
    Paused().SetValue(false);
}

}  // namespace modules
