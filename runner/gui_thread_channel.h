#pragma once

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace qelmor::runner {

// A native-side channel whose calls are answered on the UI thread, where Qt's
// windows and tray icons live. Calls arrive on the platform thread and hop
// to the UI runner; a call that finds its service gone is answered with the
// error "service_gone".
class UiThreadChannel final : public engine::Plugin {
public:
    using Handler = std::function<void(const engine::MethodCall& call, engine::MethodResult& result)>;
    // A handler that may answer later, from the UI thread (a call that waits
    // on another process must not hold the UI thread).
    using DeferringHandler =
        std::function<void(const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> result)>;

    UiThreadChannel(engine::BinaryMessenger& messenger, std::string name, engine::TaskRunner& uiRunner,
                    QObject* service, Handler handler)
        : UiThreadChannel(
              messenger, std::move(name), uiRunner, service,
              DeferringHandler([handler = std::move(handler)](const engine::MethodCall& call,
                                                              std::shared_ptr<engine::MethodResult> result) {
                  handler(call, *result);
              })) {}

    UiThreadChannel(engine::BinaryMessenger& messenger, std::string name, engine::TaskRunner& uiRunner,
                    QObject* service, DeferringHandler handler)
        : channel_(messenger, std::move(name)) {
        QPointer<QObject> guard(service);
        auto shared = std::make_shared<DeferringHandler>(std::move(handler));
        channel_.setMethodCallHandler(
            [&uiRunner, guard, shared](const engine::MethodCall& call,
                                       std::unique_ptr<engine::MethodResult> result) {
                std::shared_ptr<engine::MethodResult> answer(std::move(result));
                uiRunner.post([guard, shared, call, answer] {
                    if (guard.isNull()) {
                        answer->error("service_gone", call.method + ": the service has shut down");
                        return;
                    }
                    (*shared)(call, answer);
                });
            });
    }
    ~UiThreadChannel() override { channel_.clearMethodCallHandler(); }

private:
    engine::MethodChannel channel_;
};

} // namespace qelmor::runner
