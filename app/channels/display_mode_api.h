#pragma once

#include "app/core/method_channel_client.h"
#include "contracts/display_mode.h"

#include <qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qelmor::app {

// App side of the runner's channel "com.qelmor.desktop/display_mode": the
// Windows display topology, the rotation of one monitor of a mirror group,
// and the runner's change events. Channel errors (ChannelError), the
// not-implemented reply (ChannelNotImplemented) and replies of the wrong
// shape (ChannelError "malformed_reply") reach the caller; none is caught here.
class DisplayModeApi {
public:
    static constexpr const char* kChannelName = contracts::display_mode::kChannel;

    DisplayModeApi(engine::BinaryMessenger& messenger, Scheduler& timers)
        : client_(messenger, kChannelName, timers) {}
    ~DisplayModeApi();

    DisplayModeApi(const DisplayModeApi&) = delete;
    DisplayModeApi& operator=(const DisplayModeApi&) = delete;

    // The mode text as the runner sent it ("mirror", "extend"), nullopt for null.
    QCoro::Task<std::optional<std::string>> getDisplayMode();
    // The reply as a bool; null becomes false.
    QCoro::Task<bool> rotateCloneSecondaryDisplay90(int64_t vendorId, int64_t productId);

    // Receives every "displayModeChanged" event on the UI thread: its
    // argument as text, nullopt when it is not text. Calls are answered with
    // no value, other methods too. An empty function stops listening.
    using ModeChangedHandler = std::function<void(std::optional<std::string> mode)>;
    void setDisplayModeChangedHandler(ModeChangedHandler handler);

private:
    MethodChannelClient client_;
};

} // namespace qelmor::app
