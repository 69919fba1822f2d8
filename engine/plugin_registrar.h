#pragma once

#include "engine/binary_messenger.h"

#include <memory>
#include <string>
#include <vector>

namespace qelmor::engine {
class PluginRegistrar;
}

// The handle a plug-in library receives in its C-linkage
// `<Name>PluginRegisterWithRegistrar(QelmorPluginRegistrarRef)` export.
extern "C" {
struct QelmorPluginRegistrar {
    qelmor::engine::PluginRegistrar* registrar;
};
typedef struct QelmorPluginRegistrar* QelmorPluginRegistrarRef;
}

namespace qelmor::engine {

// Base of every plug-in object; the registrar owns it until engine shut-down.
class Plugin {
public:
    virtual ~Plugin() = default;
};

// What a plug-in sees of the engine: the native-side messenger and a place
// to park itself.
class PluginRegistrar {
public:
    PluginRegistrar(BinaryMessenger& messenger, std::string pluginName);
    ~PluginRegistrar();

    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    BinaryMessenger& messenger() { return messenger_; }
    const std::string& pluginName() const { return pluginName_; }

    void addPlugin(std::unique_ptr<Plugin> plugin);

    // The C handle for this registrar, and back.
    QelmorPluginRegistrarRef ref() { return &handle_; }
    static PluginRegistrar* fromRef(QelmorPluginRegistrarRef ref) {
        return ref == nullptr ? nullptr : ref->registrar;
    }

private:
    BinaryMessenger& messenger_;
    std::string pluginName_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
    QelmorPluginRegistrar handle_{this};
};

} // namespace qelmor::engine
