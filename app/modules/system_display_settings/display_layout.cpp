/*
 * Fits the desktop arrangement into a drawing area and finds the display under a point.
 * layoutBounds gives the enclosing rectangle, placeLayout derives one scale and the centring
 * offsets from it, and displayAt repeats both steps so that hits agree with what is drawn for the
 * same area.
 */
#include "app/modules/system_display_settings/display_layout.h"

#include <algorithm>
#include <cmath>

namespace qelmor::app {

std::optional<LayoutBounds> layoutBounds(const std::vector<DisplayInfo>& displays) {
    if (displays.empty()) return std::nullopt;
    // Starts from the first display rather than from 0, since coordinates may be negative: two
    // 1920 × 1080 displays at x -1920 and 0 give minX -1920 and a total width of 3840.
    double minX = displays.front().x;
    double minY = displays.front().y;
    double maxX = displays.front().x + displays.front().width;
    double maxY = displays.front().y + displays.front().height;
    for (const DisplayInfo& display : displays) {
        minX = std::min(minX, display.x);
        minY = std::min(minY, display.y);
        maxX = std::max(maxX, display.x + display.width);
        maxY = std::max(maxY, display.y + display.height);
    }
    return LayoutBounds{minX, minY, maxX - minX, maxY - minY};
}

LayoutPlacement placeLayout(const LayoutBounds& bounds, double areaWidth, double areaHeight) {
    LayoutPlacement placement;
    placement.bounds = bounds;
    const bool drawable = bounds.totalWidth > 0 && bounds.totalHeight > 0 && areaWidth > 0 &&
                          areaHeight > 0 && std::isfinite(bounds.totalWidth) &&
                          std::isfinite(bounds.totalHeight);
    if (!drawable) return placement;
    // The smaller ratio makes both sides fit: 3840 × 1080 in an area of 384 × 200 gives scale 0.1,
    // offsetX 0 and offsetY 46.
    placement.scale = std::min(areaWidth / bounds.totalWidth, areaHeight / bounds.totalHeight);
    placement.offsetX = (areaWidth - bounds.totalWidth * placement.scale) / 2;
    placement.offsetY = (areaHeight - bounds.totalHeight * placement.scale) / 2;
    return placement;
}

std::optional<size_t> displayAt(const std::vector<DisplayInfo>& displays, double areaWidth, double areaHeight,
                                double x, double y) {
    const std::optional<LayoutBounds> bounds = layoutBounds(displays);
    if (!bounds) return std::nullopt;
    const LayoutPlacement placement = placeLayout(*bounds, areaWidth, areaHeight);
    // At scale 0 the rectangles shrink to the point (0, 0), and a click exactly there would
    // otherwise hit the first display.
    if (placement.scale <= 0) return std::nullopt;
    for (size_t i = 0; i < displays.size(); ++i) {
        if (placement.rectOf(displays[i]).contains(x, y)) return i;
    }
    return std::nullopt;
}

} // namespace qelmor::app
