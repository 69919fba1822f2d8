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
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor hintText READ hintText CONSTANT)
    Q_PROPERTY(QColor labelText READ labelText CONSTANT)
    Q_PROPERTY(QColor placeholderPageText READ placeholderPageText CONSTANT)
    Q_PROPERTY(QColor toastText READ toastText CONSTANT)
    Q_PROPERTY(QColor disabledContent READ disabledContent CONSTANT)
    Q_PROPERTY(QColor emptyStateIcon READ emptyStateIcon CONSTANT)
    Q_PROPERTY(QColor inactiveFill READ inactiveFill CONSTANT)
    Q_PROPERTY(QColor controlBorder READ controlBorder CONSTANT)
    Q_PROPERTY(QColor disabledTileBackground READ disabledTileBackground CONSTANT)
    Q_PROPERTY(QColor sliderTrack READ sliderTrack CONSTANT)
    Q_PROPERTY(QColor formPageBackground READ formPageBackground CONSTANT)
    Q_PROPERTY(QColor monitorPageBackground READ monitorPageBackground CONSTANT)
    Q_PROPERTY(QColor headingDivider READ headingDivider CONSTANT)
    Q_PROPERTY(QColor topBarDivider READ topBarDivider CONSTANT)
    Q_PROPERTY(QColor menuItemHover READ menuItemHover CONSTANT)
    Q_PROPERTY(QColor iconButtonHover READ iconButtonHover CONSTANT)
    Q_PROPERTY(QColor plainButtonHover READ plainButtonHover CONSTANT)
    Q_PROPERTY(QColor accentHoverTint READ accentHoverTint CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor dangerHovered READ dangerHovered CONSTANT)
    Q_PROPERTY(QColor dangerPressed READ dangerPressed CONSTANT)
    Q_PROPERTY(QColor errorNotice READ errorNotice CONSTANT)
    Q_PROPERTY(QColor selectedDisplayTile READ selectedDisplayTile CONSTANT)
    Q_PROPERTY(QColor displayTileText READ displayTileText CONSTANT)
    Q_PROPERTY(QColor displayTileHover READ displayTileHover CONSTANT)
    Q_PROPERTY(QColor displayTileBackground READ displayTileBackground CONSTANT)
    Q_PROPERTY(QColor textButtonHover READ textButtonHover CONSTANT)
    Q_PROPERTY(QColor navigationTileHover READ navigationTileHover CONSTANT)
    Q_PROPERTY(QColor dropdownOpenBorder READ dropdownOpenBorder CONSTANT)
    Q_PROPERTY(QColor dropdownBorder READ dropdownBorder CONSTANT)
    Q_PROPERTY(QColor menuItemSelected READ menuItemSelected CONSTANT)
    Q_PROPERTY(QColor infoNoteBackground READ infoNoteBackground CONSTANT)
    Q_PROPERTY(QColor successNoteBackground READ successNoteBackground CONSTANT)
    Q_PROPERTY(QColor successNoteBorder READ successNoteBorder CONSTANT)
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
    // Card titles, hints and the resting outlined button.
    static QColor secondaryText() { return QColor(0x8C, 0x8C, 0x8C); }
    // The feedback form's hints, counter and placeholder.
    static QColor hintText() { return QColor(0x99, 0x99, 0x99); }
    // The settings page's labels and version line.
    static QColor labelText() { return QColor(0x3D, 0x3D, 0x3D); }
    static QColor placeholderPageText() { return QColor(0x9A, 0x9C, 0xA3); }
    static QColor toastText() { return QColor(0x33, 0x33, 0x33); }
    // Text, marks and tracks of a disabled control.
    static QColor disabledContent() { return QColor(0xBF, 0xBF, 0xBF); }
    // The large icon of a page with nothing to show.
    static QColor emptyStateIcon() { return QColor(0xBF, 0xBF, 0xBF); }
    // A switch that is off, a button that cannot be pressed yet.
    static QColor inactiveFill() { return QColor(0xD9, 0xD9, 0xD9); }
    static QColor controlBorder() { return QColor(0xD9, 0xD9, 0xD9); }
    static QColor disabledTileBackground() { return QColor(0xF5, 0xF5, 0xF5); }
    static QColor sliderTrack() { return QColor(0xE8, 0xE8, 0xE8); }
    // The settings and feedback pages.
    static QColor formPageBackground() { return QColor(0xF4, 0xF4, 0xF4); }
    // The monitor and dual-screen pages.
    static QColor monitorPageBackground() { return QColor(0xF5, 0xF6, 0xF8); }
    static QColor headingDivider() { return QColor(0xEE, 0xEE, 0xEE); }
    static QColor topBarDivider() { return QColor(0xE3, 0xE2, 0xE6); }
    static QColor menuItemHover() { return QColor(0xF2, 0xF3, 0xF5); }
    static QColor iconButtonHover() { return QColor(0x00, 0x00, 0x00, 0x14); }
    static QColor plainButtonHover() { return QColor(0x00, 0x00, 0x00, 0x0F); }
    static QColor accentHoverTint() { return QColor(0x16, 0x77, 0xFF, 0x0F); }
    // The button that confirms a destructive action, resting, hovered, pressed.
    static QColor danger() { return QColor(0xF5, 0x22, 0x2D); }
    static QColor dangerHovered() { return QColor(0xFF, 0x4D, 0x4F); }
    static QColor dangerPressed() { return QColor(0xCF, 0x13, 0x22); }
    static QColor errorNotice() { return QColor(0xE5, 0x39, 0x35); }
    // The display layout's tiles.
    static QColor selectedDisplayTile() { return QColor(0x09, 0x58, 0xD9); }
    static QColor displayTileText() { return QColor(0x3A, 0x3C, 0x40); }
    static QColor displayTileHover() { return QColor(0xCC, 0xE5, 0xFF); }
    static QColor displayTileBackground() { return QColor(0x12, 0x13, 0x16, 60); }
    // Hover tints in the primary colour, so they match what they lie on.
    static QColor textButtonHover() {
        return QColor::fromRgbF(float(64 / 255.0), float(150 / 255.0), 1.0f, 0.1f);
    }
    static QColor navigationTileHover() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.04f); }
    static QColor dropdownOpenBorder() { return QColor(64, 150, 255, 125); }
    static QColor dropdownBorder() { return QColor(116, 119, 127, 50); }
    static QColor menuItemSelected() { return QColor(64, 150, 255, 25); }
    // The language page's two notes.
    static QColor infoNoteBackground() { return QColor(0xE8, 0xF1, 0xFF); }
    static QColor successNoteBackground() { return QColor(0xEA, 0xF7, 0xEC); }
    static QColor successNoteBorder() { return QColor(0x4C, 0xAF, 0x50); }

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
