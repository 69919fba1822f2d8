#include "app/shell/shell_channels.h"

#include "app/core/log.h"

#include <stdexcept>

namespace qelmor::app {

namespace {

EncodableValue valueArgument(bool value) {
    return EncodableMap{{EncodableValue("value"), EncodableValue(value)}};
}

const EncodableValue* field(const EncodableValue& arguments, const char* key) {
    const auto* map = arguments.getIf<EncodableMap>();
    if (map == nullptr) return nullptr;
    auto it = map->find(EncodableValue(key));
    return it == map->end() ? nullptr : &it->second;
}

std::string stringField(const EncodableValue& arguments, const char* key) {
    const EncodableValue* value = field(arguments, key);
    const auto* text = value != nullptr ? value->getIf<std::string>() : nullptr;
    return text != nullptr ? *text : std::string();
}

} // namespace

// ---- window manager ----

WindowManagerChannel::WindowManagerChannel(engine::BinaryMessenger& messenger, Scheduler& timers)
    : channel_(messenger, shell_channels::kWindowManager, timers) {}

QCoro::Task<void> WindowManagerChannel::call(std::string method, EncodableValue arguments) {
    co_await channel_.invoke(std::move(method), std::move(arguments));
}

QCoro::Task<bool> WindowManagerChannel::ask(std::string method) {
    const EncodableValue reply = co_await channel_.invoke(method);
    const auto* flag = reply.getIf<bool>();
    if (flag == nullptr)
        throw ChannelError("malformed_reply", method + ": expected a bool, got " + describe(reply));
    co_return *flag;
}

QCoro::Task<void> WindowManagerChannel::setFlag(std::string method, bool value) {
    co_await channel_.invoke(std::move(method), valueArgument(value));
}

QCoro::Task<void> WindowManagerChannel::ensureInitialized() {
    co_await call("ensureInitialized");
}

QCoro::Task<void> WindowManagerChannel::waitUntilReadyToShow(WindowOptions options) {
    EncodableMap arguments{
        {EncodableValue("width"), EncodableValue(options.width)},
        {EncodableValue("height"), EncodableValue(options.height)},
        {EncodableValue("minimumWidth"), EncodableValue(options.minimumWidth)},
        {EncodableValue("minimumHeight"), EncodableValue(options.minimumHeight)},
        {EncodableValue("center"), EncodableValue(options.center)},
        {EncodableValue("alwaysOnTop"), EncodableValue(options.alwaysOnTop)},
        {EncodableValue("fullScreen"), EncodableValue(options.fullScreen)},
        {EncodableValue("skipTaskbar"), EncodableValue(options.skipTaskbar)},
        {EncodableValue("title"), EncodableValue(options.title)},
        {EncodableValue("titleBarStyle"), EncodableValue(options.titleBarStyle)},
    };
    co_await call("waitUntilReadyToShow", std::move(arguments));
}

QCoro::Task<void> WindowManagerChannel::setTitleBarStyle(std::string style, bool windowButtonsVisible) {
    EncodableMap arguments{
        {EncodableValue("titleBarStyle"), EncodableValue(std::move(style))},
        {EncodableValue("windowButtonVisibility"), EncodableValue(windowButtonsVisible)},
    };
    co_await call("setTitleBarStyle", std::move(arguments));
}

QCoro::Task<void> WindowManagerChannel::setResizable(bool value) {
    co_await setFlag("setResizable", value);
}
QCoro::Task<void> WindowManagerChannel::setMinimizable(bool value) {
    co_await setFlag("setMinimizable", value);
}
QCoro::Task<void> WindowManagerChannel::setMaximizable(bool value) {
    co_await setFlag("setMaximizable", value);
}
QCoro::Task<void> WindowManagerChannel::setPreventClose(bool value) {
    co_await setFlag("setPreventClose", value);
}
QCoro::Task<bool> WindowManagerChannel::isVisible() {
    co_return co_await ask("isVisible");
}
QCoro::Task<bool> WindowManagerChannel::isMinimized() {
    co_return co_await ask("isMinimized");
}
QCoro::Task<void> WindowManagerChannel::restore() {
    co_await call("restore");
}
QCoro::Task<void> WindowManagerChannel::show() {
    co_await call("show");
}
QCoro::Task<void> WindowManagerChannel::hide() {
    co_await call("hide");
}
QCoro::Task<void> WindowManagerChannel::focus() {
    co_await call("focus");
}
QCoro::Task<void> WindowManagerChannel::minimize() {
    co_await call("minimize");
}
QCoro::Task<void> WindowManagerChannel::setAlwaysOnTop(bool value) {
    co_await setFlag("setAlwaysOnTop", value);
}
QCoro::Task<void> WindowManagerChannel::destroy() {
    co_await call("destroy");
}

void WindowManagerChannel::setEventHandler(EventHandler handler) {
    if (!handler) {
        channel_.setMethodCallHandler({});
        return;
    }
    channel_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            if (call.method != shell_channels::kWindowEventMethod) {
                result->notImplemented();
                return;
            }
            const std::string name = stringField(call.arguments, "eventName");
            result->success();
            if (!name.empty()) handler(name);
        });
}

// ---- tray icon ----

TrayIconChannel::TrayIconChannel(engine::BinaryMessenger& messenger, Scheduler& timers)
    : channel_(messenger, shell_channels::kTrayIcon, timers) {}

QCoro::Task<void> TrayIconChannel::call(std::string method, EncodableValue arguments) {
    co_await channel_.invoke(std::move(method), std::move(arguments));
}

QCoro::Task<bool> TrayIconChannel::isAvailable() {
    const EncodableValue reply = co_await channel_.invoke("isAvailable");
    const auto* flag = reply.getIf<bool>();
    if (flag == nullptr)
        throw ChannelError("malformed_reply", "isAvailable: expected a bool, got " + describe(reply));
    co_return *flag;
}

QCoro::Task<void> TrayIconChannel::setIcon(std::string path) {
    EncodableMap arguments{{EncodableValue("iconPath"), EncodableValue(std::move(path))}};
    co_await call("setIcon", std::move(arguments));
}

QCoro::Task<void> TrayIconChannel::setToolTip(std::string toolTip) {
    EncodableMap arguments{{EncodableValue("toolTip"), EncodableValue(std::move(toolTip))}};
    co_await call("setToolTip", std::move(arguments));
}

QCoro::Task<void> TrayIconChannel::setContextMenu(std::vector<TrayMenuItem> items) {
    co_await call("setContextMenu", encodeMenu(items));
}

QCoro::Task<void> TrayIconChannel::popUpContextMenu() {
    co_await call("popUpContextMenu");
}

QCoro::Task<void> TrayIconChannel::destroy() {
    co_await call("destroy");
}

EncodableValue TrayIconChannel::encodeMenu(const std::vector<TrayMenuItem>& items) {
    EncodableList list;
    for (const TrayMenuItem& item : items) {
        list.push_back(EncodableMap{
            {EncodableValue("key"), EncodableValue(item.key)},
            {EncodableValue("label"), EncodableValue(item.label)},
            {EncodableValue("type"),
             EncodableValue(item.kind == TrayMenuItem::Kind::separator ? "separator" : "normal")},
            {EncodableValue("disabled"), EncodableValue(item.disabled)},
        });
    }
    return EncodableMap{{EncodableValue("items"), EncodableValue(std::move(list))}};
}

std::vector<TrayMenuItem> TrayIconChannel::decodeMenu(const EncodableValue& arguments) {
    const EncodableValue* items = field(arguments, "items");
    const auto* list = items != nullptr ? items->getIf<EncodableList>() : nullptr;
    if (list == nullptr) throw std::invalid_argument("setContextMenu: \"items\" is not a list");
    // A tray menu has a handful of entries; a huge list is not one.
    constexpr size_t kMaxItems = 64;
    if (list->size() > kMaxItems) throw std::invalid_argument("setContextMenu: too many items");
    std::vector<TrayMenuItem> menu;
    for (const EncodableValue& entry : *list) {
        if (!entry.is<EncodableMap>()) throw std::invalid_argument("setContextMenu: an item is not a map");
        TrayMenuItem item;
        item.key = stringField(entry, "key");
        item.label = stringField(entry, "label");
        const std::string type = stringField(entry, "type");
        if (type == "separator") {
            item.kind = TrayMenuItem::Kind::separator;
        } else if (type != "normal" && !type.empty()) {
            throw std::invalid_argument("setContextMenu: unknown item type \"" + type + "\"");
        }
        const EncodableValue* disabled = field(entry, "disabled");
        item.disabled = disabled != nullptr && disabled->getIf<bool>() != nullptr && *disabled->getIf<bool>();
        menu.push_back(std::move(item));
    }
    return menu;
}

void TrayIconChannel::setEventHandler(EventHandler handler) {
    if (!handler) {
        channel_.setMethodCallHandler({});
        return;
    }
    channel_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            using namespace shell_channels;
            TrayEvent event;
            if (call.method == kTrayMouseDown) {
                event = TrayEvent::leftButtonDown;
            } else if (call.method == kTrayMouseUp) {
                event = TrayEvent::leftButtonUp;
            } else if (call.method == kTrayRightMouseDown) {
                event = TrayEvent::rightButtonDown;
            } else if (call.method == kTrayRightMouseUp) {
                event = TrayEvent::rightButtonUp;
            } else if (call.method == kTrayMenuItemClick) {
                event = TrayEvent::menuItemClicked;
            } else {
                result->notImplemented();
                return;
            }
            result->success();
            handler(event, stringField(call.arguments, "key"));
        });
}

} // namespace qelmor::app
