/*
 * Checks the home controller's page switching, its delayed refresh of the OSD values and its
 * navigation list, and with them the root's start order, the display list, the menu language
 * channel and the choice of scheduler. Tests either build a home controller with a counting
 * refresh callback or take the one registered in the root. The clock is virtual and moves only
 * through advance(), so delays are checked to the millisecond.
 */
#include "app/core/method_channel_client.h"
#include "app/frame/app_root.h"
#include "app/frame/theme_controller.h"
#include "app/modules/display_settings/display_settings_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/modules/system_display_settings/system_display_controller.h"
#include "engine/message_hub.h"
#include "engine/method_channel.h"
#include "log_capture.h"
#include "tests/support/app_test_root.h"
#include "tests/support/home_pages.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

class HomeControllerTest : public testing::AppRootTest {
protected:
    // Builds a controller outside the root's registry, so the test's callback stands in for the
    // real refresh. It still uses the root's scheduler, which is what lets advance() trigger it,
    // and the caller owns it.
    std::unique_ptr<HomeController> homeWithRefresh(HomeController::DisplaySettingsRefresh refresh) {
        return std::make_unique<HomeController>(navigationItems(root().modules()), services().listedDisplays,
                                                services().scheduler, std::move(refresh));
    }
};

// Switches at 0 and 500 ms make refreshes due at 1000 and 1500 ms. At 999 ms none has run, at 1000
// ms one, and the second still comes at 1500 ms although the page was left in between. Updates
// reach 3 because switching to the page already showing notifies too.
TEST_F(HomeControllerTest, MonitorPageRefreshesTheOsdOneSecondLater) {
    int refreshes = 0;
    auto home = homeWithRefresh([&] { ++refreshes; });
    int updates = 0;
    QObject::connect(home.get(), &Controller::updated, [&] { ++updates; });

    EXPECT_EQ(home->currentPage(), SettingsPageType::systemDisplay);
    home->switchPage(SettingsPageType::display);
    EXPECT_EQ(home->currentPage(), SettingsPageType::display);
    EXPECT_EQ(updates, 1);
    advance(500ms);
    home->switchPage(SettingsPageType::display); // twice within a second: two refreshes
    advance(499ms);
    EXPECT_EQ(refreshes, 0);
    advance(1ms);
    EXPECT_EQ(refreshes, 1);
    home->switchPage(SettingsPageType::other); // switching away cancels nothing
    advance(500ms);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(updates, 3);
}

// The root's start order: asking for the inventory or the home controller
// starts the ones before it, in order; an earlier one starts alone.
TEST_F(HomeControllerTest, TheStartOrderRegistersTheControllersBeforeTheOneAskedFor) {
    std::vector<std::string> arrived;
    QObject::connect(
        &root().controllers().arrivals(), &ControllerArrivals::registered,
        [&](Controller* controller) { arrived.push_back(controller->metaObject()->className()); });
    root().acquire<DisplaySettingsController>();
    EXPECT_EQ(arrived, std::vector<std::string>{"qelmor::app::DisplaySettingsController"});
    arrived.clear();
    ASSERT_NE(root().acquire<SystemDisplayController>(), nullptr);
    // DisplaySettingsController is absent from this list: it was registered above, and a
    // controller already there is not started again.
    EXPECT_EQ(arrived,
              (std::vector<std::string>{"qelmor::app::SettingsController", "qelmor::app::HidTouchController",
                                        "qelmor::app::HotkeyController", "qelmor::app::HomeController",
                                        "qelmor::app::SystemDisplayController"}));
}

// The OSD controller is looked up when the delay ends, not when the page is switched. Its absence
// therefore surfaces a second later as a logged error, with the page change long done.
TEST_F(HomeControllerTest, MissingOsdControllerIsLoggedAndThePageStillSwitches) {
    HomeController* home = root().acquire<HomeController>();
    ASSERT_TRUE(root().controllers().remove<DisplaySettingsController>(true));
    testing::LogCapture log;
    home->switchPage(static_cast<int>(SettingsPageType::display));
    advance(1000ms);
    EXPECT_EQ(home->currentPage(), SettingsPageType::display);
    EXPECT_NE(log.take().find("[E] ❌ 刷新显示设置失败: "), std::string::npos);
}

// Neither an ordinary page without a refresh nor a number outside the enum may add a timer, and
// the invalid number leaves the current page as it was.
TEST_F(HomeControllerTest, OtherPagesScheduleNothing) {
    HomeController* home = root().acquire<HomeController>();
    const size_t pending = timers.pendingTimers(); // the OSD controller's start-up
    home->switchPage(SettingsPageType::freeScreen);
    home->switchPage(99); // not a page: ignored
    EXPECT_EQ(home->currentPage(), SettingsPageType::freeScreen);
    EXPECT_EQ(timers.pendingTimers(), pending);
}

// The two updates are one for the page switch and one for the published list. A list without 7908
// shrinks the navigation from five entries to two, and a list with it restores all five. The
// current page is kept even while its own entry is missing.
TEST_F(HomeControllerTest, NavigationFollowsTheListedDisplays) {
    HomeController* home = root().acquire<HomeController>();
    int updates = 0;
    QObject::connect(home, &Controller::updated, [&] { ++updates; });
    home->switchPage(SettingsPageType::dualScreen);
    EXPECT_EQ(home->navigationItemsForView().size(), 5);
    services().listedDisplays.publish({std::nullopt, 25368});
    EXPECT_EQ(updates, 2);
    const QVariantList shown = home->navigationItemsForView();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toMap().value("labelKey").toString(), "system_display_settings");
    EXPECT_EQ(shown[1].toMap().value("labelKey").toString(), "free_screen_setting");
    EXPECT_EQ(home->currentPage(), SettingsPageType::dualScreen); // the page showing stays
    services().listedDisplays.publish({7908});
    EXPECT_EQ(home->navigationItemsForView().size(), 5);
}

class HomeOnCompanionDesktop : public HomeControllerTest {
    std::string scenario() const override { return "laptop+companion"; }
};

// Vendor ids are searched without regard to position; only the main display is expected to come
// first.
TEST_F(HomeOnCompanionDesktop, DisplayListComesFromThePanelBridgePlugin) {
    auto displays = testing::watch(services().displayApi.getDisplays());
    ASSERT_TRUE(displays->done);
    ASSERT_EQ(displays->result().size(), 2u);
    EXPECT_TRUE(displays->result()[0].isMain);
    std::vector<std::optional<int64_t>> vendors;
    for (const DisplayInfo& display : displays->result())
        vendors.push_back(display.vendorId);
    EXPECT_NE(std::find(vendors.begin(), vendors.end(), std::optional<int64_t>(7908)), vendors.end());
}

// Takes the string by value so that it lives in the coroutine's own frame and cannot dangle.
QCoro::Task<std::optional<std::string>> storedLanguage(std::string value) {
    co_return value;
}

TEST_F(HomeControllerTest, MenuLanguageGoesOutOnTheLanguageChannel) {
    engine::MethodChannel menu(app->hub().nativeMessenger(), ThemeController::kLanguageChannel);
    std::vector<engine::MethodCall> calls;
    // Plays the native side of the channel: it records the call and answers at once, so the sender
    // is not left waiting for a reply.
    menu.setMethodCallHandler(
        [&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            calls.push_back(call);
            result->success(EncodableValue());
        });
    ThemeController::Services themeServices = ThemeController::defaultServices(services().languageChannel);
    // Only the stored value is replaced; the call to the menu still takes the default route
    // through the real channel.
    themeServices.readLocalLang = [] { return storedLanguage("zh_Hant"); };
    ThemeController theme(std::move(themeServices));
    testing::watch(theme.init())->result();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "updateMenuLanguage");
    EXPECT_EQ(calls[0].arguments, EncodableValue("zh")); // also "zh" for Traditional Chinese
}

TEST(AppRootClock, WithoutASchedulerTheRootRunsItsOwnOnTheEventLoopWhileItLives) {
    engine::InlineTaskRunner platform, ui;
    engine::MessageHub hub(platform, ui);
    {
        // The inner scope ends this root before the next is made, since scheduler() is shared by
        // the whole process and each root decides what it returns.
        AppRoot root(hub.appMessenger());
        EXPECT_NE(dynamic_cast<QtScheduler*>(&scheduler()), nullptr);
        EXPECT_EQ(&root.services().scheduler, &scheduler());
    }
    // Declared before the root that uses it, so it is destroyed after that root.
    ManualScheduler timers;
    AppRoot root(hub.appMessenger(), &timers);
    EXPECT_EQ(&scheduler(), &timers);
}

} // namespace
} // namespace qelmor::app
