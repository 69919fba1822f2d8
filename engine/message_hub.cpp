#include "engine/message_hub.h"

#include <atomic>
#include <cstdio>

namespace qelmor::engine {

class MessageHub::Side final : public BinaryMessenger {
public:
    Side(TaskRunner& ownRunner) : own_(ownRunner) {}

    void connect(Side* peer) { peer_ = peer; }

    void send(const std::string& channel, ByteBuffer message, BinaryReply reply) override {
        // The reply hops back to the sender's own thread.
        Side* self = this;
        BinaryReply replyOnOwnThread = [self, reply = std::move(reply)](ByteBuffer bytes) mutable {
            if (!reply) return;
            self->own_.post(
                [reply = std::move(reply), bytes = std::move(bytes)]() mutable { reply(std::move(bytes)); });
        };
        peer_->own_.post([peer = peer_, channel, message = std::move(message),
                          replyOnOwnThread = std::move(replyOnOwnThread)]() mutable {
            peer->dispatch(channel, std::move(message), std::move(replyOnOwnThread));
        });
    }

    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
        std::lock_guard lock(mutex_);
        if (handler) {
            handlers_[channel] = std::make_shared<BinaryMessageHandler>(std::move(handler));
        } else {
            handlers_.erase(channel);
        }
    }

private:
    void dispatch(const std::string& channel, ByteBuffer message, BinaryReply reply) {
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
        (*handler)(std::move(message), std::move(reply));
    }

    TaskRunner& own_;
    Side* peer_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<BinaryMessageHandler>> handlers_;
};

MessageHub::MessageHub(TaskRunner& platformRunner, TaskRunner& uiRunner)
    : platform_(platformRunner), ui_(uiRunner), app_(std::make_unique<Side>(uiRunner)),
      native_(std::make_unique<Side>(platformRunner)) {
    app_->connect(native_.get());
    native_->connect(app_.get());
}

MessageHub::~MessageHub() = default;

BinaryMessenger& MessageHub::appMessenger() {
    return *app_;
}
BinaryMessenger& MessageHub::nativeMessenger() {
    return *native_;
}

} // namespace qelmor::engine
