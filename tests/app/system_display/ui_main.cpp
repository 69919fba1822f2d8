// The display pages through the real QML offscreen on the software scene
// graph; each test's simulated desk brings its virtual clock.
#include "app/frame/app_theme.h"
#include "app/tools/offscreen_view.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Qt's software renderer and font stack keep caches until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui\nleak:libQt6Quick\nleak:libQt6Qml\nleak:libfontconfig\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    qelmor::app::AppTheme::installApplicationFont();
    // No fades: what a test reads or grabs is the final state at once.
    qelmor::app::AppTheme::setAnimations(false);
    qelmor::app::ScratchPreferences preferences;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
