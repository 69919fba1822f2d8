#pragma once

#include "app/model/display_info.h"

#include <optional>
#include <vector>

namespace qelmor::app {

// The virtual-desktop rectangle that holds every display.
struct LayoutBounds {
    double minX = 0;
    double minY = 0;
    double totalWidth = 0;
    double totalHeight = 0;
};

struct LayoutRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool contains(double x, double y) const {
        return x >= left && x <= left + width && y >= top && y <= top + height;
    }
};

// The arrangement drawn to scale, centred in an area of W × H.
struct LayoutPlacement {
    LayoutBounds bounds;
    double scale = 0;
    double offsetX = 0;
    double offsetY = 0;

    LayoutRect rectOf(const DisplayInfo& display) const {
        return {(display.x - bounds.minX) * scale + offsetX, (display.y - bounds.minY) * scale + offsetY,
                display.width * scale, display.height * scale};
    }
};

// Nothing for an empty list.
std::optional<LayoutBounds> layoutBounds(const std::vector<DisplayInfo>& displays);
// A degenerate arrangement (no extent) or area gets scale 0: nothing is drawn.
LayoutPlacement placeLayout(const LayoutBounds& bounds, double areaWidth, double areaHeight);
// The first display in list order whose rectangle holds the point, edges included.
std::optional<size_t> displayAt(const std::vector<DisplayInfo>& displays, double areaWidth, double areaHeight,
                                double x, double y);

} // namespace qelmor::app
