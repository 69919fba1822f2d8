/*
 * Runs a Windows tool on a Qt pool thread while the calling coroutine waits for whichever comes
 * first, the tool's end or the timeout. Both callbacks report into one shared FirstOutcome, which
 * has no lock, so they must run on the same thread as the coroutine. Environment lookups are plain
 * synchronous calls.
 */
#include "app/core/process_launcher.h"

#include "platform/windows/last_error.h"
#include "platform/windows/text.h"
#include "platform/windows/windows_api.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <memory>

namespace qelmor::app {

namespace {

// The first of the tool's end and the timeout wins; the other is ignored.
class FirstOutcome {
public:
    void complete(ProcessOutcome outcome) {
        if (value_) return;
        value_ = std::move(outcome);
        // The handle is cleared before the resume: the coroutine may run to its end inside that
        // call and drop its share of this state, leaving the callback's shared pointer to keep it
        // alive.
        if (waiter_) std::exchange(waiter_, {}).resume();
    }

    // Holds no ownership: the awaiting frame keeps the state alive.
    struct Awaiter {
        FirstOutcome* state;
        bool await_ready() const noexcept { return state->value_.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter_ = handle; }
        ProcessOutcome await_resume() { return std::move(*state->value_); }
    };

private:
    std::optional<ProcessOutcome> value_;
    std::coroutine_handle<> waiter_;
};

} // namespace

QCoro::Task<ProcessOutcome> SeamProcessLauncher::run(std::u16string program,
                                                     std::vector<std::u16string> arguments) {
    platform::windows::ProcessApi& processes = windows_.processes();
    // The program and arguments are copied, as a timeout can end this frame while the worker still
    // runs. The process API is captured by reference and must outlive the worker.
    QFuture<ProcessOutcome> future = QtConcurrent::run([&processes, program, arguments] {
        ProcessOutcome outcome;
        platform::windows::ProcessResult result;
        if (processes.RunProcess(program, arguments, &result)) {
            outcome.started = true;
            outcome.exitCode = result.exitCode;
            outcome.standardOutput = std::move(result.standardOutput);
            outcome.standardError = std::move(result.standardError);
        } else {
            outcome.failure = "unable to start " + platform::windows::Utf16ToUtf8(program) +
                              " (Win32 error " + std::to_string(platform::windows::GetLastError()) + ")";
        }
        return outcome;
    });
    auto first = std::make_shared<FirstOutcome>();
    // The watcher outlives this frame when the timeout wins; it goes once the tool has ended.
    auto* watcher = new QFutureWatcher<ProcessOutcome>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [first, watcher] {
        first->complete(watcher->result());
        watcher->deleteLater();
    });
    // Set only after the connection, so a future that has already finished still gets its signal
    // delivered.
    watcher->setFuture(future);
    TimerHandle timeout = scheduler_.singleShot(timeout_, [first, program] {
        ProcessOutcome outcome;
        outcome.failure = platform::windows::Utf16ToUtf8(program) + " did not exit in time";
        first->complete(std::move(outcome));
    });
    FirstOutcome::Awaiter ended{first.get()};
    ProcessOutcome outcome = co_await ended;
    co_return outcome;
}

std::optional<std::u16string> SeamProcessLauncher::environmentVariable(std::u16string name) {
    platform::windows::ShellApi& shell = windows_.shell();
    const uint32_t needed = shell.GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::u16string value(needed, u'\0');
    const uint32_t written = shell.GetEnvironmentVariableW(name.c_str(), value.data(), needed);
    // The size from the first call counts the terminator, this one does not: for a 7-character
    // value, needed is 8 and written 7. Should the value grow in between, the call returns at
    // least needed and the result is nullopt, as it is for an empty value.
    if (written == 0 || written >= needed) return std::nullopt;
    value.resize(written);
    return value;
}

} // namespace qelmor::app
