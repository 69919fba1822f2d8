// WM_HOTKEY of the runner's window, read from Qt's native event stream.

#include "runner/hotkey_service.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

namespace qelmor::runner {

namespace {

namespace win = platform::windows;

class HotkeyMessageFilter final : public QAbstractNativeEventFilter {
public:
    HotkeyMessageFilter(win::WindowHandle window, std::function<void(const win::HotkeyPress&)> onPress)
        : window_(window), onPress_(std::move(onPress)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_HOTKEY ||
            reinterpret_cast<std::uintptr_t>(msg->hwnd) != static_cast<std::uintptr_t>(window_))
            return false;
        // WM_HOTKEY: wParam the id, lParam's low word the modifiers, its high word the virtual key.
        win::HotkeyPress press;
        press.window = window_;
        press.id = static_cast<int>(msg->wParam);
        press.chord.modifiers = LOWORD(msg->lParam) & win::kModKeys;
        press.chord.virtualKey = HIWORD(msg->lParam);
        onPress_(press);
        return true;
    }

private:
    win::WindowHandle window_;
    std::function<void(const win::HotkeyPress&)> onPress_;
};

} // namespace

std::shared_ptr<void> WatchHotkeyMessages(win::WindowHandle window,
                                          std::function<void(const win::HotkeyPress&)> onPress) {
    auto filter = std::make_shared<HotkeyMessageFilter>(window, std::move(onPress));
    QCoreApplication::instance()->installNativeEventFilter(filter.get());
    return std::shared_ptr<void>(filter.get(), [filter](void*) mutable {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter.get());
        filter.reset();
    });
}

} // namespace qelmor::runner
