/*
 * Follows a toast from its request to its end against a fake overlay and a fake snack bar, with
 * time moved by hand. The fixture installs both fakes as the finders that SimpleToast asks, so a
 * test chooses whether an overlay or a messenger exists. A toast enters, stays and leaves by
 * timers; without an overlay it is retried and then handed to the messenger, and at last to the
 * log. SimpleToast is a single shared instance, so each test has to leave it reset.
 */
#include "app/core/scheduler.h"
#include "app/frame/simple_toast.h"
#include "log_capture.h"
#include "tests/support/manual_time.h"
#include "tests/support/simple_toast_test_api.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using testing::SimpleToastTestApi;

// Keeps the inserted entries in order without owning them. A test reads shown to learn what is on
// screen.
class FakeOverlay : public ToastOverlay {
public:
    void insertEntry(ToastEntry* entry) override {
        // Counts down one failure per call, so failInserts = 1 makes the first insert throw and
        // the retry succeed. The throw comes before push_back, so a failed entry is never listed.
        if (failInserts > 0) {
            --failInserts;
            throw std::runtime_error("overlay busy");
        }
        shown.push_back(entry);
    }
    // Erasing an entry that is not in the list does nothing, so a repeated removal does no harm.
    void removeEntry(ToastEntry* entry) override { std::erase(shown, entry); }

    int failInserts = 0;
    std::vector<ToastEntry*> shown;
};

class FakeMessenger : public SnackBarMessenger {
public:
    // Records the text and the duration; the middle argument plays no part in these tests.
    void showSnackBar(const QString& message, int, Milliseconds duration) override {
        messages.push_back(message);
        durations.push_back(duration);
    }
    std::vector<QString> messages;
    std::vector<Milliseconds> durations;
};

class SimpleToastTest : public testing::ManualTimeTest {
protected:
    void SetUp() override {
        // The base class sets up first, then the overlay that most tests expect is installed.
        ManualTimeTest::SetUp();
        useOverlay(&overlay);
    }
    void releaseTestObjects() override {
        // The reset comes first because it can queue objects for deferred deletion. No event loop
        // runs in these tests, so the queued deletes have to be sent by hand.
        SimpleToastTestApi::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static SimpleToast& toast() { return SimpleToast::instance(); }
    void useOverlay(ToastOverlay* target) {
        // The overlay is captured by value, so changing it takes another call of useOverlay. The
        // messenger lambda reads withMessenger when it is asked, so a test may change that flag at
        // any time.
        SimpleToastTestApi::setFinders(
            [target](QObject*) { return target; },
            [this](QObject*) -> SnackBarMessenger* { return withMessenger ? &messenger : nullptr; });
    }

    FakeOverlay overlay;
    FakeMessenger messenger;
    bool withMessenger = true;
    QObject page;
};

// The 3000 ms count from the insertion and include the 300 ms of entering: shown from 300, leaving
// from 3000, removed at 3300. The steps of 2699 + 1 and 299 + 1 check the last millisecond before
// each change as well as the change.
TEST_F(SimpleToastTest, EntersStaysThreeSecondsThenLeaves) {
    toast().success(&page, "Saved");
    ToastEntry* entry = SimpleToastTestApi::currentEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(overlay.shown, std::vector<ToastEntry*>{entry});
    EXPECT_EQ(entry->position(), SimpleToast::ToastPosition::topCenter);
    EXPECT_EQ(entry->type(), SimpleToast::ToastType::success);
    EXPECT_EQ(entry->phase(), ToastEntry::Phase::entering);
    advance(300ms);
    EXPECT_EQ(entry->phase(), ToastEntry::Phase::shown);
    advance(2699ms);
    EXPECT_EQ(entry->phase(), ToastEntry::Phase::shown);
    advance(1ms);
    EXPECT_EQ(entry->phase(), ToastEntry::Phase::leaving);
    advance(299ms);
    EXPECT_EQ(overlay.shown.size(), 1u);
    advance(1ms);
    EXPECT_TRUE(overlay.shown.empty());
    EXPECT_EQ(SimpleToastTestApi::currentEntry(), nullptr);
}

TEST_F(SimpleToastTest, SecondToastReplacesTheFirstAtOnce) {
    toast().error(&page, "first");
    ToastEntry* first = SimpleToastTestApi::currentEntry();
    advance(100ms);
    toast().success(&page, "second");
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(overlay.shown[0]->message(), "second");
    // The pointer is read after the replacement, so an entry has to outlive its removal from the
    // overlay for a while.
    EXPECT_EQ(first->phase(), ToastEntry::Phase::entering); // removed without its leaving animation
    // The second one keeps its own full life.
    advance(3000ms);
    // The second toast came at 100 and it is now 3100, so it has just begun to leave. The first
    // one's display time ended at 3000 and must not have touched it.
    EXPECT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(overlay.shown[0]->phase(), ToastEntry::Phase::leaving);
    EXPECT_EQ(first->phase(), ToastEntry::Phase::entering); // its timers went with it
}

TEST_F(SimpleToastTest, TapHidesAfterTheLeavingAnimation) {
    toast().show(&page, "tap me", SimpleToast::ToastType::info);
    ToastEntry* entry = SimpleToastTestApi::currentEntry();
    advance(1000ms);
    entry->hide();
    entry->hide(); // a second tap changes nothing
    EXPECT_EQ(entry->phase(), ToastEntry::Phase::leaving);
    advance(300ms);
    EXPECT_TRUE(overlay.shown.empty());
    // The display time would have ended at 3000, which lies inside this step from 1300 to 6300.
    advance(5000ms); // the cancelled display timer does not fire later
    EXPECT_EQ(SimpleToastTestApi::currentEntry(), nullptr);
}

TEST_F(SimpleToastTest, NoOverlayRetriesThreeTimesThenFallsBackToTheSnackBar) {
    useOverlay(nullptr);
    testing::LogCapture log;
    toast().show(&page, "hello", SimpleToast::ToastType::warning);
    // The first attempt runs inside show itself, so the count is 1 before any time has passed. The
    // next attempts come at 100 and 200 ms, and the fallback at 300.
    EXPECT_EQ(SimpleToastTestApi::retryCount(), 1);
    advance(100ms);
    advance(100ms);
    EXPECT_EQ(SimpleToastTestApi::retryCount(), 3);
    EXPECT_TRUE(messenger.messages.empty());
    advance(99ms);
    EXPECT_TRUE(messenger.messages.empty());
    advance(1ms);
    const std::string lines = log.take();
    // Gives the position of a text in the captured log. A smaller position means that the line was
    // written earlier, which is how the order of the attempts is compared.
    const auto at = [&](const std::string& text) { return lines.find(text); };
    const std::string prefix = "[W] SimpleToast: No Overlay widget found, retrying in 100ms ";
    ASSERT_NE(at(prefix + "(attempt 1/3)"), std::string::npos) << lines;
    EXPECT_LT(at(prefix + "(attempt 1/3)"), at(prefix + "(attempt 2/3)"));
    EXPECT_LT(at(prefix + "(attempt 2/3)"), at(prefix + "(attempt 3/3)"));
    EXPECT_LT(at(prefix + "(attempt 3/3)"),
              at("[E] SimpleToast: Max retries reached, trying SnackBar fallback"));
    EXPECT_NE(at("[I] SimpleToast: SnackBar fallback displayed successfully"), std::string::npos);
    EXPECT_EQ(at("(attempt 4/3)"), std::string::npos);
    EXPECT_EQ(messenger.messages, std::vector<QString>{"hello"});
    EXPECT_EQ(messenger.durations, std::vector<Milliseconds>{3000ms});
    EXPECT_EQ(SimpleToastTestApi::retryCount(), 0);
}

TEST_F(SimpleToastTest, NoMessengerEndsInTheLog) {
    useOverlay(nullptr);
    withMessenger = false;
    testing::LogCapture log;
    toast().show(&page, "last resort", SimpleToast::ToastType::plain);
    // Three waits of 100 ms use up the retries, and the fallback then finds no messenger.
    advance(300ms);
    const std::string lines = log.take();
    EXPECT_NE(lines.find("[E] SimpleToast: No ScaffoldMessenger found, falling back to console output"),
              std::string::npos);
    EXPECT_NE(lines.find("[I] SimpleToast: last resort"), std::string::npos);
}

TEST_F(SimpleToastTest, FailedInsertRetriesAfter200ms) {
    overlay.failInserts = 1;
    testing::LogCapture log;
    toast().success(&page, "again");
    EXPECT_EQ(SimpleToastTestApi::currentEntry(), nullptr);
    // A failed insert waits 200 ms, twice as long as a missing overlay. The failed entry is not
    // kept as the current one, and the successful retry sets the count back to 0.
    advance(199ms);
    EXPECT_TRUE(overlay.shown.empty());
    advance(1ms);
    ASSERT_EQ(overlay.shown.size(), 1u);
    EXPECT_EQ(SimpleToastTestApi::retryCount(), 0);
    const std::string lines = log.take();
    EXPECT_NE(lines.find("[E] SimpleToast: Failed to insert overlay entry: overlay busy"), std::string::npos);
    EXPECT_NE(lines.find("[W] SimpleToast: Retrying in 200ms (attempt 1/3)"), std::string::npos);
}

TEST_F(SimpleToastTest, ContextGoneDuringARetryDropsTheToast) {
    useOverlay(nullptr);
    auto context = std::make_unique<QObject>();
    toast().show(context.get(), "dropped", SimpleToast::ToastType::info);
    context.reset();
    // The capture starts after the first attempt has logged its retry, so any SimpleToast line
    // found here would come from the retry itself.
    testing::LogCapture log;
    advance(1000ms);
    EXPECT_EQ(log.take().find("SimpleToast"), std::string::npos);
    EXPECT_EQ(SimpleToastTestApi::retryCount(), 1); // kept, as nothing ran
    EXPECT_TRUE(messenger.messages.empty());
}

// A null context is refused before the overlay is used, although this fixture has one ready.
TEST_F(SimpleToastTest, UnmountedContextShowsNothing) {
    testing::LogCapture log;
    toast().show(nullptr, "nowhere", SimpleToast::ToastType::info);
    EXPECT_NE(log.take().find("[W] SimpleToast: Context is not mounted, cannot show toast"),
              std::string::npos);
    EXPECT_TRUE(overlay.shown.empty());
}

} // namespace
} // namespace qelmor::app
