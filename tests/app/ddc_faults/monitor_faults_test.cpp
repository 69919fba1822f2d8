// What the app learned about a monitor's DDC/CI, across runs: the ledger
// and the first-probe markers kept in the real preference store and data
// folder, as the next start reads them.

#include "app/core/preference_store.h"
#include "app/core/sp.h"
#include "app/ddc_faults/monitor_faults.h"
#include "tests/support/manual_time.h"
#include "tests/support/posted_tasks.h"
#include "tests/support/task_outcome.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>

namespace qelmor::app {
namespace {

using ddc_faults::FailureCause;
using ddc_faults::VcpAccess;
using ddc_faults::probe::kFullRefresh;
using qelmor::testing::watch;
using namespace std::chrono_literals;

const std::string kCompanion = "GWD4140-SN0001";
constexpr int64_t kContrast = 0x12;

using qelmor::testing::PostedTasks;

// Holds one run of the app at a time over a folder that outlives the runs. Calling start() again
// plays a restart: the store and the faults are built anew, and only what reached the disk carries
// over.
class LearnedFaults : public qelmor::testing::ManualTimeTest {
protected:
    QTemporaryDir data;
    // Initialised from data, so it has to be declared after it.
    QString storeFile = data.filePath(QStringLiteral("preferences.json"));
    // Queue standing in for the UI thread. It is declared before the store that is given it, so it
    // is destroyed after that store.
    PostedTasks ui;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<MonitorFaults> faults;

    void SetUp() override {
        ManualTimeTest::SetUp();
        start();
    }
    void TearDown() override {
        settle();
        // The faults go before the instance is cleared and before the base class tears down, as
        // they were built on its timers.
        faults.reset();
        PreferenceStore::setInstance(nullptr);
        ManualTimeTest::TearDown();
    }
    void settle() {
        // The first start() comes here with no store yet.
        if (!store) return;
        // The store is drained first, so that completions it posted are already in the queue when
        // runAll empties it.
        store->waitIdle();
        ui.runAll();
    }
    // A start of the app: a fresh store on the same file, what it holds read back.
    void start() {
        // The old run has to finish its writes before a new store opens the same file, or the
        // restart could read an outdated state.
        settle();
        faults.reset();
        store = std::make_unique<PreferenceStore>(storeFile, ui);
        // readStored is static and takes no store, so the new instance has to be in place before
        // restore asks for what was kept.
        PreferenceStore::setInstance(store.get());
        faults = std::make_unique<MonitorFaults>(timers, ddc_faults::ProbeMarkers::besideStore(storeFile));
        faults->restore(watch(MonitorFaults::readStored())->result());
    }
    void failWrites(int count) {
        for (int i = 0; i < count; ++i) {
            faults->failed(kCompanion, "Companion", kContrast, VcpAccess::write, FailureCause::refused,
                           "Unable to set DDC/CI VCP feature (Win32 error 31)");
            // A full episode passes after each failure, so the next one counts, also the first one
            // of a later call.
            advance(ddc_faults::thresholds::kFailureEpisode);
        }
    }
};

TEST_F(LearnedFaults, ARetiredControlStaysRetiredAfterARestartUntilTriedAgain) {
    QSignalSpy changed(faults.get(), &MonitorFaults::changed);
    // One short of the threshold. With three needed, two are counted here and the single failure
    // after the restart is the third.
    failWrites(ddc_faults::thresholds::kFailedWritesToRetire - 1);
    EXPECT_EQ(changed.count(), 0) << "nothing retired yet";
    start();
    EXPECT_FALSE(faults->retired(kCompanion, kContrast));
    failWrites(1);
    EXPECT_TRUE(faults->retired(kCompanion, kContrast)) << "the counts before the restart were kept";

    start();
    EXPECT_TRUE(faults->retired(kCompanion, kContrast));
    EXPECT_FALSE(faults->retired("GWD4140-SN0002", kContrast));
    EXPECT_FALSE(faults->retired(kCompanion, 0x10));
    // The clock is not advanced between the retry and the restart, so the retry must not depend on
    // a delayed save.
    EXPECT_TRUE(faults->retry(kCompanion, kContrast));
    start();
    EXPECT_FALSE(faults->retired(kCompanion, kContrast)) << "the retry was stored";
}

TEST_F(LearnedFaults, AStoreHoldingAnotherKindOrGarbageIsNothingLearned) {
    // Lets the writes of the first start finish, so that the values put in below are the last ones
    // in the file.
    settle();
    (void)watch(Sp::setInt(sp_keys::kDdcCiFaults, 7));
    (void)watch(Sp::setString(sp_keys::kDdcCiProbedMonitors, std::string("\x01\x02 %zz\n", 7)));
    start();
    EXPECT_TRUE(faults->ledger().entries().empty());
    // The stored list of probed monitors was unreadable, so this monitor counts as never probed
    // and gets a marker again.
    EXPECT_EQ(faults->beginProbe(kCompanion, "Companion", kFullRefresh),
              MonitorFaults::ProbeDecision::runWithMarker);
    faults->finishProbe(kCompanion, kFullRefresh);
    failWrites(ddc_faults::thresholds::kFailedWritesToRetire);
    start();
    EXPECT_TRUE(faults->retired(kCompanion, kContrast)) << "the store is written over with what was learned";
}

TEST_F(LearnedFaults, AFirstProbeThatNeverCameBackIsHeldAtTheNextStart) {
    ASSERT_EQ(faults->beginProbe(kCompanion, "Companion", kFullRefresh),
              MonitorFaults::ProbeDecision::runWithMarker);
    // The run ends inside the probe.
    start();
    // Replacing the old MonitorFaults destroys it in an orderly way, unlike a crash. Its marker
    // must still stay on disk, because only a finished probe may remove it.
    ASSERT_EQ(faults->held().size(), 1u);
    EXPECT_EQ(faults->held()[0].displayName, "Companion");
    EXPECT_EQ(faults->beginProbe(kCompanion, "Companion", kFullRefresh), MonitorFaults::ProbeDecision::held);
    QSignalSpy changed(faults.get(), &MonitorFaults::changed);
    EXPECT_TRUE(faults->retryProbes(kCompanion));
    EXPECT_EQ(changed.count(), 1);
    // A retry lifts the hold but does not count as a completed probe, so the next attempt is
    // marked once more.
    EXPECT_EQ(faults->beginProbe(kCompanion, "Companion", kFullRefresh),
              MonitorFaults::ProbeDecision::runWithMarker);
    faults->finishProbe(kCompanion, kFullRefresh);
    start();
    EXPECT_TRUE(faults->held().empty());
    EXPECT_EQ(faults->beginProbe(kCompanion, "Companion", kFullRefresh), MonitorFaults::ProbeDecision::run)
        << "probed once, no marker again";
}

TEST(FaultIdentity, TheDisplayListsIdentityElseTheDisplayElseTheModel) {
    // The identity is the key under which faults are stored, so the more specific source wins. The
    // prefixes "display:" and "model:" keep the two fallbacks apart.
    EXPECT_EQ(FaultIdentity("GWD-4140-SN1", 42, 7908, 16704), "GWD-4140-SN1");
    EXPECT_EQ(FaultIdentity("", 42, 7908, 16704), "display:42");
    EXPECT_EQ(FaultIdentity("", std::nullopt, 7908, 16704), "model:7908/16704");
}

} // namespace
} // namespace qelmor::app
