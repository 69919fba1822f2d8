#include "app/core/ddc_ci_gate.h"

#include <utility>
#include <vector>

namespace qelmor::app {

namespace {

// Resumes a waiter once, however many of its ends come.
template <typename Waiter> void wake(Waiter& waiter) {
    if (std::exchange(waiter.woken, true)) return;
    QObject::disconnect(waiter.guardGone);
    waiter.handle.resume();
}

} // namespace

DdcCiGate::~DdcCiGate() {
    // Nobody is left to open it: every waiter ends now, with false.
    const auto waiters = std::move(waiters_);
    for (const auto& waiter : waiters) {
        waiter->gateGone = true;
        wake(*waiter);
    }
}

void DdcCiGate::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    emit openChanged();
    if (!isOpen()) return;
    QPointer<DdcCiGate> self(this);
    std::vector<std::shared_ptr<Waiter>> waiters(waiters_.begin(), waiters_.end());
    waiters_.clear();
    for (std::size_t i = 0; i < waiters.size(); ++i) {
        const auto& waiter = waiters[i];
        if (!self) {
            // A resumed waiter ended the gate: the rest end too.
            waiter->gateGone = true;
        } else if (!self->isOpen()) {
            // A resumed waiter's work closed it again: the rest wait on, in their order.
            self->waiters_.insert(self->waiters_.end(), waiters.begin() + static_cast<std::ptrdiff_t>(i),
                                  waiters.end());
            return;
        }
        wake(*waiter);
    }
}

void DdcCiGate::release(const std::shared_ptr<Waiter>& waiter) {
    waiters_.remove(waiter);
}

DdcCiGate::OpenAwaitable DdcCiGate::untilOpen(const QObject* guard) {
    return OpenAwaitable(*this, guard);
}

void DdcCiGate::OpenAwaitable::await_suspend(std::coroutine_handle<> handle) {
    waiter_->handle = handle;
    DdcCiGate* gate = gate_.data();
    gate->waiters_.push_back(waiter_);
    if (guarded_) {
        std::weak_ptr<Waiter> weak = waiter_;
        QPointer<DdcCiGate> gateAlive(gate);
        waiter_->guardGone = QObject::connect(guard_.data(), &QObject::destroyed, [weak, gateAlive] {
            const auto waiter = weak.lock();
            if (!waiter) return;
            if (gateAlive) gateAlive->release(waiter);
            wake(*waiter);
        });
    }
}

} // namespace qelmor::app
