/*
 * Window and tray operations go through a Recorder, which notes the name and then, looking that
 * name up, waits on a gate or throws; otherwise the call ends at once. A test sets the names and
 * state fields, lets the code under test call, and checks the records. Events go the other way:
 * raise() hands them to the handler that was set. The dialogs have a gate of their own, so that an
 * answer can be given later, and the settings just keep values in memory.
 */
#pragma once

// Stand-ins for the runner's window and tray services, the dialogs and the
// settings, recording what the tray manager asks of them. An operation can
// be made to hang (until release()) or to fail.

#include "app/core/method_channel_client.h"
#include "app/shell/exit_policy.h"
#include "app/shell/shell_services.h"

#include <coroutine>
#include <set>
#include <string>
#include <vector>

namespace qelmor::testing {

// Holds coroutines until opened.
class Gate {
public:
    // Not being ready at any time, it suspends each coroutine that waits, even if open() has run
    // before: opening lets through those waiting now and does not leave the gate open.
    struct Awaitable {
        Gate& gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting_.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaitable wait() { return Awaitable{*this}; }
    void open() {
        // The list is taken out first because a resumed coroutine may wait again at once. It then
        // joins the new list and stays for the next open(), and the loop's iterators are not
        // disturbed.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto handle : waiting)
            handle.resume();
    }
    size_t waiting() const { return waiting_.size(); }

private:
    std::vector<std::coroutine_handle<>> waiting_;
};

// Operations by name; hanging and failing ones by name too.
class Recorder {
public:
    std::vector<std::string> calls;
    std::set<std::string> hanging;
    std::set<std::string> failing;
    Gate gate;

    // The order is record, hang, fail. With "hide" in both sets, the call is noted, waits for
    // gate.open() and then throws. `failing` is looked up after the wait, so a test can still
    // choose the outcome while the call hangs. The name is taken by value because the coroutine
    // can outlive the caller's string.
    QCoro::Task<void> run(std::string name) {
        calls.push_back(name);
        if (hanging.count(name) > 0) {
            Gate::Awaitable wait = gate.wait();
            co_await wait;
        }
        if (failing.count(name) > 0) throw app::ChannelError("failed", name + " failed");
    }
    bool called(const std::string& name) const {
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    // Counts calls made, including those that then hung or failed.
    size_t count(const std::string& name) const { return std::count(calls.begin(), calls.end(), name); }
};

// restore(), show() and minimize() change the state before the recorded operation runs, so the new
// state shows even if that operation hangs or fails.
class FakeWindow final : public app::WindowService {
public:
    Recorder recorder;
    bool visible = true;
    bool minimized = false;
    EventHandler handler;

    QCoro::Task<void> ensureInitialized() override { return recorder.run("ensureInitialized"); }
    QCoro::Task<void> waitUntilReadyToShow(app::WindowOptions) override {
        return recorder.run("waitUntilReadyToShow");
    }
    QCoro::Task<void> setTitleBarStyle(std::string, bool) override {
        return recorder.run("setTitleBarStyle");
    }
    QCoro::Task<void> setResizable(bool) override { return recorder.run("setResizable"); }
    QCoro::Task<void> setMinimizable(bool) override { return recorder.run("setMinimizable"); }
    QCoro::Task<void> setMaximizable(bool) override { return recorder.run("setMaximizable"); }
    // The argument is part of the recorded name, so `hanging` and `failing` need the full text,
    // such as "setPreventClose(true)".
    QCoro::Task<void> setPreventClose(bool value) override {
        return recorder.run(value ? "setPreventClose(true)" : "setPreventClose(false)");
    }
    QCoro::Task<bool> isVisible() override {
        co_await recorder.run("isVisible");
        // Read after the operation, so a hanging query reports the state at its release, not at
        // the call.
        co_return visible;
    }
    QCoro::Task<bool> isMinimized() override {
        co_await recorder.run("isMinimized");
        co_return minimized;
    }
    QCoro::Task<void> restore() override {
        minimized = false;
        return recorder.run("restore");
    }
    QCoro::Task<void> show() override {
        visible = true;
        return recorder.run("show");
    }
    // Here the state follows the operation: while "hide" hangs, or once it has failed, the window
    // still counts as visible.
    QCoro::Task<void> hide() override {
        co_await recorder.run("hide");
        visible = false;
    }
    QCoro::Task<void> focus() override { return recorder.run("focus"); }
    QCoro::Task<void> minimize() override {
        minimized = true;
        return recorder.run("minimize");
    }
    QCoro::Task<void> setAlwaysOnTop(bool value) override {
        return recorder.run(value ? "setAlwaysOnTop(true)" : "setAlwaysOnTop(false)");
    }
    QCoro::Task<void> destroy() override { return recorder.run("destroy"); }
    void setEventHandler(EventHandler h) override { handler = std::move(h); }

    void raise(const std::string& event) {
        // With no handler set, the event is dropped.
        if (handler) handler(event);
    }
};

class FakeTray final : public app::TrayService {
public:
    Recorder recorder;
    bool available = true;
    std::vector<std::vector<app::TrayMenuItem>> menus;
    EventHandler handler;

    QCoro::Task<bool> isAvailable() override {
        co_await recorder.run("isAvailable");
        co_return available;
    }
    QCoro::Task<void> setIcon(std::string) override { return recorder.run("setIcon"); }
    QCoro::Task<void> setToolTip(std::string) override { return recorder.run("setToolTip"); }
    QCoro::Task<void> setContextMenu(std::vector<app::TrayMenuItem> items) override {
        // Kept before the operation runs, so a menu whose setting hangs or fails is in the list
        // too.
        menus.push_back(items);
        return recorder.run("setContextMenu");
    }
    QCoro::Task<void> popUpContextMenu() override { return recorder.run("popUpContextMenu"); }
    QCoro::Task<void> destroy() override { return recorder.run("destroy"); }
    void setEventHandler(EventHandler h) override { handler = std::move(h); }

    void raise(app::TrayEvent event, const std::string& key = {}) {
        if (handler) handler(event, key);
    }
    // Reads the latest menu, and gives an empty string when none was set. That menu must have at
    // least one item.
    std::string firstLabel() const { return menus.empty() ? std::string() : menus.back().front().label; }
};

class FakeDialogs final : public app::ShellDialogPresenter {
public:
    int closeDialogsOpened = 0;
    int aboutDialogsOpened = 0;
    bool failToShow = false;
    Gate gate;
    app::CloseDialogResult pending;

    QCoro::Task<app::CloseDialogResult> showCloseDialog() override {
        // Thrown before the count goes up. As this is a coroutine, the exception reaches the
        // caller when the task is awaited, not at the call.
        if (failToShow) throw std::runtime_error("no window to open in");
        ++closeDialogsOpened;
        Gate::Awaitable wait = gate.wait();
        co_await wait;
        co_return pending;
    }
    void showAboutDialog() override { ++aboutDialogsOpened; }

    bool open() const { return gate.waiting() > 0; }
    // The result is stored first because open() resumes the waiting dialog within the call, and
    // that reads `pending`. Several open dialogs would all get the same result.
    void answer(app::CloseDialogResult result) {
        pending = result;
        gate.open();
    }
};

class FakeSettings final : public app::ExitActionSettings {
public:
    app::ExitAction action = app::ExitAction::askUser;
    std::vector<app::ExitAction> stored;

    app::ExitAction exitAction() const override { return action; }
    QCoro::Task<void> setExitAction(app::ExitAction value) override {
        action = value;
        // The list tells a setting to the same value apart from no call, which `action` alone
        // cannot.
        stored.push_back(value);
        co_return;
    }
};

} // namespace qelmor::testing
