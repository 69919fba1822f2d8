#include "runner/bench_probes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace qelmor::runner {

namespace {

constexpr qint64 kWatchNs = 2'000'000'000;

} // namespace

void printStartUpCpu(const char* program) {
    static const bool enabled = !qEnvironmentVariableIsEmpty("QELMOR_STARTUP_PHASES");
    if (!enabled) return;
#if defined(Q_OS_UNIX)
    // RUSAGE_SELF counts threads that have already ended too.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return;
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    std::printf("%s: start-up cpu user %.2f system %.2f\n", program, ms(usage.ru_utime), ms(usage.ru_stime));
    std::fflush(stdout);
#else
    (void)program;
#endif
}

void watchUiThreadGaps(const char* program) {
    if (qEnvironmentVariableIsEmpty("QELMOR_BENCH_UI_GAPS")) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1);
    struct Watch {
        QElapsedTimer since;
        qint64 lastTickNs = 0;
        qint64 longestNs = 0;
    };
    auto watch = std::make_shared<Watch>();
    watch->since.start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watch, program] {
        const qint64 now = watch->since.nsecsElapsed();
        watch->longestNs = std::max(watch->longestNs, now - watch->lastTickNs);
        watch->lastTickNs = now;
        if (now < kWatchNs) return;
        std::printf("%s: longest UI-thread gap %.2f over %lld ms\n", program, watch->longestNs / 1e6,
                    static_cast<long long>(kWatchNs / 1'000'000));
        std::fflush(stdout);
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

} // namespace qelmor::runner
