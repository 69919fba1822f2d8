#pragma once

#include "engine/encodable_value.h"
#include "engine/message_hub.h"
#include "engine/standard_method_codec.h"
#include "engine/task_runner.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qelmor::runner {
class DisplayModeChannel;
class PluginHost;
} // namespace qelmor::runner

namespace qelmor::ctl {

// The native side as the runner builds it: a hub whose native handlers run
// on one platform thread, the plug-ins registered through their exports in
// the runner's fixed order, and the runner's display-mode channel, all over
// the process-wide Windows backend. Calls go through the app side of the
// hub, as the app's own are.
class NativeSession {
public:
    explicit NativeSession(std::chrono::milliseconds timeout);
    // Stops the platform thread after the work queued there. Never destroy a
    // session that timed out: its platform thread may still be inside Windows.
    ~NativeSession();

    NativeSession(const NativeSession&) = delete;
    NativeSession& operator=(const NativeSession&) = delete;

    // The reply, or nothing when none came within the timeout.
    std::optional<engine::MethodReply> call(const std::string& channel, const std::string& method,
                                            const engine::EncodableValue& arguments);

    // Runs work on the platform thread, where the plug-ins call Windows;
    // false when it did not finish within the timeout.
    bool runOnPlatform(std::function<void()> work);

    // A call or task did not finish in time.
    bool timedOut() const { return timedOut_; }
    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    std::chrono::milliseconds timeout_;
    bool timedOut_ = false;
    engine::WorkerThreadTaskRunner platform_{"qelmorctl platform"};
    engine::InlineTaskRunner ui_;
    engine::MessageHub hub_{platform_, ui_};
    std::unique_ptr<runner::PluginHost> plugins_;
    std::unique_ptr<runner::DisplayModeChannel> displayMode_;
};

} // namespace qelmor::ctl
