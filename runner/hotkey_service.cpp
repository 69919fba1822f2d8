#include "runner/hotkey_service.h"

#include "platform/windows/sim/simulated_windows.h"
#include "runner/gui_thread_channel.h"

#include <QPointer>

namespace qelmor::runner {

namespace win = platform::windows;

HotkeyService::HotkeyService(engine::TaskRunner& uiRunner, win::WindowsApi& windows)
    : uiRunner_(uiRunner), windows_(windows) {}

HotkeyService::~HotkeyService() {
    pressSource_.reset();
    calls_.reset();
    channel_.reset();
}

void HotkeyService::start(engine::BinaryMessenger& nativeMessenger, QWindow& window) {
    const win::WindowHandle handle{static_cast<std::uintptr_t>(window.winId())};
    channel_ = std::make_unique<HotkeyChannel>(nativeMessenger, windows_.hotkeys(), handle);
    calls_ = std::make_unique<UiThreadChannel>(
        nativeMessenger, contracts::hotkeys::kChannel, uiRunner_, this,
        UiThreadChannel::Handler([this](const engine::MethodCall& call, engine::MethodResult& result) {
            channel_->handle(call, result);
        }));
#ifdef Q_OS_WIN
    if (windows_.backend() == win::Backend::win32) {
        // Delivered by the event loop on this thread already.
        pressSource_ = WatchHotkeyMessages(handle, [this](const win::HotkeyPress& press) { pressed(press); });
        return;
    }
#endif
    if (auto* simulation = win::sim::AsSimulated(windows_)) {
        // The simulation presses on the thread that asks it to (its control
        // socket's); the channel lives on this one.
        QPointer<HotkeyService> guard(this);
        pressSource_ = std::make_shared<win::DisplayChangeSubscription>(
            simulation->subscribeHotkey([this, guard](const win::HotkeyPress& press) {
                uiRunner_.post([guard, press] {
                    if (guard) guard->pressed(press);
                });
            }));
    }
}

void HotkeyService::pressed(const win::HotkeyPress& press) {
    if (channel_) channel_->onPressed(press);
}

} // namespace qelmor::runner
