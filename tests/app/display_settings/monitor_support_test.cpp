// What the shown monitor supports, through the real display plug-in on the
// simulated companion: its capabilities when they can be believed, reads of
// the page's codes when not, once per monitor identity.
#include "app/ddc_faults/monitor_faults.h"
#include "app/model/display_info.h"
#include "app/modules/display_settings/monitor_support.h"
#include "app/modules/display_settings/osd_control_availability.h"
#include "osd_fixture.h"

#include <QTemporaryDir>

namespace qelmor::testing {
namespace {

namespace sim = platform::windows::sim;

// Holds the support object, its disk cache and the learned faults apart from the base fixture, so
// a test can drop and rebuild them as a restart would while the folder and the simulated monitor
// stay.
class MonitorSupportTest : public OsdTest {
protected:
    // Copies the capabilities member into the companion. A test that changes the string afterwards
    // has to run this again through mutate(), or the monitor keeps the old one.
    void prepareWorld(sim::World& world) override {
        for (auto& monitor : world.monitors)
            if (monitor.key == "GWD4140") monitor.physicalMonitors[0].capabilities = capabilities;
    }

    // A fresh object over the same cache file, as at the next start.
    app::MonitorSupport& support() {
        // The support object is given the cache, so the cache is built first and, in restart(),
        // dropped last.
        if (!object) {
            cache = std::make_unique<app::SupportedCodesCache>(folder.filePath("caps.json"));
            object = std::make_unique<app::MonitorSupport>(services().displayApi, inventory, *cache);
        }
        return *object;
    }
    void restart() {
        object.reset();
        cache.reset();
    }
    // A start's learned faults, markers left behind by the last run included.
    app::MonitorFaults& startFaults() {
        // The previous object goes before a new one opens the same marker folder, as one run ends
        // before the next begins.
        faults.reset();
        faults = std::make_unique<app::MonitorFaults>(timers, folder.filePath("markers"));
        const auto stored = watch(app::MonitorFaults::readStored());
        settle();
        faults->restore(stored->result());
        return *faults;
    }
    // Runs the task to its end within 200 ms. The assertion leaves only this helper, so a test
    // goes on after a failure here.
    void refresh() {
        const auto task = watch(support().refresh());
        run(app::Milliseconds(200));
        ASSERT_TRUE(task->done);
    }
    // The support object may hold a pointer to faults through setFaults(), so it is released
    // before them, and both before the base class's objects.
    void releaseTestObjects() override {
        restart();
        faults.reset();
        OsdTest::releaseTestObjects();
    }

    // The vcp list leaves out 12, the code for contrast. The tests use it as the one code the
    // monitor lacks.
    std::optional<std::string> capabilities =
        "(prot(monitor)type(lcd)model(Companion)vcp(10 14(01 05 08 0B) 16 18 1A 62 87 8D))";
    // Outlives restart() and startFaults(), which is how the cache file and the markers reach the
    // next simulated start.
    QTemporaryDir folder;
    std::unique_ptr<app::SupportedCodesCache> cache;
    std::unique_ptr<app::MonitorSupport> object;
    std::unique_ptr<app::MonitorFaults> faults;
};

TEST_F(MonitorSupportTest, CapabilitiesWithoutContrastMarkContrastOnlyAndAreAskedOncePerMonitor) {
    EXPECT_TRUE(support().supports(0x12)); // unknown: everything offered, as before
    refresh();
    ASSERT_TRUE(support().known());
    EXPECT_FALSE(support().supports(0x12));
    EXPECT_TRUE(support().supports(0x10));
    // The capabilities string answers for the whole page, so no code has to be read one by one.
    EXPECT_EQ(support().codes()->source, app::SupportedCodes::Source::capabilities);
    EXPECT_EQ(app->windows().callCount("CapabilitiesRequestAndCapabilitiesReply"), 1u);
    EXPECT_EQ(app->windows().callCount("GetVCPFeatureAndVCPFeatureReply"), 0u);

    // The next start reads the answer from disk, not from the monitor.
    restart();
    // The count stays at 1 after this refresh because the new object finds the answer in
    // caps.json.
    refresh();
    EXPECT_FALSE(support().supports(0x12));
    EXPECT_EQ(app->windows().callCount("CapabilitiesRequestAndCapabilitiesReply"), 1u);
}

TEST_F(MonitorSupportTest, APlainlyWrongStringIsReplacedByReads) {
    // A list with just code 02 would leave the page without brightness or volume, so the string is
    // not believed and the codes are read instead.
    capabilities = "(prot(monitor)type(LCD)model(RTK)vcp(02)mccs_ver(2.2))";
    app->windows().mutate([this](sim::World& world) { prepareWorld(world); });
    refresh();
    ASSERT_TRUE(support().known());
    EXPECT_EQ(support().codes()->source, app::SupportedCodes::Source::probe);
    // The simulated companion answers every code of the page.
    EXPECT_EQ(support().codes()->codes, app::MonitorSupport::pageCodes());
}

TEST_F(MonitorSupportTest, AMonitorThatAnswersNothingLacksNothingAndIsAskedAgain) {
    // Both ways of learning the codes fail. The outcome must stay unknown and not become an empty
    // list, which would switch off every control.
    app->windows().addFailure({.operation = "GetCapabilitiesStringLength"});
    app->windows().addFailure({.operation = "GetVCPFeatureAndVCPFeatureReply"});
    refresh();
    EXPECT_FALSE(support().known());
    EXPECT_TRUE(support().supports(0x12));
    app->windows().clearFailures();
    // The same object asks again, which shows that the failed attempt was not kept as an answer.
    refresh();
    EXPECT_TRUE(support().known());
    EXPECT_FALSE(support().supports(0x12));
}

TEST_F(MonitorSupportTest, AFirstCapabilitiesReadThatNeverCameBackIsNotAskedAgainUntilReleased) {
    // Has to be the key the support object works out for the shown monitor; otherwise the marker
    // would stand for another monitor and the read would go ahead.
    const std::string monitor = app::MonitorKey({}, companionId, std::nullopt, std::nullopt);
    // Begins the probe and leaves it unfinished, so its marker stays in the folder for the next
    // startFaults() to find.
    ASSERT_EQ(startFaults().beginProbe(monitor, "Companion", app::ddc_faults::probe::kCapabilities),
              app::MonitorFaults::ProbeDecision::runWithMarker);
    // The run ends inside the read; the next start finds its marker.
    support().setFaults(&startFaults());
    // The refresh still completes; it skips the held monitor and leaves everything offered.
    refresh();
    EXPECT_FALSE(support().known());
    EXPECT_TRUE(support().supports(0x12));
    EXPECT_EQ(app->windows().callCount("GetCapabilitiesStringLength"), 0u);
    EXPECT_EQ(app->windows().callCount("CapabilitiesRequestAndCapabilitiesReply"), 0u);
    // Whatever else changes, the held monitor is not asked by itself.
    refresh();
    EXPECT_EQ(app->windows().callCount("CapabilitiesRequestAndCapabilitiesReply"), 0u);

    // Two steps are needed: retryProbes() lifts the hold in the faults, then retryHeld() makes the
    // support object ask. No refresh() follows, so the test runs the clock itself.
    ASSERT_TRUE(faults->retryProbes(monitor));
    support().retryHeld();
    run(app::Milliseconds(200));
    ASSERT_TRUE(support().known());
    EXPECT_FALSE(support().supports(0x12));
    EXPECT_EQ(app->windows().callCount("CapabilitiesRequestAndCapabilitiesReply"), 1u);
    // It came back: the next start asks nothing (the answer is on disk) and holds nothing.
    EXPECT_TRUE(startFaults().held().empty());
}

TEST_F(MonitorSupportTest, ACapabilitiesReadWaitsForTheFaultsLearnedLastTime) {
    // Not restored yet, so it cannot tell whether an earlier read never came back.
    app::MonitorFaults unrestored(timers, folder.filePath("markers"));
    support().setFaults(&unrestored);
    refresh();
    EXPECT_FALSE(support().known());
    EXPECT_EQ(app->windows().callCount("GetCapabilitiesStringLength"), 0u);
    const auto stored = watch(app::MonitorFaults::readStored());
    settle();
    // Restoring is enough to let the waiting read start; refresh() is not called a second time.
    unrestored.restore(stored->result());
    run(app::Milliseconds(200));
    EXPECT_TRUE(support().known());
    // The faults are a local that ends with this test while the support object lives until the
    // fixture is released, so the pointer is taken back first.
    support().setFaults(nullptr);
}

TEST_F(MonitorSupportTest, ACodeTheShownMonitorLacksIsUnsupportedThereOnlyAndARetiredOneStaysRetired) {
    using Reason = app::OsdControlAvailability::Reason;
    using contracts::osd_settings::OsdCommand;
    app::MonitorFaults& learned = startFaults();
    app::OsdMonitorChoice choice(inventory);
    app::OsdControlAvailability availability(learned, inventory, choice);
    availability.setSupport(&support());
    int changes = 0;
    QObject::connect(&availability, &app::OsdControlAvailability::changed, [&changes] { ++changes; });
    EXPECT_TRUE(availability.unavailable().isEmpty()) << "nothing known yet: everything offered";

    refresh();
    EXPECT_GE(changes, 1) << "what the monitor supports is known: the reasons follow";
    // The comparison covers the whole map, so contrast must be the only control with a reason.
    EXPECT_EQ(availability.unavailable(), (QVariantMap{{"contrast", int(Reason::unsupported)}}));
    const std::optional<app::OsdTarget> shown = choice.shown();
    ASSERT_TRUE(shown);
    EXPECT_EQ(availability.reasonOf(*shown, int(OsdCommand::contrast)), Reason::unsupported);
    EXPECT_TRUE(availability.sendable(*shown, 0x12)) << "unsupported is shown, not a ban on sending";
    // Differs from the shown monitor in both display id and identity, so neither can match by
    // accident.
    app::OsdTarget other = *shown;
    other.displayId = *shown->displayId + 1;
    other.identity = "other monitor";
    EXPECT_EQ(availability.reasonOf(other, int(OsdCommand::contrast)), Reason::available)
        << "the support is the shown monitor's only";

    // Contrast refused again and again: retired outranks unsupported.
    const std::string monitor = app::OsdControlAvailability::faultKey(*shown);
    // The clock moves on by kFailureEpisode after each failed write, so the failures are spread
    // over time and do not all fall at one moment.
    for (int i = 0; i < app::ddc_faults::thresholds::kFailedWritesToRetire; ++i) {
        learned.failed(monitor, "Companion", 0x12, app::MonitorFaults::VcpAccess::write,
                       app::MonitorFaults::FailureCause::refused,
                       "Unable to set DDC/CI VCP feature (Win32 error 31)");
        advance(app::ddc_faults::thresholds::kFailureEpisode);
    }
    settle();
    // A control carries one reason. The monitor still lacks the code, yet retired is the one
    // shown.
    EXPECT_EQ(availability.unavailable(), (QVariantMap{{"contrast", int(Reason::retired)}}));

    // Another monitor shown: its support is not known yet, so nothing is unsupported.
    inventory.listed.clear();
    inventory.selectedId.reset();
    // The inventory's fields are changed by hand, so the signal that makes its listeners look
    // again has to be sent by hand too.
    emit inventory.changed();
    settle();
    EXPECT_TRUE(availability.unavailable().isEmpty());
}

TEST_F(MonitorSupportTest, NoMakersMonitorNothingKnown) {
    // No signal is needed here, since refresh() follows and looks at the inventory itself.
    inventory.listed.clear();
    inventory.selectedId.reset();
    refresh();
    EXPECT_FALSE(support().known());
    EXPECT_EQ(app->windows().callCount("GetCapabilitiesStringLength"), 0u);
}

} // namespace
} // namespace qelmor::testing
