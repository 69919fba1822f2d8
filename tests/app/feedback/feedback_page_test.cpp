/*
 * Drives the real feedback page in an offscreen window and checks three sides of it: what the page
 * shows, what reaches the service and what the controller holds. open() walks through settings to
 * the form, type() and click() then send input events to the window, and a loopback server records
 * the requests and replies with the fixture's answer. Requests travel over the event loop, so
 * tests poll with waitUntil before reading the server or the route, while results due at once are
 * checked without waiting. SetUp replaces the service address and the connectivity, and
 * releaseTestObjects takes both replacements back once the view is gone.
 */
#include "app/core/device_utils.h"
#include "app/frame/app_pages.h"
#include "app/frame/app_root.h"
#include "app/frame/simple_toast.h"
#include "app/frame/theme_controller.h"
#include "app/http/feedback_service.h"
#include "app/l10n/app_localizations.h"
#include "app/modules/feedback/feedback_controller.h"
#include "app/tools/offscreen_view.h"
#include "tests/app/frame/log_capture.h"
#include "tests/support/api_client_test_api.h"
#include "tests/support/app_test_root.h"
#include "tests/support/device_utils_test_api.h"
#include "tests/support/http_test_server.h"
#include "tests/support/manual_scheduler.h"
#include "tests/support/simple_toast_test_api.h"
#include "tests/support/task_outcome.h"

#include <QAccessible>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qelmor::app {
namespace {

using qelmor::testing::LogCapture;
using qelmor::testing::LoopbackHttpServer;
using qelmor::testing::waitUntil;
using Reply = LoopbackHttpServer::Reply;

// Searches depth first and returns the first item that has the name and is visible. A hidden match
// is passed over, so nullptr means either absent or not shown; tests lean on that to assert that a
// part of the page is not on display.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

// Expected texts come from the catalogue, so rewording a message does not break the page tests.
// The key's code must exist: the pointer from forCode is used unchecked.
QString english(const std::string& key) {
    return AppLocalizations::forCode("en")->text(key);
}

// The app as production builds it, its feedback service pointed at a
// loopback stand-in (the address setting takes loopback addresses only).
class FeedBackPageTest : public testing::AppRootTest {
protected:
    // The address and the connectivity go in before the base fixture sets up the app. The server
    // is a member, so it is already constructed and can give its URL here.
    void SetUp() override {
        qputenv("QELMOR_FEEDBACK_BASE_URL", (server.baseUrl() + "/prod-api").toUtf8());
        // A fixed ethernet connection keeps the result independent of the network of the machine
        // running the tests.
        qelmor::testing::DeviceUtilsTestApi::setConnectivitySource(
            [] { return std::vector<ConnectivityKind>{ConnectivityKind::ethernet}; });
        AppRootTest::SetUp();
        // No waiting here: init() has to be finished by the time it is first looked at.
        ASSERT_TRUE(qelmor::testing::watch(services().feedback.init())->done);
    }
    // The order matters. The view goes first because its items use objects of the root; the toast
    // is then reset and pending deleteLater calls are run while the root still exists. The base
    // class releases its objects next, and the replaced connectivity and address are removed last,
    // so that nothing alive sees them change.
    void releaseTestObjects() override {
        view.reset();
        qelmor::testing::SimpleToastTestApi::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppRootTest::releaseTestObjects();
        qelmor::testing::DeviceUtilsTestApi::setConnectivitySource({});
        qunsetenv("QELMOR_FEEDBACK_BASE_URL");
    }

    // The root view on the feedback page, reached from the settings page.
    void open() {
        // The language is fixed to English before the page loads, because the tests compare its
        // texts with english().
        root().acquire<ThemeController>()->updateLanguage(QStringLiteral("en"));
        view = std::make_unique<QQuickView>();
        const QString error = loadTouchApp(*view, root(), {1200, 800});
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        ASSERT_TRUE(root().pages().toNamed("/settings"));
        // Each navigation is waited out before the next step, so that later clicks do not meet a
        // stack that is still busy.
        ASSERT_TRUE(waitUntil([this] { return !stackBusy(); }));
        ASSERT_TRUE(root().pages().toNamed("/feedback"));
        ASSERT_TRUE(waitUntil([this] { return !stackBusy() && item("feedBackPage") != nullptr; }));
        // find() rather than acquire(): opening the page must itself have registered the
        // controller, and a missing one fails here.
        controller = root().controllers().find<FeedBackController>();
        ASSERT_NE(controller, nullptr);
    }

    // Needs a loaded view, since the route stack is looked up by name and used without a null
    // check.
    bool stackBusy() const { return item("routeStack")->property("busy").toBool(); }
    QQuickItem* item(const QString& name) const { return findItem(view->contentItem(), name); }
    AppPages* pages() { return &root().pages(); }
    // The centre is mapped to scene coordinates because the mouse event is sent to the window, not
    // to the item. Whatever lies on top at that point receives it, so a covered or disabled target
    // does not react. The assertion leaves only this helper; the calling test carries on.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << qPrintable(name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Key events go to the window and from there to the item with focus, hence the click and the
    // wait before the first key. Only Latin-1 text can be typed this way, as toLatin1() turns
    // other characters into zero.
    void type(const QString& field, const QString& text) {
        click(field);
        ASSERT_TRUE(waitUntil([&] { return item(field)->hasActiveFocus(); }));
        for (const QChar c : text)
            QTest::keyClick(view.get(), c.toLatin1());
    }
    QColor buttonColour() const { return item("submitFeedbackButton")->property("color").value<QColor>(); }
    QAccessibleInterface* submitAccessible() const {
        return QAccessible::queryAccessibleInterface(item("submitFeedbackButton"));
    }
    // The picture is for looking at; no test compares it with anything.
    void screenshot(const QString& name) {
        QDir().mkpath(QStringLiteral(QELMOR_SCREENSHOT_DIR));
        view->grabWindow().save(QStringLiteral(QELMOR_SCREENSHOT_DIR "/") + name);
    }

    // Read afresh for each request, so a test can replace it after the fixture is built. It is
    // declared before the server and therefore destroyed after it, which keeps the handler's
    // access valid for the server's whole life.
    Reply answer{200, R"({"code":200,"msg":"ok"})"};
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request&) { return answer; }};
    std::unique_ptr<QQuickView> view;
    // Not owned. Set by open(), and not to be used once the page has been left, when the
    // controller is no longer registered.
    FeedBackController* controller = nullptr;
};

// The typed content has 2 + 15 + 2 = 19 characters, and the counter shows all 19, while the
// request carries the 15 left after trimming. Grey turns to blue as soon as the content is
// acceptable.
TEST_F(FeedBackPageTest, ASubmissionReachesTheServiceThanksAndReturnsToSettings) {
    open();
    EXPECT_EQ(buttonColour(), QColor("#D9D9D9"));
    // Capturing starts before the first key and ends after the return to settings, so the checks
    // at the end cover whatever is logged while typing and sending: neither the message nor the
    // contact may appear in it.
    LogCapture log;
    type("feedbackContentField", "  Screen flickers  ");
    type("feedbackContactField", "user@example.com");
    EXPECT_EQ(item("feedbackCounter")->property("text").toString(), "19/300");
    EXPECT_EQ(buttonColour(), QColor("#1677FF"));
    screenshot("feedback_filled.png");

    click("submitFeedbackButton");
    // The page returns to settings only after a successful reply, so the request is already
    // recorded when this wait ends.
    ASSERT_TRUE(waitUntil([&] { return pages()->currentRoute() == "/settings"; }));
    const std::string lines = log.take();
    ASSERT_EQ(server.requests().size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(body.value("content").toString(), "Screen flickers");
    EXPECT_EQ(body.value("contact").toString(), "user@example.com");
    EXPECT_EQ(body.value("osVersion").toString(), "unknown");
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->message(),
              english("feedback_submit_success_message"));
    EXPECT_EQ(lines.find("Screen flickers"), std::string::npos);
    EXPECT_EQ(lines.find("user@example.com"), std::string::npos);
    EXPECT_FALSE(body.contains("diagnosticReport")) << "nothing attached unless ticked";
}

TEST_F(FeedBackPageTest, ATickedDiagnosticReportIsShownFirstAndSentWithTheMessage) {
    open();
    type("feedbackContentField", "Cannot change brightness");
    EXPECT_EQ(item("feedbackReportPreview"), nullptr) << "no report before the box is ticked";
    click("feedbackAttachReportBox");
    // The report is not there at once after the tick; the wait ends when the preview has text, not
    // merely when it appears.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* preview = item("feedbackReportPreview");
        return preview != nullptr && preview->isVisible() && !preview->property("text").toString().isEmpty();
    }));
    // Kept before sending, because the page with its preview goes away after a successful
    // submission. The sent report is compared with this copy character by character.
    const QString shown = item("feedbackReportPreview")->property("text").toString();
    EXPECT_TRUE(shown.contains("\"identity\"")) << qPrintable(shown.left(400));
    EXPECT_EQ(item("feedbackReportStatus")->property("text").toString(),
              english("feedback_diagnostic_report_preview"));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(item("feedbackAttachReportBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().checked);
    screenshot("feedback_with_report.png");

    click("submitFeedbackButton");
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    const QJsonObject body = QJsonDocument::fromJson(server.requests()[0].body).object();
    EXPECT_EQ(body.value("content").toString(), "Cannot change brightness");
    EXPECT_EQ(body.value("diagnosticReport").toString(), shown) << "what was sent is what was shown";
}

// The stalled reply keeps the form in its sending state while the assertions run. Tab has to pass
// from content to contact, then to the report box, then to the button, and Return on the button
// submits. The button is first tested with content in the form, as it is out of the tab order
// without it.
TEST_F(FeedBackPageTest, KeyboardReachesTheButtonWithAFocusRingAndSubmitsWhileBusy) {
    answer = Reply{200, {}, LoopbackHttpServer::Mode::stall}; // the service takes its time
    open();
    type("feedbackContentField", "Hello");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(item("feedbackContactField")->hasActiveFocus());
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_TRUE(item("feedbackAttachReportBox")->hasActiveFocus());
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QQuickItem* button = item("submitFeedbackButton");
    ASSERT_TRUE(button->hasActiveFocus());
    EXPECT_NE(findItem(button, "submitFeedbackFocusRing"), nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), english("submit_feedback"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_TRUE(controller->submitting());
    // While sending, the busy indicator takes the label's place; both are looked up by visibility,
    // so exactly one of them is found.
    EXPECT_NE(item("submitFeedbackBusy"), nullptr);
    EXPECT_EQ(item("submitFeedbackLabel"), nullptr);
    EXPECT_EQ(buttonColour(), QColor("#D9D9D9"));
    EXPECT_FALSE(button->isEnabled()); // greyed while busy, and disabled
    EXPECT_FALSE(submitAccessible()->state().focusable);
    screenshot("feedback_busy.png");
}

// The HTTP status is 200 and the refusal stands only in the body's code, so success has to be
// judged from the body. The button is disabled during the send and loses the focus then; a
// keyboard user can retry at once only if it comes back afterwards.
TEST_F(FeedBackPageTest, AFailedSubmissionGivesTheFocusBackToTheButton) {
    answer = Reply{200, R"({"code":500,"msg":"down"})"}; // refused by the service
    open();
    type("feedbackContentField", "Hello");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Tab); // the report box
    QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_TRUE(item("submitFeedbackButton")->hasActiveFocus());
    QTest::keyClick(view.get(), Qt::Key_Return);
    // The server counts the request before the page has handled the reply, so the count alone
    // would end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1 && !controller->submitting(); }));
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->type(), SimpleToast::ToastType::error);
    EXPECT_EQ(pages()->currentRoute(), "/feedback");
    EXPECT_TRUE(item("submitFeedbackButton")->isEnabled());
    EXPECT_TRUE(item("submitFeedbackButton")->hasActiveFocus());
}

// A hung service holds the button no longer than the user wants: Cancel
// (reached by Tab from the busy button) ends the send at once, the form
// kept; leaving the page ends it too.
TEST_F(FeedBackPageTest, CancelAndLeavingThePageEndAHungSendAtOnce) {
    answer = Reply{200, {}, LoopbackHttpServer::Mode::silent};
    open();
    type("feedbackContentField", "Hello");
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Tab); // the report box
    QTest::keyClick(view.get(), Qt::Key_Tab);
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    ASSERT_NE(item("feedbackSendingHint"), nullptr);
    EXPECT_EQ(item("feedbackSendingHint")->property("text").toString(), english("feedback_sending_hint"));
    QQuickItem* cancel = item("cancelFeedbackButton");
    ASSERT_NE(cancel, nullptr);
    // The focus moves here by itself when sending starts, since the submit button that had it is
    // now disabled.
    EXPECT_TRUE(cancel->hasActiveFocus());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(cancel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), english("cancel"));
    screenshot("feedback_sending_cancel.png");
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Checked with no waiting: cancelling must end the state and the transfer before the key event
    // returns.
    EXPECT_FALSE(controller->submitting());
    EXPECT_EQ(qelmor::testing::ApiClientTestApi::transfersInFlight(services().feedback.client()), 0);
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->message(),
              english("feedback_submit_cancelled_message"));
    EXPECT_EQ(controller->content(), "Hello");
    EXPECT_EQ(item("cancelFeedbackButton"), nullptr);
    EXPECT_TRUE(item("submitFeedbackButton")->hasActiveFocus());

    QTest::keyClick(view.get(), Qt::Key_Return); // the toast may lie over the button
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    // The second send is certain to be under way before the page is left; otherwise the check for
    // open transfers would prove nothing.
    ASSERT_TRUE(controller->submitting());
    ASSERT_TRUE(pages()->back());
    ASSERT_TRUE(waitUntil([&] { return !stackBusy() && pages()->currentRoute() == "/settings"; }));
    // The left page goes with the next turn of the event loop (deleteLater).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(qelmor::testing::ApiClientTestApi::transfersInFlight(services().feedback.client()), 0);
    EXPECT_EQ(root().controllers().find<FeedBackController>(), nullptr);
    // Three minutes of virtual time give a forgotten timer or retry the chance to fire. The count
    // stays at 2: the cancelled send and the abandoned one.
    static_cast<ManualScheduler&>(scheduler()).advanceBy(std::chrono::minutes(3));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(FeedBackPageTest, TheFieldStopsAtThreeHundredUnitsAndSpacesLeaveTheButtonDisabled) {
    open();
    // Setting the property puts 350 characters in with one change, as a paste does. The cut to 300
    // must show in the field as well as in the controller, so that the two never differ.
    item("feedbackContentField")->setProperty("text", QString(350, QLatin1Char('a'))); // a paste
    EXPECT_EQ(controller->content().size(), 300);
    EXPECT_EQ(item("feedbackContentField")->property("text").toString().size(), 300);
    EXPECT_EQ(item("feedbackCounter")->property("text").toString(), "300/300");

    // The counter counts raw characters, 4 here, while the button looks at the trimmed content,
    // which is empty. The click on the disabled button must cause neither a toast nor a request.
    item("feedbackContentField")->setProperty("text", QStringLiteral("    "));
    EXPECT_EQ(item("feedbackCounter")->property("text").toString(), "4/300");
    EXPECT_EQ(buttonColour(), QColor("#D9D9D9"));
    click("submitFeedbackButton");
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_TRUE(server.requests().empty());
}

// Greyed is disabled: out of the tab order and not focusable for assistive
// tools (Qt 6.4 reports no disabled state for Qt Quick items), and the button
// says what the content still needs; Enter in the contact field (a forced
// submit) says it too.
TEST_F(FeedBackPageTest, TheGreyButtonIsDisabledAndSaysWhatTheContentNeeds) {
    open();
    // Empty and blank content ask for input, punctuation alone is called invalid, and acceptable
    // content leaves the description empty.
    const struct {
        QString content;
        bool disabled;
        QString description;
    } cases[]{{QString(), true, english("feedback_content_required_message")},
              {QStringLiteral("   "), true, english("feedback_content_required_message")},
              {QStringLiteral("?!?!"), true, english("feedback_content_invalid_message")},
              {QStringLiteral("Hello"), false, QString()}};
    for (const auto& c : cases) {
        item("feedbackContentField")->setProperty("text", c.content);
        EXPECT_EQ(item("submitFeedbackButton")->isEnabled(), !c.disabled) << qPrintable(c.content);
        EXPECT_EQ(submitAccessible()->state().focusable, !c.disabled) << qPrintable(c.content);
        EXPECT_EQ(submitAccessible()->text(QAccessible::Description), c.description) << qPrintable(c.content);
    }

    // Replaces the "Hello" left by the last case; with that still in place the forced submit would
    // be sent instead of refused.
    item("feedbackContentField")->setProperty("text", QStringLiteral("   "));
    type("feedbackContactField", "13912345678");
    QTest::keyClick(view.get(), Qt::Key_Return);
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->message(),
              english("feedback_content_required_message"));
    EXPECT_TRUE(server.requests().empty());
}

// A VPN on its own does not count as a connection. The toast is expected directly after the click,
// because the form refuses before any request is made, and the typed text has to survive.
TEST_F(FeedBackPageTest, WithoutNetworkTheFormStaysAndSaysSo) {
    qelmor::testing::DeviceUtilsTestApi::setConnectivitySource(
        [] { return std::vector<ConnectivityKind>{ConnectivityKind::vpn}; });
    open();
    type("feedbackContentField", "Hello");
    click("submitFeedbackButton");
    ASSERT_NE(qelmor::testing::SimpleToastTestApi::currentEntry(), nullptr);
    EXPECT_EQ(qelmor::testing::SimpleToastTestApi::currentEntry()->message(),
              english("feedback_network_error_message"));
    EXPECT_EQ(pages()->currentRoute(), "/feedback");
    EXPECT_EQ(controller->content(), "Hello");
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
} // namespace qelmor::app
