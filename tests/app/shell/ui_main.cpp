// UI tests of the shell's pages and dialogs: the real QML offscreen on the
// software scene graph, app timers on virtual time (a fresh ManualScheduler
// per test), auto start against the simulated registry.

#include "app/frame/app_theme.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// Qt's software renderer and font stack keep caches until exit; only this
// QML binary ignores them, logic tests keep full leak checking.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui\nleak:libQt6Quick\nleak:libQt6Qml\nleak:libfontconfig\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    qelmor::app::AppTheme::installApplicationFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
