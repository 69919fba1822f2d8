#pragma once

// Virtual time for tests: nothing happens until advanceBy(). Fixtures get a
// fresh one per test through ManualTimeTest (manual_time.h).

#include "app/core/scheduler.h"

#include <compare>
#include <cstdint>
#include <map>

namespace qelmor::app {

class ManualScheduler final : public Scheduler {
public:
    Milliseconds now() const override { return now_; }

    // Fires every timer due within the next `delta`, in time order (FIFO on
    // ties, including timers scheduled by callbacks), then sets the clock to
    // now + delta.
    void advanceBy(Milliseconds delta) {
        const Milliseconds target = now_ + delta;
        while (!queue_.empty() && queue_.begin()->first.due <= target) {
            auto node = queue_.extract(queue_.begin());
            now_ = node.key().due;
            const Pending pending = node.mapped();
            if (pending.interval > Milliseconds(0)) {
                queue_.emplace(Key{now_ + pending.interval, sequence_++}, pending);
            }
            fire(pending.id);
        }
        now_ = target;
    }
    size_t pendingTimers() const { return queue_.size(); }

protected:
    void startTimer(uint64_t id, Milliseconds delay, Milliseconds interval) override {
        queue_.emplace(Key{now_ + delay, sequence_++}, Pending{id, interval});
    }
    void stopTimer(uint64_t id) override {
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->second.id == id) {
                queue_.erase(it);
                return;
            }
        }
    }

private:
    struct Key {
        Milliseconds due;
        uint64_t sequence;
        auto operator<=>(const Key&) const = default;
    };
    struct Pending {
        uint64_t id;
        Milliseconds interval;
    };
    Milliseconds now_{0};
    uint64_t sequence_ = 0;
    std::map<Key, Pending> queue_;
};

} // namespace qelmor::app
