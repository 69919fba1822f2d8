#pragma once

#include "engine/binary_messenger.h"
#include "engine/task_runner.h"

#include <map>
#include <memory>
#include <mutex>

namespace qelmor::engine {

// Connects the app side and the native side (plug-ins and the runner).
//
// Threads: every native handler runs on the platform runner, one call at a
// time, so a slow DDC/CI transaction blocks only that thread. Every app
// handler and every reply to the app runs on the UI runner. A reply to a
// native send runs on the platform runner. With two InlineTaskRunners the hub
// is fully synchronous, which tests use. The runners outlive the hub, and a
// threaded platform runner is stopped before the hub goes away.
//
// Every send is answered exactly once: a handler that throws answers with
// the error "internal_error", one that lets its reply go unanswered (or a
// message that is never delivered) with "no_reply". An answer given after
// the hub is gone is dropped and reported on stderr.
class MessageHub {
public:
    MessageHub(TaskRunner& platformRunner, TaskRunner& uiRunner);
    ~MessageHub();

    MessageHub(const MessageHub&) = delete;
    MessageHub& operator=(const MessageHub&) = delete;

    BinaryMessenger& appMessenger();
    BinaryMessenger& nativeMessenger();

    TaskRunner& platformRunner() { return platform_; }
    TaskRunner& uiRunner() { return ui_; }

private:
    class Side;
    TaskRunner& platform_;
    TaskRunner& ui_;
    std::shared_ptr<Side> app_;
    std::shared_ptr<Side> native_;
};

} // namespace qelmor::engine
