#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qelmor::app {

// The screen edge a taskbar sits at.
enum class TaskbarEdge { bottom, top, left, right };

// The taskbar's edge on a screen: the side where the work area falls short
// of the screen. With no such side (an auto-hidden taskbar, a desktop with
// no panel) the screen edge nearest the tray icon, or the bottom when the
// icon's place is not known (an empty `icon`).
TaskbarEdge taskbarEdge(const QRect& screen, const QRect& available, const QRect& icon);

// Where a small panel opened from the tray icon goes (its top-left, in the
// same coordinates as the rectangles): against the taskbar, centred on the
// icon along it, `margin` away from the work area's edges and never past
// them. Without the icon's place it goes to the work area's corner where
// the notification area is on that edge (Windows: the taskbar's end).
// A panel larger than the work area keeps its top-left corner on it.
QPoint quickPanelPosition(const QRect& screen, const QRect& available, const QRect& icon, QSize panel,
                          int margin);

} // namespace qelmor::app
