/*
 * Sets up the app's native side inside this process and turns its asynchronous calls into blocking
 * ones. Both call and runOnPlatform hand work over, then wait on a future for at most timeout_;
 * when that runs out they set timedOut_, which is not cleared again. The owner has to look at that
 * flag before destroying the session, as the destructor waits for the platform thread.
 */
#include "tools/qelmorctl/native_session.h"

#include "engine/method_channel.h"
#include "platform/windows/windows_api.h"
#include "runner/logic/display_mode.h"
#include "runner/logic/display_mode_channel.h"
#include "runner/logic/plugin_registration.h"

#include <future>

namespace qelmor::ctl {

NativeSession::NativeSession(std::chrono::milliseconds timeout) : timeout_(timeout) {
    plugins_ = std::make_unique<runner::PluginHost>(hub_.nativeMessenger());
    runner::registerPlugins(*plugins_, runner::nativePluginBindings());
    displayMode_ = std::make_unique<runner::DisplayModeChannel>(
        hub_.nativeMessenger(), runner::displayModeRoutines(platform::windows::DefaultWindowsApi()));
}

NativeSession::~NativeSession() {
    // Channel and plug-ins go on the thread that runs their handlers, as the
    // runner does it.
    platform_.post([this] {
        displayMode_.reset();
        plugins_.reset();
    });
    platform_.stop();
    // Once the posted task has run, both pointers are null and these resets do nothing.
    displayMode_.reset();
    plugins_.reset();
}

std::optional<engine::MethodReply> NativeSession::call(const std::string& channel, const std::string& method,
                                                       const engine::EncodableValue& arguments) {
    // Shared with the reply callback, which may still run after a timeout.
    auto promise = std::make_shared<std::promise<engine::MethodReply>>();
    std::future<engine::MethodReply> reply = promise->get_future();
    engine::MethodChannel(hub_.appMessenger(), channel)
        .invokeMethod(method, arguments,
                      [promise](engine::MethodReply answer) { promise->set_value(std::move(answer)); });
    if (reply.wait_for(timeout_) != std::future_status::ready) {
        timedOut_ = true;
        return std::nullopt;
    }
    return reply.get();
}

bool NativeSession::runOnPlatform(std::function<void()> work) {
    // After a timeout the task can still run, so it shares ownership of the promise; whatever work
    // holds by reference must outlive this call too.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    platform_.post([work = std::move(work), done] {
        work();
        done->set_value();
    });
    if (finished.wait_for(timeout_) != std::future_status::ready) {
        timedOut_ = true;
        return false;
    }
    return true;
}

} // namespace qelmor::ctl
