#pragma once

#include <QObject>
#include <QQmlIncubationController>

namespace qelmor::runner {

// Builds what QML incubates asynchronously (a Loader with `asynchronous`) in
// short slices on the UI thread, returning to the event loop between them.
// Qt's own controller for a window whose render loop is not threaded (the
// offscreen and the basic loop) runs two thirds of a 60 Hz frame at a time,
// so input arriving meanwhile waited up to 11 ms; a slice here is a quarter
// of a frame, and what waits for the next one is a timer tick away.
class IncubationSlices final : public QObject, public QQmlIncubationController {
public:
    explicit IncubationSlices(QObject* parent = nullptr);

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void scheduleSlice();

    int timer_ = 0;
};

} // namespace qelmor::runner
