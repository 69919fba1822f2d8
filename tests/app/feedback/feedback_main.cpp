// Feedback form tests: the controller on virtual time, and the real page
// offscreen on the software scene graph (a fresh ManualScheduler per test).

#include "app/core/constants.h"
#include "app/frame/app_theme.h"
#include "app/tools/offscreen_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Qt's software renderer and font stack keep caches until exit; only this
// QML binary ignores them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui\nleak:libQt6Quick\nleak:libQt6Qml\nleak:libfontconfig\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication application(argc, argv);
    qelmor::app::AppTheme::installApplicationFont();
    qelmor::app::AppTheme::setAnimations(false);
    qelmor::app::ScratchPreferences preferences;
    QTemporaryDir documents;
    qelmor::app::Constants::setDocumentsFolderSource(
        [path = documents.path()] { return std::optional<QString>(path); });
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    qelmor::app::Constants::setDocumentsFolderSource({});
    return result;
}
