/*
 * Runs the feedback form's controller against a fake app whose callbacks play the backend, the
 * network check, the version lookups, the toasts and the navigation, and record what was asked of
 * them. A submission checks the form first, then the network, and only then sends; the outcome
 * decides which toast appears and whether the form is cleared and the page left. A stop at either
 * check therefore leaves the list of sent requests empty. Virtual time holds a submission open
 * where a test has to act in the middle of it.
 */
#include "app/core/controller_registry.h"
#include "app/core/scheduler.h"
#include "app/l10n/app_localizations.h"
#include "app/modules/feedback/feedback_controller.h"
#include "tests/app/frame/log_capture.h"
#include "tests/support/feedback_controller_test_api.h"
#include "tests/support/manual_time.h"
#include "tests/support/task_outcome.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qelmor::app {
namespace {

using qelmor::testing::FeedBackControllerTestApi;
using qelmor::testing::LogCapture;
using qelmor::testing::watch;

// Toasts are recorded as translated text, so expectations are built from the same keys through the
// English table.
QString english(const std::string& key) {
    return AppLocalizations::forCode("en")->text(key);
}

// Records what the controller asked of the app; the submission answers
// after `serviceDelay` of virtual time.
struct FakeApp {
    bool online = true;
    bool networkFails = false;
    http::FeedbackOutcome outcome = http::FeedbackOutcome::accepted;
    // At zero the whole submission finishes inside the call, without any advance of the clock.
    Milliseconds serviceDelay{0};

    std::vector<QString> toasts; // "+text" success, "-text" error
    std::vector<http::FeedBackReq> sent;
    std::vector<QString> backTo;

    // The request is recorded before the wait, so one that is cancelled later still counts as
    // sent. Cancellation is looked at only after the wait and then overrides the scripted outcome;
    // it does not shorten the delay.
    QCoro::Task<http::FeedbackOutcome> submit(http::FeedBackReq request,
                                              std::shared_ptr<http::CallCancellation> cancellation) {
        sent.push_back(request);
        if (serviceDelay.count() > 0) co_await scheduler().sleep(serviceDelay);
        co_return cancellation && cancellation->cancelled() ? http::FeedbackOutcome::cancelled : outcome;
    }
    QCoro::Task<bool> hasNetwork() {
        // Thrown inside the coroutine, so it reaches the controller when it awaits the check.
        if (networkFails) throw std::runtime_error("no backend");
        co_return online;
    }

    // The callbacks capture this object's address, so it must stay in place and outlive the
    // controller that receives them.
    FeedBackDependencies dependencies() {
        FeedBackDependencies d;
        d.submit = [this](http::FeedBackReq request, std::shared_ptr<http::CallCancellation> cancellation) {
            return submit(std::move(request), std::move(cancellation));
        };
        d.hasNetwork = [this] { return hasNetwork(); };
        d.appVersion = []() -> QCoro::Task<std::string> { co_return "1.1.3"; };
        d.osVersion = []() -> QCoro::Task<std::string> { co_return "unknown"; };
        d.backTo = [this](QObject*, const QString& route) { backTo.push_back(route); };
        d.showSuccess = [this](QObject*, const QString& text) { toasts.push_back("+" + text); };
        d.showError = [this](QObject*, const QString& text) { toasts.push_back("-" + text); };
        return d;
    }
};

class FeedBackControllerTest : public testing::ManualTimeTest {
protected:
    // Submits and lets the service delay pass, so the form has settled on return. A failed ASSERT
    // here leaves only this helper, not the calling test. Tests that need to look at a running
    // submission call the test API directly.
    void submit() {
        auto done = watch(FeedBackControllerTestApi::submit(controller, nullptr));
        advance(app.serviceDelay);
        ASSERT_TRUE(done->done);
        done->result();
    }

    // Declared before the controller, which is thus built after it and destroyed first, as its
    // callbacks point into this object.
    FakeApp app;
    FeedBackController controller{app.dependencies()};
};

struct FormCase {
    const char* name;
    QString content;
    QString contact;
    // Message keys in the order the toasts appear; an empty list means the form is accepted and
    // sent.
    std::vector<std::string> errorToasts;
    // Has three meanings: no value when nothing may be sent, an empty string when the request goes
    // out without a contact, and otherwise the exact text expected in the request.
    std::optional<QString> sentContact; // when sent
};

// Content needs at least one letter or digit of whatever script; punctuation, symbols and emoji
// alone are refused. A contact is optional, but when given must look like a phone number or an
// e-mail address. The phone cases mark the digit count from both sides: 5 digits are too few, 11
// pass and 16 are too many. Accepted contacts are sent as typed apart from outer spaces, so
// full-width digits stay full-width.
TEST_F(FeedBackControllerTest, ValidationTable) {
    const QString cjk = QString(QChar(0x4E2D));
    const std::vector<std::string> contactRefused{"feedback_contact_format_error_message"};
    const FormCase cases[] = {
        {"spaces only", "     ", "", {"feedback_content_required_message"}, {}},
        {"punctuation only", "?!?! ...", "", {"feedback_content_invalid_message"}, {}},
        {"symbols and an emoji only",
         QString::fromUtf8("※ © ★ \xF0\x9F\x98\x80 ——"),
         "",
         {"feedback_content_invalid_message"},
         {}},
        {"one CJK ideograph", cjk, "", {}, QString()},
        {"a CJK ideograph past U+9FA5", QString(QChar(0x9FA6)), "", {}, QString()},
        {"one letter", "a", "", {}, QString()},
        {"one digit", "7", "", {}, QString()},
        {"Cyrillic", QString::fromUtf8("Экран мерцает!"), "", {}, QString()},
        {"Greek", QString::fromUtf8("Η οθόνη τρεμοπαίζει"), "", {}, QString()},
        {"kana", QString::fromUtf8("ちらつき。カタカナ"), "", {}, QString()},
        {"Hangul", QString::fromUtf8("화면이 깜박입니다"), "", {}, QString()},
        {"Arabic", QString::fromUtf8("الشاشة تومض"), "", {}, QString()},
        {"full-width digits", QString::fromUtf8("１２３"), "", {}, QString()},
        {"mainland mobile number", "text", "13912345678", {}, "13912345678"},
        {"international number", "text", "+49 170 1234567", {}, "+49 170 1234567"},
        {"number with an area code in parentheses", "text", "+1 (555) 123-4567", {}, "+1 (555) 123-4567"},
        {"national number with dots", "text", "030.1234.5678", {}, "030.1234.5678"},
        {"full-width number",
         "text",
         QString::fromUtf8("０９０－１２３４－５６７８"),
         {},
         QString::fromUtf8("０９０－１２３４－５６７８")},
        {"too few digits", "text", "12345", contactRefused, {}},
        {"too many digits (past E.164's 15)", "text", "+1234567890123456", contactRefused, {}},
        {"separators doubled", "text", "+49  170 1234567", contactRefused, {}},
        {"parenthesis left open", "text", "+1 (555 1234567", contactRefused, {}},
        {"letters in a number", "text", "+49 170 CALLME", contactRefused, {}},
        {"e-mail", "text", " a@b.co ", {}, "a@b.co"},
        {"e-mail with dots, a tag and a two-part suffix",
         "text",
         "first.last+tag@example.co.uk",
         {},
         "first.last+tag@example.co.uk"},
        {"e-mail under a long top-level domain", "text", "user@example.store", {}, "user@example.store"},
        {"internationalised e-mail",
         "text",
         QString::fromUtf8("用户@例子.广告"),
         {},
         QString::fromUtf8("用户@例子.广告")},
        {"e-mail without a dot", "text", "a@b", contactRefused, {}},
        {"e-mail with a one-letter suffix", "text", "a@b.c", contactRefused, {}},
        {"e-mail with a leading dot", "text", ".a@b.com", contactRefused, {}},
        {"e-mail with two dots", "text", "a..b@b.com", contactRefused, {}},
        {"e-mail with two at signs", "text", "a@@b.com", contactRefused, {}},
        {"e-mail domain starting with a hyphen", "text", "a@-b.com", contactRefused, {}},
        {"e-mail with a space", "text", "a b@c.com", contactRefused, {}},
        {"both wrong",
         "!!",
         "a@b",
         {"feedback_content_invalid_message", "feedback_contact_format_error_message"},
         {}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh app and form for each row, so no toast, request or cleared field carries over
        // from the row before.
        FakeApp fresh;
        FeedBackController form(fresh.dependencies());
        form.setContent(c.content);
        form.setContact(c.contact);
        // The form's validity follows the content alone. A row with good content and a bad contact
        // is valid here and is still refused on submit.
        EXPECT_EQ(form.isFormValid(), FeedBackController::isValidContent(c.content));
        auto done = watch(FeedBackControllerTestApi::submit(form, nullptr));
        ASSERT_TRUE(done->done);
        std::vector<QString> expected;
        for (const std::string& key : c.errorToasts)
            expected.push_back("-" + english(key));
        if (c.errorToasts.empty()) expected.push_back("+" + english("feedback_submit_success_message"));
        EXPECT_EQ(fresh.toasts, expected);
        // An ASSERT, because the checks below read the first request. One mistake of either kind
        // is enough to stop the send, and with both wrong each gets its toast, content first.
        ASSERT_EQ(fresh.sent.size(), c.errorToasts.empty() ? 1u : 0u);
        if (!fresh.sent.empty()) {
            const http::FeedBackReq& request = fresh.sent[0];
            // Spaces around the content are removed for the request only; the field itself is not
            // compared here.
            EXPECT_EQ(request.content, c.content.trimmed());
            EXPECT_EQ(request.version, "1.1.3");
            EXPECT_EQ(request.osVersion, "unknown");
            // Dereferencing is allowed because every row without error toasts sets this value.
            if (c.sentContact->isEmpty()) {
                EXPECT_FALSE(request.contact);
                // The key stays in the JSON with an explicit null instead of being left out.
                EXPECT_NE(request.toJson().indexOf("\"contact\":null"), -1);
            } else {
                EXPECT_EQ(request.contact, *c.sentContact);
            }
        }
    }
}

TEST_F(FeedBackControllerTest, TheCounterCountsUtf16UnitsIncludingOuterSpaces) {
    // Two spaces, two letters and two spaces give 6, although a submission would trim the text to
    // 2.
    controller.setContent("  ab  ");
    EXPECT_EQ(controller.characterCount(), 6);
    EXPECT_EQ(controller.feedbackCountText(), "6/300");
    controller.setContent(QString::fromUtf8("\xF0\x9F\x98\x80")); // one emoji, two units
    EXPECT_EQ(controller.feedbackCountText(), "2/300");
}

TEST_F(FeedBackControllerTest, ContentPastTheLimitIsRefusedWithItsToast) {
    // One character beyond the 300 that the counter shows as the limit, with no spaces that
    // trimming could take away.
    controller.setContent(QString(301, QLatin1Char('a')));
    submit();
    EXPECT_EQ(app.toasts, std::vector<QString>{"-" + english("feedback_content_too_long_message")});
    EXPECT_TRUE(app.sent.empty());
}

TEST_F(FeedBackControllerTest, WithoutNetworkNothingIsSent) {
    controller.setContent("hello");
    app.online = false;
    submit();
    app.online = true;
    app.networkFails = true;
    // Starts after the plain offline attempt, so the logged line can only come from the check that
    // threw. For the user both cases end in the same toast.
    LogCapture log;
    submit();
    EXPECT_NE(log.take().find("[E] 检查网络状态失败: no backend"), std::string::npos);
    const QString toast = "-" + english("feedback_network_error_message");
    EXPECT_EQ(app.toasts, (std::vector<QString>{toast, toast}));
    EXPECT_TRUE(app.sent.empty());
    // The flag must be reset on the path with the exception too; if it stayed set, every later
    // submit would be ignored.
    EXPECT_FALSE(controller.submitting());
}

TEST_F(FeedBackControllerTest, SuccessClearsTheFormThanksAndReturnsToSettings) {
    controller.setContent(" my text ");
    controller.setContact("a@b.co");
    // A delay is needed to see the running state: without one the first submission would be over
    // before the second began.
    app.serviceDelay = 2000ms;
    auto done = watch(FeedBackControllerTestApi::submit(controller, nullptr));
    EXPECT_TRUE(controller.submitting());
    // The second call returns at once, with no toast and no request, which the counts below
    // confirm.
    auto second = watch(FeedBackControllerTestApi::submit(controller, nullptr)); // ignored while one runs
    EXPECT_TRUE(second->done);
    EXPECT_EQ(app.sent.size(), 1u);
    advance(2000ms);
    ASSERT_TRUE(done->done);
    EXPECT_FALSE(controller.submitting());
    EXPECT_EQ(controller.content(), "");
    EXPECT_EQ(controller.contact(), "");
    EXPECT_EQ(controller.characterCount(), 0);
    EXPECT_EQ(app.toasts, std::vector<QString>{"+" + english("feedback_submit_success_message")});
    EXPECT_EQ(app.backTo, std::vector<QString>{"/settings"});
}

// One form goes through all the outcomes without being filled again. That works only because a
// failure keeps both fields and resets the running flag; otherwise the next round would be refused
// or ignored.
TEST_F(FeedBackControllerTest, EachFailureKeepsTheFormAndSaysWhatFailed) {
    using O = http::FeedbackOutcome;
    const std::pair<O, std::string> cases[] = {
        {O::refused, "feedback_server_error_message"},
        {O::serverError, "feedback_server_error_message"},
        {O::network, "feedback_network_error_message"},
        {O::timeout, "feedback_timeout_error_message"},
        {O::certificate, "feedback_certificate_error_message"},
        {O::redirected, "feedback_redirect_error_message"},
        {O::failed, "feedback_submit_error_message"},
    };
    controller.setContent("my text");
    controller.setContact("13912345678");
    LogCapture log;
    std::vector<QString> expected;
    for (const auto& [outcome, key] : cases) {
        app.outcome = outcome;
        submit();
        expected.push_back("-" + english(key));
    }
    const std::string lines = log.take();
    EXPECT_NE(lines.find("[E] Failed to submit feedback: Server processing failed"), std::string::npos);
    EXPECT_NE(lines.find("[E] Failed to submit feedback: timeout"), std::string::npos);
    EXPECT_NE(lines.find("[E] Failed to submit feedback: redirect not followed"), std::string::npos);
    // What the user wrote and how to reach them must not end up in the log, whichever way the send
    // fails.
    EXPECT_EQ(lines.find("my text"), std::string::npos);
    EXPECT_EQ(lines.find("13912345678"), std::string::npos);
    EXPECT_EQ(app.toasts, expected);
    EXPECT_EQ(controller.content(), "my text");
    EXPECT_EQ(controller.contact(), "13912345678");
    EXPECT_FALSE(controller.submitting());
    EXPECT_TRUE(app.backTo.empty());
    // Each failure has a text of its own in Chinese too, not the generic one.
    const AppLocalizations& chinese = *AppLocalizations::forCode("zh");
    for (const auto& [outcome, key] : cases) {
        // This outcome uses the generic message itself, so comparing it would always fail.
        if (outcome == O::failed) continue;
        EXPECT_NE(chinese.text(key), chinese.text("feedback_submit_error_message")) << key;
    }
}

TEST_F(FeedBackControllerTest, CancelOrLeavingThePageEndsTheSendAndKeepsTheForm) {
    controller.setContent("my text");
    // Long enough that both the cancel and the page's closing fall inside the send.
    app.serviceDelay = 30000ms;
    auto done = watch(FeedBackControllerTestApi::submit(controller, nullptr));
    ASSERT_TRUE(controller.submitting());
    controller.cancelSubmit();
    // The fake service notices the cancellation only when its delay ends, so the clock has to run
    // the full time before the task can finish.
    advance(30000ms);
    ASSERT_TRUE(done->done);
    EXPECT_FALSE(controller.submitting());
    EXPECT_EQ(app.toasts, std::vector<QString>{"-" + english("feedback_submit_cancelled_message")});
    EXPECT_EQ(controller.content(), "my text");
    EXPECT_TRUE(app.backTo.empty());

    // Leaving: cancelled as well, and no toast over the page that is gone.
    app.toasts.clear();
    // Needs no new content, since the cancelled attempt left the form filled.
    auto left = watch(FeedBackControllerTestApi::submit(controller, nullptr));
    controller.onClose();
    advance(30000ms);
    ASSERT_TRUE(left->done);
    EXPECT_TRUE(app.toasts.empty());
    // Both requests had already gone out when they were cancelled, so both are counted.
    EXPECT_EQ(app.sent.size(), 2u);
}

// Matching ignores case and tests network words before timeout, and timeout before server.
// "CONNECTION timeout" is therefore a network error and "Server timeout" a timeout. The Chinese
// text contains none of the keywords and falls back to the generic message.
TEST(FeedBackErrorToastTest, FirstKeywordWins) {
    const std::pair<QString, std::string> cases[] = {
        {"Network unreachable", "feedback_network_error_message"},
        {"CONNECTION timeout", "feedback_network_error_message"},
        {"timeout", "feedback_timeout_error_message"},
        {"Server timeout", "feedback_timeout_error_message"},
        {"Server processing failed", "feedback_server_error_message"},
        {"服务器处理失败", "feedback_submit_error_message"},
    };
    for (const auto& [error, key] : cases)
        EXPECT_EQ(FeedBackController::errorToastKey(error), key) << error.toStdString();
}

} // namespace
} // namespace qelmor::app
