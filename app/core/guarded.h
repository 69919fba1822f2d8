#pragma once

#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace qelmor::app {

// What a guarded wait throws into a coroutine whose owner was destroyed while
// it waited. It is no std::exception, so app logic's `catch (const
// std::exception&)` lets it pass: the coroutine unwinds to its end without
// running another of its statements, its locals are destroyed, and whoever
// awaits it is resumed with the same exception, so no awaiter is left
// dangling and no frame leaks. spawn() ends it silently.
struct OwnerGone {};

namespace detail {

template <typename T> QCoro::Task<T> awaitWhileAlive(QPointer<const QObject> owner, QCoro::Task<T> work) {
    // The work's own failure matters only to an owner that is still there.
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await std::move(work);
        } catch (...) {
            failure = std::current_exception();
        }
        if (owner.isNull()) throw OwnerGone{};
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            // A statement of its own: GCC 12 mislays awaits inside argument lists.
            T value = co_await std::move(work);
            result.emplace(std::move(value));
        } catch (...) {
            failure = std::current_exception();
        }
        if (owner.isNull()) throw OwnerGone{};
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

} // namespace detail

// The one lifetime guard of app coroutines: `co_await guarded(this, work())`
// yields the work's result (or throws its error) while `owner` lives, and
// throws OwnerGone when `owner` was destroyed before the work ended. The work
// itself runs to its end either way (QCoro cannot cancel it); only the
// coroutine of the object that is gone never goes on. A coroutine that
// awaits work of an object that may go (another object's, not its own
// owner's) ends with OwnerGone too unless it catches it.
template <typename T> QCoro::Task<T> guarded(const QObject* owner, QCoro::Task<T> work) {
    return detail::awaitWhileAlive<T>(QPointer<const QObject>(owner), std::move(work));
}

} // namespace qelmor::app
