// Logic tests of the frame: no window, a Qt application for QObject
// lifetimes. Each test that needs time installs its own ManualScheduler
// (tests/support/manual_time.h).

#include "app/tools/offscreen_view.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The home page's OSD controller reads and writes the cache.
    qelmor::app::ScratchPreferences preferences;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
