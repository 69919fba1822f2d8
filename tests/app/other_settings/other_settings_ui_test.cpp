#include "app/frame/app_root.h"
#include "app/frame/simple_toast.h"
#include "app/frame/theme_controller.h"
#include "app/modules/home/home_controller.h"
#include "app/modules/other_settings/other_settings_controller.h"
#include "app/tools/offscreen_view.h"
#include "app/touch/hid_touch_controller.h"
#include "tests/support/app_test_root.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The other-settings page in the real frame, offscreen, on the simulated
// desktop. Its controller is registered by the test before the page builds,
// so the page finds it and the test sees what the factory reset calls.
class OtherSettingsPageTest : public testing::AppRootTest {
protected:
    std::string scenario() const override { return "laptop+companion"; }
    void releaseTestObjects() override {
        view.reset();
        SimpleToast::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppRootTest::releaseTestObjects();
    }

    void open(bool withDisplays = true) {
        if (withDisplays) services().listedDisplays.publish({std::nullopt, 7908});
        root().controllers().put(std::make_unique<OtherSettingsController>(
            services().listedDisplays, OtherSettingsController::OsdReset{
                                           [this]() -> QCoro::Task<void> {
                                               calls.push_back("reset");
                                               co_await scheduler().sleep(50ms);
                                               calls.push_back("reset done");
                                           },
                                           [this]() -> QCoro::Task<void> {
                                               calls.push_back("sync");
                                               co_return;
                                           },
                                       }));
        root().acquire<ThemeController>()->updateLanguage(QStringLiteral("en"));
        view = std::make_unique<QQuickView>();
        const QString error = loadTouchApp(*view, root(), {1200, 800});
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        root().acquire<HomeController>()->switchPage(SettingsPageType::other);
        settle();
        ASSERT_NE(item("otherSettingsPage"), nullptr);
    }

    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneRect(target).center().toPoint());
        settle();
    }
    void press(Qt::Key key) {
        QTest::keyClick(view.get(), key);
        settle();
    }
    OtherSettingsController* controller() { return root().controllers().find<OtherSettingsController>(); }
    HidTouchController* touch() { return root().controllers().find<HidTouchController>(); }
    bool dialogShown() {
        return item("factoryResetTitle") != nullptr; // the popup's content, shown
    }
    void openDialog() {
        click(item("factoryResetButton"));
        ASSERT_TRUE(controller()->factoryResetDialogOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogShown(); }));
    }
    void saveScreenshot(const char* name) {
        QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
        view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/") + QString::fromLatin1(name));
    }

    std::unique_ptr<QQuickView> view;
    std::vector<std::string> calls;
};

TEST_F(OtherSettingsPageTest, EmptyDisplayListShowsOnlyTheEmptyState) {
    open(false);
    EXPECT_NE(item("otherSettingsEmptyState"), nullptr);
    for (const char* card : {"otherSettingsContent", "touchCard", "factoryResetCard"})
        EXPECT_EQ(item(QString::fromLatin1(card)), nullptr) << card;
    saveScreenshot("other_settings_empty.png");

    services().listedDisplays.publish({7908});
    settle();
    EXPECT_EQ(item("otherSettingsEmptyState"), nullptr);
    EXPECT_NE(item("touchCard"), nullptr);
}

TEST_F(OtherSettingsPageTest, TouchSwitchOffCallsTheTouchLinkOnceAndFollowsIt) {
    open();
    saveScreenshot("other_settings.png");
    QQuickItem* touchSwitch = item("touchSwitch");
    ASSERT_NE(touchSwitch, nullptr);
    ASSERT_TRUE(touchSwitch->property("checked").toBool());
    int updates = 0;
    QObject::connect(touch(), &Controller::updated, [&] { ++updates; });

    click(touchSwitch);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(touch()->autoConnectEnabled());
    EXPECT_FALSE(touchSwitch->property("checked").toBool());
    EXPECT_FALSE(touch()->deviceScanning());

    click(touchSwitch);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(touch()->autoConnectEnabled());
    EXPECT_TRUE(touchSwitch->property("checked").toBool());
    EXPECT_TRUE(touch()->deviceScanning());
}

TEST_F(OtherSettingsPageTest, ResetDialogClosedByCancelOrAnOutsideTapSendsNothing) {
    open();
    openDialog();
    EXPECT_EQ(item("factoryResetMessage")->property("text").toString(),
              QString::fromUtf8("此操作将将重置您所有的设置内容，您确定要恢复出厂设置吗？"));
    saveScreenshot("other_settings_reset_dialog.png");
    click(item("factoryResetCancel"));
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogShown(); }));

    openDialog();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, 795)); // outside the dialog
    settle();
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogShown(); }));

    openDialog();
    press(Qt::Key_Escape);
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    timers.advanceBy(1s);
    EXPECT_TRUE(calls.empty());
}

TEST_F(OtherSettingsPageTest, ConfirmClosesTheDialogResetsAndThenSyncs) {
    open();
    openDialog();
    click(item("factoryResetConfirm"));
    EXPECT_FALSE(controller()->factoryResetDialogOpen());
    EXPECT_EQ(calls, (std::vector<std::string>{"reset"}));
    timers.advanceBy(49ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset"})); // the sync waits for the reset
    timers.advanceBy(1ms);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "reset done", "sync"}));
}

TEST_F(OtherSettingsPageTest, ControlsAreReachableByKeyboardWithRolesNamesAndAHandPointer) {
    open();
    QQuickItem* touchSwitch = item("touchSwitch");
    QQuickItem* resetButton = item("factoryResetButton");
    touchSwitch->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(findItem(touchSwitch, "focusRing") != nullptr);
    press(Qt::Key_Space);
    EXPECT_FALSE(touch()->autoConnectEnabled());
    press(Qt::Key_Tab);
    EXPECT_EQ(view->activeFocusItem(), resetButton);
    EXPECT_TRUE(findItem(resetButton, "focusRing") != nullptr);
    press(Qt::Key_Return);
    EXPECT_TRUE(controller()->factoryResetDialogOpen());

    struct Expected {
        QQuickItem* control;
        QAccessible::Role role;
        const char* name;
    } controls[]{{touchSwitch, QAccessible::CheckBox, "Touch Function:"},
                 {resetButton, QAccessible::Button, "Factory Reset"}};
    for (const Expected& expected : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(expected.control);
        ASSERT_NE(accessible, nullptr) << expected.name;
        EXPECT_EQ(accessible->role(), expected.role) << expected.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(expected.name));
        bool handPointer = false;
        for (QObject* child : expected.control->children())
            if (child->inherits("QQuickHoverHandler"))
                handPointer = child->property("cursorShape").toInt() == Qt::PointingHandCursor;
        EXPECT_TRUE(handPointer) << expected.name;
    }
}

} // namespace
} // namespace qelmor::app
