#include "runner/incubation_slices.h"

#include <QTimerEvent>

namespace qelmor::runner {

namespace {

// A quarter of a 60 Hz frame: the longest the UI thread stays in one slice.
constexpr int kSliceMs = 4;
// Between slices: the event loop delivers input, timers and frames first.
constexpr int kPauseMs = 1;

} // namespace

IncubationSlices::IncubationSlices(QObject* parent) : QObject(parent) {}

void IncubationSlices::incubatingObjectCountChanged(int count) {
    if (count > 0) scheduleSlice();
}

void IncubationSlices::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(timer_);
    timer_ = 0;
    incubateFor(kSliceMs);
    if (incubatingObjectCount() > 0) scheduleSlice();
}

void IncubationSlices::scheduleSlice() {
    if (timer_ == 0) timer_ = startTimer(kPauseMs, Qt::PreciseTimer);
}

} // namespace qelmor::runner
