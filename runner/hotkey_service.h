#pragma once

#include "engine/binary_messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"
#include "platform/windows/windows_api.h"
#include "runner/logic/hotkey_channel.h"

#include <QObject>
#include <QWindow>

#include <functional>
#include <memory>

namespace qelmor::runner {

// "shell/hotkeys" on the main window: its calls hop to the UI thread, which
// owns the window RegisterHotKey ties the shortcuts to, and the presses
// (WM_HOTKEY on Windows, the simulated world's on Linux) reach the app from
// there.
class HotkeyService final : public QObject {
    Q_OBJECT
public:
    HotkeyService(engine::TaskRunner& uiRunner, platform::windows::WindowsApi& windows);
    ~HotkeyService() override;

    // Serves the channel for the window from now on.
    void start(engine::BinaryMessenger& nativeMessenger, QWindow& window);

private:
    void pressed(const platform::windows::HotkeyPress& press);

    engine::TaskRunner& uiRunner_;
    platform::windows::WindowsApi& windows_;
    std::unique_ptr<HotkeyChannel> channel_;
    std::unique_ptr<engine::Plugin> calls_;
    // What keeps presses coming: the message filter or the simulation's subscription.
    std::shared_ptr<void> pressSource_;
};

#ifdef Q_OS_WIN
// Hands each WM_HOTKEY of the window to onPress until the result is released
// (hotkey_messages_win32.cpp).
std::shared_ptr<void> WatchHotkeyMessages(platform::windows::WindowHandle window,
                                          std::function<void(const platform::windows::HotkeyPress&)> onPress);
#endif

} // namespace qelmor::runner
