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
// - await outside work through guarded(this, ...) (app/core/guarded.h), or
//   check the bool of Scheduler::sleep, before touching `this` again.
void spawn(QCoro::Task<void> task, std::string what);

} // namespace qelmor::app
