#pragma once

#include <QThread>

#include <memory>

namespace qelmor::app {

// Fills Qt's font database on a worker thread while the UI thread loads the
// QML. Reading the system's font configuration and list (fontconfig on Linux)
// is the largest single step before the first frame; the database is shared
// by every thread and its functions are thread-safe, so the root view's first
// text finds it ready (or waits for the worker) instead of doing it then.
// Destroying the warm-up waits for the worker: keep it inside the
// application object's lifetime.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::unique_ptr<QThread> worker_;
};

} // namespace qelmor::app
