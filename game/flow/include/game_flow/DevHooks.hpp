#pragma once
// Whether development aids may run: the ads debug menu, the enemies' ragdoll
// key, the scene's debug level and the daily gift's debug panel. They are on
// in development (Debug) builds and on tester devices, and off for players.
namespace game {

class DevHooks {
public:
    static constexpr bool kDevelopmentBuild =
#ifdef LS_DEVELOPMENT_BUILD
        true;
#else
        false;
#endif
    static bool Enabled() { return kDevelopmentBuild || _testerDevice; }
    // Set by the ads facade once the advertising id was checked against the testers list.
    static void SetTesterDevice(bool tester) { _testerDevice = tester; }
    static bool TesterDevice() { return _testerDevice; }

private:
    static inline bool _testerDevice = false;
};

}  // namespace game
