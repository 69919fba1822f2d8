#include "app/core/method_channel_client.h"
#include "app/core/scheduler.h"
#include "app/frame/app_controllers.h"
#include "app/modules/home/home_controller.h"
#include "engine/message_hub.h"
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

QCoro::Task<std::optional<std::string>> storedLanguage(std::string value) {
    co_return value;
}

struct NativeSide : ::testing::Test {
    engine::InlineTaskRunner platform, ui;
    engine::MessageHub hub{platform, ui};
    std::vector<engine::MethodCall> calls;
    bool failing = false;

    void serve(engine::MethodChannel& channel, EncodableValue reply) {
        channel.setMethodCallHandler(
            [this, reply](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                calls.push_back(call);
                if (failing) return result->error("display_not_found", "no display");
                result->success(reply);
            });
    }
};

TEST_F(NativeSide, DisplayListComesFromThePanelBridgeChannel) {
    engine::MethodChannel native(hub.nativeMessenger(), "panel_bridge/display");
    const EncodableMap display{{EncodableValue("displayId"), EncodableValue(int64_t{42})},
                               {EncodableValue("vendorId"), EncodableValue(int32_t{25368})}};
    serve(native, EncodableValue(EncodableList{EncodableValue(display)}));
    PanelBridgeDisplayApi api(hub.appMessenger());
    HomeController home(&api);

    auto maps = testing::watch(home.getDisplayInfo());
    ASSERT_EQ(maps->result().size(), 1u);
    EXPECT_EQ(maps->result()[0].at("displayId"), EncodableValue(int64_t{42}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "getWindowsDisplayInfo");

    failing = true;
    auto failed = testing::watch(home.getDisplayInfo());
    EXPECT_THROW(failed->result(), ChannelError);
}

TEST_F(NativeSide, MenuLanguageGoesOutOnTheLanguageChannel) {
    engine::MethodChannel native(hub.nativeMessenger(), "com.qelmor.desktop/language");
    serve(native, EncodableValue());
    AppControllers::setMessenger(&hub.appMessenger());
    ThemeController::Services services = ThemeController::defaultServices();
    services.readLocalLang = [] { return storedLanguage("zh_Hant"); };
    ThemeController theme(std::move(services));
    testing::watch(theme.init())->result();
    AppControllers::setMessenger(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "updateMenuLanguage");
    EXPECT_EQ(calls[0].arguments, EncodableValue("zh")); // also "zh" for Traditional Chinese
}

TEST(HomeControllerTest, DisplayListWithoutTheChannelIsAnError) {
    HomeController home;
    auto outcome = testing::watch(home.getDisplayInfo());
    ASSERT_TRUE(outcome->done);
    EXPECT_THROW(outcome->result(), ChannelNotImplemented);
}

} // namespace
} // namespace qelmor::app
