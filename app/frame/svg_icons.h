#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qelmor::app {

// Draws the app's SVGs (resources under qrc:/) straight at the size asked
// for. Through an image URL of our own the image-format plug-ins are never
// looked up (Qt Quick would scan and load every one of them at the first
// image) and each file is parsed once, not once for its size and again to draw.
class SvgIconProvider : public QQuickImageProvider {
public:
    static constexpr const char* kProviderId = "qelmorsvg";

    SvgIconProvider();

    // `id` is the resource path without "qrc:/", with "?tint=AARRGGBB" to
    // paint the drawing's shape in one colour; `requestedSize` a width, a
    // height or both (the drawing keeps its aspect ratio inside them); none:
    // the SVG's own size.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// `SvgIcons.url(svg)` and `SvgIcons.tinted(svg, colour)` for QML: the image URL that draws one of the app's
// SVGs through SvgIconProvider, which it installs on the engine first.
class SvgIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Installs the provider on `engine` unless it has it already.
    explicit SvgIcons(QQmlEngine& engine, QObject* parent = nullptr);

    static SvgIcons* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // A qrc: URL (or ":/..." path) gives its image URL; anything else comes
    // back as it is, so other images still load the usual way.
    Q_INVOKABLE QUrl url(const QUrl& svg) const;
    // The same, the drawing painted in `tint` (unless that is transparent).
    Q_INVOKABLE QUrl tinted(const QUrl& svg, const QColor& tint) const;
};

} // namespace qelmor::app
