#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qelmor::app {

// A slider thumb: a white disc inside a ring of radius R and width W.
class RingSliderThumbShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double ringRadius READ ringRadius WRITE setRingRadius NOTIFY shapeChanged)
    Q_PROPERTY(double ringWidth READ ringWidth WRITE setRingWidth NOTIFY shapeChanged)
    // The slider theme's active track colour; invalid means none (#1677FF).
    Q_PROPERTY(QColor activeTrackColor READ activeTrackColor WRITE setActiveTrackColor NOTIFY shapeChanged)
    Q_PROPERTY(double preferredSize READ preferredSize NOTIFY shapeChanged)
public:
    struct Geometry {
        double discRadius;
        double ringInner;
        double ringOuter;
    };
    // Disc radius R - W/2 + 1 clamped to 0..R; the ring covers R +- W/2.
    static Geometry geometry(double ringRadius, double ringWidth);
    static QColor ringColor(const QColor& activeTrackColor);

    explicit RingSliderThumbShape(QQuickItem* parent = nullptr);

    double ringRadius() const { return ringRadius_; }
    void setRingRadius(double radius);
    double ringWidth() const { return ringWidth_; }
    void setRingWidth(double width);
    QColor activeTrackColor() const { return activeTrackColor_; }
    void setActiveTrackColor(const QColor& color);
    // 2R x 2R whether enabled or not; the item itself is larger by W so the
    // outer half of the ring is not clipped.
    double preferredSize() const { return 2 * ringRadius_; }

    void paint(QPainter* painter) override;

signals:
    void shapeChanged();

private:
    void resize();
    double ringRadius_ = 10;
    double ringWidth_ = 3;
    QColor activeTrackColor_;
};

} // namespace qelmor::app
