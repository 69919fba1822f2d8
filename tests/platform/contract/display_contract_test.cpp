// What Windows guarantees about display enumeration, modes, monitors and the
// display-configuration paths; every backend must agree.

#include "tests/platform/contract/contract_fixture.h"

#include <algorithm>
#include <set>

namespace qelmor::platform::windows::contract {
namespace {

// At least one digit has to follow the prefix. \\.\DISPLAY12 passes, \\.\DISPLAY alone fails the
// length test, and \\.\DISPLAY1\Monitor0 fails because a backslash is not a digit.
bool IsGdiDisplayName(const std::u16string& name) {
    const std::u16string prefix = u"\\\\.\\DISPLAY";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

using DisplayContract = ContractTest;

TEST_F(DisplayContract, AdapterOutputsAreNamedDisplayNAndEnumerationStopsAtTheFirstFailedIndex) {
    const auto list = outputs();
    ASSERT_FALSE(list.empty());
    std::set<std::u16string> names;
    for (const auto& output : list) {
        EXPECT_TRUE(IsGdiDisplayName(output.device.DeviceName)) << Text(output.device.DeviceName);
        names.insert(output.device.DeviceName);
    }
    // The set drops repeats, so two outputs with one name would leave it smaller than the list.
    EXPECT_EQ(names.size(), list.size()) << "device names are unique";

    // outputs() stopped at index list.size(). That index has to fail again, and so does the next
    // one, which shows that the list did not end at a mere gap.
    DisplayDevice past;
    EXPECT_FALSE(display().EnumDisplayDevicesW(nullptr, static_cast<uint32_t>(list.size()), &past, 0));
    EXPECT_FALSE(display().EnumDisplayDevicesW(nullptr, static_cast<uint32_t>(list.size()) + 1, &past, 0));
}

TEST_F(DisplayContract, ExactlyOneAttachedOutputIsPrimaryAndItsDesktopStartsAtTheOrigin) {
    const auto attached = attachedOutputs();
    ASSERT_FALSE(attached.empty());
    int primaries = 0;
    for (const auto& output : attached) {
        if (!output.primary()) continue;
        ++primaries;
        const DevMode mode = currentMode(output.device.DeviceName);
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        EXPECT_EQ(mode.dmPosition, (PointL{0, 0}));
    }
    EXPECT_EQ(primaries, 1);
}

TEST_F(DisplayContract, CurrentSettingsOfEveryAttachedOutputAreReadable) {
    for (const auto& output : attachedOutputs()) {
        const DevMode mode = currentMode(output.device.DeviceName);
        EXPECT_GT(mode.dmPelsWidth, 0u) << Text(output.device.DeviceName);
        EXPECT_GT(mode.dmPelsHeight, 0u);
        // The orientation is unsigned and kDmdo270 is the highest of its four values, so an upper
        // bound is enough.
        EXPECT_LE(mode.dmDisplayOrientation, kDmdo270);
        // dmFields tells which members of the mode were filled in; without these bits the sizes
        // checked above would mean nothing.
        EXPECT_TRUE(mode.dmFields & kDmPelsWidth);
        EXPECT_TRUE(mode.dmFields & kDmPelsHeight);
    }
}

TEST_F(DisplayContract, ModeListOfAnAttachedOutputEndsAtTheFirstFailedIndexAndHoldsTheCurrentSize) {
    const auto attached = attachedOutputs();
    ASSERT_FALSE(attached.empty());
    const auto& name = attached.front().device.DeviceName;
    const DevMode current = currentMode(name);
    uint32_t count = 0;
    bool currentListed = false;
    // The count ends as the first failed index, which is also the number of modes. The cap turns a
    // list without an end into a failure below.
    for (; count < 5000; ++count) {
        DevMode mode;
        if (!display().EnumDisplaySettingsExW(name.c_str(), count, &mode, 0)) break;
        EXPECT_GT(mode.dmPelsWidth, 0u);
        // One match anywhere in the list is enough. Just the size is compared, so entries that
        // differ in other fields, such as the refresh rate, count as well.
        currentListed |= mode.dmPelsWidth == current.dmPelsWidth && mode.dmPelsHeight == current.dmPelsHeight;
    }
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, 5000u);
    EXPECT_TRUE(currentListed);
}

TEST_F(DisplayContract, AnUnlistedModeIsRefusedWithBadModeAndChangesNothing) {
    const auto attached = attachedOutputs();
    ASSERT_FALSE(attached.empty());
    const auto& name = attached.back().device.DeviceName;
    const DevMode before = currentMode(name);

    // The request starts as a copy of the current mode, but dmFields names just width and height,
    // so those two are what the call is asked to change.
    DevMode request = before;
    request.dmPelsWidth = 12345;
    request.dmPelsHeight = 777;
    request.dmFields = kDmPelsWidth | kDmPelsHeight;
    EXPECT_EQ(display().ChangeDisplaySettingsExW(name.c_str(), &request, kCdsUpdateRegistry),
              kDispChangeBadMode);

    // The mode is read again from the backend, because the returned code alone would not show that
    // size, orientation and position were left as they were.
    const DevMode after = currentMode(name);
    EXPECT_EQ(after.dmPelsWidth, before.dmPelsWidth);
    EXPECT_EQ(after.dmPelsHeight, before.dmPelsHeight);
    EXPECT_EQ(after.dmDisplayOrientation, before.dmDisplayOrientation);
    EXPECT_EQ(after.dmPosition, before.dmPosition);
}

TEST_F(DisplayContract, MonitorsOfAnAttachedOutputAreNamedAfterItAndCarryAMonitorDeviceId) {
    for (const auto& output : attachedOutputs()) {
        DisplayDevice monitor;
        // With flags 0 the DeviceID starts with MONITOR\. The interface path that starts with
        // \\?\DISPLAY# comes with kEddGetDeviceInterfaceName instead.
        ASSERT_TRUE(display().EnumDisplayDevicesW(output.device.DeviceName.c_str(), 0, &monitor, 0))
            << Text(output.device.DeviceName);
        // rfind with position 0 can match at the start and nowhere else, so a result of 0 means
        // "begins with". For \\.\DISPLAY1 the name has to begin with \\.\DISPLAY1\Monitor.
        EXPECT_EQ(monitor.DeviceName.rfind(output.device.DeviceName + u"\\Monitor", 0), 0u)
            << Text(monitor.DeviceName);
        EXPECT_EQ(monitor.DeviceID.rfind(u"MONITOR\\", 0), 0u) << Text(monitor.DeviceID);
    }
}

TEST_F(DisplayContract, EveryHmonitorBelongsToOneAttachedOutputWithTheSameRectangle) {
    std::vector<std::pair<MonitorHandle, RectL>> monitors;
    // Returning true asks for the next monitor. The handles are collected first and examined after
    // the enumeration has ended.
    ASSERT_TRUE(display().EnumDisplayMonitors([&](MonitorHandle handle, const RectL& rect) {
        monitors.push_back({handle, rect});
        return true;
    }));
    const auto attached = attachedOutputs();
    EXPECT_EQ(monitors.size(), attached.size());
    int primaries = 0;
    for (const auto& [handle, rect] : monitors) {
        MonitorInfoEx info;
        ASSERT_TRUE(display().GetMonitorInfoW(handle, &info));
        EXPECT_EQ(info.rcMonitor, rect);
        EXPECT_TRUE(std::any_of(attached.begin(), attached.end(), [&](const AdapterOutput& o) {
            return o.device.DeviceName == info.szDevice;
        })) << Text(info.szDevice);
        const DevMode mode = currentMode(info.szDevice);
        // The rectangle is in desktop coordinates, so its left edge is the output's position and
        // its width is right minus left: an output 1920 wide placed at x 1920 has left 1920 and
        // right 3840.
        EXPECT_EQ(rect.left, mode.dmPosition.x);
        EXPECT_EQ(rect.right - rect.left, static_cast<int32_t>(mode.dmPelsWidth));
        primaries += (info.dwFlags & kMonitorInfoFPrimary) ? 1 : 0;
    }
    EXPECT_EQ(primaries, 1);
}

// Windows then returns FALSE (as Wine's own conformance tests record it).
TEST_F(DisplayContract, EnumDisplayMonitorsStopsWhenTheCallbackSaysSo) {
    // Counting the calls shows that the enumeration really ended at the first false, which the
    // return value alone would not prove.
    int calls = 0;
    EXPECT_FALSE(display().EnumDisplayMonitors([&](MonitorHandle, const RectL&) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

TEST_F(DisplayContract, MonitorInfoWithAnUnknownStructureSizeFails) {
    MonitorHandle first{};
    // The return value is ignored on purpose: the callback stops after the first handle, and a
    // stopped enumeration returns false.
    display().EnumDisplayMonitors([&](MonitorHandle handle, const RectL&) {
        first = handle;
        return false;
    });
    MonitorInfoEx info;
    // 12 matches neither accepted size. The smaller kMonitorInfoSize, the structure without the
    // device name, has to work as well, so the size field decides and not the type passed.
    info.cbSize = 12;
    EXPECT_FALSE(display().GetMonitorInfoW(first, &info));
    MonitorInfoEx basic;
    basic.cbSize = kMonitorInfoSize;
    EXPECT_TRUE(display().GetMonitorInfoW(first, &basic));
}

class DisplayConfigContract : public ContractTest {
protected:
    // The active paths and modes, as QueryDisplayConfig reports them.
    void query(uint32_t flags, uint32_t* topology = nullptr) {
        uint32_t pathCount = 0, modeCount = 0;
        ASSERT_EQ(display().GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount), 0);
        paths.assign(pathCount, {});
        modes.assign(modeCount, {});
        ASSERT_EQ(
            display().QueryDisplayConfig(flags, &pathCount, paths.data(), &modeCount, modes.data(), topology),
            0);
        // The query writes back how many entries it used, which can be fewer than the sizes
        // announced. Cutting the tail removes blank entries that would look like paths.
        paths.resize(pathCount);
        modes.resize(modeCount);
    }
    // Filled by query(). The modeInfoIdx of a path is an index into the modes of the same query,
    // so the two arrays belong together.
    std::vector<DisplayConfigPathInfo> paths;
    std::vector<DisplayConfigModeInfo> modes;
};

TEST_F(DisplayConfigContract, ActivePathSourcesAreTheAttachedOutputs) {
    query(kQdcOnlyActivePaths);
    const auto attached = attachedOutputs();
    // Paths can outnumber outputs, since cloned displays share one source: two displays showing
    // the same desktop give two paths and one source name. The set merges them before the
    // comparison below.
    ASSERT_GE(paths.size(), attached.size());
    std::set<std::u16string> sources;
    for (const auto& path : paths) {
        EXPECT_TRUE(path.flags & kDisplayConfigPathActive);
        std::u16string name;
        ASSERT_EQ(GetSourceDeviceName(display(), path.sourceInfo.adapterId, path.sourceInfo.id, &name), 0);
        EXPECT_TRUE(IsGdiDisplayName(name)) << Text(name);
        sources.insert(name);
        // The index is checked before it is used, and fatally, because a path without a mode
        // carries an index far beyond the array.
        ASSERT_LT(path.sourceInfo.modeInfoIdx, modes.size());
        EXPECT_EQ(modes[path.sourceInfo.modeInfoIdx].infoType, kDisplayConfigModeInfoTypeSource);
        EXPECT_GE(path.targetInfo.rotation, kDisplayConfigRotationIdentity);
        EXPECT_LE(path.targetInfo.rotation, kDisplayConfigRotationRotate270);
    }
    std::set<std::u16string> expected;
    for (const auto& output : attached)
        expected.insert(output.device.DeviceName);
    EXPECT_EQ(sources, expected);
}

TEST_F(DisplayConfigContract, PathModesDescribeTheSourcesDesktopAndTheTargetsSignal) {
    query(kQdcOnlyActivePaths);
    for (const auto& path : paths) {
        std::u16string name;
        ASSERT_EQ(GetSourceDeviceName(display(), path.sourceInfo.adapterId, path.sourceInfo.id, &name), 0);
        const DevMode current = currentMode(name);
        ASSERT_LT(path.sourceInfo.modeInfoIdx, modes.size());
        const DisplayConfigModeInfo& source = modes[path.sourceInfo.modeInfoIdx];
        EXPECT_EQ(source.id, path.sourceInfo.id);
        EXPECT_EQ(source.adapterId, path.sourceInfo.adapterId);
        EXPECT_EQ(source.sourceMode.width, current.dmPelsWidth) << Text(name);
        EXPECT_EQ(source.sourceMode.height, current.dmPelsHeight);
        EXPECT_EQ(source.sourceMode.position, current.dmPosition);

        ASSERT_LT(path.targetInfo.modeInfoIdx, modes.size());
        const DisplayConfigModeInfo& target = modes[path.targetInfo.modeInfoIdx];
        EXPECT_EQ(target.infoType, kDisplayConfigModeInfoTypeTarget);
        EXPECT_EQ(target.id, path.targetInfo.id);
        // The desktop size is measured after rotation and the signal size before it. A portrait
        // desktop of 1080 by 1920 is driven by a signal of 1920 by 1080, so its width matches cy
        // and its height cx. A half turn swaps nothing.
        const bool portrait = path.targetInfo.rotation == kDisplayConfigRotationRotate90 ||
                              path.targetInfo.rotation == kDisplayConfigRotationRotate270;
        const DisplayConfig2DRegion& active = target.targetMode.targetVideoSignalInfo.activeSize;
        EXPECT_EQ(portrait ? active.cy : active.cx, current.dmPelsWidth) << Text(name);
        EXPECT_EQ(portrait ? active.cx : active.cy, current.dmPelsHeight);
    }
}

TEST_F(DisplayConfigContract, TargetNamesCarryAMonitorDevicePath) {
    query(kQdcOnlyActivePaths);
    for (const auto& path : paths) {
        TargetDeviceName name;
        ASSERT_EQ(GetTargetDeviceName(display(), path.targetInfo.adapterId, path.targetInfo.id, &name), 0);
        // Upper-casing first makes the prefix test independent of the letter case in which the
        // path is reported.
        EXPECT_EQ(AsciiUpper(name.monitorDevicePath).rfind(u"\\\\?\\DISPLAY#", 0), 0u)
            << Text(name.monitorDevicePath);
    }
}

TEST_F(DisplayConfigContract, QueryWithTooSmallArraysAsksForMoreRoom) {
    uint32_t pathCount = 0, modeCount = 0;
    ASSERT_EQ(display().GetDisplayConfigBufferSizes(kQdcOnlyActivePaths, &pathCount, &modeCount), 0);
    ASSERT_GT(pathCount, 0u);
    ASSERT_GE(modeCount, 2u) << "every active path has a source and a target mode";
    // These local arrays hide the fixture's members of the same names. The paths get all the room
    // they need and the modes a single slot where at least two are required, so the modes alone
    // cause the error.
    std::vector<DisplayConfigPathInfo> paths(pathCount);
    std::vector<DisplayConfigModeInfo> modes(1);
    uint32_t modeRoom = 1;
    EXPECT_EQ(display().QueryDisplayConfig(kQdcOnlyActivePaths, &pathCount, paths.data(), &modeRoom,
                                           modes.data(), nullptr),
              static_cast<int32_t>(kErrorInsufficientBuffer));
}

TEST_F(DisplayConfigContract, TopologyIsAskedForOnlyFromTheDatabase) {
    uint32_t pathCount = 0, modeCount = 0;
    ASSERT_EQ(display().GetDisplayConfigBufferSizes(kQdcOnlyActivePaths, &pathCount, &modeCount), 0);
    std::vector<DisplayConfigPathInfo> paths(pathCount);
    std::vector<DisplayConfigModeInfo> modes(modeCount);
    // The arrays have the right sizes, which leaves the topology pointer as the one argument that
    // does not go with kQdcOnlyActivePaths. The other tests pass null there with this flag.
    uint32_t topology = 0;
    EXPECT_EQ(display().QueryDisplayConfig(kQdcOnlyActivePaths, &pathCount, paths.data(), &modeCount,
                                           modes.data(), &topology),
              static_cast<int32_t>(kErrorInvalidParameter));
}

TEST_F(DisplayConfigContract, DatabaseTopologyIsOneOfTheFourKnownValues) {
    uint32_t topology = 0;
    query(kQdcDatabaseCurrent, &topology);
    const std::set<uint32_t> known{kDisplayConfigTopologyInternal, kDisplayConfigTopologyClone,
                                   kDisplayConfigTopologyExtend, kDisplayConfigTopologyExternal};
    EXPECT_TRUE(known.count(topology)) << topology;
    if (RunningUnderWine()) {
        // Wine keeps no display database: always INTERNAL, however many displays.
        EXPECT_EQ(topology, kDisplayConfigTopologyInternal);
    } else if (attachedOutputs().size() > 1) {
        // Internal and external each stand for a desktop on one display, so with several attached
        // outputs clone and extend are what remains.
        EXPECT_NE(topology, kDisplayConfigTopologyInternal);
        EXPECT_NE(topology, kDisplayConfigTopologyExternal);
    }
}

TEST_F(DisplayConfigContract, DeviceInfoPacketsOfTheWrongSizeAreRejected) {
    query(kQdcOnlyActivePaths);
    ASSERT_FALSE(paths.empty());
    // Type, adapter and id are those of a real active source and just the size is 4 bytes short,
    // so the refusal can be put down to the size.
    auto packet =
        MakeDeviceInfoPacket({kDisplayConfigDeviceInfoGetSourceName, kSourceDeviceNamePacketSize - 4,
                              paths[0].sourceInfo.adapterId, paths[0].sourceInfo.id});
    EXPECT_EQ(display().DisplayConfigGetDeviceInfo(packet), static_cast<int32_t>(kErrorInvalidParameter));
}

TEST_F(DisplayConfigContract, ScaleStepsOfAnActiveSource) {
    query(kQdcOnlyActivePaths);
    ASSERT_FALSE(paths.empty());
    DpiScaleSteps steps;
    const int32_t result =
        GetDpiScaleSteps(display(), paths[0].sourceInfo.adapterId, paths[0].sourceInfo.id, &steps);
    if (RunningUnderWine()) {
        // Wine does not know the undocumented scale packets.
        EXPECT_EQ(result, static_cast<int32_t>(kErrorInvalidParameter));
        return;
    }
    ASSERT_EQ(result, 0);
    // Zero may not lie below the minimum, and the current step has to lie within the range.
    // Minimum -1, current 0 and maximum 3 pass; a current step of 4 would not.
    EXPECT_LE(steps.minimum, 0);
    EXPECT_LE(steps.minimum, steps.current);
    EXPECT_LE(steps.current, steps.maximum);
}

TEST_F(DisplayConfigContract, PersistenceKeyOfAnActiveTarget) {
    query(kQdcOnlyActivePaths);
    ASSERT_FALSE(paths.empty());
    std::u16string key;
    const int32_t result =
        GetMonitorUniqueName(display(), paths[0].targetInfo.adapterId, paths[0].targetInfo.id, &key);
    if (RunningUnderWine()) {
        // Nor the undocumented per-monitor key packet.
        EXPECT_EQ(result, static_cast<int32_t>(kErrorInvalidParameter));
        return;
    }
    // Success has to come with a key that holds text; an empty one could not tell monitors apart.
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(key.empty());
}

} // namespace
} // namespace qelmor::platform::windows::contract
