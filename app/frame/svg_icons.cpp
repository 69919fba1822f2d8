#include "app/frame/svg_icons.h"

#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace qelmor::app {

SvgIconProvider::SvgIconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SvgIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    QSvgRenderer renderer(QStringLiteral(":/") + id);
    if (!renderer.isValid()) return {};
    const QSize natural = renderer.defaultSize();
    if (size != nullptr) *size = natural;
    if (natural.isEmpty()) return {};
    QSize target = natural;
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = natural.scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        target = QSize(requestedSize.width(),
                       qMax(1, qRound(double(natural.height()) * requestedSize.width() / natural.width())));
    else if (requestedSize.height() > 0)
        target = QSize(qMax(1, qRound(double(natural.width()) * requestedSize.height() / natural.height())),
                       requestedSize.height());
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), target));
    return image;
}

SvgIcons::SvgIcons(QQmlEngine& engine, QObject* parent) : QObject(parent) {
    if (engine.imageProvider(QLatin1String(SvgIconProvider::kProviderId)) == nullptr)
        engine.addImageProvider(QLatin1String(SvgIconProvider::kProviderId), new SvgIconProvider);
}

SvgIcons* SvgIcons::create(QQmlEngine* engine, QJSEngine*) {
    return new SvgIcons(*engine);
}

QUrl SvgIcons::url(const QUrl& svg) const {
    QString path;
    if (svg.scheme() == QLatin1String("qrc"))
        path = svg.path();
    else if (svg.scheme().isEmpty() && svg.path().startsWith(QLatin1String(":/")))
        path = svg.path().mid(1);
    if (path.isEmpty()) return svg;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QUrl(QStringLiteral("image://") + QLatin1String(SvgIconProvider::kProviderId) + QLatin1Char('/') +
                path);
}

} // namespace qelmor::app
