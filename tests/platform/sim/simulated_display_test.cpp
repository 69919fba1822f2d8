// The simulated display configuration: a consistent model that behaves like
// Windows where the program depends on it.

#include "tests/platform/sim/sim_fixture.h"

#include <atomic>
#include <thread>

namespace qelmor::platform::windows::sim {
namespace {

using SimulatedDisplay = SimTest;

// Fixes the starting world that the other tests in this file build on: the laptop on DISPLAY1 as
// primary at 1920×1200, the companion on DISPLAY2 beginning at x = 1920, and a third output with
// nothing attached.
TEST_F(SimulatedDisplay, DefaultWorldIsTheLaptopWithTheCompanionExtendedToItsRight) {
    const auto laptop = adapterOutput(0), companion = adapterOutput(1), spare = adapterOutput(2);
    EXPECT_EQ(laptop.DeviceName, kDisplay1);
    EXPECT_EQ(laptop.StateFlags, kDisplayDeviceAttachedToDesktop | kDisplayDevicePrimaryDevice);
    EXPECT_EQ(companion.StateFlags, kDisplayDeviceAttachedToDesktop);
    EXPECT_EQ(spare.StateFlags, 0u) << "an output without a monitor is listed but not attached";
    DisplayDevice none;
    // Indexes 0 to 2 are the three outputs, so index 3 is the first one that ends an enumeration.
    EXPECT_FALSE(display().EnumDisplayDevicesW(nullptr, 3, &none, 0));

    const auto monitors = monitorsOf(kDisplay2);
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].DeviceName, kDisplay2 + u"\\Monitor0");
    // A search from the end limited to position 0 is a prefix test. Only the fixed start of the
    // identifier is compared, not what follows the brace.
    EXPECT_EQ(monitors[0].DeviceID.rfind(u"MONITOR\\GWD4140\\{", 0), 0u);
    EXPECT_EQ(current(kDisplay2).dmPosition, (PointL{1920, 0}));
    EXPECT_EQ(current(kDisplay2).dmPelsWidth, 1920u);
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyExtend);
}

// Rotating the primary makes it narrower, so its right neighbour has to move in to keep the
// desktop connected: the laptop goes from 1920×1200 to 1200×1920, and the companion's left edge
// goes from 1920 to 1200.
TEST_F(SimulatedDisplay, PortraitWithSwappedSizeIsAppliedAndMovesTheDisplaysToItsRight) {
    // The companion left of nothing; rotate the laptop (primary, 1920×1200).
    DevMode mode = current(kDisplay1);
    std::swap(mode.dmPelsWidth, mode.dmPelsHeight);
    mode.dmDisplayOrientation = kDmdo90;
    // The field mask says which members of the mode count. Position is left out, so the
    // companion's move comes from the model and not from the request.
    mode.dmFields = kDmDisplayOrientation | kDmPelsWidth | kDmPelsHeight;
    // Counts are compared with a value taken just before the call, which keeps the check
    // independent of changes made earlier in the world's life.
    const uint32_t changes = windows.displayChangeCount();
    ASSERT_EQ(display().ChangeDisplaySettingsExW(kDisplay1.c_str(), &mode, kCdsUpdateRegistry),
              kDispChangeSuccessful);

    const DevMode rotated = current(kDisplay1);
    EXPECT_EQ(rotated.dmDisplayOrientation, kDmdo90);
    EXPECT_EQ(rotated.dmPelsWidth, 1200u);
    EXPECT_EQ(rotated.dmPelsHeight, 1920u);
    EXPECT_EQ(current(kDisplay2).dmPosition, (PointL{1200, 0}));
    EXPECT_EQ(windows.displayChangeCount(), changes + 1);
    // The mode list follows the orientation.
    DevMode first;
    // Index 0 is the first listed mode. It already comes with the sides swapped, so a caller
    // choosing from the list while the display is in portrait gets sizes it can apply as they are.
    ASSERT_TRUE(display().EnumDisplaySettingsExW(kDisplay1.c_str(), 0, &first, 0));
    EXPECT_EQ(first.dmPelsWidth, 1200u);
    EXPECT_EQ(first.dmDisplayOrientation, kDmdo90);
    // The path's target rotation agrees.
    const auto paths = query(kQdcOnlyActivePaths).paths;
    EXPECT_EQ(paths[0].targetInfo.rotation, kDisplayConfigRotationRotate90);
}

// A refused mode must have no side effect: the error code comes back, the stored mode stays the
// same and no display change is counted.
TEST_F(SimulatedDisplay, ModeChangesTheModelRefusesLeaveEverythingAsItWas) {
    // One refused request. Members not named in the fields mask are there to fill the row, such as
    // a frequency of 0 in the rows that do not select it.
    struct Case {
        const char* what;
        uint32_t width, height, orientation, frequency, fields;
        int32_t result;
    };
    // Each row spoils one thing. A quarter turn of a 1920×1080 display needs 1080×1920, so sending
    // the unswapped size is refused, and orientation 4 is one past the last valid value, since the
    // four orientations are 0 to 3.
    const Case cases[] = {
        {"unlisted size", 1234, 567, 0, 0, kDmPelsWidth | kDmPelsHeight, kDispChangeBadMode},
        {"portrait without the swapped size", 1920, 1080, kDmdo90, 0,
         kDmDisplayOrientation | kDmPelsWidth | kDmPelsHeight, kDispChangeBadMode},
        {"unlisted frequency", 1920, 1080, 0, 144, kDmPelsWidth | kDmPelsHeight | kDmDisplayFrequency,
         kDispChangeBadMode},
        {"orientation out of range", 1920, 1080, 4, 0, kDmDisplayOrientation, kDispChangeBadMode},
    };
    for (const auto& c : cases) {
        // The snapshot is held from before the call and compared with a new one afterwards. Entry
        // 1 of the monitors is the companion, the display the call addresses.
        const World before = windows.snapshot();
        const uint32_t changes = windows.displayChangeCount();
        DevMode mode;
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        mode.dmDisplayOrientation = c.orientation;
        mode.dmDisplayFrequency = c.frequency;
        mode.dmFields = c.fields;
        EXPECT_EQ(display().ChangeDisplaySettingsExW(kDisplay2.c_str(), &mode, kCdsUpdateRegistry), c.result)
            << c.what;
        EXPECT_EQ(windows.snapshot().monitors[1].current, before.monitors[1].current) << c.what;
        EXPECT_EQ(windows.displayChangeCount(), changes) << c.what;
    }
}

// Setting a mode that is already current still counts as a change, so a program listening for
// display changes must cope with one that alters nothing.
TEST_F(SimulatedDisplay, AListedModeWithAFrequencyIsAppliedAndTheSameModeAgainStillBroadcasts) {
    DevMode mode;
    mode.dmPelsWidth = 1920;
    mode.dmPelsHeight = 1080;
    mode.dmDisplayFrequency = 50;
    mode.dmFields = kDmPelsWidth | kDmPelsHeight | kDmDisplayFrequency;
    ASSERT_EQ(display().ChangeDisplaySettingsExW(kDisplay2.c_str(), &mode, kCdsUpdateRegistry), 0);
    EXPECT_EQ(current(kDisplay2).dmDisplayFrequency, 50u);
    // Taken after the first 50 Hz request, so the difference of one belongs to the identical
    // second request alone.
    const uint32_t changes = windows.displayChangeCount();
    ASSERT_EQ(display().ChangeDisplaySettingsExW(kDisplay2.c_str(), &mode, kCdsUpdateRegistry), 0);
    EXPECT_EQ(windows.displayChangeCount(), changes + 1);
    // A smaller mode pulls nothing along: the companion is rightmost.
    mode.dmPelsWidth = 1280;
    mode.dmPelsHeight = 720;
    // The frequency is dropped from the mask while the structure still holds 50. The model is then
    // free to choose, and it picks the 60 Hz it has at 1280×720.
    mode.dmFields = kDmPelsWidth | kDmPelsHeight;
    ASSERT_EQ(display().ChangeDisplaySettingsExW(kDisplay2.c_str(), &mode, kCdsUpdateRegistry), 0);
    EXPECT_EQ(current(kDisplay2).dmDisplayFrequency, 60u) << "50 Hz is not listed at 1280x720";
    EXPECT_EQ(current(kDisplay2).dmPosition, (PointL{1920, 0}));
}

// A handler is called once per change while its subscription lives, and ending the subscription is
// enough to silence it.
TEST_F(SimulatedDisplay, DisplayChangeHandlersRunUntilTheirSubscriptionEnds) {
    int calls = 0;
    DisplayChange last;
    auto subscription = windows.subscribeDisplayChange([&](const DisplayChange& change) {
        ++calls;
        last = change;
    });
    ASSERT_TRUE(windows.unplugMonitor("GWD4140"));
    EXPECT_EQ(calls, 1);
    // With the companion gone the laptop is the display that remains, so the reported size is its
    // 1920×1200.
    EXPECT_EQ(last.width, 1920u);
    EXPECT_EQ(last.height, 1200u);
    // Ending the subscription comes before the next change. The plug-in below does succeed, yet
    // the call count stays at 1.
    subscription.reset();
    ASSERT_TRUE(windows.plugMonitor("GWD4140"));
    EXPECT_EQ(calls, 1);

    // A subscription may outlive its simulation (the runner's window does).
    DisplayChangeSubscription outliving;
    {
        SimulatedWindows gone;
        outliving = gone.subscribeDisplayChange([](const DisplayChange&) {});
    }
    // The simulation was destroyed at the end of the block above, but the subscription still
    // reports itself active. Resetting it afterwards must therefore work without reaching into the
    // destroyed object.
    EXPECT_TRUE(outliving.active());
    outliving.reset();
}

// Starts the tests from a mirrored desktop, with the laptop panel and a portrait panel showing the
// same picture.
class CloneWorld : public SimTest {
protected:
    CloneWorld() : SimTest(MirrorWithPortrait()) {}
    // Static because it runs while the base class is still being constructed, when there is no
    // object yet to call a member on.
    static World MirrorWithPortrait() {
        World world = DefaultWorld();
        world.monitors = {LaptopPanel(), PortraitPanel()};
        // The panel is given output 2, yet while the topology is clone both monitors are listed
        // under DISPLAY1. DISPLAY2 comes into use once the desktop is extended.
        world.monitors[1].output = 2;
        world.topology = kDisplayConfigTopologyClone;
        return world;
    }
};

// Mirroring merges everything on the source side and keeps the target side apart: one attached
// output, one source and one HMONITOR, but two monitors, two paths and two target ids. Code that
// takes an output for a single monitor goes wrong here.
TEST_F(CloneWorld, BothMonitorsShareOneOutputOneSourceAndOneHmonitor) {
    EXPECT_EQ(adapterOutput(0).StateFlags, kDisplayDeviceAttachedToDesktop | kDisplayDevicePrimaryDevice);
    EXPECT_EQ(adapterOutput(1).StateFlags, 0u);
    const auto monitors = monitorsOf(kDisplay1);
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_NE(monitors[1].DeviceID.find(u"XXX0003"), std::u16string::npos);
    EXPECT_TRUE(monitorsOf(kDisplay2).empty());

    const auto result = query(kQdcOnlyActivePaths);
    ASSERT_EQ(result.paths.size(), 2u);
    EXPECT_EQ(result.paths[0].sourceInfo.id, result.paths[1].sourceInfo.id);
    // Source ids are numbered per adapter, so two equal ids mean the same source only when the
    // adapters are equal too.
    EXPECT_EQ(result.paths[0].sourceInfo.adapterId, result.paths[1].sourceInfo.adapterId);
    EXPECT_NE(result.paths[0].targetInfo.id, result.paths[1].targetInfo.id);
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyClone);

    // One HMONITOR stands for both panels, so a caller has to ask for the count and handle each
    // physical monitor in turn.
    uint32_t physical = 0;
    ASSERT_TRUE(dxva2().GetNumberOfPhysicalMonitorsFromHMONITOR(hmonitorOf(kDisplay1), &physical));
    EXPECT_EQ(physical, 2u);
}

// In a mirror the two paths share a source, so turning a single panel has to go through the
// rotation stored with its target. The first path must keep its identity rotation and the desktop
// must stay mirrored.
TEST_F(CloneWorld, SetDisplayConfigRotatesOneTargetOnly) {
    auto result = query(kQdcOnlyActivePaths);
    // The whole queried configuration is handed back with this one member edited, so the paths and
    // modes still refer to each other as they did when they were read.
    result.paths[1].targetInfo.rotation = kDisplayConfigRotationRotate90;
    const uint32_t changes = windows.displayChangeCount();
    ASSERT_EQ(display().SetDisplayConfig(static_cast<uint32_t>(result.paths.size()), result.paths.data(),
                                         static_cast<uint32_t>(result.modes.size()), result.modes.data(),
                                         kSdcUseSuppliedDisplayConfig | kSdcApply | kSdcSaveToDatabase |
                                             kSdcAllowChanges),
              0);
    const auto after = query(kQdcOnlyActivePaths).paths;
    EXPECT_EQ(after[0].targetInfo.rotation, kDisplayConfigRotationIdentity);
    EXPECT_EQ(after[1].targetInfo.rotation, kDisplayConfigRotationRotate90);
    EXPECT_EQ(windows.displayChangeCount(), changes + 1);
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyClone);
}

// The switch program is run as a process, and its effect is then read back through the display
// API. Extending gives the second panel DISPLAY2 at the laptop's right edge, x = 1920; cloning
// puts both panels under DISPLAY1 again.
TEST_F(CloneWorld, DisplaySwitchExtendAndCloneChangeTheTopology) {
    ProcessResult result;
    ASSERT_TRUE(
        windows.processes().RunProcess(u"C:\\WINDOWS\\System32\\DisplaySwitch.exe", {u"/extend"}, &result));
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyExtend);
    EXPECT_EQ(adapterOutput(1).StateFlags, kDisplayDeviceAttachedToDesktop);
    EXPECT_EQ(current(kDisplay2).dmPosition, (PointL{1920, 0}));
    // Still two paths, because a path belongs to a target and not to an output. The number of
    // paths alone does not tell a mirror from an extended desktop.
    EXPECT_EQ(query(kQdcOnlyActivePaths).paths.size(), 2u);

    ASSERT_TRUE(
        windows.processes().RunProcess(u"C:\\WINDOWS\\System32\\DisplaySwitch.exe", {u"/clone"}, &result));
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyClone);
    EXPECT_EQ(monitorsOf(kDisplay1).size(), 2u);
}

// Losing the second display changes three things at once: its HMONITOR stops working, its output
// is no longer attached, and the topology falls back to internal.
TEST_F(SimulatedDisplay, UnpluggingTheOnlySecondaryLeavesTheInternalTopologyAndInvalidatesItsHmonitor) {
    // The handle is fetched while the companion is still attached, so that the test holds a stale
    // one after the unplugging.
    const MonitorHandle companion = hmonitorOf(kDisplay2);
    ASSERT_NE(companion, MonitorHandle{});
    // The key is given in lower case here and in upper case elsewhere, so matching ignores case.
    ASSERT_TRUE(windows.unplugMonitor("gwd4140"));
    MonitorInfoEx info;
    EXPECT_FALSE(display().GetMonitorInfoW(companion, &info));
    // The last error is read straight after the failing call, before another call can replace it.
    EXPECT_EQ(GetLastError(), kErrorInvalidMonitorHandle);
    EXPECT_EQ(adapterOutput(1).StateFlags, 0u);
    EXPECT_EQ(query(kQdcDatabaseCurrent).topology, kDisplayConfigTopologyInternal);
    EXPECT_FALSE(windows.unplugMonitor("nobody"));
}

// Scale is set in steps relative to the recommended value, not in percent, so the same step means
// different percentages on displays with different recommendations.
TEST_F(SimulatedDisplay, ScaleStepsCountFromTheRecommendedScaleAndPersistenceKeysExist) {
    const auto result = query(kQdcOnlyActivePaths);
    const auto& laptop = result.paths[0];
    DpiScaleSteps steps;
    ASSERT_EQ(GetDpiScaleSteps(display(), laptop.sourceInfo.adapterId, laptop.sourceInfo.id, &steps), 0);
    // Recommended 150 %: 100 % is two steps down; 225 % three up.
    EXPECT_EQ(steps.minimum, -2);
    // Step 0 means the display is at its recommended scale.
    EXPECT_EQ(steps.current, 0);
    EXPECT_EQ(steps.maximum, 3);
    EXPECT_EQ(SetDpiScaleStep(display(), laptop.sourceInfo.adapterId, laptop.sourceInfo.id, -2), 0);
    EXPECT_EQ(windows.snapshot().monitors[0].dpi.currentPercent, 100u);
    // The highest step is 3, so 4 is the first one above the range. It is refused with an error
    // code instead of being cut down to 3.
    EXPECT_EQ(SetDpiScaleStep(display(), laptop.sourceInfo.adapterId, laptop.sourceInfo.id, 4),
              static_cast<int32_t>(kErrorInvalidParameter));

    std::u16string key;
    ASSERT_EQ(GetMonitorUniqueName(display(), laptop.targetInfo.adapterId, laptop.targetInfo.id, &key), 0);
    EXPECT_EQ(key.rfind(u"LPN1A2B", 0), 0u);
    TargetDeviceName name;
    ASSERT_EQ(GetTargetDeviceName(display(), result.paths[1].targetInfo.adapterId,
                                  result.paths[1].targetInfo.id, &name),
              0);
    EXPECT_EQ(name.monitorFriendlyDeviceName, u"QELMOR Companion");
    EXPECT_EQ(name.monitorDevicePath.rfind(u"\\\\?\\DISPLAY#GWD4140#", 0), 0u);
}

// One thread lists displays while the other keeps unplugging, plugging and rotating the companion.
// The reader counts each attached display whose current mode has width 0, which would show a
// change seen half done.
TEST_F(SimulatedDisplay, ConcurrentReadersAndAMutatingThreadSeeAConsistentWorld) {
    // Atomic because one thread polls the flag while the other sets it.
    std::atomic<bool> stop{false};
    std::atomic<int> inconsistent{0};
    std::thread reader([&] {
        while (!stop) {
            DisplayDevice device;
            for (uint32_t i = 0; display().EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
                DevMode mode;
                // The companion may vanish between the two calls. The settings call then fails and
                // the condition stops there, so a clean disappearance is not counted as an
                // inconsistency.
                if ((device.StateFlags & kDisplayDeviceAttachedToDesktop) &&
                    display().EnumDisplaySettingsExW(device.DeviceName.c_str(), kEnumCurrentSettings, &mode,
                                                     0) &&
                    mode.dmPelsWidth == 0)
                    ++inconsistent;
            }
        }
    });
    // Results are not asserted inside this loop. A fatal assertion would return before the join,
    // and destroying a thread that is still joinable ends the whole process.
    for (int i = 0; i < 200; ++i) {
        windows.unplugMonitor("GWD4140");
        windows.plugMonitor("GWD4140");
        // The remainder runs through 0, 1, 2 and 3, so the turns are 0, 90, 180 and 270 degrees,
        // over and over.
        windows.rotateThroughOsd("GWD4140", (i % 4) * 90);
    }
    // The flag has to be set before the join, or the reader would loop for ever. The join comes
    // before the locals go out of scope because the reader holds them by reference.
    stop = true;
    reader.join();
    EXPECT_EQ(inconsistent, 0);
}

// The gap between the two positions is 4294967295, which overflows a signed 32-bit subtraction, so
// the layout needs wider arithmetic. The primary still ends at the origin with the companion at
// its right edge.
TEST_F(SimulatedDisplay, PositionsAtTheEndsOfThe32BitRangeStillLayOutOneDesktop) {
    // The differences of these positions do not fit in 32 bits.
    windows.mutate([](World& world) {
        world.monitors[0].current.position = {INT32_MIN, INT32_MIN};
        world.monitors[1].current.position = {INT32_MAX, INT32_MAX};
    });
    EXPECT_EQ(current(kDisplay1).dmPosition, (PointL{0, 0}));
    EXPECT_EQ(current(kDisplay2).dmPosition, (PointL{1920, 0})) << "moved back against the primary";
    MonitorInfoEx info;
    ASSERT_TRUE(display().GetMonitorInfoW(hmonitorOf(kDisplay2), &info));
    // The right and bottom edges are exclusive: 1920 + 1920 = 3840 and 0 + 1080 = 1080.
    EXPECT_EQ(info.rcMonitor, (RectL{1920, 0, 3840, 1080}));
}

// A desktop of many companions side by side, each with its own output.
World ManyMonitors(std::size_t count) {
    World world = DefaultWorld();
    // Keeps just the laptop. The loop starts at 1 so that the laptop is part of the count: 200
    // gives the laptop and 199 companions, keyed M1 to M199.
    world.monitors.resize(1);
    for (std::size_t i = 1; i < count; ++i) {
        MonitorSpec monitor = CompanionMonitor();
        monitor.key = "M" + std::to_string(i);
        // The copied output, target and identity values are blanked so that the copies do not all
        // claim to be the same monitor. After loading, the test below finds each of them on an
        // output of its own.
        monitor.output = 0;
        monitor.targetId = 0;
        monitor.deviceId.clear();
        monitor.devicePath.clear();
        monitor.persistenceKey.clear();
        world.monitors.push_back(std::move(monitor));
    }
    return world;
}

// Guards the cost of reading: the view of the world is derived again after a change, not on each
// call. With 200 displays, one derivation per call would mean many hundreds of them in a single
// walk.
TEST_F(SimulatedDisplay, WalkingEveryDisplayDerivesTheWorldOncePerChangeHoweverManyThereAre) {
    constexpr std::size_t kCount = 200;
    windows.load(ManyMonitors(kCount));
    // What a plug-in does to list the displays: outputs, their monitors and
    // settings, HMONITORs, the active paths and their targets' names.
    auto walk = [&] {
        std::size_t attached = 0;
        DisplayDevice output;
        for (uint32_t i = 0; display().EnumDisplayDevicesW(nullptr, i, &output, 0); ++i) {
            // The list may also hold outputs with nothing attached, and these have no current mode
            // to read.
            if (!(output.StateFlags & kDisplayDeviceAttachedToDesktop)) continue;
            ++attached;
            EXPECT_EQ(monitorsOf(output.DeviceName).size(), 1u);
            current(output.DeviceName);
        }
        std::size_t handles = 0;
        display().EnumDisplayMonitors([&](MonitorHandle handle, const RectL&) {
            MonitorInfoEx info;
            uint32_t physical = 0;
            // The conditions are joined first and the result is added as 0 or 1, so a handle
            // counts only if its information can be read and it has exactly one physical monitor.
            handles += display().GetMonitorInfoW(handle, &info) &&
                       dxva2().GetNumberOfPhysicalMonitorsFromHMONITOR(handle, &physical) && physical == 1;
            return true;
        });
        const auto active = query(kQdcOnlyActivePaths);
        for (const auto& path : active.paths) {
            TargetDeviceName name;
            EXPECT_EQ(GetTargetDeviceName(display(), path.targetInfo.adapterId, path.targetInfo.id, &name),
                      0);
        }
        EXPECT_EQ(attached, kCount);
        EXPECT_EQ(handles, kCount) << "every output up to the last has a working HMONITOR";
        EXPECT_EQ(active.paths.size(), kCount);
    };
    // At most one build is allowed, not exactly one, because the view may already have been
    // derived before the walk begins.
    const uint32_t before = windows.worldViewBuilds();
    walk();
    EXPECT_LE(windows.worldViewBuilds() - before, 1u) << "derived once for the whole walk, not per call";

    // A change through a call and one from outside are both seen.
    const auto last = u"\\\\.\\DISPLAY" + Utf8ToUtf16(std::to_string(kCount));
    DevMode mode = current(last);
    mode.dmFields = kDmPosition;
    // The laptop is 1200 high, so y = 1200 sets this display directly under it. The two edges
    // touch, and the layout leaves the position as requested.
    mode.dmPosition = {0, 1200};
    ASSERT_EQ(display().ChangeDisplaySettingsExW(last.c_str(), &mode, 0), kDispChangeSuccessful);
    EXPECT_EQ(current(last).dmPosition, (PointL{0, 1200}));
    // M1 sits on the second output, index 1. Reading that output as detached shows that the kept
    // view was dropped after the unplugging.
    windows.unplugMonitor("M1");
    EXPECT_EQ(adapterOutput(1).StateFlags, 0u);
}

} // namespace
} // namespace qelmor::platform::windows::sim
