#pragma once
// The service modules of one run of the app: created once at start-up, before
// any scene, and kept until the app quits.
namespace modules {
class Confivo;
class Agreva;
class Ratavo;
}

namespace game {

struct Modules {
    // Creates the remote-settings module with its shipped configuration and its
    // remote-config service. Start-up hooks (the level catalogue, the item
    // database) register their configuration assets after this.
    static void Create();
    // Creates the framework's managers and initialises the modules that ask for it.
    static void Start();
    // The remote-settings module, or null before Create.
    static modules::Confivo* RemoteSettings();
    // The consent and rating-prompt modules, or null before Create.
    static modules::Agreva* Consent();
    static modules::Ratavo* Rating();
    // Only the consent and rating-prompt modules (Create makes them too); for tests.
    static void CreatePlayerModules();
    static void ShutdownPlayerModules();
    static void Shutdown();
};

}  // namespace game
