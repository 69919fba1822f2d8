#include "app/core/tasks.h"

#include "app/core/guarded.h"
#include "app/core/log.h"

#include <exception>

namespace qelmor::app {

namespace {
QCoro::Task<void> awaitAndReport(QCoro::Task<void> task, std::string what) {
    try {
        co_await std::move(task);
    } catch (const OwnerGone&) {
        // its object went away while it waited: nothing left to do or tell
    } catch (const std::exception& e) {
        Log::error("❌ " + what + ": " + e.what());
    } catch (...) {
        Log::error("❌ " + what + ": unknown exception");
    }
}
} // namespace

void spawn(QCoro::Task<void> task, std::string what) {
    // The wrapper runs on by itself after its Task object goes away.
    (void)awaitAndReport(std::move(task), std::move(what));
}

} // namespace qelmor::app
