/*
 * Lets C++ ask for the shell dialogs through signals and, for the close dialog, wait in a
 * coroutine for the answer. showCloseDialog suspends with a Waiter in its own frame and publishes
 * its address in waiter_. An answer, a dismissal or the last host's detach goes through answer(),
 * which stores the result and resumes it. Without an attached host, either request throws.
 */
#include "app/shell/shell_dialogs.h"

#include "app/core/device_utils.h"

#include <QJSEngine>
#include <QSysInfo>

#include <stdexcept>

namespace qelmor::app {

class ShellDialogs::ResultAwaitable {
public:
    ResultAwaitable(ShellDialogs& dialogs, Waiter& waiter) : dialogs_(dialogs), waiter_(waiter) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        waiter_.handle = handle;
        // Set before the signals go out, because closeDialogOpen reads this pointer.
        dialogs_.waiter_ = &waiter_;
        emit dialogs_.closeDialogOpenChanged();
        emit dialogs_.closeDialogRequested();
    }
    void await_resume() const noexcept {}

private:
    ShellDialogs& dialogs_;
    Waiter& waiter_;
};

ShellDialogs& ShellDialogs::instance() {
    static ShellDialogs dialogs;
    return dialogs;
}

ShellDialogs* ShellDialogs::create(QQmlEngine*, QJSEngine*) {
    // The object is a function-local static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QCoro::Task<CloseDialogResult> ShellDialogs::showCloseDialog() {
    if (!hasHost()) throw std::runtime_error("the close dialog has no window to open in");
    // One dialog at a time: a request while one is open leaves that one be.
    if (waiter_ != nullptr) throw std::runtime_error("the close dialog is already open");
    Waiter waiter;
    ResultAwaitable wait(*this, waiter);
    co_await wait;
    co_return waiter.result;
}

QString ShellDialogs::programName() {
    return QString::fromStdString(DeviceUtils::buildVersionData().productName);
}

QString ShellDialogs::programVersion() {
    const DeviceUtils::AppInfo info = DeviceUtils::appInfoFrom(DeviceUtils::buildVersionData());
    const std::string& build = info.at("buildNumber");
    return QString::fromStdString(info.at("version") + (build.empty() ? "" : " (" + build + ")"));
}

QString ShellDialogs::platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::productType();
#endif
}

void ShellDialogs::showAboutDialog() {
    if (!hasHost()) throw std::runtime_error("the About dialog has no window to open in");
    emit aboutDialogRequested();
}

void ShellDialogs::attachHost() {
    ++hosts_;
}

void ShellDialogs::detachHost() {
    // With two hosts attached, the first detach leaves an open dialog waiting; an extra detach
    // cannot push the count below zero.
    if (hosts_ > 0) --hosts_;
    // A dialog that goes with its host closed without a result.
    if (hosts_ == 0) dismissCloseDialog();
}

void ShellDialogs::finishCloseDialog(int choice, bool remember) {
    CloseDialogResult result;
    // The range check relies on cancel being the highest value: 1 stays 1, while 3 or -1 becomes
    // cancel.
    result.action = choice >= 0 && choice <= static_cast<int>(CloseAction::cancel)
                        ? static_cast<CloseAction>(choice)
                        : CloseAction::cancel;
    result.remember = remember;
    answer(result);
}

void ShellDialogs::dismissCloseDialog() {
    answer({CloseAction::cancel, false});
}

void ShellDialogs::answer(CloseDialogResult result) {
    // Cleared before the coroutine resumes, so a repeated answer finds null and the resumed code
    // can open another dialog.
    Waiter* waiter = std::exchange(waiter_, nullptr);
    if (waiter == nullptr) return;
    emit closeDialogOpenChanged();
    waiter->result = result;
    // The Waiter lives in the resumed coroutine's frame and may be gone when this returns, so
    // nothing touches it afterwards.
    waiter->handle.resume();
}

} // namespace qelmor::app
