/*
 * Turns window and tray requests into messages on two method channels, one for each service, and
 * turns messages arriving on those channels into events. Methods with arguments pack them into a
 * map, and nearly all requests end in a small helper that awaits the channel's reply. Answers that
 * should be a bool are checked for their type, while other replies are dropped. Incoming messages
 * are answered first and then handed to the installed handler. The tray half also encodes the
 * context menu and can decode it again.
 */
#include "app/channels/shell_api.h"

#include "app/core/channel_replies.h"
#include "app/core/log.h"
#include "contracts/tray_icon.h"
#include "contracts/window_manager.h"

#include <stdexcept>

namespace qelmor::app {

namespace {

namespace window = contracts::window_manager;
namespace tray = contracts::tray_icon;

// The on/off setters share this shape: a map with the flag under one key, so setFlag(method, true)
// sends {kValue: true}.
EncodableValue valueArgument(bool value) {
    return EncodableMap{{EncodableValue(window::key::kValue), EncodableValue(value)}};
}

// The returned pointer refers into `arguments`, so it must not outlive them. Arguments that are
// not a map and a missing key both give nullptr, so callers need just one check.
const EncodableValue* field(const EncodableValue& arguments, const char* key) {
    const auto* map = arguments.getIf<EncodableMap>();
    if (map == nullptr) return nullptr;
    auto it = map->find(EncodableValue(key));
    return it == map->end() ? nullptr : &it->second;
}

// Returns a copy, which stays valid after the arguments go. A missing key, a value that is not a
// string and a real empty string all read as empty, so a caller that must tell them apart has to
// use field() instead.
std::string stringField(const EncodableValue& arguments, const char* key) {
    const EncodableValue* value = field(arguments, key);
    const auto* text = value != nullptr ? value->getIf<std::string>() : nullptr;
    return text != nullptr ? *text : std::string();
}

} // namespace

// ---- window manager ----

WindowManagerApi::WindowManagerApi(engine::BinaryMessenger& messenger, Scheduler& timers)
    : channel_(messenger, window::kChannel, timers) {}

// Takes its parameters by value so that they live in the coroutine frame while the call is
// pending. The reply's content is ignored, and an error thrown by the awaited invoke goes on to
// whoever awaits this task.
QCoro::Task<void> WindowManagerApi::call(std::string method, EncodableValue arguments) {
    co_await channel_.invoke(std::move(method), std::move(arguments));
}

QCoro::Task<bool> WindowManagerApi::ask(std::string method) {
    // Passes a copy of the name, because the error text below still needs it after the reply.
    const EncodableValue reply = co_await channel_.invoke(method);
    const auto* flag = reply.getIf<bool>();
    // A null reply holds no bool, so it ends here as an error and is not read as false.
    if (flag == nullptr) ThrowMalformedReply(method, "expected a bool, got " + describe(reply));
    co_return *flag;
}

QCoro::Task<void> WindowManagerApi::setFlag(std::string method, bool value) {
    co_await channel_.invoke(std::move(method), valueArgument(value));
}

QCoro::Task<void> WindowManagerApi::ensureInitialized() {
    co_await call(window::method::kEnsureInitialized);
}

// Sends all ten options on each call, whether or not the caller changed them, so the receiver gets
// a complete map.
QCoro::Task<void> WindowManagerApi::waitUntilReadyToShow(WindowOptions options) {
    EncodableMap arguments{
        {EncodableValue(window::key::kWidth), EncodableValue(options.width)},
        {EncodableValue(window::key::kHeight), EncodableValue(options.height)},
        {EncodableValue(window::key::kMinimumWidth), EncodableValue(options.minimumWidth)},
        {EncodableValue(window::key::kMinimumHeight), EncodableValue(options.minimumHeight)},
        {EncodableValue(window::key::kCenter), EncodableValue(options.center)},
        {EncodableValue(window::key::kAlwaysOnTop), EncodableValue(options.alwaysOnTop)},
        {EncodableValue(window::key::kFullScreen), EncodableValue(options.fullScreen)},
        {EncodableValue(window::key::kSkipTaskbar), EncodableValue(options.skipTaskbar)},
        {EncodableValue(window::key::kTitle), EncodableValue(options.title)},
        {EncodableValue(window::key::kTitleBarStyle), EncodableValue(options.titleBarStyle)},
    };
    co_await call(window::method::kWaitUntilReadyToShow, std::move(arguments));
}

QCoro::Task<void> WindowManagerApi::setTitleBarStyle(std::string style, bool windowButtonsVisible) {
    EncodableMap arguments{
        {EncodableValue(window::key::kTitleBarStyle), EncodableValue(std::move(style))},
        {EncodableValue(window::key::kWindowButtonVisibility), EncodableValue(windowButtonsVisible)},
    };
    co_await call(window::method::kSetTitleBarStyle, std::move(arguments));
}

QCoro::Task<void> WindowManagerApi::setResizable(bool value) {
    co_await setFlag(window::method::kSetResizable, value);
}
QCoro::Task<void> WindowManagerApi::setMinimizable(bool value) {
    co_await setFlag(window::method::kSetMinimizable, value);
}
QCoro::Task<void> WindowManagerApi::setMaximizable(bool value) {
    co_await setFlag(window::method::kSetMaximizable, value);
}
QCoro::Task<void> WindowManagerApi::setPreventClose(bool value) {
    co_await setFlag(window::method::kSetPreventClose, value);
}
QCoro::Task<bool> WindowManagerApi::isVisible() {
    co_return co_await ask(window::method::kIsVisible);
}
QCoro::Task<bool> WindowManagerApi::isMinimized() {
    co_return co_await ask(window::method::kIsMinimized);
}
QCoro::Task<void> WindowManagerApi::restore() {
    co_await call(window::method::kRestore);
}
QCoro::Task<void> WindowManagerApi::show() {
    co_await call(window::method::kShow);
}
QCoro::Task<void> WindowManagerApi::hide() {
    co_await call(window::method::kHide);
}
QCoro::Task<void> WindowManagerApi::focus() {
    co_await call(window::method::kFocus);
}
QCoro::Task<void> WindowManagerApi::minimize() {
    co_await call(window::method::kMinimize);
}
QCoro::Task<void> WindowManagerApi::setAlwaysOnTop(bool value) {
    co_await setFlag(window::method::kSetAlwaysOnTop, value);
}
QCoro::Task<void> WindowManagerApi::destroy() {
    co_await call(window::method::kDestroy);
}

// An empty handler is dealt with first, because the lambda below calls its handler without a check
// and calling an empty std::function throws.
void WindowManagerApi::setEventHandler(EventHandler handler) {
    if (!handler) {
        channel_.setMethodCallHandler({});
        return;
    }
    channel_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            if (call.method != window::method::kOnEvent) {
                result->notImplemented();
                return;
            }
            const std::string name = stringField(call.arguments, window::key::kEventName);
            // The name is copied out and the reply sent before the handler runs, so the answer
            // does not depend on what the handler does or how long it takes. An event without a
            // usable name is still answered with success, but the handler does not hear of it.
            result->success();
            if (!name.empty()) handler(name);
        });
}

// ---- tray icon ----

TrayIconApi::TrayIconApi(engine::BinaryMessenger& messenger, Scheduler& timers)
    : channel_(messenger, tray::kChannel, timers) {}

QCoro::Task<void> TrayIconApi::call(std::string method, EncodableValue arguments) {
    co_await channel_.invoke(std::move(method), std::move(arguments));
}

// Unlike the other tray calls, this one needs the reply's content, so it invokes the channel
// itself and applies the same bool check as WindowManagerApi::ask.
QCoro::Task<bool> TrayIconApi::isAvailable() {
    const EncodableValue reply = co_await channel_.invoke(tray::method::kIsAvailable);
    const auto* flag = reply.getIf<bool>();
    if (flag == nullptr)
        ThrowMalformedReply(tray::method::kIsAvailable, "expected a bool, got " + describe(reply));
    co_return *flag;
}

QCoro::Task<void> TrayIconApi::setIcon(std::string path) {
    EncodableMap arguments{{EncodableValue(tray::key::kIconPath), EncodableValue(std::move(path))}};
    co_await call(tray::method::kSetIcon, std::move(arguments));
}

QCoro::Task<void> TrayIconApi::setToolTip(std::string toolTip) {
    EncodableMap arguments{{EncodableValue(tray::key::kToolTip), EncodableValue(std::move(toolTip))}};
    co_await call(tray::method::kSetToolTip, std::move(arguments));
}

// The items arrive by value, so the caller's own list may change or go away while the call is
// pending.
QCoro::Task<void> TrayIconApi::setContextMenu(std::vector<TrayMenuItem> items) {
    co_await call(tray::method::kSetContextMenu, encodeMenu(items));
}

QCoro::Task<void> TrayIconApi::popUpContextMenu() {
    co_await call(tray::method::kPopUpContextMenu);
}

QCoro::Task<void> TrayIconApi::destroy() {
    co_await call(tray::method::kDestroy);
}

// Keeps the order of the items and writes the same four fields for each, so a separator also
// carries its key, label and disabled flag. The list is wrapped in a map under kItems, which is
// where decodeMenu looks for it.
EncodableValue TrayIconApi::encodeMenu(const std::vector<TrayMenuItem>& items) {
    EncodableList list;
    for (const TrayMenuItem& item : items) {
        list.push_back(EncodableMap{
            {EncodableValue(tray::key::kKey), EncodableValue(item.key)},
            {EncodableValue(tray::key::kLabel), EncodableValue(item.label)},
            {EncodableValue(tray::key::kType),
             EncodableValue(item.kind == TrayMenuItem::Kind::separator ? tray::kItemSeparator
                                                                       : tray::kItemNormal)},
            {EncodableValue(tray::key::kDisabled), EncodableValue(item.disabled)},
        });
    }
    return EncodableMap{{EncodableValue(tray::key::kItems), EncodableValue(std::move(list))}};
}

// Reads back what encodeMenu writes. The structure is checked strictly, but a missing key or label
// just becomes an empty string. One bad item rejects the whole menu, since nothing is returned
// before the loop has ended.
std::vector<TrayMenuItem> TrayIconApi::decodeMenu(const EncodableValue& arguments) {
    const EncodableValue* items = field(arguments, tray::key::kItems);
    const auto* list = items != nullptr ? items->getIf<EncodableList>() : nullptr;
    if (list == nullptr) throw std::invalid_argument("setContextMenu: \"items\" is not a list");
    // A tray menu has a handful of entries; a huge list is not one.
    constexpr size_t kMaxItems = 64;
    // Checked before any item is decoded: 64 entries pass, 65 are refused.
    if (list->size() > kMaxItems) throw std::invalid_argument("setContextMenu: too many items");
    std::vector<TrayMenuItem> menu;
    for (const EncodableValue& entry : *list) {
        if (!entry.is<EncodableMap>()) throw std::invalid_argument("setContextMenu: an item is not a map");
        TrayMenuItem item;
        item.key = stringField(entry, tray::key::kKey);
        item.label = stringField(entry, tray::key::kLabel);
        // A missing or non-string type reads as empty and leaves the item's kind at its default.
        // Only a non-empty name that matches neither known type is refused.
        const std::string type = stringField(entry, tray::key::kType);
        if (type == tray::kItemSeparator) {
            item.kind = TrayMenuItem::Kind::separator;
        } else if (type != tray::kItemNormal && !type.empty()) {
            throw std::invalid_argument("setContextMenu: unknown item type \"" + type + "\"");
        }
        const EncodableValue* disabled = field(entry, tray::key::kDisabled);
        // The item is disabled only by a bool that is true; a missing field or another type leaves
        // it enabled. The order of the tests keeps both pointers from being dereferenced when
        // null.
        item.disabled = disabled != nullptr && disabled->getIf<bool>() != nullptr && *disabled->getIf<bool>();
        menu.push_back(std::move(item));
    }
    return menu;
}

void TrayIconApi::setEventHandler(EventHandler handler) {
    if (!handler) {
        channel_.setMethodCallHandler({});
        return;
    }
    channel_.setMethodCallHandler(
        [handler = std::move(handler)](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
            TrayEvent event;
            if (call.method == tray::method::kOnMouseDown) {
                event = TrayEvent::leftButtonDown;
            } else if (call.method == tray::method::kOnMouseUp) {
                event = TrayEvent::leftButtonUp;
            } else if (call.method == tray::method::kOnRightMouseDown) {
                event = TrayEvent::rightButtonDown;
            } else if (call.method == tray::method::kOnRightMouseUp) {
                event = TrayEvent::rightButtonUp;
            } else if (call.method == tray::method::kOnMenuItemClick) {
                event = TrayEvent::menuItemClicked;
            } else {
                // Leaves before the handler is reached, so `event` is set on every path that goes
                // on to use it.
                result->notImplemented();
                return;
            }
            result->success();
            // The key is passed with each event and is empty where the message carries none, so a
            // handler must go by the event before it relies on the key.
            handler(event, stringField(call.arguments, tray::key::kKey));
        });
}

} // namespace qelmor::app
