#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <list>
#include <memory>

namespace qelmor::app {

// The error a DDC/CI read meets while the gate is closed (it is not started)
// and a write meets when the gate goes before it opened.
inline constexpr const char* kDdcCiHeld = "ddc_ci_held";
inline constexpr const char* kDdcCiHeldMessage = "DDC/CI held: the system sleeps or the displays are off";

// Holds the app's DDC/CI traffic while the system sleeps or the displays are
// off: a monitor in standby answers nothing or garbage, and a write sent then
// is lost. Writers and readers await untilOpen() before each transaction; the
// wait lasts as long as the machine sleeps, and ends early (false) when the
// waiter's guard or the gate goes.
class DdcCiGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
public:
    explicit DdcCiGate(QObject* parent = nullptr) : QObject(parent) {}
    ~DdcCiGate() override;

    bool isOpen() const { return open_; }
    // Opening resumes every waiter, in the order they began to wait.
    void setOpen(bool open);

    class OpenAwaitable;
    // `const bool open = co_await gate.untilOpen(this);` at once when open;
    // false when `guard` (or the gate) is destroyed meanwhile.
    OpenAwaitable untilOpen(const QObject* guard);
    int waiting() const { return static_cast<int>(waiters_.size()); }

signals:
    void openChanged();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        QMetaObject::Connection guardGone;
        bool gateGone = false;
        bool woken = false;
    };
    void release(const std::shared_ptr<Waiter>& waiter);

    bool open_ = true;
    std::list<std::shared_ptr<Waiter>> waiters_;
};

class DdcCiGate::OpenAwaitable {
public:
    OpenAwaitable(DdcCiGate& gate, const QObject* guard)
        : gate_(&gate), guard_(guard), guarded_(guard != nullptr), waiter_(std::make_shared<Waiter>()) {}

    bool await_ready() const noexcept { return (guarded_ && guard_.isNull()) || gate_->isOpen(); }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const noexcept {
        return !waiter_->gateGone && (!guarded_ || !guard_.isNull()) && !gate_.isNull();
    }

private:
    QPointer<DdcCiGate> gate_;
    QPointer<const QObject> guard_;
    bool guarded_;
    std::shared_ptr<Waiter> waiter_;
};

} // namespace qelmor::app
