/*
 * Supplies the app's fonts, its text scale, the animation switch and the way Qt Quick draws text.
 * Asking for the family list first registers the two bundled font faces, so a font built by font()
 * can find them, and installApplicationFont() makes such a font the application default. Sizes and
 * weights of the named text styles come from one constant table. The animation flag and the result
 * of the registration are shared by the whole process.
 */
#include "app/frame/app_theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

#include <array>
#include <cmath>

namespace qelmor::app {

namespace {
bool g_animations = true;
} // namespace

// Backs a CONSTANT property, so a QML binding that has already read the flag is not told when
// setAnimations() changes it.
bool AppTheme::animations() {
    return g_animations;
}

void AppTheme::setAnimations(bool on) {
    g_animations = on;
}

namespace {

struct TextStyle {
    const char* name;
    double size;
    int weight;
};

// The usual type scale: display, headline, title, label, body.
constexpr std::array<TextStyle, 15> kTextStyles{{
    {"displayLarge", 57, 400},
    {"displayMedium", 45, 400},
    {"displaySmall", 36, 400},
    {"headlineLarge", 32, 400},
    {"headlineMedium", 28, 400},
    {"headlineSmall", 24, 400},
    {"titleLarge", 22, 500},
    {"titleMedium", 16, 500},
    {"titleSmall", 14, 500},
    {"labelLarge", 14, 500},
    {"labelMedium", 12, 500},
    {"labelSmall", 11, 500},
    {"bodyLarge", 16, 400},
    {"bodyMedium", 14, 400},
    {"bodySmall", 12, 400},
}};

// Exact, case-sensitive match; null for an unknown name, which the two callers turn into size 14
// and weight 400, the values of "bodyMedium".
const TextStyle* findStyle(const QString& name) {
    for (const auto& style : kTextStyles) {
        if (name == QLatin1String(style.name)) return &style;
    }
    return nullptr;
}

} // namespace

// The static keeps the first outcome, a failure included, so later calls register nothing again.
bool AppTheme::registerBundledFaces() {
    // Once per process, on first use: before that no text is laid out.
    static const bool registered = [] {
        bool all = true;
        for (const char* face : {":/qt/qml/Qelmor/assets/fonts/NotoSansSC-Regular.otf",
                                 ":/qt/qml/Qelmor/assets/fonts/NotoSansSC-Bold.otf"}) {
            // Stored uncompressed, so the face is read in place from the
            // program's image: only the pages drawn from are loaded, no copy.
            const QResource resource(QString::fromLatin1(face));
            if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
                // A missing or compressed face makes the result false, but the loop still tries
                // the other one.
                all = false;
                continue;
            }
            const auto data = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                      static_cast<qsizetype>(resource.size()));
            if (QFontDatabase::addApplicationFontFromData(data) < 0) all = false;
        }
        return all;
    }();
    return registered;
}

QStringList AppTheme::fontFamilies() {
    registerBundledFaces();
    return {QStringLiteral("Noto Sans SC"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Source Han Sans CN"),
            QStringLiteral("Source Han Sans"),
            QStringLiteral("Microsoft YaHei"),
            QStringLiteral("SimHei"),
            QStringLiteral("Segoe UI")};
}

QFont AppTheme::font(double pixelSize, int weight) {
    QFont font;
    font.setFamilies(fontFamilies());
    // Qt needs a pixel size above zero: 13.5 becomes 14, 0.3 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return font;
}

double AppTheme::textStyleSize(const QString& style) {
    const TextStyle* found = findStyle(style);
    return found ? found->size : 14;
}

int AppTheme::textStyleWeight(const QString& style) {
    const TextStyle* found = findStyle(style);
    return found ? found->weight : 400;
}

void AppTheme::installApplicationFont() {
    QGuiApplication::setFont(font(14));
}

QQuickWindow::TextRenderType AppTheme::textRenderType() {
#ifdef Q_OS_WIN
    return QQuickWindow::NativeTextRendering;
#else
    return QQuickWindow::QtTextRendering;
#endif
}

void AppTheme::installTextRendering() {
    QQuickWindow::setTextRenderType(textRenderType());
}

} // namespace qelmor::app
