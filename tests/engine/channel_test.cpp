/*
 * Exercises calls between an app side and a native side that talk through one MessageHub, and
 * checks what reply the caller gets. The ThreadedHub tests run handlers on a real worker thread
 * while the test thread plays the UI loop, so they must pump runUntil before a reply can arrive.
 * The InlineHub tests use runners that finish within the call, apart from one whose platform side
 * drops its tasks, and they look at the reply straight after sending. Those cover errors,
 * exceptions, unanswered calls, late answers and malformed bytes.
 */
#include "engine/message_hub.h"
#include "engine/method_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qelmor::engine;
using namespace std::chrono_literals;

namespace {

// Stands in for the UI event loop: tasks queue up until the test thread runs them.
class QueuedUiRunner final : public TaskRunner {
public:
    void post(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        // Notifying after the lock is released lets the woken thread take the mutex at once.
        wake_.notify_all();
    }
    // The owner is the thread that built this object, which for a fixture member is the thread
    // that runs the test body.
    bool runsTasksOnCurrentThread() const override { return std::this_thread::get_id() == owner_; }

    // Runs tasks on the calling (UI) thread until `done` holds or 5 s pass.
    bool runUntil(const std::function<bool()>& done) {
        // Computed once, so all the waits of one call share the same 5 s instead of each task
        // starting a new timeout.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                // The predicate covers spurious wake-ups and also a task posted before the wait
                // began, whose notification nobody heard.
                if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return false;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // Run outside the lock: a task may post to this runner again, and locking the
            // non-recursive mutex twice on one thread would deadlock.
            task();
        }
        return true;
    }

private:
    std::thread::id owner_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
};

// Declaration order matters: the hub is built from the two runners and the channels from the hub's
// messengers, and destruction runs in reverse. TearDown stops the worker before any of these
// members goes away.
struct ThreadedHub : ::testing::Test {
    QueuedUiRunner ui;
    WorkerThreadTaskRunner platform{"platform"};
    MessageHub hub{platform, ui};
    MethodChannel nativeChannel{hub.nativeMessenger(), "panel_bridge/display"};
    MethodChannel appChannel{hub.appMessenger(), "panel_bridge/display"};
    void TearDown() override { platform.stop(); }
};

TEST_F(ThreadedHub, HandlerRunsOnPlatformThreadAndReplyOnUiThread) {
    std::thread::id handlerThread;
    nativeChannel.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // Written on the platform thread and read by the test without a lock of its own. The reply
        // passes through the UI queue's mutex afterwards, which makes this write visible to the
        // test.
        handlerThread = std::this_thread::get_id();
        result->success(EncodableValue(call.method + "!"));
    });

    std::optional<MethodReply> reply;
    std::thread::id replyThread;
    appChannel.invokeMethod("ping", {}, [&](MethodReply r) {
        replyThread = std::this_thread::get_id();
        reply = std::move(r);
    });
    ASSERT_TRUE(ui.runUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(handlerThread, platform.threadId());
    EXPECT_EQ(replyThread, std::this_thread::get_id());
    EXPECT_EQ(std::get<EncodableValue>(*reply), EncodableValue("ping!"));
}

// All three calls are sent before any reply is awaited, so the later ones are already pending
// while the first handler sleeps.
TEST_F(ThreadedHub, SlowCallsAreServedOneAtATime) {
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    nativeChannel.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
        // Counts this handler on entry: 1 when it is alone, 2 if another is still in its sleep.
        // The largest value seen is what the test checks.
        maxRunning = std::max(maxRunning.load(), ++running);
        std::this_thread::sleep_for(30ms); // a slow DDC/CI transaction
        --running;
        result->success();
    });
    // A plain int is enough, because the reply callbacks run on the test thread inside runUntil.
    int replies = 0;
    for (int i = 0; i < 3; ++i)
        appChannel.invokeMethod("slow", {}, [&](MethodReply) { ++replies; });
    ASSERT_TRUE(ui.runUntil([&] { return replies == 3; }));
    EXPECT_EQ(maxRunning.load(), 1);
}

TEST_F(ThreadedHub, EventsFromNativeArriveOnUiThread) {
    MethodChannel appEvents(hub.appMessenger(), "com.qelmor.desktop/display_mode");
    MethodChannel nativeEvents(hub.nativeMessenger(), "com.qelmor.desktop/display_mode");
    std::optional<std::string> received;
    appEvents.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        EXPECT_TRUE(ui.runsTasksOnCurrentThread());
        received = call.arguments.get<std::string>();
        result->success();
    });
    // Posted so that the call starts on the platform thread, as a native event would; calling it
    // from here would start on the UI thread.
    platform.post([&] { nativeEvents.invokeMethod("displayModeChanged", EncodableValue("mirror")); });
    ASSERT_TRUE(ui.runUntil([&] { return received.has_value(); }));
    EXPECT_EQ(*received, "mirror");
}

// The reply of one synchronous call, for the envelope rules.
MethodReply callInline(MessageHub& hub, const std::string& method, MethodCallHandler handler,
                       const std::string& channel = "c") {
    // The native side registers on the given channel while the app side below calls "c"
    // regardless. Passing another name, or a null handler, therefore leaves "c" unserved.
    MethodChannel native(hub.nativeMessenger(), channel);
    if (handler) native.setMethodCallHandler(std::move(handler));
    MethodChannel app(hub.appMessenger(), "c");
    std::optional<MethodReply> reply;
    app.invokeMethod(method, {}, [&](MethodReply r) { reply = std::move(r); });
    EXPECT_TRUE(reply.has_value()) << "inline hub must answer synchronously";
    // The fallback is also a legitimate outcome, so only the expectation above tells a missing
    // reply from a real not-implemented one.
    return reply.value_or(MethodReply(NotImplementedReply{}));
}

TEST(InlineHub, ReplyEnvelopeRules) {
    InlineTaskRunner platform, ui;
    MessageHub hub(platform, ui);

    auto unknown = callInline(hub, "isRetinaDisplay", [](const MethodCall&, std::unique_ptr<MethodResult> r) {
        r->notImplemented();
    });
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(unknown));

    auto noHandler = callInline(hub, "x", nullptr, "other");
    EXPECT_TRUE(std::holds_alternative<NotImplementedReply>(noHandler)) << "a channel nobody serves";

    auto error = callInline(hub, "x", [](const MethodCall&, std::unique_ptr<MethodResult> r) {
        r->error("bad_args", "vcpCode is required");
        r->success(EncodableValue(true)); // a second answer is ignored
    });
    ASSERT_TRUE(std::holds_alternative<ErrorReply>(error));
    EXPECT_EQ(std::get<ErrorReply>(error).code, "bad_args");
    EXPECT_EQ(std::get<ErrorReply>(error).message, "vcpCode is required");

    auto thrown = callInline(
        hub, "x", [](const MethodCall&, std::unique_ptr<MethodResult>) { throw std::runtime_error("boom"); });
    ASSERT_TRUE(std::holds_alternative<ErrorReply>(thrown));
    EXPECT_EQ(std::get<ErrorReply>(thrown).code, "internal_error");
    EXPECT_EQ(std::get<ErrorReply>(thrown).message, "boom");

    // The handler returns without answering and its result is destroyed, which must still produce
    // a reply.
    auto dropped = callInline(hub, "x", [](const MethodCall&, std::unique_ptr<MethodResult>) {});
    ASSERT_TRUE(std::holds_alternative<ErrorReply>(dropped));
    EXPECT_EQ(std::get<ErrorReply>(dropped).code, "no_reply");
}

// Gives nothing for absent bytes, undecodable bytes and any reply that is not an error, so a
// caller's single check rules out all three.
std::optional<ErrorReply> errorOf(const std::optional<ByteBuffer>& bytes) {
    if (!bytes) return std::nullopt;
    auto decoded = StandardMethodCodec::decodeEnvelope(bytes->data(), bytes->size());
    if (!decoded || !std::holds_alternative<ErrorReply>(*decoded)) return std::nullopt;
    return std::get<ErrorReply>(*decoded);
}

// Raw handlers (no MethodChannel in between) get the same guarantee: the
// sender always hears back, once.
TEST(InlineHub, RawHandlerThatThrowsOrDropsItsReplyStillAnswers) {
    struct Case {
        const char* what;
        BinaryMessageHandler handler;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"throws", [](ByteBuffer, BinaryReply) { throw std::runtime_error("boom"); }, "internal_error",
         "boom"},
        {"throws a non-standard exception", [](ByteBuffer, BinaryReply) { throw 7; }, "internal_error",
         "unknown exception"},
        {"drops its reply", [](ByteBuffer, BinaryReply) {}, "no_reply", "The handler did not answer"},
        {"answers, then throws",
         [](ByteBuffer, BinaryReply reply) {
             // The first answer must stand: the exception that follows may neither replace it with
             // internal_error nor cause a second reply.
             reply(StandardMethodCodec::encodeErrorEnvelope("first", "kept"));
             throw std::runtime_error("late");
         },
         "first", "kept"},
    };
    for (const Case& c : cases) {
        InlineTaskRunner platform, ui;
        MessageHub hub(platform, ui);
        hub.nativeMessenger().setMessageHandler("raw", c.handler);
        // Counted apart from the stored bytes, since a second reply would overwrite the first and
        // otherwise go unnoticed.
        int replies = 0;
        std::optional<ByteBuffer> reply;
        hub.appMessenger().send("raw", ByteBuffer{0x00}, [&](ByteBuffer bytes) {
            ++replies;
            reply = std::move(bytes);
        });
        EXPECT_EQ(replies, 1) << c.what;
        const auto error = errorOf(reply);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, c.code) << c.what;
        EXPECT_EQ(error->message, c.message) << c.what;
    }
}

// A platform runner that has stopped drops what is posted to it.
class StoppedRunner final : public TaskRunner {
public:
    // The task is taken by value and destroyed unrun when this returns, together with everything
    // it captured.
    void post(std::function<void()>) override {}
    bool runsTasksOnCurrentThread() const override { return false; }
};

// No handler is registered on "c" either, yet the expected answer is no_reply and not
// not-implemented, because the message never gets as far as a handler.
TEST(InlineHub, MessageThePlatformNeverRunsIsAnsweredNoReply) {
    StoppedRunner platform;
    InlineTaskRunner ui;
    MessageHub hub(platform, ui);
    MethodChannel app(hub.appMessenger(), "c");
    std::optional<MethodReply> reply;
    app.invokeMethod("getBrightness", {}, [&](MethodReply r) { reply = std::move(r); });
    ASSERT_TRUE(reply && std::holds_alternative<ErrorReply>(*reply));
    EXPECT_EQ(std::get<ErrorReply>(*reply).code, "no_reply");
}

// The documented shut-down order lets a handler keep its result past the
// hub: answering it then must neither touch the hub nor reach the caller.
TEST(InlineHub, AnswerAfterTheHubIsGoneIsDroppedAndReported) {
    InlineTaskRunner platform, ui;
    // Declared outside the inner block so that it outlives the hub and both channels.
    std::unique_ptr<MethodResult> kept;
    int replies = 0;
    {
        MessageHub hub(platform, ui);
        MethodChannel native(hub.nativeMessenger(), "c");
        native.setMethodCallHandler(
            [&](const MethodCall&, std::unique_ptr<MethodResult> result) { kept = std::move(result); });
        MethodChannel app(hub.appMessenger(), "c");
        app.invokeMethod("slow", {}, [&](MethodReply) { ++replies; });
    }
    ::testing::internal::CaptureStderr();
    kept->success(EncodableValue(true));
    // Released while stderr is still captured, so output from its destruction is included too.
    kept.reset();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Still zero after the hub's destruction, the late answer and the release, so none of them
    // reached the caller.
    EXPECT_EQ(replies, 0);
    EXPECT_NE(printed.find("answered after its hub was destroyed"), std::string::npos) << printed;
}

TEST(InlineHub, MalformedMessageGetsAnErrorNotACrash) {
    InlineTaskRunner platform, ui;
    MessageHub hub(platform, ui);
    MethodChannel native(hub.nativeMessenger(), "c");
    bool called = false;
    native.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        called = true;
        r->success();
    });
    std::optional<ByteBuffer> reply;
    hub.appMessenger().send("c", ByteBuffer{0x07, 0x7F, 'x'},
                            [&](ByteBuffer bytes) { reply = std::move(bytes); });
    ASSERT_TRUE(reply);
    // The message is rejected before the handler sees it, so the error comes from the channel's
    // own decoding and not from user code.
    EXPECT_FALSE(called);
    auto decoded = StandardMethodCodec::decodeEnvelope(reply->data(), reply->size());
    ASSERT_TRUE(decoded && std::holds_alternative<ErrorReply>(*decoded));
    EXPECT_EQ(std::get<ErrorReply>(*decoded).code, "malformed_message");
}

} // namespace
