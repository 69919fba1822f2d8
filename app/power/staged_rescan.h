#pragma once

#include "app/core/scheduler.h"

#include <QObject>

#include <qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

// After the system wakes, monitors come back one by one and some only after
// seconds (a dock's hub, a scaler that boots): the display list is read again
// at stages after the wake, and the re-reading stops once two reads in a row
// agree. Each read is the owner's (readSignature: a signature of the list it
// read and applied); settled() tells when the list has stopped changing, or
// when the last stage has passed. A new wake starts over.
class StagedRescan : public QObject {
    Q_OBJECT
public:
    // When the list is read again, counted from the wake.
    static constexpr Milliseconds kStages[] = {2000ms, 5000ms, 10000ms, 30000ms};

    using SignatureReader = std::function<QCoro::Task<std::string>()>;
    StagedRescan(Scheduler& timers, SignatureReader readSignature, QObject* parent = nullptr);

    void start();
    void stop();
    bool running() const { return running_; }
    // The stages read since the last start.
    int stagesRead() const { return stagesRead_; }

signals:
    // After each stage's read: the display list's owner checks it now.
    void stageRead();
    void settled();

private:
    void scheduleStage();
    QCoro::Task<void> readStage(uint64_t generation);

    Scheduler& timers_;
    SignatureReader readSignature_;
    TimerHandle stageTimer_;
    uint64_t generation_ = 0;
    bool running_ = false;
    int stagesRead_ = 0;
    std::optional<std::string> previous_;
};

} // namespace qelmor::app
