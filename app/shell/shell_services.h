#pragma once

#include "contracts/window_manager.h"

#include <qcorotask.h>

#include <functional>
#include <string>
#include <vector>

namespace qelmor::app {

// The window options applied before the first show, in logical pixels.
struct WindowOptions {
    int width = 1200;
    int height = 800;
    int minimumWidth = 800;
    int minimumHeight = 600;
    bool center = true; // in the visible area of the display under the pointer
    bool alwaysOnTop = false;
    bool fullScreen = false;
    bool skipTaskbar = false;
    std::string title = "Qelmor";
    std::string titleBarStyle = contracts::window_manager::kTitleBarNormal;
};

// The window-manager service (served by the runner). Every operation throws
// on failure (ChannelError, ChannelNotImplemented).
class WindowService {
public:
    virtual ~WindowService() = default;

    virtual QCoro::Task<void> ensureInitialized() = 0;
    // Applies `options` in this order: title bar style, leave full screen,
    // unmaximise, restore, size, position, minimum size, always on top, full
    // screen, taskbar, title; completes when done.
    virtual QCoro::Task<void> waitUntilReadyToShow(WindowOptions options) = 0;
    virtual QCoro::Task<void> setTitleBarStyle(std::string style, bool windowButtonsVisible) = 0;
    virtual QCoro::Task<void> setResizable(bool value) = 0;
    virtual QCoro::Task<void> setMinimizable(bool value) = 0;
    virtual QCoro::Task<void> setMaximizable(bool value) = 0;
    // On: a close request to the window raises the "close" event instead of closing it.
    virtual QCoro::Task<void> setPreventClose(bool value) = 0;
    virtual QCoro::Task<bool> isVisible() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    virtual QCoro::Task<void> restore() = 0;
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> hide() = 0;
    virtual QCoro::Task<void> focus() = 0;
    virtual QCoro::Task<void> minimize() = 0;
    virtual QCoro::Task<void> setAlwaysOnTop(bool value) = 0;
    virtual QCoro::Task<void> destroy() = 0;

    // Window events by name ("close", "focus", "blur", "maximize",
    // "unmaximize", "minimize", "restore", "resize", "resized", "move",
    // "moved", "enter-full-screen", "leave-full-screen", "docked",
    // "undocked"), on the UI thread.
    using EventHandler = std::function<void(const std::string& eventName)>;
    virtual void setEventHandler(EventHandler handler) = 0;
};

struct TrayMenuItem {
    enum class Kind { normal, separator };
    std::string key; // what a click reports; empty for a separator
    std::string label;
    Kind kind = Kind::normal;
    bool disabled = false;
    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

enum class TrayEvent { leftButtonDown, leftButtonUp, rightButtonDown, rightButtonUp, menuItemClicked };

// The tray-icon service (served by the runner). Operations throw on failure.
class TrayService {
public:
    virtual ~TrayService() = default;

    // Whether the desktop has a notification area to put an icon in.
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<void> setIcon(std::string path) = 0;
    virtual QCoro::Task<void> setToolTip(std::string toolTip) = 0;
    virtual QCoro::Task<void> setContextMenu(std::vector<TrayMenuItem> items) = 0;
    // Brings the app to the front, then opens the menu at the pointer.
    virtual QCoro::Task<void> popUpContextMenu() = 0;
    virtual QCoro::Task<void> destroy() = 0;

    // `key` is the clicked item's key for menuItemClicked, else empty.
    using EventHandler = std::function<void(TrayEvent event, const std::string& key)>;
    virtual void setEventHandler(EventHandler handler) = 0;
};

} // namespace qelmor::app
