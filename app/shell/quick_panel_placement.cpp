#include "app/shell/quick_panel_placement.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qelmor::app {

namespace {

// `wanted` kept within [low, high]; `low` wins when the room is too small.
int clampInto(int wanted, int low, int high) {
    return std::max(low, std::min(wanted, high));
}

} // namespace

TaskbarEdge taskbarEdge(const QRect& screen, const QRect& available, const QRect& icon) {
    // The widest strip the work area leaves out is the taskbar's.
    const std::array<std::pair<int, TaskbarEdge>, 4> strips{{
        {screen.bottom() - available.bottom(), TaskbarEdge::bottom},
        {available.top() - screen.top(), TaskbarEdge::top},
        {available.left() - screen.left(), TaskbarEdge::left},
        {screen.right() - available.right(), TaskbarEdge::right},
    }};
    const auto widest = std::max_element(strips.begin(), strips.end(),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
    if (widest->first > 0) return widest->second;
    if (icon.isEmpty()) return TaskbarEdge::bottom;
    const QPoint centre = icon.center();
    const std::array<std::pair<int, TaskbarEdge>, 4> distances{{
        {screen.bottom() - centre.y(), TaskbarEdge::bottom},
        {centre.y() - screen.top(), TaskbarEdge::top},
        {centre.x() - screen.left(), TaskbarEdge::left},
        {screen.right() - centre.x(), TaskbarEdge::right},
    }};
    return std::min_element(distances.begin(), distances.end(),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

QPoint quickPanelPosition(const QRect& screen, const QRect& available, const QRect& icon, QSize panel,
                          int margin) {
    const TaskbarEdge edge = taskbarEdge(screen, available, icon);
    const int left = available.left() + margin;
    const int top = available.top() + margin;
    const int right = available.left() + available.width() - margin - panel.width();
    const int bottom = available.top() + available.height() - margin - panel.height();
    // The notification area sits at the taskbar's far end: the right of a
    // horizontal one, the bottom of a vertical one.
    const QPoint anchor = icon.isEmpty() ? QPoint(available.right(), available.bottom()) : icon.center();
    const int alongX = clampInto(anchor.x() - panel.width() / 2, left, right);
    const int alongY = clampInto(anchor.y() - panel.height() / 2, top, bottom);
    switch (edge) {
    case TaskbarEdge::top:
        return {alongX, top};
    case TaskbarEdge::left:
        return {left, alongY};
    case TaskbarEdge::right:
        return {std::max(left, right), alongY};
    case TaskbarEdge::bottom:
        break;
    }
    return {alongX, std::max(top, bottom)};
}

} // namespace qelmor::app
