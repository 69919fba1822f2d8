#include "app/modules/dual_screen_settings/dual_screen_controller.h"
#include "osd_fixture.h"
#include "tests/app/frame/log_capture.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using testing::watch;

class DualScreen : public testing::OsdTest {
protected:
    DualScreenController& dual() {
        if (!controller_) controller_ = std::make_unique<DualScreenController>(services().displayApi);
        return *controller_;
    }
    void releaseTestObjects() override {
        controller_.reset();
        OsdTest::releaseTestObjects();
    }
    std::unique_ptr<DualScreenController> controller_;
};

TEST_F(DualScreen, ReadsMapToTheTilesAndUnknownValuesChangeNothing) {
    struct Case {
        uint32_t mode, rotation;
        DualScreenMode shownMode;
        ScreenRotation shownRotation;
    } cases[] = {
        {2, 180, DualScreenMode::extend, ScreenRotation::rotate180},
        {1, 1, DualScreenMode::cascade, ScreenRotation::rotate180},
        {3, 2, DualScreenMode::cascade, ScreenRotation::off}, // 3 is no mode: the last one stays
        {0, 7, DualScreenMode::mirror, ScreenRotation::off},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0xAB, c.mode));
        ASSERT_TRUE(app->windows().setVcpValue("GWD4140", 0xAA, c.rotation));
        watch(dual().syncSettingsFromDevice())->result();
        EXPECT_EQ(dual().dualScreenMode(), c.shownMode) << c.mode;
        EXPECT_EQ(dual().screenRotation(), c.shownRotation) << c.rotation;
    }
}

TEST_F(DualScreen, AFailedWriteKeepsThePreviousModeAndIsNotRetried) {
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = 0xAB});
    testing::LogCapture log;
    EXPECT_FALSE(watch(dual().setDualScreenMode(DualScreenMode::extend))->result());
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::mirror);
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 1u);
    EXPECT_NE(log.take().find("Windows DDC/CI set dual screen mode failed: ddc_ci_write_failed"),
              std::string::npos);
    app->windows().clearFailures();
    EXPECT_TRUE(watch(dual().setDualScreenMode(DualScreenMode::cascade))->result());
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::cascade);
    EXPECT_EQ(vcpValue(0xAB), 1u);
}

TEST_F(DualScreen, RotationTapsCountOnlyInMirrorMode) {
    ASSERT_TRUE(watch(dual().setDualScreenMode(DualScreenMode::cascade))->result());
    app->windows().clearCalls();
    dual().chooseScreenRotation(1);
    EXPECT_EQ(app->windows().callCount("SetVCPFeature"), 0u);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::automatic);
    dual().chooseDualScreenMode(0);
    dual().chooseScreenRotation(1);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::rotate180);
    EXPECT_EQ(vcpValue(0xAA), 1u);
}

// The laptop duplicated onto the companion: the companion is reached by its
// model through the one mirrored display.
class DualScreenMirrored : public DualScreen {
    void prepareWorld(platform::windows::sim::World& world) override {
        world.topology = platform::windows::kDisplayConfigTopologyClone;
    }
};

TEST_F(DualScreenMirrored, ReadsAndWritesReachTheCompanion) {
    testing::LogCapture log;
    watch(dual().syncSettingsFromDevice())->result();
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::cascade); // the monitor holds 1
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::rotate180);
    EXPECT_TRUE(watch(dual().setDualScreenMode(DualScreenMode::extend))->result());
    EXPECT_EQ(vcpValue(0xAB), 2u);
    EXPECT_EQ(log.take().find("failed"), std::string::npos);
}

class DualScreenLaptopOnly : public DualScreen {
    std::string scenario() const override { return "laptop-only"; }
};

TEST_F(DualScreenLaptopOnly, WithOnlyThePrimaryTheStartValuesStay) {
    testing::LogCapture log;
    watch(dual().syncSettingsFromDevice())->result();
    EXPECT_EQ(dual().dualScreenMode(), DualScreenMode::mirror);
    EXPECT_EQ(dual().screenRotation(), ScreenRotation::automatic);
    const std::string text = log.take();
    EXPECT_NE(text.find("Windows DDC/CI read dual screen mode failed: display_not_found"), std::string::npos);
    EXPECT_NE(text.find("Windows DDC/CI read screen rotation mode failed: display_not_found"),
              std::string::npos);
}

} // namespace
} // namespace qelmor::app
