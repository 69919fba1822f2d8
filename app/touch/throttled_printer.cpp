#include "app/touch/throttled_printer.h"

#include <algorithm>
#include <cstdio>

namespace qelmor::app {

std::string formatTimeOfDay(const QTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", time.hour(), time.minute(), time.second(),
                  time.msec());
    return text;
}

ThrottledPrinter::ThrottledPrinter(Scheduler& timers, Milliseconds window, Sink sink, Clock clock)
    : timers_(timers), window_(window), sink_(std::move(sink)), clock_(std::move(clock)) {}

void ThrottledPrinter::print(std::string_view text) {
    const Milliseconds now = timers_.now();
    std::string line = "[" + formatTimeOfDay(clock_()) + "] ";
    line += text;
    if (window_ <= Milliseconds::zero()) {
        sink_(line);
        return;
    }
    auto seen = seen_.find(std::string(text));
    if (seen != seen_.end()) {
        if (now - seen->second.shownAt < window_) {
            ++seen->second.heldBack;
            return;
        }
        if (seen->second.heldBack > 0)
            line += " (已省略 " + std::to_string(seen->second.heldBack) + " 次重复)";
        seen->second = Seen{now, 0};
    } else {
        if (seen_.size() >= kRememberedTexts) forgetOldest();
        seen_.emplace(std::string(text), Seen{now, 0});
    }
    sink_(line);
}

void ThrottledPrinter::forgetOldest() {
    auto oldest = std::ranges::min_element(
        seen_, [](const auto& a, const auto& b) { return a.second.shownAt < b.second.shownAt; });
    if (oldest != seen_.end()) seen_.erase(oldest);
}

} // namespace qelmor::app
