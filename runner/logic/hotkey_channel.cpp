/*
 * Registers system-wide shortcuts for the app under ids it chooses and reports their presses back
 * to it. A register call is checked, handed to Windows and then recorded in held_, the map that
 * unregister, onPressed() and the destructor rely on to know which ids are live. Calls reach
 * handle() either through the channel's own handler, once serveOnHandlerThread() has run, or
 * directly from the owner.
 */
#include "runner/logic/hotkey_channel.h"

#include "platform/windows/last_error.h"
#include "plugins/common/arguments.h"

namespace qelmor::runner {

namespace contract = contracts::hotkeys;
namespace win = platform::windows;
using engine::EncodableMap;
using engine::EncodableValue;

HotkeyChannel::HotkeyChannel(engine::BinaryMessenger& nativeMessenger, win::HotkeyApi& hotkeys,
                             win::WindowHandle window)
    : channel_(nativeMessenger, contract::kChannel), hotkeys_(hotkeys), window_(window) {}

HotkeyChannel::~HotkeyChannel() {
    // Only a handler that this object installed is removed; without serveOnHandlerThread() there
    // is none of its own to clear.
    if (serving_) channel_.clearMethodCallHandler();
    for (const auto& [id, chord] : held_)
        hotkeys_.UnregisterHotKey(window_, id);
}

void HotkeyChannel::serveOnHandlerThread() {
    serving_ = true;
    channel_.setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            handle(call, *result);
        });
}

void HotkeyChannel::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    if (call.method == contract::method::kIsAvailable) {
        result.success(EncodableValue(true));
        return;
    }
    if (call.method == contract::method::kRegister) {
        registerKeys(call.arguments, result);
        return;
    }
    if (call.method == contract::method::kUnregister) {
        const auto id = plugins::Arguments(call.arguments).integer(contract::key::kId);
        if (!id) {
            result.error(contract::error::kBadArgs, "unregister needs an integer id");
            return;
        }
        const auto it = held_.find(static_cast<int>(*id));
        // An id that holds no shortcut is answered with false, not with an error.
        if (it == held_.end()) {
            result.success(EncodableValue(false));
            return;
        }
        hotkeys_.UnregisterHotKey(window_, it->first);
        held_.erase(it);
        result.success(EncodableValue(true));
        return;
    }
    result.notImplemented();
}

void HotkeyChannel::registerKeys(const EncodableValue& arguments, engine::MethodResult& result) {
    const plugins::Arguments args(arguments);
    const auto id = args.integer(contract::key::kId);
    // The range is checked on the 64-bit value, before it is narrowed to the int that Windows
    // takes.
    if (!id || *id < contract::kMinId || *id > contract::kMaxId) {
        result.error(contract::error::kBadArgs, "register needs an id from 0 to 49151");
        return;
    }
    const EncodableValue* keys = arguments.find(contract::key::kKeys);
    const auto* text = keys ? keys->getIf<std::string>() : nullptr;
    if (!text) {
        result.error(contract::error::kBadArgs, "register needs the keys as text");
        return;
    }
    std::string reason;
    const auto chord = win::ParseHotkeyChord(*text, &reason);
    if (!chord) {
        result.error(contract::error::kBadArgs, reason);
        return;
    }
    const int slot = static_cast<int>(*id);
    // An id stands for one shortcut, so the old one is released first; otherwise registering the
    // same keys again would collide with itself. This happens only after all arguments have
    // passed, so a malformed call leaves the old shortcut working. If Windows then refuses the new
    // keys, the id holds nothing.
    if (const auto it = held_.find(slot); it != held_.end()) {
        hotkeys_.UnregisterHotKey(window_, slot);
        held_.erase(it);
    }
    // Without MOD_NOREPEAT: a held key repeats, and the app's write queue
    // coalesces the repeats as it does a slider drag.
    if (!hotkeys_.RegisterHotKey(window_, slot, chord->modifiers, chord->virtualKey)) {
        // Read at once, because a later Windows call may overwrite the thread's last error.
        const uint32_t error = win::GetLastError();
        if (error == win::kErrorHotkeyAlreadyRegistered) {
            result.error(contract::error::kTaken, contract::error::kTakenMessage);
        } else {
            result.error(contract::error::kFailed, win::WithWin32Error("RegisterHotKey failed", error));
        }
        return;
    }
    // Recorded only after Windows accepted it, and the slot is free by now, so emplace always
    // inserts.
    held_.emplace(slot, *chord);
    result.success(EncodableValue(true));
}

void HotkeyChannel::onPressed(const win::HotkeyPress& press) {
    // A press may already be queued when its shortcut is released; the lookup in held_ drops it.
    if (press.window != window_ || !held_.contains(press.id)) return;
    channel_.invokeMethod(contract::method::kOnPressed,
                          EncodableValue(EncodableMap{{EncodableValue(contract::key::kId),
                                                       EncodableValue(static_cast<int32_t>(press.id))}}));
}

} // namespace qelmor::runner
