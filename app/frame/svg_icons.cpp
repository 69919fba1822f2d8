/*
 * Rewrites resource SVG addresses into image URLs for QML and paints the drawings those URLs name,
 * at the size asked for and optionally in one colour. The QML-facing side puts the path and the
 * tint's hex digits into the URL; Qt Quick hands that id to the provider, which splits it again,
 * parses the file and renders it. Both sides share the tint marker, so the written and the parsed
 * format must change together.
 */
#include "app/frame/svg_icons.h"

#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace qelmor::app {

namespace {

constexpr QLatin1String kTintQuery("?tint=");

// The drawing's size inside `requested` (a width, a height or both; none:
// its own size), aspect ratio kept.
QSize drawnSize(const QSize& natural, const QSize& requested) {
    if (requested.width() > 0 && requested.height() > 0)
        return natural.scaled(requested, Qt::KeepAspectRatio);
    // With one side given the other follows the ratio: 24x48 at width 12 becomes 12x24. The
    // minimum of 1 matters for flat drawings: 100x1 at width 10 would round to height 0.
    if (requested.width() > 0)
        return {requested.width(),
                qMax(1, qRound(double(natural.height()) * requested.width() / natural.width()))};
    if (requested.height() > 0)
        return {qMax(1, qRound(double(natural.width()) * requested.height() / natural.height())),
                requested.height()};
    return natural;
}

} // namespace

SvgIconProvider::SvgIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SvgIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype query = id.indexOf(kTintQuery);
    QColor tint;
    if (query >= 0) {
        bool valid = false;
        const uint argb = id.mid(query + kTintQuery.size()).toUInt(&valid, 16);
        // Digits that do not parse leave the tint invalid, and the drawing keeps its own colours.
        if (valid) tint = QColor::fromRgba(argb);
    }
    QSvgRenderer renderer(QStringLiteral(":/") + (query >= 0 ? id.left(query) : id));
    if (!renderer.isValid()) return {};
    const QSize natural = renderer.defaultSize();
    if (size != nullptr) *size = natural;
    // Must come before drawnSize, which divides by the natural width or height.
    if (natural.isEmpty()) return {};
    const QSize target = drawnSize(natural, requestedSize);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), target));
    if (tint.isValid() && tint.alpha() > 0) {
        // The drawing's coverage, in the one colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    return image;
}

SvgIcons::SvgIcons(QQmlEngine& engine, QObject* parent) : QObject(parent) {
    // The engine owns a provider once it is added, so nothing here deletes it.
    if (engine.imageProvider(QLatin1String(SvgIconProvider::kProviderId)) == nullptr)
        engine.addImageProvider(QLatin1String(SvgIconProvider::kProviderId), new SvgIconProvider);
}

SvgIcons* SvgIcons::create(QQmlEngine* engine, QJSEngine*) {
    return new SvgIcons(*engine);
}

QUrl SvgIcons::url(const QUrl& svg) const {
    return tinted(svg, QColor(Qt::transparent));
}

QUrl SvgIcons::tinted(const QUrl& svg, const QColor& tint) const {
    QString path;
    if (svg.scheme() == QLatin1String("qrc"))
        path = svg.path();
    else if (svg.scheme().isEmpty() && svg.path().startsWith(QLatin1String(":/")))
        path = svg.path().mid(1);
    if (path.isEmpty()) return svg;
    // The provider puts ":/" in front itself, so both accepted forms are reduced to "a/b.svg".
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    QString url =
        QStringLiteral("image://") + QLatin1String(SvgIconProvider::kProviderId) + QLatin1Char('/') + path;
    if (tint.isValid() && tint.alpha() > 0)
        url += kTintQuery + QString::number(tint.rgba(), 16).rightJustified(8, QLatin1Char('0'));
    return QUrl(url);
}

} // namespace qelmor::app
