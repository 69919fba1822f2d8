#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace qelmor::app {

// Page sizes are designed for a 1200 x 800 canvas in logical pixels of the
// view; these factors map design units to the actual view.
struct ScaleFactors {
    double width = 1;  // widths and text sizes
    double height = 1; // heights
    double radius = 1; // radii and square icons
};

inline constexpr double kDesignWidth = 1200;
inline constexpr double kDesignHeight = 800;
// Heights stop shrinking below this view height.
inline constexpr double kMinimumScaledViewHeight = 700;

ScaleFactors scaleFactors(double viewWidth, double viewHeight);

// The scaling context of one QML engine: TouchApp binds the view size, pages
// multiply their design sizes by the factors.
class ScreenAdapter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY changed)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY changed)
    // Both at once: one re-layout of every page, not one per side.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY changed)
    Q_PROPERTY(double widthFactor READ widthFactor NOTIFY changed)
    Q_PROPERTY(double heightFactor READ heightFactor NOTIFY changed)
    Q_PROPERTY(double radiusFactor READ radiusFactor NOTIFY changed)
    Q_PROPERTY(double textFactor READ widthFactor NOTIFY changed)
public:
    using QObject::QObject;

    double viewWidth() const { return viewWidth_; }
    double viewHeight() const { return viewHeight_; }
    void setViewWidth(double width);
    void setViewHeight(double height);
    QSizeF viewSize() const { return {viewWidth_, viewHeight_}; }
    void setViewSize(const QSizeF& size);
    double widthFactor() const { return factors_.width; }
    double heightFactor() const { return factors_.height; }
    double radiusFactor() const { return factors_.radius; }

signals:
    void changed();

private:
    void recompute();
    double viewWidth_ = kDesignWidth;
    double viewHeight_ = kDesignHeight;
    ScaleFactors factors_;
};

} // namespace qelmor::app
