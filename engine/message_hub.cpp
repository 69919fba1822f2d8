#include "engine/message_hub.h"

#include "engine/channel_errors.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace qelmor::engine {

namespace {

void report(const std::string& channel, const char* what) {
    std::fprintf(stderr, "[engine] channel \"%s\": %s\n", channel.c_str(), what);
}

} // namespace

class MessageHub::Side final : public BinaryMessenger, public std::enable_shared_from_this<Side> {
public:
    explicit Side(TaskRunner& ownRunner) : own_(ownRunner) {}

    void connect(const std::shared_ptr<Side>& peer) { peer_ = peer; }

    void send(const std::string& channel, ByteBuffer message, BinaryReply reply) override {
        auto pending = std::make_shared<PendingReply>(weak_from_this(), channel, std::move(reply));
        // Every copy of this answers the same pending reply; whichever runs first wins.
        BinaryReply answer = [pending](ByteBuffer bytes) { pending->answer(std::move(bytes)); };
        const std::shared_ptr<Side> peer = peer_.lock();
        if (!peer) {
            report(channel, "sent after its hub was destroyed; dropped");
            return;
        }
        peer->own_.post([weakPeer = std::weak_ptr<Side>(peer), channel, message = std::move(message),
                         answer = std::move(answer)]() mutable {
            // A message still queued when the hub goes is answered by the
            // pending reply's destructor, so the sender hears of it.
            if (const auto peer = weakPeer.lock()) peer->dispatch(channel, std::move(message), answer);
        });
    }

    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
        std::shared_ptr<BinaryMessageHandler> previous;
        std::lock_guard lock(mutex_);
        auto& slot = handlers_[channel];
        previous = std::move(slot);
        if (handler) {
            slot = std::make_shared<BinaryMessageHandler>(std::move(handler));
        } else {
            handlers_.erase(channel);
        }
    }

private:
    // The one answer a sender is owed. Answered at most once; if every holder
    // lets go without answering (a handler that drops its reply, a message
    // dropped by a stopped runner), the sender gets the error "no_reply", so
    // no caller waits forever. The answer travels to the sender's thread
    // only while the sender's side exists: a late answer is dropped.
    class PendingReply {
    public:
        PendingReply(std::weak_ptr<Side> sender, std::string channel, BinaryReply reply)
            : sender_(std::move(sender)), channel_(std::move(channel)), reply_(std::move(reply)) {}
        ~PendingReply() {
            if (!answered_.exchange(true))
                deliver(StandardMethodCodec::encodeErrorEnvelope(channel_error::kNoReply,
                                                                 channel_error::kNoReplyMessage));
        }
        PendingReply(const PendingReply&) = delete;
        PendingReply& operator=(const PendingReply&) = delete;

        void answer(ByteBuffer bytes) {
            if (answered_.exchange(true)) return;
            deliver(std::move(bytes));
        }

    private:
        void deliver(ByteBuffer bytes) {
            if (!reply_) return;
            const std::shared_ptr<Side> sender = sender_.lock();
            if (!sender) {
                report(channel_, "answered after its hub was destroyed; the answer is dropped");
                return;
            }
            sender->own_.post(
                [reply = std::move(reply_), bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); });
        }

        std::weak_ptr<Side> sender_;
        std::string channel_;
        BinaryReply reply_;
        std::atomic<bool> answered_ = false;
    };

    void dispatch(const std::string& channel, ByteBuffer message, const BinaryReply& reply) {
        std::shared_ptr<BinaryMessageHandler> handler;
        {
            std::lock_guard lock(mutex_);
            auto it = handlers_.find(channel);
            if (it != handlers_.end()) handler = it->second;
        }
        if (!handler) {
            reply(StandardMethodCodec::encodeNotImplementedEnvelope());
            return;
        }
        // Nothing throws across a channel: a throwing handler answers with
        // the error (ignored when it had answered before throwing).
        try {
            (*handler)(std::move(message), reply);
        } catch (const std::exception& e) {
            reply(StandardMethodCodec::encodeErrorEnvelope(channel_error::kInternalError, e.what()));
        } catch (...) {
            reply(StandardMethodCodec::encodeErrorEnvelope(channel_error::kInternalError,
                                                           channel_error::kUnknownExceptionMessage));
        }
    }

    TaskRunner& own_;
    std::weak_ptr<Side> peer_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<BinaryMessageHandler>> handlers_;
};

MessageHub::MessageHub(TaskRunner& platformRunner, TaskRunner& uiRunner)
    : platform_(platformRunner), ui_(uiRunner), app_(std::make_shared<Side>(uiRunner)),
      native_(std::make_shared<Side>(platformRunner)) {
    app_->connect(native_);
    native_->connect(app_);
}

MessageHub::~MessageHub() = default;

BinaryMessenger& MessageHub::appMessenger() {
    return *app_;
}
BinaryMessenger& MessageHub::nativeMessenger() {
    return *native_;
}

} // namespace qelmor::engine
