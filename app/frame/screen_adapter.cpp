/*
 * Turns the view size into scale factors, recomputing them and emitting one signal per actual size
 * change.
 */
#include "app/frame/screen_adapter.h"

#include <algorithm>

namespace qelmor::app {

ScaleFactors scaleFactors(double viewWidth, double viewHeight) {
    ScaleFactors factors;
    factors.width = std::max(viewWidth, 0.0) / kDesignWidth;
    // A view 1200 x 600 counts as 700 high: height factor 700 / 800 = 0.875, width factor 1, and
    // the radius takes the smaller, 0.875.
    factors.height = std::max(viewHeight, kMinimumScaledViewHeight) / kDesignHeight;
    factors.radius = std::min(factors.width, factors.height);
    return factors;
}

void ScreenAdapter::setViewWidth(double width) {
    if (width == viewWidth_) return;
    viewWidth_ = width;
    recompute();
}

void ScreenAdapter::setViewHeight(double height) {
    if (height == viewHeight_) return;
    viewHeight_ = height;
    recompute();
}

void ScreenAdapter::setViewSize(const QSizeF& size) {
    if (size.width() == viewWidth_ && size.height() == viewHeight_) return;
    viewWidth_ = size.width();
    viewHeight_ = size.height();
    recompute();
}

void ScreenAdapter::recompute() {
    factors_ = scaleFactors(viewWidth_, viewHeight_);
    emit changed();
}

} // namespace qelmor::app
