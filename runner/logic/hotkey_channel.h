#pragma once

#include "contracts/hotkeys.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/windows/hotkey.h"

#include <map>

namespace qelmor::runner {

// The shortcuts the app holds, registered through the seam on one window.
// RegisterHotKey ties a shortcut to a window of the calling thread, so every
// call and press must come on the thread that owns `window` (the runner's
// UI thread; a test's only thread).
class HotkeyChannel {
public:
    HotkeyChannel(engine::BinaryMessenger& nativeMessenger, platform::windows::HotkeyApi& hotkeys,
                  platform::windows::WindowHandle window);
    // Releases every shortcut still held.
    ~HotkeyChannel();
    HotkeyChannel(const HotkeyChannel&) = delete;
    HotkeyChannel& operator=(const HotkeyChannel&) = delete;

    // Answers the calls of this channel's own handler (where the messenger
    // runs handlers on the window's thread).
    void serveOnHandlerThread();
    void handle(const engine::MethodCall& call, engine::MethodResult& result);

    // WM_HOTKEY: a press of a shortcut of this window is sent to the app;
    // any other is ignored.
    void onPressed(const platform::windows::HotkeyPress& press);

private:
    void registerKeys(const engine::EncodableValue& arguments, engine::MethodResult& result);

    engine::MethodChannel channel_;
    platform::windows::HotkeyApi& hotkeys_;
    platform::windows::WindowHandle window_;
    std::map<int, platform::windows::HotkeyChord> held_;
    bool serving_ = false;
};

} // namespace qelmor::runner
