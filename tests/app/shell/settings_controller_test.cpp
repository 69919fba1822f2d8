/*
 * Runs the settings controller against a scratch preference store and a simulated Windows, and
 * checks what it shows, stores and writes to the system. The tests build their controllers through
 * loaded(), which drives load() to its end on the event loop, and read the store back with
 * await(). The controller uses the fixture's AutoStart, so a test can change or break the system
 * side without it and then compare both views. Tests with several stored states call TearDown()
 * and SetUp() themselves to get a new store per case; the simulated Windows lives on through those
 * calls, so its call counts add up.
 */
#include "app/core/device_utils.h"
#include "app/core/preference_store.h"
#include "app/core/sp.h"
#include "app/modules/settings/settings_controller.h"
#include "app/tools/offscreen_view.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/support/task_outcome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qelmor::app {
namespace {

namespace win = platform::windows;

// Runs the event loop until the task is done (the store answers from its worker).
template <typename T> void finish(const std::shared_ptr<testing::TaskOutcome<T>>& outcome) {
    // Five seconds bound the wait, so a task that never ends fails the assertion below instead of
    // hanging the run.
    QDeadlineTimer deadline(5000);
    while (!outcome->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // ASSERT_TRUE compiles only in a function returning void, so this check cannot sit in await(),
    // which returns T. It leaves finish() alone; the caller goes on with its next line.
    ASSERT_TRUE(outcome->done);
}

// Turns a coroutine into a plain value: watch() takes the task over, finish() pumps events until
// it is done, and result() hands out the value.
template <typename T> T await(QCoro::Task<T> task) {
    auto outcome = testing::watch(std::move(task));
    finish(outcome);
    return outcome->result();
}

class SettingsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_unique<ScratchPreferences>();
        autoStart.setup({"QELMOR", "C:\\Program Files\\QELMOR\\QELMOR.exe", "com.qelmor.desktop"},
                        AutoStartMode::registry);
    }
    void TearDown() override {
        // An empty source replaces the lambda a version test installed, so that it does not carry
        // over into the next test.
        DeviceUtils::setVersionSource({});
        // Events still queued are handled while the scratch store exists, which is why the store
        // goes last.
        QCoreApplication::processEvents();
        preferences.reset();
    }

    // Each call is like another start of the program: a new controller over the same store and the
    // same system state. The controller must not outlive the fixture, whose autoStart it was
    // given.
    std::unique_ptr<SettingsController> loaded() {
        auto controller = std::make_unique<SettingsController>(autoStart);
        auto done = testing::watch(controller->load());
        finish(done);
        return controller;
    }

    win::sim::SimulatedWindows windows;
    // Built from `windows`, so it has to stay declared after it: members are built in declaration
    // order and destroyed in reverse.
    AutoStart autoStart{windows, {}};
    std::unique_ptr<ScratchPreferences> preferences;
};

TEST_F(SettingsControllerTest, FirstLaunchSwitchesAutoStartOnOnce) {
    auto controller = loaded();
    EXPECT_TRUE(controller->isAutoStartEnabled());
    EXPECT_TRUE(autoStart.isEnabled()) << "Run and StartupApproved values written";
    // The stored false is what makes the second loaded() below a later start, which leaves auto
    // start off.
    EXPECT_EQ(await(Sp::getBool(sp_keys::kIsFirstLaunch)), std::optional<bool>(false));
    EXPECT_EQ(controller->exitAction(), ExitAction::askUser);

    // The user removes the Run value by hand: the next start shows it off.
    ASSERT_TRUE(autoStart.disable());
    EXPECT_FALSE(loaded()->isAutoStartEnabled());
}

TEST_F(SettingsControllerTest, FirstLaunchWhoseEnablingFailsShowsOffAndDoesNotTryAgain) {
    // Set before loaded(), because the load itself does the enabling. The key cannot be created,
    // so no value is written and the count at the end stays 0.
    windows.addFailure({"RegCreateKeyExW", win::sim::FailureRule::When::always, 1, win::kErrorAccessDenied});
    auto controller = loaded();
    EXPECT_FALSE(controller->isAutoStartEnabled());
    EXPECT_EQ(await(Sp::getBool(sp_keys::kIsFirstLaunch)), std::optional<bool>(false));
    EXPECT_EQ(windows.callCount("RegSetValueExW"), 0u);
}

// Stored numbers map 0 to askUser, 1 to minimizeToTray and 2 to exitApp; nothing stored, or a
// number outside that range such as 5 or -1, gives askUser.
TEST_F(SettingsControllerTest, StoredExitActionsAndUnknownValues) {
    struct Case {
        std::optional<int64_t> stored;
        ExitAction expected;
    };
    const Case cases[] = {{std::nullopt, ExitAction::askUser},
                          {0, ExitAction::askUser},
                          {1, ExitAction::minimizeToTray},
                          {2, ExitAction::exitApp},
                          {5, ExitAction::askUser},
                          {7, ExitAction::askUser},
                          {-1, ExitAction::askUser}};
    for (const Case& c : cases) {
        // A new store for each case, or the exit action of the case before would still be there.
        // gtest's own SetUp() has already run once, hence TearDown() first.
        TearDown();
        SetUp();
        if (c.stored) await(Sp::setInt(sp_keys::kExitAction, *c.stored));
        // In a failure message -100 stands for "nothing stored"; no case uses it as a value.
        EXPECT_EQ(loaded()->exitAction(), c.expected) << (c.stored ? *c.stored : -100);
    }
}

TEST_F(SettingsControllerTest, AnUnreadableStoreKeepsTheDefaults) {
    // Text under a key that is read as an integer makes the load stop early. The switch then shows
    // on as the controller's default, not as the system's state: no Run value was ever written.
    await(Sp::setString(sp_keys::kExitAction, "exit"));
    auto controller = loaded();
    EXPECT_EQ(controller->exitAction(), ExitAction::askUser);
    EXPECT_TRUE(controller->isAutoStartEnabled());
    EXPECT_EQ(windows.callCount("RegSetValueExW"), 0u) << "the first-launch step was not reached";
}

// The user chose "Minimize to System Tray" and switched auto start off; then
// the store was damaged. What reads is kept, and a store that was there is
// no first launch, even when "is_first_launch" is what was lost.
TEST_F(SettingsControllerTest, ADamagedStoreKeepsTheExitActionAndIsNoFirstLaunch) {
    // The damage is, in turn, an integer beyond 64 bits, a fraction where an integer belongs, and
    // a text cut off inside the first-launch flag. The exit action 1 is still readable in all
    // three, so minimizeToTray is expected each time.
    const QByteArray cases[] = {
        R"({"format": 1, "values": {"display_volume": {"int": "99999999999999999999"}, "exit_action": {"int": "1"}, "is_first_launch": {"bool": false}}})",
        R"({"format": 1, "values": {"display_volume": {"int": "1.5"}, "exit_action": {"int": "1"}, "is_first_launch": {"bool": false}}})",
        R"({"format": 1, "values": {"exit_action": {"int": "1"}, "is_first_launch": {"bo)",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        TearDown();
        SetUp();
        QFile file(PreferenceStore::instance().file());
        // The file is written around the store, so its directory has to be made here.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // `windows` is shared by the cases, so the check compares with the count at this point
        // rather than with 0.
        const size_t writesBefore = windows.callCount("RegSetValueExW");

        auto controller = loaded();
        EXPECT_EQ(controller->exitAction(), ExitAction::minimizeToTray);
        EXPECT_FALSE(controller->isAutoStartEnabled());
        EXPECT_EQ(windows.callCount("RegSetValueExW"), writesBefore) << "no auto-start entry written";
        // In the cut-off case the file no longer holds this value, so false has to come from the
        // handling of the damage.
        EXPECT_EQ(await(Sp::getBool(sp_keys::kIsFirstLaunch)), std::optional<bool>(false));
    }
}

TEST_F(SettingsControllerTest, VersionWithAndWithoutABuildNumber) {
    struct Case {
        std::string productVersion;
        QString version, build, display;
    };
    // The product version splits at the plus sign: "1.1.3+100103" gives version 1.1.3 and build
    // 100103. Without a plus the build is empty, and the display text leaves the build out in both
    // cases.
    const Case cases[] = {{"1.1.3+100103", "1.1.3", "100103", "v1.1.3"}, {"1.1.3", "1.1.3", "", "v1.1.3"}};
    for (const Case& c : cases) {
        // The case is captured by copy, so the source stays valid after the loop variable is gone,
        // until TearDown() clears it.
        DeviceUtils::setVersionSource([c] { return AppVersionData{c.productVersion, "QELMOR", "QELMOR"}; });
        auto controller = loaded();
        EXPECT_EQ(controller->appVersion(), c.version);
        EXPECT_EQ(controller->appBuildNumber(), c.build);
        EXPECT_EQ(controller->versionDisplay(), c.display);
    }
}

TEST_F(SettingsControllerTest, ChangesAreStoredAndTheSwitchFollowsTheSystem) {
    auto controller = loaded();
    await(controller->setExitAction(ExitAction::exitApp));
    EXPECT_EQ(await(Sp::getInt(sp_keys::kExitAction)), std::optional<int64_t>(2));

    await(controller->setAutoStart(false, nullptr));
    EXPECT_FALSE(controller->isAutoStartEnabled());
    EXPECT_FALSE(autoStart.isEnabled());

    // Refused by the system: the switch stays where it was.
    windows.addFailure({"RegCreateKeyExW", win::sim::FailureRule::When::always, 1, win::kErrorAccessDenied});
    await(controller->setAutoStart(true, nullptr));
    EXPECT_FALSE(controller->isAutoStartEnabled());
}

} // namespace
} // namespace qelmor::app
