// What the OSD controls learn about a monitor's DDC/CI, through the real
// controller and plug-in on the simulated companion, on virtual time: a code
// the monitor keeps refusing is retired and no longer read or sent (also
// after a restart) until the user tries again, and a first full read that
// never came back is not repeated until the user asks.

#include "app/core/preference_store.h"
#include "app/ddc_faults/fault_ledger.h"
#include "app/ddc_faults/probe_markers.h"
#include "app/modules/display_settings/osd_diagnostic_notes.h"
#include "osd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qelmor::app {
namespace {

using namespace std::chrono_literals;
using ddc_faults::probe::kFullRefresh;
using testing::watch;
namespace thresholds = ddc_faults::thresholds;

// The tests make this one code fail in the simulation; the controller's availability knows the
// same control by the name "contrast", the fault ledger by the code.
constexpr uint8_t kContrast = 0x12;

class OsdFaults : public testing::OsdTest {
protected:
    // Builds a new reader over the marker file beside the current store on each call, so a check
    // shares no object with the controller under test.
    ddc_faults::ProbeMarkers markers() const {
        return ddc_faults::ProbeMarkers(
            ddc_faults::ProbeMarkers::besideStore(PreferenceStore::instance().file()));
    }
    std::string companionKey() const { return "display:" + std::to_string(companionId); }
    // The calls of the operation for that VCP code ("<handle> 0x12 …").
    size_t callsFor(const std::string& operation, uint8_t code) {
        // " 0x12" takes five characters and the terminator. The leading space keeps a match off
        // the handle, which starts the argument string, and %02X gives the two upper-case digits
        // the log is searched for.
        char text[8];
        std::snprintf(text, sizeof text, " 0x%02X", code);
        const auto calls = app->windows().calls();
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
            return call.operation == operation && call.arguments.find(text) != std::string::npos;
        }));
    }
    // A control without an entry gives an invalid QVariant, whose toInt() is 0, so this relies on
    // retiredReason() being another number than 0.
    bool contrastRetired() {
        const QVariantMap unavailable = controller().availability()->unavailable();
        return unavailable.value(QStringLiteral("contrast")).toInt() ==
               OsdControlAvailability::retiredReason();
    }
    // The 1600 ms of virtual time have to cover the whole start-up read. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void start() {
        auto started = watch(controller().initialize());
        run(1600ms);
        ASSERT_TRUE(started->done);
    }
    // A restart of the app: a new controller over the same store and data folder.
    void restart() {
        // The old controller goes first, then settle() lets its last store writes finish before a
        // new one reads them. The injected failures stay in force; only the call log is emptied,
        // so later counts cover the new run alone.
        osd.reset();
        settle();
        app->windows().clearCalls();
        start();
    }
};

TEST_F(OsdFaults, ARefusedControlIsRetiredAfterItsThresholdAndNoLongerReadOrSent) {
    start();
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = kContrast});
    // The check at the top of each round shows that retirement comes with the last write and not
    // earlier. The values 10, 20 and so on differ from round to round, so each update asks for a
    // real change.
    for (int write = 0; write < thresholds::kFailedWritesToRetire; ++write) {
        EXPECT_FALSE(contrastRetired()) << "after " << write << " failed writes";
        controller().updateContrast(10 + 10 * write);
        run(1200ms); // three attempts and their back-off
        // Spaces the failed writes by one episode, so that each round stands as a failure of its
        // own towards the threshold.
        run(thresholds::kFailureEpisode);
    }
    EXPECT_TRUE(contrastRetired());
    const size_t refused = callsFor("SetVCPFeature", kContrast);
    // Each update is tried kAttempts times before it is given up, so with three attempts every
    // round adds three calls to the log.
    EXPECT_EQ(refused, static_cast<size_t>(thresholds::kFailedWritesToRetire * OsdWriteQueue::kAttempts));
    EXPECT_EQ(controller().contrast(), 50) << "the page shows what the monitor holds";

    app->windows().clearCalls();
    controller().updateContrast(70);
    // Brightness is changed together with the retired contrast: its arrival at the monitor shows
    // that the queue still works and that only the one code is held back.
    controller().updateBrightness(40);
    run(1200ms);
    auto refresh = watch(controller().refreshAllSettings());
    run(1600ms);
    ASSERT_TRUE(refresh->done);
    EXPECT_EQ(callsFor("SetVCPFeature", kContrast), 0u) << "a retired code is not sent";
    EXPECT_EQ(callsFor("GetVCPFeatureAndVCPFeatureReply", kContrast), 0u) << "nor read";
    EXPECT_EQ(vcpValue(0x10), 40u) << "the monitor's other controls go on";

    restart();
    EXPECT_TRUE(contrastRetired()) << "kept across a restart";
    EXPECT_EQ(callsFor("GetVCPFeatureAndVCPFeatureReply", kContrast), 0u);
    // The refusal has to be lifted before the retry, or the write of 70 would be refused again.
    // The retry itself takes effect at once, with no virtual time in between.
    app->windows().clearFailures();
    controller().availability()->retry(QStringLiteral("contrast"));
    EXPECT_FALSE(contrastRetired());
    controller().updateContrast(70);
    run(1200ms);
    EXPECT_EQ(vcpValue(kContrast), 70u) << "tried again, it is sent";
}

TEST_F(OsdFaults, ReadsThatFailWhileTheMonitorIsGoneAreNotHeldAgainstIt) {
    start();
    app->windows().addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply", .vcpCode = kContrast});
    // One round more than the threshold: had these failures been counted, contrast would be
    // retired by the end of the loop.
    for (int refresh = 0; refresh < thresholds::kFailedReadsToRetire + 1; ++refresh) {
        // The monitor goes as each read is answered: the plug-in finds no such display.
        app->windows().unplugMonitor("GWD4140");
        // The argument 2 picks the contrast read; the second loop retires contrast through the
        // same call. The read has to be finished before the monitor is plugged in again, otherwise
        // it could be answered by a monitor that is there.
        auto read = watch(controller()._readDdcCiValue(2));
        run(100ms);
        ASSERT_TRUE(read->done);
        app->windows().plugMonitor("GWD4140");
        run(thresholds::kFailureEpisode);
    }
    EXPECT_FALSE(contrastRetired());
    // Stricter than the check before it: no entry exists at all, so the next loop starts counting
    // from zero and needs exactly the threshold.
    EXPECT_EQ(controller().faults().ledger().faults(companionKey(), kContrast), nullptr);

    for (int refresh = 0; refresh < thresholds::kFailedReadsToRetire; ++refresh) {
        auto read = watch(controller()._readDdcCiValue(2));
        run(100ms);
        ASSERT_TRUE(read->done);
        run(thresholds::kFailureEpisode);
    }
    EXPECT_TRUE(contrastRetired()) << "refused by a monitor that is there";
}

TEST_F(OsdFaults, AFirstFullReadIsMarkedWhileItRunsAndNotRepeatedWhenItNeverCameBack) {
    // Does the work of start() in two parts, 1150 + 450 = 1600 ms, to look at the marker while the
    // reads are still running.
    auto started = watch(controller().initialize());
    run(1150ms); // the settle and the query's pause are over: the reads are on their way
    EXPECT_EQ(markers().read().size(), 1u) << "the first read of a monitor is marked";
    run(450ms);
    ASSERT_TRUE(started->done);
    EXPECT_TRUE(markers().read().empty()) << "and unmarked once it came back";

    // The next run's first read of an unknown monitor never comes back.
    restart();
    EXPECT_TRUE(markers().read().empty()) << "a monitor read before is read without a marker";
    // The marker has to be placed while no controller exists, as an interrupted run would leave
    // it, so the steps of restart() are spelled out here with the placing between them.
    osd.reset();
    settle();
    ASSERT_TRUE(markers().place({companionKey(), "QELMOR Companion", kFullRefresh}));
    app->windows().clearCalls();
    start();
    EXPECT_EQ(controller().monitorState(), DisplaySettingsController::MonitorState::held);
    EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u);
    EXPECT_TRUE(controller().availability()->probeHeld());
    EXPECT_EQ(controller().availability()->heldMonitorName(), QStringLiteral("QELMOR Companion"));
    // A held monitor does not leave the refresh hanging: the task completes, but without a single
    // read.
    auto refresh = watch(controller().refreshAllSettings());
    run(1600ms);
    ASSERT_TRUE(refresh->done);
    EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u) << "not by a refresh either";

    // Starts the reading by itself; no refresh is asked for before the state turns ready.
    controller().availability()->retryProbe();
    run(1600ms);
    EXPECT_EQ(controller().monitorState(), DisplaySettingsController::MonitorState::ready);
    EXPECT_FALSE(controller().availability()->probeHeld());
    EXPECT_GT(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u);
    EXPECT_TRUE(markers().read().empty());
    restart();
    EXPECT_EQ(controller().monitorState(), DisplaySettingsController::MonitorState::ready)
        << "read as any monitor from then on";
}

TEST_F(OsdFaults, TheDiagnosticNotesTellTheMonitorsRefusedCodes) {
    start();
    app->windows().addFailure({.operation = "SetVCPFeature", .vcpCode = kContrast});
    for (int write = 0; write < thresholds::kFailedWritesToRetire; ++write) {
        controller().updateContrast(10 + 10 * write);
        run(1200ms);
        run(thresholds::kFailureEpisode);
    }
    ASSERT_TRUE(contrastRetired());
    // Kept in a local because the list and entry below are references into it. Each lookup is
    // asserted before the next line dereferences its result.
    const auto notes = OsdDiagnosticNotes(controller());
    const auto note = notes.find(companionKey());
    ASSERT_NE(note, notes.end());
    const auto faults = note->second.find("ddcCiFaults");
    ASSERT_NE(faults, note->second.end());
    const auto& list = faults->second.get<engine::EncodableList>();
    ASSERT_EQ(list.size(), 1u) << "only the refused code";
    const auto& entry = list.front().get<engine::EncodableMap>();
    EXPECT_EQ(entry.at(engine::EncodableValue("code")), engine::EncodableValue(int32_t{kContrast}));
    EXPECT_EQ(entry.at(engine::EncodableValue("retired")), engine::EncodableValue(true));
    EXPECT_EQ(entry.at(engine::EncodableValue("failedWrites")),
              engine::EncodableValue(int32_t{thresholds::kFailedWritesToRetire}));
    // The wording of the error is left open; it only has to be there.
    EXPECT_FALSE(entry.at(engine::EncodableValue("lastError")).get<std::string>().empty());
}

} // namespace
} // namespace qelmor::app
