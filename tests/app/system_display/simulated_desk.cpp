/*
 * Joins the app's channel wrappers to the real native display code through two message hubs. A
 * call from the app enters the outer hub, where it is counted and may be answered by an override;
 * otherwise its bytes go on to the inner hub, where the plug-ins and the display-mode channel work
 * on the simulated Windows. Events of the display-mode channel come back from the inner hub to the
 * outer one. Programs are run inline on the same simulation, or parked as a suspended coroutine
 * until the test releases them.
 */
#include "tests/app/system_display/simulated_desk.h"

#include "platform/windows/sim/scenario.h"
#include "platform/windows/text.h"
#include "plugins/common/display_id.h"
#include "plugins/display_tuner_plugin/display_tuner_plugin.h"
#include "plugins/panel_bridge_plugin/panel_bridge_plugin.h"
#include "runner/logic/display_mode.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace qelmor::testing {

// An unknown or broken scenario throws with its name, so the test stops there and does not go on
// with an empty world.
sim::World scenarioWorld(const std::string& name) {
    std::string error;
    std::optional<sim::World> world = sim::BuiltInScenario(name, &error);
    if (!world) throw std::runtime_error("scenario " + name + ": " + error);
    return *world;
}

// Shared by the launcher and the suspended run(), so it stays alive after release() has taken it
// out of held_.
struct InlineProcessLauncher::Held {
    Call call;
    std::optional<app::ProcessOutcome> outcome;
    std::coroutine_handle<> waiter;
};

namespace {

app::ProcessOutcome runNow(platform::windows::WindowsApi& windows, const InlineProcessLauncher::Call& call) {
    app::ProcessOutcome outcome;
    platform::windows::ProcessResult result;
    // A program that cannot start returns early with the failure text, before started and the exit
    // code are filled in. A program that ran and exited with 1 still counts as started.
    if (!windows.processes().RunProcess(call.program, call.arguments, &result)) {
        outcome.failure = "cannot start " + platform::windows::Utf16ToUtf8(call.program);
        return outcome;
    }
    outcome.started = true;
    outcome.exitCode = result.exitCode;
    outcome.standardOutput = result.standardOutput;
    outcome.standardError = result.standardError;
    return outcome;
}

// Points into a Held that the awaiting coroutine owns through its own shared_ptr, so both pointers
// stay valid across the suspension. The outcome must be set before the handle is resumed, because
// await_resume dereferences it unchecked.
struct HeldAwaiter {
    std::optional<app::ProcessOutcome>* outcome;
    std::coroutine_handle<>* waiter;
    bool await_ready() const noexcept { return outcome->has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { *waiter = handle; }
    app::ProcessOutcome await_resume() { return **outcome; }
};

} // namespace

QCoro::Task<app::ProcessOutcome> InlineProcessLauncher::run(std::u16string program,
                                                            std::vector<std::u16string> arguments) {
    Call call{std::move(program), std::move(arguments)};
    // Recorded before the program runs, so a held call already shows up in calls.
    calls.push_back(call);
    if (!hold) co_return runNow(windows_, call);
    std::shared_ptr<Held> held = std::make_shared<Held>();
    held->call = call;
    held_ = held;
    HeldAwaiter awaiter{&held->outcome, &held->waiter};
    app::ProcessOutcome outcome = co_await awaiter;
    co_return outcome;
}

void InlineProcessLauncher::release() {
    // The slot is emptied before the waiter resumes, because the resumed code may launch its next
    // program at once and, with hold still set, park it in held_. Clearing the slot afterwards
    // would lose that second call.
    std::shared_ptr<Held> held = std::move(held_);
    if (!held) return;
    held->outcome = runNow(windows_, held->call);
    // The handle is taken out first so that it cannot be resumed twice.
    std::coroutine_handle<> waiter = std::exchange(held->waiter, {});
    if (waiter) waiter.resume();
}

std::optional<std::u16string> InlineProcessLauncher::environmentVariable(std::u16string name) {
    char16_t buffer[512];
    const uint32_t length = windows_.shell().GetEnvironmentVariableW(name.c_str(), buffer, 512);
    // Zero means the variable is unset or empty. A value that does not fit returns the needed size
    // and leaves the buffer unusable, so at most 511 characters are accepted.
    if (length == 0 || length >= 512) return std::nullopt;
    return std::u16string(buffer, length);
}

SimulatedDesk::SimulatedDesk(sim::World world)
    : ownWindows_(std::make_unique<sim::SimulatedWindows>(std::move(world))), windows(*ownWindows_) {
    start();
}

SimulatedDesk::SimulatedDesk(sim::SimulatedWindows& shared, sim::World world) : windows(shared) {
    // A shared simulation may carry injected failures from an earlier user, so they go before the
    // new world is loaded.
    windows.clearFailures();
    windows.load(std::move(world));
    start();
}

void SimulatedDesk::start() {
    app::setScheduler(&scheduler);
    plugins::panel_bridge::PanelBridgePlugin::RegisterWithRegistrar(panelBridgeRegistrar_, windows);
    plugins::display_tuner::DisplayTunerPlugin::RegisterWithRegistrar(displayTunerRegistrar_, windows);
    displayModeChannel_ = std::make_unique<runner::DisplayModeChannel>(inner_.nativeMessenger(),
                                                                       runner::displayModeRoutines(windows));
    displayChanges_ = windows.subscribeDisplayChange([this](const platform::windows::DisplayChange&) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application != nullptr && QThread::currentThread() != application->thread()) {
            // The queued call may run after the desk is destroyed. The weak pointer is tested
            // before the lambda touches the desk, and it expires together with alive_.
            std::weak_ptr<int> alive = alive_;
            QMetaObject::invokeMethod(
                application,
                [this, alive] {
                    if (!alive.expired() && displayModeChannel_) displayModeChannel_->onDisplayChanged();
                },
                Qt::QueuedConnection);
            return;
        }
        // On the UI thread the change is delivered inside the call that caused it, so a test sees
        // its effect without running an event loop.
        if (displayModeChannel_) displayModeChannel_->onDisplayChanged();
    });
    for (const char* channel : {app::PanelBridgeDisplayApi::kChannelName, app::DisplayTunerApi::kChannelName,
                                app::DisplayModeApi::kChannelName})
        relay(channel);
    // The runner's events travel the other way.
    inner_.appMessenger().setMessageHandler(
        app::DisplayModeApi::kChannelName, [this](engine::ByteBuffer message, engine::BinaryReply reply) {
            outer_.nativeMessenger().send(app::DisplayModeApi::kChannelName, std::move(message),
                                          std::move(reply));
        });
}

SimulatedDesk::~SimulatedDesk() {
    // The subscription goes first because its callback uses the channel that is reset next.
    displayChanges_.reset();
    displayModeChannel_.reset();
    app::setScheduler(nullptr);
}

void SimulatedDesk::relay(const std::string& channel) {
    outer_.nativeMessenger().setMessageHandler(
        channel, [this, channel](engine::ByteBuffer message, engine::BinaryReply reply) {
            const std::optional<engine::MethodCall> call =
                engine::StandardMethodCodec::decodeMethodCall(message.data(), message.size());
            if (call) {
                // Counted before the override lookup, so overridden calls count too. The key is
                // the method name alone, which adds up equal names of different channels. A
                // message that cannot be decoded is forwarded uncounted.
                ++calls_[call->method];
                const auto found = overrides_.find({channel, call->method});
                if (found != overrides_.end()) {
                    const engine::MethodReply answer = found->second(*call);
                    if (const auto* value = std::get_if<engine::EncodableValue>(&answer))
                        return reply(engine::StandardMethodCodec::encodeSuccessEnvelope(*value));
                    if (const auto* error = std::get_if<engine::ErrorReply>(&answer))
                        return reply(
                            engine::StandardMethodCodec::encodeErrorEnvelope(error->code, error->message));
                    // A reply that is neither a value nor an error is sent as "not implemented".
                    return reply(engine::StandardMethodCodec::encodeNotImplementedEnvelope());
                }
            }
            inner_.appMessenger().send(channel, std::move(message), std::move(reply));
        });
}

void SimulatedDesk::override(const std::string& channel, const std::string& method, Override reply) {
    overrides_[{channel, method}] = std::move(reply);
}

int SimulatedDesk::callCount(const std::string& method) const {
    const auto found = calls_.find(method);
    return found == calls_.end() ? 0 : found->second;
}

std::optional<int64_t> displayIdIn(const sim::World& world, const std::string& monitorKey) {
    for (const sim::MonitorSpec& monitor : world.monitors) {
        if (monitor.key != monitorKey) continue;
        // The id is computed from the Windows device name: output 3 becomes \\.\DISPLAY3. It
        // therefore follows the output a monitor is wired to, not the monitor itself.
        return plugins::ComputeDisplayId(u"\\\\.\\DISPLAY" +
                                         platform::windows::Utf8ToUtf16(std::to_string(monitor.output)));
    }
    return std::nullopt;
}

} // namespace qelmor::testing
