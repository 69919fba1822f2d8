/*
 * Keeps callbacks by id and leaves the timing to the subclass: add stores an entry and calls
 * startTimer, and a due timer comes back through fire, which looks the id up again. Handles hold a
 * weak pointer to self_, so once the scheduler is destroyed their cancel does nothing. The maps
 * have no lock, so calls belong on one thread.
 */
#include "app/core/scheduler.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cassert>

namespace qelmor::app {

// Zeroing the source's id leaves its destructor nothing to cancel, so the timer lives on under the
// new handle.
TimerHandle::TimerHandle(TimerHandle&& other) noexcept
    : scheduler_(std::move(other.scheduler_)), id_(std::exchange(other.id_, 0)) {}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept {
    if (this != &other) {
        cancel();
        scheduler_ = std::move(other.scheduler_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void TimerHandle::cancel() {
    if (id_ == 0) return;
    if (auto scheduler = scheduler_.lock()) (*scheduler)->cancel(id_);
    id_ = 0;
}

bool TimerHandle::active() const {
    if (id_ == 0) return false;
    auto scheduler = scheduler_.lock();
    return scheduler && (*scheduler)->isActive(id_);
}

Scheduler::Scheduler() : self_(std::make_shared<Scheduler*>(this)) {}
Scheduler::~Scheduler() = default;

TimerHandle Scheduler::singleShot(Milliseconds delay, std::function<void()> callback) {
    return add(delay, 0ms, std::move(callback));
}

TimerHandle Scheduler::periodic(Milliseconds interval, std::function<void()> callback) {
    // Without assertions an interval of 0 would run once, as add marks only intervals above 0 as
    // periodic.
    assert(interval > 0ms);
    return add(interval, interval, std::move(callback));
}

Scheduler::SleepAwaitable Scheduler::sleep(Milliseconds delay, const QObject* guard) {
    return SleepAwaitable(*this, delay, guard);
}

bool Scheduler::isActive(uint64_t id) const {
    return entries_.contains(id);
}

TimerHandle Scheduler::add(Milliseconds delay, Milliseconds interval, std::function<void()> callback) {
    const uint64_t id = nextId_++;
    // Stored before the timer starts, so an implementation that fires at once finds the entry.
    entries_.emplace(id, Entry{std::move(callback), interval > 0ms});
    startTimer(id, std::max(delay, 0ms), interval);
    return TimerHandle(self_, id);
}

void Scheduler::cancel(uint64_t id) {
    if (entries_.erase(id) > 0) stopTimer(id);
}

void Scheduler::fire(uint64_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    if (!it->second.periodic) {
        // The entry goes before the callback runs, so inside it the timer already reads as
        // inactive, and cancelling or replacing its own handle is harmless.
        auto callback = std::move(it->second.callback);
        entries_.erase(it);
        stopTimer(id);
        callback();
        return;
    }
    // Copy: the callback may cancel its own timer.
    auto callback = it->second.callback;
    callback();
}

// ---- QtScheduler

struct QtScheduler::Impl {
    QElapsedTimer clock;
    std::map<uint64_t, QTimer*> timers;
};

QtScheduler::QtScheduler(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    impl_->clock.start();
}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : impl_->timers)
        delete timer;
}

Milliseconds QtScheduler::now() const {
    return Milliseconds(impl_->clock.elapsed());
}

void QtScheduler::startTimer(uint64_t id, Milliseconds delay, Milliseconds interval) {
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    timer->setInterval(delay);
    QObject::connect(timer, &QTimer::timeout, this, [this, id, timer, interval] {
        // A timer begins as single-shot, so the first wait can differ from the period. The switch
        // to repeating comes before fire: done afterwards, it would restart a timer that its
        // callback had just cancelled.
        if (interval > 0ms && timer->isSingleShot()) {
            timer->setSingleShot(false);
            timer->start(interval);
        }
        fire(id);
    });
    impl_->timers.emplace(id, timer);
    timer->start();
}

void QtScheduler::stopTimer(uint64_t id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    // deleteLater: a timer may stop itself from inside its own timeout.
    it->second->stop();
    it->second->deleteLater();
    impl_->timers.erase(it);
}

// ---- process-wide instance

namespace {
Scheduler* g_scheduler = nullptr;
}

Scheduler& scheduler() {
    assert(g_scheduler != nullptr && "setScheduler() must run before app logic");
    return *g_scheduler;
}

void setScheduler(Scheduler* scheduler) {
    g_scheduler = scheduler;
}

} // namespace qelmor::app
