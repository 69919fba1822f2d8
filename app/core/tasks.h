#pragma once

#include <qcorotask.h>

#include <string>

namespace qelmor::app {

// Starts a task nobody awaits. QCoro swallows the exceptions of such tasks
// silently, so every fire-and-forget task goes through here: an escaping
// exception is logged as an error naming `what`.
//
// Coroutine rules that keep ASan quiet (see docs/architecture.md):
// - take coroutine parameters by value, never `const&`;
// - never call a capturing lambda coroutine as a temporary; write a member
//   coroutine or pass state as parameters;
// - after every co_await of outside work, check a QPointer guard (or the
//   bool of Scheduler::sleep) before touching `this`.
void spawn(QCoro::Task<void> task, std::string what);

} // namespace qelmor::app
