#include "app/power/staged_rescan.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"

namespace qelmor::app {

StagedRescan::StagedRescan(Scheduler& timers, SignatureReader readSignature, QObject* parent)
    : QObject(parent), timers_(timers), readSignature_(std::move(readSignature)) {}

void StagedRescan::start() {
    ++generation_;
    running_ = true;
    stagesRead_ = 0;
    previous_.reset();
    scheduleStage();
}

void StagedRescan::stop() {
    ++generation_;
    running_ = false;
    stageTimer_.cancel();
}

void StagedRescan::scheduleStage() {
    const std::size_t next = static_cast<std::size_t>(stagesRead_);
    const Milliseconds since = next == 0 ? 0ms : kStages[next - 1];
    const uint64_t generation = generation_;
    stageTimer_ = timers_.singleShot(kStages[next] - since, [this, generation] {
        spawn(readStage(generation), "StagedRescan.readStage");
    });
}

QCoro::Task<void> StagedRescan::readStage(uint64_t generation) {
    std::string signature;
    try {
        signature = co_await guarded(this, readSignature_());
    } catch (const std::exception& e) {
        // A failed read tells nothing: the next stage reads again.
        Log::warning(std::string("display list re-read after wake failed: ") + e.what());
    }
    if (generation != generation_) co_return;
    ++stagesRead_;
    const bool stable = !signature.empty() && previous_ == signature;
    if (!signature.empty()) previous_ = signature;
    emit stageRead();
    if (generation != generation_) co_return;
    if (!stable && static_cast<std::size_t>(stagesRead_) < std::size(kStages)) {
        scheduleStage();
        co_return;
    }
    running_ = false;
    emit settled();
}

} // namespace qelmor::app
