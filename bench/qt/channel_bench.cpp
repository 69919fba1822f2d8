// Channel round trip through the real hub, as the app sees it: a method call
// from the UI thread (Qt event loop, QtTaskRunner) to a handler on the
// platform thread (WorkerThreadTaskRunner) and its reply back on the UI
// thread. The floor beside it: two threads passing a turn through a mutex
// and a condition variable, the least any cross-thread round trip costs.
//
//   channel_bench [round trips]   prints "hub ..." and "floor ..." lines:
//   median and 99th percentile in microseconds.
#include "app/core/qt_task_runner.h"
#include "engine/message_hub.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace qelmor;
using Clock = std::chrono::steady_clock;

namespace {

void printSeries(const char* name, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    const double p99 = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    std::printf("%s median_us %.2f p99_us %.2f n %zu\n", name, median, p99, micros.size());
}

std::vector<double> conditionVariableFloor(int rounds) {
    std::mutex mutex;
    std::condition_variable turn;
    int ball = 0; // even: the first thread's turn, odd: the second's
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(rounds));
    std::thread partner([&] {
        for (int i = 0; i < rounds; ++i) {
            std::unique_lock lock(mutex);
            turn.wait(lock, [&] { return ball % 2 == 1; });
            ++ball;
            turn.notify_all();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        std::unique_lock lock(mutex);
        ++ball;
        turn.notify_all();
        turn.wait(lock, [&] { return ball % 2 == 0; });
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    partner.join();
    return micros;
}

} // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    QCoreApplication application(argc, argv);

    std::vector<double> hubMicros;
    hubMicros.reserve(static_cast<size_t>(rounds));
    {
        app::QtTaskRunner uiRunner(&application);
        engine::WorkerThreadTaskRunner platformRunner("platform");
        engine::MessageHub hub(platformRunner, uiRunner);
        engine::MethodChannel native(hub.nativeMessenger(), "bench");
        native.setMethodCallHandler(
            [](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
                result->success(call.arguments);
            });
        engine::MethodChannel app(hub.appMessenger(), "bench");

        // Each reply sends the next call, from the UI thread's event loop.
        std::function<void()> next;
        Clock::time_point start;
        next = [&] {
            if (static_cast<int>(hubMicros.size()) == rounds) {
                QCoreApplication::quit();
                return;
            }
            start = Clock::now();
            app.invokeMethod("echo", engine::EncodableValue(int32_t{42}), [&](engine::MethodReply) {
                hubMicros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                next();
            });
        };
        QTimer::singleShot(0, &application, [&] { next(); });
        application.exec();
        platformRunner.stop();
    }
    printSeries("hub", std::move(hubMicros));
    printSeries("floor", conditionVariableFloor(rounds));
    return 0;
}
