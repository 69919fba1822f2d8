/*
 * Checks that the documents folder and the app info are read from a simulated Windows, and what
 * each falls back to when Windows gives no answer. Every test gets its own simulation, which SetUp
 * installs and TearDown withdraws by clearing both sources, so that no later reader is left with a
 * source whose simulation has been destroyed.
 */
#include "app/core/windows_sources.h"

#include "app/core/constants.h"
#include "app/core/device_utils.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

using namespace qelmor;
namespace sim = platform::windows::sim;

namespace {

struct WindowsSources : ::testing::Test {
    sim::SimulatedWindows windows{sim::DefaultWorld()};
    void SetUp() override { app::useWindowsSources(windows); }
    void TearDown() override {
        app::Constants::setDocumentsFolderSource(nullptr);
        app::DeviceUtils::setVersionSource(nullptr);
    }
    app::DeviceUtils::AppInfo appInfo() {
        // Re-installing the source drops the app info kept from an earlier read.
        app::useWindowsSources(windows);
        return qelmor::testing::watch(app::DeviceUtils::getAppInfo())->result();
    }
};

TEST_F(WindowsSources, DocumentsFolderAndVersionComeFromWindows) {
    windows.setDocumentsFolder("/tmp/qelmor-documents");
    EXPECT_EQ(app::Constants::documentsFolder(), QString("/tmp/qelmor-documents"));

    windows.mutate([](sim::World& world) {
        // The product version carries two values split at the plus sign: "2.0.1+7" must come back
        // as version "2.0.1" and build number "7".
        world.executableVersion.ProductVersion = u"2.0.1+7";
        world.executableVersion.ProductName = u"QELMOR";
        world.executableVersion.InternalName = u"qelmor_desktop";
    });
    const auto info = appInfo();
    EXPECT_EQ(info.at("version"), "2.0.1");
    EXPECT_EQ(info.at("buildNumber"), "7");
    EXPECT_EQ(info.at("appName"), "QELMOR");
    EXPECT_EQ(info.at("packageName"), "qelmor_desktop");
}

TEST_F(WindowsSources, UnreadableWindowsAnswersFallBack) {
    windows.addFailure({.operation = "SHGetKnownFolderPath"});
    EXPECT_EQ(app::Constants::documentsFolder(), std::nullopt)
        << "the log then goes below the current directory";

    windows.addFailure({.operation = "GetFileVersionInfoW"});
    // The expected map is computed from the build's own version data, so a failed query must yield
    // a usable map and not an error.
    EXPECT_EQ(appInfo(), app::DeviceUtils::appInfoFrom(app::DeviceUtils::buildVersionData()));
}

} // namespace
