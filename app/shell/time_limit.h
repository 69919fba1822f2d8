#pragma once

#include "app/core/scheduler.h"

#include <qcorotask.h>

namespace qelmor::app {

// Awaits `task` for at most `limit` of scheduler time. True when it finished
// in time (its exception, if any, is rethrown); false when the limit passed
// first, in which case the task runs on unobserved.
QCoro::Task<bool> completesWithin(QCoro::Task<void> task, Milliseconds limit);

} // namespace qelmor::app
