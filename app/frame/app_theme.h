#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQuickWindow>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qelmor::app {

// The one light theme of the app (it never switches to a dark one).
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor navigationPanel READ navigationPanel CONSTANT)
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor mainText READ mainText CONSTANT)
    Q_PROPERTY(QColor secondaryIcon READ secondaryIcon CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor navigationAccent READ navigationAccent CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    // View transitions and colour animations run; UI tests switch them off
    // before building a view, so they wait for no transition.
    Q_PROPERTY(bool animations READ animations CONSTANT)
public:
    using QObject::QObject;

    static bool animations();
    static void setAnimations(bool on);

    static QColor seed() { return QColor(0x00, 0x2D, 0xB3); }
    static QColor primary() { return QColor(0x40, 0x96, 0xFF); }
    static QColor onPrimary() { return QColor(Qt::white); }
    static QColor navigationPanel() { return QColor(0xEE, 0xED, 0xF1); }
    static QColor pageBackground() { return QColor(0xF4, 0xF3, 0xF7); }
    static QColor mainText() { return QColor(0x1A, 0x1C, 0x1E); }
    static QColor secondaryIcon() { return QColor(0x44, 0x47, 0x4F); }
    static QColor accent() { return QColor(0x16, 0x77, 0xFF); }
    static QColor navigationAccent() { return QColor(0x40, 0x96, 0xFF); }
    static QColor outline() { return QColor(0x74, 0x77, 0x7F); }

    // "Noto Sans SC" first, then its fallbacks in order.
    static QStringList fontFamilies();

    // The app's own "Noto Sans SC": the Latin, Greek and Cyrillic part of the
    // CJK collection's face (cmake/latin_face.py), so text in those scripts
    // does not open the whole collection; everything else falls back to
    // "Noto Sans CJK SC" and on. Registered once; false when a face is missing.
    static bool registerBundledFaces();

    // The app font at a pixel size and CSS-style weight (400 normal, 500
    // medium, 600 semi-bold), with the whole fallback list, so CJK text
    // never depends on fontconfig's locale-driven choice.
    Q_INVOKABLE static QFont font(double pixelSize, int weight = 400);

    // The fifteen text styles: "displayLarge" ... "bodySmall"; size in design
    // units before scaling, weight 400 or 500.
    Q_INVOKABLE static double textStyleSize(const QString& style);
    Q_INVOKABLE static int textStyleWeight(const QString& style);

    // Makes the app font the default for everything that sets none.
    static void installApplicationFont();

    // How Qt Quick draws text: on Windows with the platform's own glyph
    // rasterizer. With Qt's distance-field text, CJK glyphs in a UI of
    // another language (a monitor's name, typed feedback), which come from a
    // fallback face, drew nothing there ("distance-field glyph is not
    // available"); native rendering draws them as the system does.
    // Elsewhere Qt's default. Set before the items that show text are created.
    static QQuickWindow::TextRenderType textRenderType();
    static void installTextRendering();
};

} // namespace qelmor::app
