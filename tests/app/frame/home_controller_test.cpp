#include "app/core/method_channel_client.h"
#include "app/core/scheduler.h"
#include "app/modules/home/home_controller.h"
#include "log_capture.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

void advance(Milliseconds delta) {
    static_cast<ManualScheduler&>(scheduler()).advanceBy(delta);
}

TEST(HomeControllerTest, MonitorPageRefreshesTheOsdOneSecondLater) {
    HomeController home;
    int refreshes = 0;
    home.setDisplaySettingsRefresh([&] { ++refreshes; });
    int updates = 0;
    QObject::connect(&home, &Controller::updated, [&] { ++updates; });

    EXPECT_EQ(home.currentPage(), SettingsPageType::systemDisplay);
    home.switchPage(SettingsPageType::display);
    EXPECT_EQ(home.currentPage(), SettingsPageType::display);
    EXPECT_EQ(updates, 1);
    advance(500ms);
    home.switchPage(SettingsPageType::display); // twice within a second: two refreshes
    advance(499ms);
    EXPECT_EQ(refreshes, 0);
    advance(1ms);
    EXPECT_EQ(refreshes, 1);
    home.switchPage(SettingsPageType::other); // switching away cancels nothing
    advance(500ms);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(updates, 3);
}

TEST(HomeControllerTest, MissingOsdControllerIsLoggedAndThePageStillSwitches) {
    HomeController home;
    testing::LogCapture log;
    home.switchPage(static_cast<int>(SettingsPageType::display));
    advance(1000ms);
    EXPECT_EQ(home.currentPage(), SettingsPageType::display);
    EXPECT_NE(log.take().find("[E] ❌ 刷新显示设置失败: "), std::string::npos);
}

TEST(HomeControllerTest, OtherPagesScheduleNothing) {
    HomeController home;
    const size_t before = static_cast<ManualScheduler&>(scheduler()).pendingTimers();
    home.switchPage(SettingsPageType::freeScreen);
    home.switchPage(99); // not a page: ignored
    EXPECT_EQ(home.currentPage(), SettingsPageType::freeScreen);
    EXPECT_EQ(static_cast<ManualScheduler&>(scheduler()).pendingTimers(), before);
}

TEST(HomeControllerTest, NavigationFollowsTheDisplayList) {
    HomeController home;
    home.switchPage(SettingsPageType::dualScreen);
    EXPECT_EQ(home.navigationItemsForView().size(), 5);
    home.setDisplayVendorIds({std::nullopt, 25368});
    const QVariantList shown = home.navigationItemsForView();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toMap().value("labelKey").toString(), "system_display_settings");
    EXPECT_EQ(shown[1].toMap().value("labelKey").toString(), "free_screen_setting");
    EXPECT_EQ(home.currentPage(), SettingsPageType::dualScreen); // the page showing stays
    home.setDisplayVendorIds({7908});
    EXPECT_EQ(home.navigationItemsForView().size(), 5);
}

TEST(HomeControllerTest, DisplayListWithoutTheChannelIsAnError) {
    HomeController home;
    auto outcome = testing::watch(home.getDisplayInfo());
    ASSERT_TRUE(outcome->done);
    EXPECT_THROW(outcome->result(), ChannelNotImplemented);
}

} // namespace
} // namespace qelmor::app
