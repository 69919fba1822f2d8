#pragma once

#include "app/core/scheduler.h"

#include <QTime>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qelmor::app {

// "09:05:03.007": local time of day, milliseconds included, zero-padded.
std::string formatTimeOfDay(const QTime& time);

// Debug-console lines, each prefixed with the local time. A text printed
// again within `window` of the last time it was shown is held back and
// counted; when it is shown again it says how often it was held back. So a
// check that repeats the same lines every few seconds (an unplugged monitor)
// shows them about once per window instead of flooding the console.
class ThrottledPrinter {
public:
    using Sink = std::function<void(std::string_view)>;
    using Clock = std::function<QTime()>;

    // At most this many distinct texts are remembered; beyond it the one
    // shown longest ago is forgotten (and may then be shown again at once).
    static constexpr size_t kRememberedTexts = 256;

    // `window` 0: nothing is held back. `clock` gives the stamp's time of day.
    ThrottledPrinter(Scheduler& timers, Milliseconds window, Sink sink, Clock clock = &QTime::currentTime);

    void print(std::string_view text);

private:
    struct Seen {
        Milliseconds shownAt;
        size_t heldBack = 0;
    };
    void forgetOldest();

    Scheduler& timers_;
    Milliseconds window_;
    Sink sink_;
    Clock clock_;
    std::unordered_map<std::string, Seen> seen_;
};

} // namespace qelmor::app
