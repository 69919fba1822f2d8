/*
 * Drives the settings page and the shell dialogs in a QQuickView with mouse and key events, and
 * checks what the user sees, what a screen reader is told and what is stored. A test calls load()
 * first and, for the page, openSettings(), which returns once the page takes input and its data is
 * there. Items are looked up by object name and only while visible, so a null look-up is how a
 * test knows that a popup or toast has gone. Results are read from item properties, the settings
 * controller, the preference store or the simulated system.
 */
#include "app/core/controller_registry.h"
#include "app/core/device_utils.h"
#include "app/core/scheduler.h"
#include "app/core/sp.h"
#include "app/frame/app_pages.h"
#include "app/frame/app_root.h"
#include "app/frame/app_theme.h"
#include "app/frame/simple_toast.h"
#include "app/frame/theme_controller.h"
#include "app/l10n/app_localizations.h"
#include "app/modules/settings/settings_controller.h"
#include "app/shell/shell_dialogs.h"
#include "app/tools/offscreen_view.h"
#include "platform/windows/sim/simulated_windows.h"
#include "tests/support/app_test_root.h"
#include "tests/support/settings_controller_test_api.h"
#include "tests/support/simple_toast_test_api.h"
#include "tests/support/task_outcome.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;

// Depth-first search through the visual tree; the first match in child order wins. A hidden item
// is passed over, even if its name fits. A null root gives null, so a look-up inside a missing
// parent yields null too.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

class ShellUiTest : public testing::AppRootTest {
protected:
    void SetUp() override {
        // The scratch store comes before the base set-up, so that whatever that builds already
        // finds it.
        preferences = std::make_unique<ScratchPreferences>();
        AppRootTest::SetUp();
        // On Linux the seam is the simulation: nothing reaches the real session.
        services().autoStart.setup({"QELMOR", "C:\\Program Files\\QELMOR\\QELMOR.exe", "com.qelmor.desktop"},
                                   AutoStartMode::registry);
    }
    void releaseTestObjects() override {
        // The order matters: an open dialog is dismissed while its view still exists, then the
        // view goes, then the toast. The scratch store goes last, after the final events have been
        // handled.
        ShellDialogs::instance().dismissCloseDialog();
        view.reset();
        qelmor::testing::SimpleToastTestApi::reset();
        // Outside a running event loop, processEvents() does not reliably carry out deleteLater(),
        // so those deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The toast's timer goes with its entry.
        AppRootTest::releaseTestObjects();
        DeviceUtils::setVersionSource({});
        QCoreApplication::processEvents();
        preferences.reset();
    }

    SettingsController* settings() { return root().acquire<SettingsController>(); }

    // The language is set before the view exists, so the interface is built in it from the start.
    // Without an argument that is English, whatever the machine's locale.
    void load(const QString& locale = QStringLiteral("en")) {
        root().acquire<ThemeController>()->updateLanguage(locale);
        view = std::make_unique<QQuickView>();
        // Returns an error text, empty on success. The size matters to tests that compute
        // positions, such as the title's middle at 600.
        const QString error = loadTouchApp(*view, root(), {1200, 800});
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        ASSERT_TRUE(QTest::qWaitFor([this] { return item("touchApp") != nullptr; }));
        // The dialogs open inside a host that comes with the loaded app; without one they throw.
        ASSERT_TRUE(ShellDialogs::instance().hasHost());
    }
    // Navigates and then waits in steps: the page exists, the transition has ended, the settings
    // are loaded, the shortcut rows are there. Leaving out a step would let a test click too early
    // or read values that are not yet the loaded ones.
    void openSettings() {
        ASSERT_TRUE(pages()->toNamed(QStringLiteral("/settings")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return item("versionLine") != nullptr; }));
        // Input reaches the page once the push transition is over.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !item("routeStack")->property("busy").toBool(); }));
        SettingsController* controller = settings();
        ASSERT_TRUE(QTest::qWaitFor(
            [controller] { return qelmor::testing::SettingsControllerTestApi::loaded(*controller); }));
        // The shortcuts' rows, once their keys are read.
        ASSERT_TRUE(QTest::qWaitFor([this] { return item("shortcutKeys_mute") != nullptr; }));
    }

    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    // Needed where a name occurs more than once: the entries of a dropdown all call their label
    // "dropdownItemText", so the look-up has to start at one entry.
    QQuickItem* within(const QString& parent, const QString& name) const {
        return findItem(item(parent), name);
    }

    // Clicks at the item's centre in scene coordinates, so whatever lies on top there gets the
    // click, for instance a toast's tap layer. The events are then processed, which lets callers
    // check many effects without a wait. A null target fails the test but ends only this function.
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        QCoreApplication::processEvents();
    }
    void key(Qt::Key k) {
        QTest::keyClick(view.get(), k);
        QCoreApplication::processEvents();
    }

    void tab() { key(Qt::Key_Tab); }
    QQuickItem* focused() const { return view->activeFocusItem(); }
    // What a screen reader hears for the item.
    static QString accessibleName(QQuickItem* target) {
        // An item without an accessible interface gives an empty name, so a comparison fails
        // instead of a null pointer being used.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
        return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
    }
    // findItem() skips hidden items, so a ring that exists but is not shown counts as none.
    static bool showsFocusRing(QQuickItem* target) { return findItem(target, "focusRing") != nullptr; }

    AppPages* pages() { return &root().pages(); }
    void shoot(const QString& name) {
        // The directory may not exist yet. The pictures are for looking at; no test compares them.
        QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
        view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/") + name);
    }

    std::unique_ptr<ScratchPreferences> preferences;
    std::unique_ptr<QQuickView> view;
};

TEST_F(ShellUiTest, VersionLineWithAndWithoutABuildNumber) {
    for (const char* productVersion : {"1.1.3+100103", "1.1.3"}) {
        // Each version needs a fresh app. The source is set after SetUp() because TearDown()
        // clears it, and before load() so that the page reads it.
        TearDown();
        SetUp();
        DeviceUtils::setVersionSource([productVersion] {
            return AppVersionData{productVersion, "QELMOR", "QELMOR"};
        });
        load();
        openSettings();
        // One expected text serves both versions, as the build number is not shown.
        EXPECT_EQ(item("versionLine")->property("text").toString(), "Software Version: v1.1.3")
            << productVersion;
    }
    // Taken after the loop, so it shows the app of the last version, "1.1.3".
    shoot(QStringLiteral("settings_page_en.png"));
}

TEST_F(ShellUiTest, ChoosingTheCurrentExitActionStoresNothingAndAnotherOneIsStored) {
    load();
    openSettings();
    // Opens the menu, clicks one entry and waits until the list has gone, so that the next call
    // starts from a closed menu. An ASSERT in here leaves the lambda, not the test.
    auto choose = [this](int index) {
        click(within("exitActionMenu", "dropdownButton"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return item("dropdownItem_" + QString::number(index)) != nullptr; }));
        click(item("dropdownItem_" + QString::number(index)));
        EXPECT_TRUE(QTest::qWaitFor([this] { return item("dropdownList") == nullptr; }, 2000));
    };
    choose(0); // "Ask User", the current one
    auto stored = testing::watch(Sp::getInt(sp_keys::kExitAction));
    // No value at all, not 0: a write of "Ask User" would have left a 0 behind.
    EXPECT_EQ(stored->result(), std::nullopt);

    // Index 2 is the exit choice, and 2 is also the number stored for it.
    choose(2);
    EXPECT_EQ(settings()->exitAction(), ExitAction::exitApp);
    auto now = testing::watch(Sp::getInt(sp_keys::kExitAction));
    EXPECT_EQ(now->result(), std::optional<int64_t>(2));
}

// Every locale of the catalogue, with each choice the current one in turn (its
// check mark takes room): no label of the open exit-action menu, and not the
// button's text, is cut at the default window size.
TEST_F(ShellUiTest, ExitActionMenuCutsNoLabelInAnyLocale) {
    // 99 openings: without the 200 ms transitions.
    struct AnimationsOff {
        // Switched back on in the destructor, because an ASSERT below returns early and the
        // setting is global: later tests in the process would otherwise run without animations.
        AnimationsOff() { AppTheme::setAnimations(false); }
        ~AnimationsOff() { AppTheme::setAnimations(true); }
    } const animationsOff;
    load();
    openSettings();
    // Both pointers are used through all the language changes, which relies on the page updating
    // its texts in place.
    QQuickItem* menu = item("exitActionMenu");
    QQuickItem* button = within("exitActionMenu", "dropdownButton");
    // Cut labels are collected, so that one run names them all instead of ending at the first.
    std::vector<std::string> cut;
    for (const LocaleId& locale : AppLocalizations::supportedLocales()) {
        const QString code = QString::fromStdString(catalogueCode(locale));
        root().acquire<ThemeController>()->updateLanguage(code);
        for (int choice = 0; choice < 3; ++choice) {
            // Set through the controller rather than by clicks. The menu has to show the new value
            // before it opens, since the check mark moves with it and narrows that entry's label.
            settings()->chooseExitAction(choice);
            ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("value").toInt() == choice; }));
            click(button);
            ASSERT_TRUE(QTest::qWaitFor([&] { return item("dropdownItem_2") != nullptr; }))
                << qPrintable(code);
            // The entry exists by now; this round of events lets the labels be laid out before
            // "truncated" is read.
            QCoreApplication::processEvents();
            for (int index = 0; index < 3; ++index) {
                QQuickItem* label = within("dropdownItem_" + QString::number(index), "dropdownItemText");
                ASSERT_NE(label, nullptr);
                if (label->property("truncated").toBool())
                    cut.push_back(code.toStdString() + " (current " + std::to_string(choice) +
                                  "): " + label->property("text").toString().toStdString());
            }
            QQuickItem* shown = findItem(button, "dropdownButtonText");
            if (shown->property("truncated").toBool())
                cut.push_back(code.toStdString() +
                              " button: " + shown->property("text").toString().toStdString());
            // The pictures are taken with the middle choice only, so each of these languages gives
            // one.
            if (code == "en" && choice == 1) shoot(QStringLiteral("exit_action_menu_en.png"));
            if (code == "de" && choice == 1) shoot(QStringLiteral("exit_action_menu_de.png"));
            if (code == "zh" && choice == 1) shoot(QStringLiteral("exit_action_menu_zh.png"));
            // Escape closes the list without a choice. It has to be gone before the next round, or
            // the look-up of "dropdownItem_2" would find the old list.
            key(Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([this] { return item("dropdownList") == nullptr; }, 2000));
        }
    }
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

TEST_F(ShellUiTest, AutoStartSwitchFollowsTheSystemAndTheFeedbackButtonNavigates) {
    load(QStringLiteral("zh"));
    openSettings();
    QQuickItem* toggle = item("autoStartSwitch");
    ASSERT_NE(toggle, nullptr);

    // The scratch store holds no first-launch flag, so the load has switched auto start on in the
    // simulated registry.
    EXPECT_TRUE(toggle->property("checked").toBool()) << "switched on at the first launch";
    click(toggle);
    // Three views have to agree after the click: the controller, the switch and the system.
    EXPECT_FALSE(settings()->isAutoStartEnabled());
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_FALSE(services().autoStart.isEnabled());
    shoot(QStringLiteral("settings_page_zh.png"));

    // Keyboard: Tab reaches the switch and Space flips it back.
    toggle->forceActiveFocus(Qt::TabFocusReason);
    // Focus was set directly, with the reason a Tab press would give; Space is the real key event
    // here.
    key(Qt::Key_Space);
    EXPECT_TRUE(settings()->isAutoStartEnabled());

    // The success toast goes after its 3 s; a tap meanwhile would only hide it.
    advance(3500ms);
    // The tap layer has to be gone, not just the time over: while it is there it takes the click
    // meant for the button. Advancing 3.5 s leaves half a second beyond the toast's 3 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("toastTapLayer") == nullptr; }));
    click(item("feedbackButton"));
    EXPECT_EQ(pages()->currentRoute(), "/feedback");
}

TEST_F(ShellUiTest, TheDiagnosticReportIsCopiedToTheClipboardAndTheToastSaysSo) {
    load();
    openSettings();
    // Emptied first, so that any text found afterwards comes from this click.
    QGuiApplication::clipboard()->clear();
    click(item("copyDiagnosticReportButton"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    // Text that is not JSON parses to an empty object, so the checks below fail rather than crash.
    const QJsonObject report =
        QJsonDocument::fromJson(QGuiApplication::clipboard()->text().toUtf8()).object();
    // The report carries the full product version with the build number, unlike the version line
    // on the page, which shows v1.1.3.
    EXPECT_EQ(report["appVersion"].toString().toStdString(), "1.1.3+100103");
    EXPECT_FALSE(report["windowsVersion"].toString().isEmpty());
    EXPECT_FALSE(report["displays"].toArray().isEmpty());
    EXPECT_TRUE(report["displays"].toArray().first().toObject().contains("identity"));
    // The toast may come later than the clipboard text, so it has its own wait.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return qelmor::testing::SimpleToastTestApi::currentEntry() != nullptr; }));
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->message().toStdString(),
              "Diagnostic report copied to the clipboard");
    EXPECT_TRUE(item("copyDiagnosticReportButton")->isEnabled()) << "no longer busy";
    // Lets the toast run out before the fixture is torn down.
    advance(3500ms);
}

TEST_F(ShellUiTest, RestoreAfterSleepSwitchIsOnByDefaultAndIsStored) {
    load();
    openSettings();
    QQuickItem* toggle = item("wakeRestoreSwitch");
    ASSERT_NE(toggle, nullptr);
    // Nothing has been stored for this switch yet, so what shows is the default.
    EXPECT_TRUE(toggle->property("checked").toBool()) << "on until the user switches it off";
    click(toggle);
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_FALSE(settings()->wakeRestore()->enabled());
    const auto stored = testing::watch(Sp::getBool(sp_keys::kReapplyOsdAfterWake));
    // The store answers from its worker, so the event loop has to run before the result can be
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored->done; }));
    EXPECT_EQ(stored->result(), std::optional<bool>(false));
}

TEST_F(ShellUiTest, CloseDialogOpensWithMinimiseSelectedAndReportsTheChoice) {
    load();
    // The task stays open as long as the dialog does, so `done` tells whether the dialog has been
    // answered.
    auto result = testing::watch(ShellDialogs::instance().showCloseDialog());
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("closeConfirmPanel") != nullptr; }));
    EXPECT_TRUE(item("closeOptionMinimize")->property("checked").toBool());
    EXPECT_FALSE(item("closeOptionExit")->property("checked").toBool());
    EXPECT_FALSE(item("closeRememberBox")->property("checked").toBool());
    QQuickItem* dialog = item("closeConfirmPanel");
    EXPECT_EQ(dialog->width(), 386);
    EXPECT_EQ(dialog->height(), 190);
    shoot(QStringLiteral("close_dialog.png"));

    // A click outside does not close it.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    // The click near the window's corner left the question unanswered. The About dialog, by
    // contrast, closes on the same click.
    EXPECT_FALSE(result->done);

    click(item("closeOptionExit"));
    EXPECT_TRUE(item("closeOptionExit")->property("checked").toBool());
    EXPECT_FALSE(item("closeOptionMinimize")->property("checked").toBool());
    // The box by keyboard: focus on it, Space ticks it.
    item("closeRememberBox")->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(item("closeRememberBox")->property("checked").toBool());
    click(item("closeConfirmButton"));
    // No wait is needed: click() processes events after the release, and that is enough for the
    // task to end.
    ASSERT_TRUE(result->done);
    // The second field is the state of the "remember" box, ticked by Space above.
    EXPECT_EQ(result->result(), (CloseDialogResult{CloseAction::exitApp, true}));

    // Opened again: reset to its defaults; Cancel keeps the box's state.
    auto second = testing::watch(ShellDialogs::instance().showCloseDialog());
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("closeConfirmPanel") != nullptr; }));
    // Minimise is selected again although Exit was confirmed the time before.
    EXPECT_TRUE(item("closeOptionMinimize")->property("checked").toBool());
    click(item("closeCancelButton"));
    ASSERT_TRUE(second->done);
    // The box was reset on opening and not touched since, so the state that Cancel reports is
    // false.
    EXPECT_EQ(second->result(), (CloseDialogResult{CloseAction::cancel, false}));

    // Escape closes it without a result.
    auto third = testing::watch(ShellDialogs::instance().showCloseDialog());
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("closeConfirmPanel") != nullptr; }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(third->done);
    // The same result as Cancel with an unticked box; callers cannot tell the two apart.
    EXPECT_EQ(third->result(), (CloseDialogResult{CloseAction::cancel, false}));
}

TEST_F(ShellUiTest, AboutDialogClosesOnAClickOutside) {
    load();
    ShellDialogs::instance().showAboutDialog();
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("aboutPanel") != nullptr; }));
    EXPECT_EQ(item("aboutPanel")->parentItem()->parentItem()->width(),
              400); // the popup, around its padded content
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([this] { return item("aboutPanel") == nullptr; }));
}

// Every text of `panel` that shows: not cut, and inside the panel.
std::vector<std::string> textsOutside(QQuickItem* panel) {
    std::vector<std::string> problems;
    // Panel and texts are both mapped to the scene, so they compare directly however deeply a text
    // is nested.
    const QRectF bounds = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* node) {
        // Leaves out the whole branch: the children of a hidden item do not show either.
        if (!node->isVisible()) return;
        // Matched by class name, since QQuickText is not part of Qt's public headers; classes
        // derived from it match as well.
        if (node->inherits("QQuickText")) {
            const QString text = node->property("text").toString();
            // Measured by the size of the laid-out text, not of the item: text can run over an
            // item whose own box still lies inside the panel.
            const QRectF drawn = node->mapRectToScene(QRectF(0, 0, node->property("contentWidth").toReal(),
                                                             node->property("contentHeight").toReal()));
            // An empty text that is visible counts as a problem too.
            if (text.isEmpty()) problems.push_back("an empty text");
            if (node->property("truncated").toBool()) problems.push_back("cut: " + text.toStdString());
            // Half a pixel of slack on each side absorbs fractional layout: in a panel from 100 to
            // 486, a text may reach from 99.5 to 486.5.
            if (!bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                problems.push_back("outside the panel: " + text.toStdString() + " " +
                                   ::testing::PrintToString(std::vector<qreal>{
                                       drawn.left(), drawn.top(), drawn.right(), drawn.bottom()}) +
                                   " in " +
                                   ::testing::PrintToString(std::vector<qreal>{
                                       bounds.left(), bounds.top(), bounds.right(), bounds.bottom()}));
        }
        for (QQuickItem* child : node->childItems())
            walk(child);
    };
    walk(panel);
    return problems;
}

// The close and About dialogs speak the UI language in each locale of the
// catalogue, their texts fit, and the About dialog names this program, the
// platform it was built for and its version.
TEST_F(ShellUiTest, DialogsAreInTheUiLanguageAndTheirTextsFitInEveryLocale) {
    load();
    // Qt reports "winnt" as the kernel type on Windows; anything else is taken as Linux here.
    const QString platform = QSysInfo::kernelType() == "winnt" ? "Windows" : "Linux";
    for (const LocaleId& locale : AppLocalizations::supportedLocales()) {
        const std::string code = catalogueCode(locale);
        root().acquire<ThemeController>()->updateLanguage(QString::fromStdString(code));
        // The expected texts come from the catalogue itself, so the test checks that the dialogs
        // use the right entry and language, not how it is worded.
        const AppLocalizations& texts = AppLocalizations::forLocale(locale);

        auto closing = testing::watch(ShellDialogs::instance().showCloseDialog());
        ASSERT_TRUE(QTest::qWaitFor([this] { return item("closeConfirmPanel") != nullptr; }));
        EXPECT_EQ(item("closeOptionExit")->property("text").toString(), texts.text("close_exit_app")) << code;
        EXPECT_EQ(item("closeOptionMinimize")->property("text").toString(),
                  texts.text("close_minimize_to_tray"));
        EXPECT_EQ(item("closeRememberBox")->property("text").toString(), texts.text("dont_ask_again"));
        EXPECT_EQ(item("closeConfirmButton")->property("text").toString(), texts.text("confirm"));
        EXPECT_EQ(accessibleName(item("closeConfirmPanel")), texts.text("close_dialog_title"));
        // Once laid out in the new language.
        (void)QTest::qWaitFor([this] { return textsOutside(item("closeConfirmPanel")).empty(); }, 1000);
        // The wait above is not asserted. If texts still do not fit after its second, they are
        // listed here by locale and content, and the loop goes on.
        for (const std::string& problem : textsOutside(item("closeConfirmPanel")))
            ADD_FAILURE() << code << " close dialog: " << problem;
        if (code == "en" || code == "de" || code == "zh")
            shoot(QString::fromStdString("close_dialog_" + code + ".png"));
        // Each round has to leave no dialog open, as the next one opens it anew in another
        // language.
        key(Qt::Key_Escape);
        ASSERT_TRUE(closing->done);

        ShellDialogs::instance().showAboutDialog();
        ASSERT_TRUE(QTest::qWaitFor([this] { return item("aboutPanel") != nullptr; }));
        // The catalogue text has a {0} where the program's name goes, and the dialog has to show
        // it filled in.
        EXPECT_EQ(item("aboutTitle")->property("text").toString(),
                  texts.text("about_title").replace("{0}", "QELMOR"))
            << code;
        EXPECT_EQ(item("aboutProgramName")->property("text").toString(), "QELMOR");
        const QString version = item("aboutVersion")->property("text").toString();
        EXPECT_TRUE(version.contains("1.1.3")) << version.toStdString();
        EXPECT_FALSE(version.contains("1.0.0")) << version.toStdString();
        const QString description = item("aboutDescription")->property("text").toString();
        EXPECT_TRUE(description.contains(platform)) << description.toStdString();
        EXPECT_FALSE(description.contains("macOS")) << description.toStdString();
        // Once laid out in the new language.
        (void)QTest::qWaitFor([this] { return textsOutside(item("aboutPanel")).empty(); }, 1000);
        for (const std::string& problem : textsOutside(item("aboutPanel")))
            ADD_FAILURE() << code << " About dialog: " << problem;
        if (code == "en" || code == "de" || code == "zh")
            shoot(QString::fromStdString("about_dialog_" + code + ".png"));
        key(Qt::Key_Escape);
        // The About dialog returns no task, so the missing panel is the sign that it has closed.
        ASSERT_TRUE(QTest::qWaitFor([this] { return item("aboutPanel") == nullptr; }));
    }
}

TEST_F(ShellUiTest, WithoutARootViewTheDialogsCannotOpen) {
    // load() is not called here, so there is no host, and no view either: item() cannot be used in
    // this test.
    auto result = testing::watch(ShellDialogs::instance().showCloseDialog());
    // The task ends at once and holds the exception, which result() throws. showAboutDialog()
    // returns no task, so it throws at the call itself.
    ASSERT_TRUE(result->done);
    EXPECT_THROW(result->result(), std::runtime_error);
    EXPECT_THROW(ShellDialogs::instance().showAboutDialog(), std::runtime_error);
}

TEST_F(ShellUiTest, SettingsPageByKeyboardWithNamesAndFocusRings) {
    load();
    openSettings();
    // The title sits in the middle of a bar drawn over the page's grey.
    QQuickItem* title = item("pageTitle");
    ASSERT_NE(title, nullptr);
    // The window is 1200 wide, so the title's middle belongs at 600, give or take a pixel.
    EXPECT_NEAR(title->mapToScene(QPointF(title->width() / 2, 0)).x(), 600, 1);
    // Alpha 0 means that the bar paints nothing and the grey behind it shows.
    EXPECT_EQ(title->parentItem()->property("color").value<QColor>().alpha(), 0);

    struct Stop {
        QQuickItem* control;
        QString name;
        QAccessible::Role role;
    };
    // The order of this table is the Tab order the page has to keep; a new control on the page
    // needs its entry at the right place. A shortcut's name joins the action and its current keys,
    // hence "Not set".
    const Stop stops[] = {
        {item("backButton"), "Back", QAccessible::Button},
        {within("exitActionMenu", "dropdownButton"), "After clicking close button:", QAccessible::ComboBox},
        {item("autoStartSwitch"), "Auto Start:", QAccessible::CheckBox},
        {item("wakeRestoreSwitch"), "Restore Monitor Settings After Sleep:", QAccessible::CheckBox},
        {item("shortcutIndicatorSwitch"), "Show the change on screen", QAccessible::CheckBox},
        // Each shortcut's keys; Clear stays out of the way while there are none.
        {item("shortcutKeys_brightness-up"), "Brightness up: Not set", QAccessible::Button},
        {item("shortcutKeys_brightness-down"), "Brightness down: Not set", QAccessible::Button},
        {item("shortcutKeys_volume-up"), "Volume up: Not set", QAccessible::Button},
        {item("shortcutKeys_volume-down"), "Volume down: Not set", QAccessible::Button},
        {item("shortcutKeys_mute"), "Mute on or off: Not set", QAccessible::Button},
        {item("feedbackButton"), "Feedback", QAccessible::Button},
        {item("copyDiagnosticReportButton"), "Copy diagnostic report", QAccessible::Button},
    };
    // The page opens with focus on its first control, without a ring until the keyboard is used.
    bool first = true;
    for (const Stop& stop : stops) {
        ASSERT_NE(stop.control, nullptr) << qPrintable(stop.name);
        EXPECT_EQ(focused(), stop.control) << qPrintable(stop.name);
        // The first stop has focus without a ring; from the first Tab press on, each stop shows
        // one.
        EXPECT_EQ(showsFocusRing(stop.control), !first) << qPrintable(stop.name);
        first = false;
        EXPECT_EQ(accessibleName(stop.control), stop.name);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stop.control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), stop.role) << qPrintable(stop.name);
        // Pressed after the last stop as well, which is what brings focus back to the first
        // control below.
        tab();
    }
    EXPECT_EQ(focused(), item("backButton")) << "Tab goes round the page";
    EXPECT_TRUE(showsFocusRing(item("backButton")));

    // A language change reaches every text of the open page at once.
    root().acquire<ThemeController>()->updateLanguage(QStringLiteral("zh"));
    // Read through the pointer from before the change and without a wait, so the open page has to
    // update in place.
    EXPECT_EQ(title->property("text").toString().toStdString(), "设置");
    EXPECT_EQ(item("versionLine")->property("text").toString().toStdString(), "软件版本：v1.1.3");
    EXPECT_EQ(accessibleName(within("exitActionMenu", "dropdownButton")).toStdString(), "点击关闭按钮后：");
}

TEST_F(ShellUiTest, CloseDialogByKeyboardThenFocusReturnsToThePage) {
    load();
    openSettings();
    QQuickItem* toggle = item("autoStartSwitch");
    // Gives the dialog a place to return focus to. The Tab reason makes it count as keyboard
    // focus, so the ring is expected back as well.
    toggle->forceActiveFocus(Qt::TabFocusReason);

    auto result = testing::watch(ShellDialogs::instance().showCloseDialog());
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("closeConfirmPanel") != nullptr; }));
    EXPECT_EQ(focused(), item("closeOptionMinimize")) << "focus starts on the selected option";
    // The two options are one choice: arrows move and select.
    key(Qt::Key_Left);
    // Exit lies to the left of Minimise. The arrow has to move both focus and selection, so both
    // are checked.
    EXPECT_EQ(focused(), item("closeOptionExit"));
    EXPECT_TRUE(item("closeOptionExit")->property("checked").toBool());
    EXPECT_FALSE(item("closeOptionMinimize")->property("checked").toBool());
    key(Qt::Key_Right);
    EXPECT_TRUE(item("closeOptionMinimize")->property("checked").toBool());
    key(Qt::Key_Up);
    // Ends on Exit, the choice that the dialog reports below.
    EXPECT_TRUE(item("closeOptionExit")->property("checked").toBool());
    // Then the box, Cancel, Confirm; Tab stays inside the dialog.
    tab();
    // Two presses lead from the selected Exit option to the box. They do not change the selection:
    // the result is still exitApp.
    tab();
    EXPECT_EQ(focused(), item("closeRememberBox"));
    key(Qt::Key_Space);
    tab();
    EXPECT_EQ(focused(), item("closeCancelButton"));
    tab();
    EXPECT_EQ(focused(), item("closeConfirmButton"));
    EXPECT_TRUE(showsFocusRing(item("closeConfirmButton")));
    key(Qt::Key_Return);
    ASSERT_TRUE(result->done);
    // The true comes from the Space press on the box.
    EXPECT_EQ(result->result(), (CloseDialogResult{CloseAction::exitApp, true}));
    // Focus returns as the dialog goes away, so it is waited for rather than read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == toggle; })) << "back where it was";
    EXPECT_TRUE(showsFocusRing(toggle));

    // Escape closes the dialog only: the settings page stays open.
    auto second = testing::watch(ShellDialogs::instance().showCloseDialog());
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("closeConfirmPanel") != nullptr; }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(second->done);
    // The key is used up by the dialog; had it reached the page as well, the route could have
    // changed.
    EXPECT_EQ(pages()->currentRoute(), "/settings");
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == toggle; }));

    // The About dialog too.
    item("feedbackButton")->forceActiveFocus(Qt::TabFocusReason);
    ShellDialogs::instance().showAboutDialog();
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("aboutPanel") != nullptr; }));
    // The dialog takes focus on opening, so Escape reaches it without a click first.
    EXPECT_EQ(focused(), item("aboutOkButton"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return item("aboutPanel") == nullptr; }));
    EXPECT_EQ(pages()->currentRoute(), "/settings");
    EXPECT_TRUE(QTest::qWaitFor([this] { return focused() == item("feedbackButton"); }));
}

TEST_F(ShellUiTest, AutoStartTheSystemDoesNotTakeIsReportedAsAFailure) {
    // An installed package: the shortcut is made, yet the system does not
    // show it afterwards (a policy removing it at once).
    services().autoStart.setup({"QELMOR",
                                "C:\\Program Files\\WindowsApps\\com.qelmor.desktop_1.1.3\\QELMOR.exe",
                                "com.qelmor.desktop"},
                               AutoStartMode::packaged);
    // Comes after the set-up above, as loading the settings already switches auto start on for the
    // first launch, and that has to happen in packaged mode.
    load();
    openSettings();
    QQuickItem* toggle = item("autoStartSwitch");
    ASSERT_TRUE(toggle->property("checked").toBool());
    // Switched off first, so that the click under test is one that switches on.
    click(toggle);
    ASSERT_FALSE(toggle->property("checked").toBool());
    advance(3500ms);
    // The toast of the first click has to be gone: its tap layer would take the next click, and
    // its message could be mistaken for the failure's.
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("toastTapLayer") == nullptr; }));

    // Added only now, so that the first launch could succeed. Looking up the shortcut's file then
    // reports it as not found, however its creation went.
    app->windows().addFailure({"GetFileAttributesW", platform::windows::sim::FailureRule::When::always, 1,
                               platform::windows::kErrorFileNotFound});
    click(toggle);
    // Checked right after the click: the switch must not stay on for a setting that did not take
    // effect.
    EXPECT_FALSE(toggle->property("checked").toBool()) << "the switch shows what is in effect";
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("toastMessage") != nullptr; }));
    EXPECT_EQ(item("toastMessage")->property("text").toString(),
              "Auto start setting failed, please try again");
}

} // namespace
} // namespace qelmor::app
