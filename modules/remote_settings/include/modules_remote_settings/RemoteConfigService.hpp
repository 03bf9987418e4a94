#pragma once
#include <optional>
#include <string>

#include "modules_framework/Module.hpp"
#include "modules_remote_settings/RemoteValue.hpp"

namespace modules {

// A remote-config vendor behind the remote-settings module. Follows the module
// lifecycle; Ready() once it completed with Initialized.
class RemoteConfigService : public Module {
public:
    using Module::Module;

    // The value for a key as a field of `type` wants it; nothing (with an error
    // logged) when neither the service nor the defaults know the key.
    virtual std::optional<RemoteValue> GetValue(RemoteValueType type, const std::string& key) = 0;

    // The module's defaults (cache id -> value); set when the service is registered.
    void SetDefaultRemoteVariables(const RemoteVariables* defaults) { _defaultRemoteVariables = defaults; }

protected:
    const RemoteVariables* DefaultRemoteVariables() const { return _defaultRemoteVariables; }

private:
    const RemoteVariables* _defaultRemoteVariables = nullptr;
};

}  // namespace modules
