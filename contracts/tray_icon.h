#pragma once

// Channel "shell/tray_icon", served by the runner: the notification-area
// icon, its tool tip and context menu and, back to the app, its clicks.
namespace qelmor::contracts::tray_icon {

inline constexpr const char* kChannel = "shell/tray_icon";

namespace method {
inline constexpr const char* kIsAvailable = "isAvailable";
inline constexpr const char* kSetIcon = "setIcon";
inline constexpr const char* kSetToolTip = "setToolTip";
inline constexpr const char* kSetContextMenu = "setContextMenu";
inline constexpr const char* kPopUpContextMenu = "popUpContextMenu";
inline constexpr const char* kDestroy = "destroy";
// Sent by the runner to the app; no argument but the menu click's {key}.
inline constexpr const char* kOnMouseDown = "onTrayIconMouseDown";
inline constexpr const char* kOnMouseUp = "onTrayIconMouseUp";
inline constexpr const char* kOnRightMouseDown = "onTrayIconRightMouseDown";
inline constexpr const char* kOnRightMouseUp = "onTrayIconRightMouseUp";
inline constexpr const char* kOnMenuItemClick = "onTrayMenuItemClick";
} // namespace method

namespace key {
// A path relative to the runner's assets, or absolute.
inline constexpr const char* kIconPath = "iconPath";
inline constexpr const char* kToolTip = "toolTip";
// The menu of "setContextMenu": {items: [{key, label, type, disabled}]}.
inline constexpr const char* kItems = "items";
inline constexpr const char* kKey = "key";
inline constexpr const char* kLabel = "label";
inline constexpr const char* kType = "type";
inline constexpr const char* kDisabled = "disabled";
} // namespace key

// The item types; an item without a type is a normal one.
inline constexpr const char* kItemNormal = "normal";
inline constexpr const char* kItemSeparator = "separator";

namespace error {
// Anything the icon or its menu cannot do, a malformed menu included.
inline constexpr const char* kTrayFailed = "tray_failed";
// The icon stays (with its image before) but the image named was not read.
inline constexpr const char* kIconNotLoaded = "icon_not_loaded";
} // namespace error

} // namespace qelmor::contracts::tray_icon
