#pragma once
// The attribution service as the game sees it: track an event by its token.
// The services layer installs the real stand-in; until then events are logged.
#include <functional>
#include <string>

namespace game {

struct Attribution {
    using TrackFn = std::function<void(const std::string& token)>;
    static void TrackEvent(const std::string& token);
    static void SetService(TrackFn fn);  // null restores the logging default
};

}  // namespace game
