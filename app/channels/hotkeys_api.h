#pragma once

#include "app/core/method_channel_client.h"
#include "contracts/hotkeys.h"

#include <qcorotask.h>

#include <functional>
#include <string>

namespace qelmor::app {

// App side of the runner's channel "shell/hotkeys": system-wide shortcuts
// held by id, and their presses. Channel errors (ChannelError with the
// contract's codes: "hotkey_taken", "bad_args", …) reach the caller.
class HotkeysApi {
public:
    static constexpr const char* kChannelName = contracts::hotkeys::kChannel;

    HotkeysApi(engine::BinaryMessenger& messenger, Scheduler& timers)
        : client_(messenger, kChannelName, timers) {}
    ~HotkeysApi();

    HotkeysApi(const HotkeysApi&) = delete;
    HotkeysApi& operator=(const HotkeysApi&) = delete;

    QCoro::Task<bool> isAvailable();
    // Holds the keys ("Ctrl+Alt+Up") under the id, replacing what it held.
    QCoro::Task<void> registerKeys(int id, std::string keys);
    // Whether the id held a shortcut.
    QCoro::Task<bool> unregisterKeys(int id);

    // Receives the id of every press on the UI thread; an empty function stops listening.
    using PressHandler = std::function<void(int id)>;
    void setPressHandler(PressHandler handler);

private:
    MethodChannelClient client_;
};

} // namespace qelmor::app
