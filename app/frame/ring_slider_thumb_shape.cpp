/*
 * Paints the thumb from three properties. Changing the radius or width goes through resize(),
 * which also updates the implicit size, while a colour change only repaints; paint() takes its
 * radii from geometry().
 */
#include "app/frame/ring_slider_thumb_shape.h"

#include <QPainter>

#include <algorithm>

namespace qelmor::app {

RingSliderThumbShape::Geometry RingSliderThumbShape::geometry(double ringRadius, double ringWidth) {
    // R 10 and W 3 give a disc of 9.5 and a ring from 8.5 to 11.5, so the disc reaches 1 under the
    // ring and no gap shows between them. With W 1 the sum is 10.5, clamped to 10. The inner max
    // keeps the upper bound from falling below the lower one.
    const double disc = std::clamp(ringRadius - ringWidth / 2 + 1, 0.0, std::max(ringRadius, 0.0));
    return {disc, ringRadius - ringWidth / 2, ringRadius + ringWidth / 2};
}

QColor RingSliderThumbShape::ringColor(const QColor& activeTrackColor) {
    return activeTrackColor.isValid() ? activeTrackColor : QColor(0x16, 0x77, 0xFF);
}

RingSliderThumbShape::RingSliderThumbShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    resize();
}

void RingSliderThumbShape::setRingRadius(double radius) {
    if (radius == ringRadius_) return;
    ringRadius_ = radius;
    resize();
}

void RingSliderThumbShape::setRingWidth(double width) {
    if (width == ringWidth_) return;
    ringWidth_ = width;
    resize();
}

void RingSliderThumbShape::setActiveTrackColor(const QColor& color) {
    if (color == activeTrackColor_) return;
    activeTrackColor_ = color;
    emit shapeChanged();
    update();
}

void RingSliderThumbShape::resize() {
    const double side = 2 * ringRadius_ + std::max(ringWidth_, 0.0);
    setImplicitSize(side, side);
    emit shapeChanged();
    update();
}

void RingSliderThumbShape::paint(QPainter* painter) {
    const Geometry shape = geometry(ringRadius_, ringWidth_);
    const QPointF centre(width() / 2, height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(centre, shape.discRadius, shape.discRadius);
    if (ringWidth_ > 0) {
        painter->setBrush(Qt::NoBrush);
        // A pen is centred on its path, so half the width falls on each side of the radius.
        painter->setPen(QPen(ringColor(activeTrackColor_), ringWidth_));
        painter->drawEllipse(centre, ringRadius_, ringRadius_);
    }
}

} // namespace qelmor::app
