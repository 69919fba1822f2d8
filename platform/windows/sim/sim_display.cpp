// The simulated display configuration: GDI devices, modes, monitors and the
// display-configuration paths, all derived from the world on every call.

#include "platform/windows/display_config_packets.h"
#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

#include <algorithm>
#include <set>

namespace qelmor::platform::windows::sim {

namespace {

// Handles are this base plus the one-based output number, so output 2 is 0x10002. The base itself
// is not a handle, and no handle is null.
constexpr uintptr_t kMonitorHandleBase = 0x10000;
constexpr uint16_t kDmSpecVersion = 0x0401; // DM_SPECVERSION
// The smallest DEVMODEW Windows accepts for displays (up to dmDisplayFrequency).
constexpr uint16_t kMinimumDevModeSize = 188;
// The taskbar's share of the primary display's work area.
constexpr int32_t kTaskbarHeight = 48;

std::string Describe(const char16_t* text) {
    return text ? Narrow(text) : std::string("NULL");
}

MonitorHandle HandleOf(uint32_t outputNumber) {
    return MonitorHandle{kMonitorHandleBase + outputNumber};
}

// Undoes HandleOf. A number in range does not prove that the output exists or is attached;
// AttachedOutputOfHandle checks that against the view.
std::optional<uint32_t> OutputOfHandle(MonitorHandle handle) {
    const auto value = static_cast<uintptr_t>(handle);
    if (value <= kMonitorHandleBase || value > kMonitorHandleBase + kMaxOutputs) return std::nullopt;
    return static_cast<uint32_t>(value - kMonitorHandleBase);
}

// Builds a complete fresh record, so the callers replace everything the application had in its
// structure. The size is passed in and echoed, because dmSize belongs to the caller and must come
// back unchanged.
DevMode ModeRecord(const World& world, const CurrentMode& mode, uint16_t size) {
    DevMode record;
    // The Windows field holds 32 units including the terminator, which leaves 31 for text.
    record.dmDeviceName = world.adapter.deviceString.substr(0, 31);
    record.dmSpecVersion = kDmSpecVersion;
    record.dmSize = size;
    // Tells the caller which members count. The fixed-output and display-flags members are
    // announced as well but keep DevMode's defaults.
    record.dmFields = kDmPosition | kDmDisplayOrientation | kDmDisplayFixedOutput | kDmBitsPerPel |
                      kDmPelsWidth | kDmPelsHeight | kDmDisplayFlags | kDmDisplayFrequency;
    record.dmPosition = mode.position;
    record.dmDisplayOrientation = mode.orientation;
    record.dmBitsPerPel = mode.bitsPerPixel;
    record.dmPelsWidth = mode.width;
    record.dmPelsHeight = mode.height;
    record.dmDisplayFrequency = mode.frequency;
    return record;
}

// The monitor whose modes an output lists: its owner, or for an output that
// is not attached, a connected monitor wired to it.
std::optional<std::size_t> ModeSource(const OutputView* output) {
    // Three cases: an unknown output has no source, an output with members uses its owner, and one
    // without members falls back to the wired monitor, which may itself be absent.
    if (!output) return std::nullopt;
    if (!output->members.empty()) return output->owner();
    return output->wired;
}

// The key failure filters match a monitor by.
std::optional<std::string> KeyOf(const World& world, std::optional<std::size_t> monitor) {
    // No monitor gives no key, so the failure check is then made without a subject.
    return monitor ? std::optional(world.monitors[*monitor].key) : std::nullopt;
}

// A device's instance key under its class: four digits or more ("0003").
std::u16string RegistryInstance(std::size_t index) {
    // 3 becomes "0003"; 12345 is left as it is.
    auto digits = std::to_string(index);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return Widen(digits);
}

// The two enumerations run in the same order but start at 0 and 1, so a quarter turn is 1 here and
// 2 there. SetDisplayConfig subtracts the 1 again.
uint32_t RotationOf(uint32_t orientation) {
    return orientation + 1; // DMDO_x → DISPLAYCONFIG_ROTATION_x
}

// Paths refer to modes by index into the second vector, so the two belong together and the order
// of modes must not change once paths are built.
struct PathPlan {
    std::vector<DisplayConfigPathInfo> paths;
    std::vector<DisplayConfigModeInfo> modes;
};

// The common source for GetDisplayConfigBufferSizes and QueryDisplayConfig, which keeps their
// counts in step. Each attached output adds one source mode, then a target mode and a path per
// member. Two extended monitors give 4 modes and 2 paths; two cloned ones give 3 modes and 2
// paths, both pointing at the same source mode.
PathPlan PlanPaths(const World& world, const WorldView& view, bool allPaths) {
    PathPlan plan;
    const Luid luid = world.adapter.luid;
    // Output number and monitor index of each active path, so that the listing of all paths does
    // not repeat them as inactive.
    std::set<std::pair<uint32_t, std::size_t>> activePairs;
    for (const auto& output : view.outputs) {
        if (!output.attached) continue;
        DisplayConfigModeInfo source;
        source.infoType = kDisplayConfigModeInfoTypeSource;
        // Source ids start at 0 and output numbers at 1; every lookup by source id in this code
        // adds the 1 back.
        source.id = output.number - 1;
        source.adapterId = luid;
        source.sourceMode = {output.mode.width, output.mode.height, kDisplayConfigPixelFormat32Bpp,
                             output.mode.position};
        // Taken before the push, so it is the index the source mode is about to get. The same is
        // done for the target below.
        const auto sourceIndex = static_cast<uint32_t>(plan.modes.size());
        plan.modes.push_back(source);
        for (std::size_t k = 0; k < output.members.size(); ++k) {
            const auto& monitor = world.monitors[output.members[k]];
            // The source mode above has the desktop's size, turned when the output is turned. The
            // signal to the panel uses the unrotated size, the one in which monitors list their
            // modes.
            const ModeSpec natural = NaturalMode(output.mode);
            DisplayConfigModeInfo target;
            target.infoType = kDisplayConfigModeInfoTypeTarget;
            target.id = monitor.targetId;
            target.adapterId = luid;
            auto& signal = target.targetMode.targetVideoSignalInfo;
            signal.activeSize = {natural.width, natural.height};
            // Invented but plausible blanking: 10 percent across and 4 percent down. 1920x1080
            // becomes 2112x1123, which at 60 Hz gives a line rate of 67380 Hz and a pixel rate of
            // 142306560.
            signal.totalSize = {natural.width + natural.width / 10, natural.height + natural.height / 25};
            // Refresh rates are fractions in this interface: 60 Hz is written as 60000/1000.
            signal.vSyncFreq = {output.mode.frequency * 1000, 1000};
            signal.hSyncFreq = {signal.totalSize.cy * output.mode.frequency, 1};
            signal.pixelRate = uint64_t{signal.totalSize.cx} * signal.totalSize.cy * output.mode.frequency;
            signal.scanLineOrdering = kDisplayConfigScanlineOrderingProgressive;
            const auto targetIndex = static_cast<uint32_t>(plan.modes.size());
            plan.modes.push_back(target);

            DisplayConfigPathInfo path;
            path.sourceInfo = {luid, output.number - 1, sourceIndex, kDisplayConfigSourceInUse};
            path.targetInfo.adapterId = luid;
            path.targetInfo.id = monitor.targetId;
            path.targetInfo.modeInfoIdx = targetIndex;
            path.targetInfo.outputTechnology = monitor.outputTechnology;
            // The first member shows the output's own orientation. Further clone members have a
            // rotation of their own, which SetDisplayConfig stores, because they share the source
            // but may be mounted differently.
            path.targetInfo.rotation = k == 0 ? RotationOf(output.mode.orientation) : monitor.cloneRotation;
            path.targetInfo.scaling = kDisplayConfigScalingIdentity;
            path.targetInfo.refreshRate = {output.mode.frequency * 1000, 1000};
            path.targetInfo.scanLineOrdering = kDisplayConfigScanlineOrderingProgressive;
            path.targetInfo.targetAvailable = 1;
            path.targetInfo.statusFlags = kDisplayConfigTargetInUse;
            path.flags = kDisplayConfigPathActive;
            plan.paths.push_back(path);
            activePairs.insert({output.number, output.members[k]});
        }
    }
    // The active-only and the database query both end here and so give the same paths.
    if (!allPaths) return plan;
    // Pairs each output with each connected monitor that is not active on it. With two outputs and
    // two extended monitors, two of the four pairs are active and two are added here. These paths
    // add no modes, so the source index is marked invalid.
    for (const auto& output : view.outputs)
        for (std::size_t i = 0; i < world.monitors.size(); ++i) {
            const auto& monitor = world.monitors[i];
            if (!monitor.connected || activePairs.count({output.number, i})) continue;
            DisplayConfigPathInfo path;
            path.sourceInfo = {luid, output.number - 1, kDisplayConfigPathModeIdxInvalid, 0};
            path.targetInfo.adapterId = luid;
            path.targetInfo.id = monitor.targetId;
            path.targetInfo.outputTechnology = monitor.outputTechnology;
            path.targetInfo.rotation = kDisplayConfigRotationIdentity;
            path.targetInfo.scaling = kDisplayConfigScalingIdentity;
            path.targetInfo.targetAvailable = 1;
            plan.paths.push_back(path);
        }
    return plan;
}

// Turns the adapter and target id of a request into an index in world.monitors. The result is -1
// for another adapter or when no connected monitor has the id, so callers must test it before
// indexing.
int FindTarget(const World& world, const WorldView& view, Luid adapter, uint32_t targetId) {
    if (!(adapter == world.adapter.luid)) return -1;
    const auto monitor = view.connectedTarget(targetId);
    return monitor ? static_cast<int>(*monitor) : -1;
}

// Compares whole values, not bits: exactly one query kind is accepted, and a kind combined with a
// modifier flag is refused.
bool ValidQueryFlags(uint32_t flags) {
    return flags == kQdcAllPaths || flags == kQdcOnlyActivePaths || flags == kQdcDatabaseCurrent;
}

} // namespace

// Shared by calls that take a monitor handle. Null means that the last error is already set and
// the caller just returns its failure value. The pointer refers into the view passed in and is
// good only as long as that view.
const OutputView* AttachedOutputOfHandle(CallScope& call, const WorldView& view, MonitorHandle handle) {
    const auto number = OutputOfHandle(handle);
    const OutputView* output = number ? view.output(*number) : nullptr;
    const bool valid = output && output->attached;
    // The failure rule is asked before the handle is judged, so it decides the error even for a
    // bad handle. With a bad handle there is no monitor to match by.
    if (auto failure = call.failure(
            {.monitor = valid ? std::optional(call.world().monitors[output->owner()].key) : std::nullopt})) {
        SetLastError(failure->lastError);
        return nullptr;
    }
    if (!valid) {
        SetLastError(kErrorInvalidMonitorHandle);
        return nullptr;
    }
    return output;
}

// Two walks in one call. Without a device name iDevNum counts the outputs; with one it counts the
// monitors on that output. Callers raise the index until the call returns false.
bool SimDisplayConfig::EnumDisplayDevicesW(const char16_t* lpDevice, uint32_t iDevNum, DisplayDevice* device,
                                           uint32_t dwFlags) {
    CallScope call(state_, "EnumDisplayDevicesW", Describe(lpDevice) + " " + std::to_string(iDevNum));
    const auto& world = call.world();
    const auto& view = call.view();
    // Stays empty in the walk over outputs, since that is not about one monitor, and for a name
    // that is unknown or has no members.
    std::optional<std::string> subject;
    if (lpDevice)
        if (const auto* output = view.byDeviceName(lpDevice); output && !output->members.empty())
            subject = world.monitors[output->owner()].key;
    if (call.failsWithLastError({.monitor = subject})) return false;
    if (!device || device->cb == 0) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (!lpDevice) {
        // The end of the list is a plain false with no last error set here, unlike a bad argument.
        // Outputs that are not attached are listed too, without the attached flag.
        if (iDevNum >= view.outputs.size()) return false;
        const auto& output = view.outputs[iDevNum];
        device->DeviceName = OutputDeviceName(output.number);
        device->DeviceString = world.adapter.deviceString;
        device->StateFlags = (output.attached ? kDisplayDeviceAttachedToDesktop : 0) |
                             (output.primary ? kDisplayDevicePrimaryDevice : 0);
        device->DeviceID = world.adapter.deviceId;
        device->DeviceKey =
            u"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{6B2D4E0A-3C1F-4A57-9E21-"
            u"0D5C7B3A9F18}\\" +
            RegistryInstance(output.number - 1);
        return true;
    }
    const auto* output = view.byDeviceName(lpDevice);
    // Only members are listed. A monitor that is merely wired to the output does not show up,
    // although EnumDisplaySettingsExW may list its modes.
    if (!output || iDevNum >= output->members.size()) return false;
    const auto& monitor = world.monitors[output->members[iDevNum]];
    device->DeviceName = OutputDeviceName(output->number) + u"\\Monitor" + Widen(std::to_string(iDevNum));
    device->DeviceString = monitor.deviceString;
    device->StateFlags = kDisplayDeviceActive | kDisplayDeviceAttached;
    // With the flag the caller gets the interface path, the same string
    // SetupDiGetDeviceInterfaceDetailW returns. That is what lets an application match a GDI
    // monitor to its hardware key and EDID.
    device->DeviceID = (dwFlags & kEddGetDeviceInterfaceName) ? monitor.devicePath : monitor.deviceId;
    device->DeviceKey =
        u"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\{4d36e96e-e325-11ce-bfc1-"
        u"08002be10318}\\" +
        RegistryInstance(output->members[iDevNum]);
    return true;
}

// Answers from two places: the two special mode numbers read the output's present mode, and other
// numbers index the mode list of the monitor ModeSource picks. Callers count up from 0 until the
// result is false.
bool SimDisplayConfig::EnumDisplaySettingsExW(const char16_t* lpszDeviceName, uint32_t iModeNum,
                                              DevMode* lpDevMode, uint32_t dwFlags) {
    CallScope call(state_, "EnumDisplaySettingsExW",
                   Describe(lpszDeviceName) + " " +
                       (iModeNum == kEnumCurrentSettings    ? std::string("ENUM_CURRENT_SETTINGS")
                        : iModeNum == kEnumRegistrySettings ? std::string("ENUM_REGISTRY_SETTINGS")
                                                            : std::to_string(iModeNum)));
    (void)dwFlags; // raw and rotated listings are the same here
    const auto& world = call.world();
    const OutputView* output = call.view().byDeviceNameOrPrimary(lpszDeviceName);
    const auto source = ModeSource(output);
    if (call.failsWithLastError({.monitor = KeyOf(world, source)})) return false;
    // dmSize is input: the caller must set it before the call, and a record too short to hold the
    // frequency is refused.
    if (!lpDevMode || lpDevMode->dmSize < kMinimumDevModeSize || !output) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const uint16_t size = lpDevMode->dmSize;
    // The world keeps one mode per monitor, so the current and the registry settings are the same.
    // An output that is not attached has neither, though its numbered modes can still be listed.
    if (iModeNum == kEnumCurrentSettings || iModeNum == kEnumRegistrySettings) {
        if (!output->attached) {
            SetLastError(kErrorInvalidParameter);
            return false;
        }
        *lpDevMode = ModeRecord(world, output->mode, size);
        return true;
    }
    // Running past the end returns false without touching the last error here, which tells the end
    // of the list from a bad argument.
    if (!source || iModeNum >= world.monitors[*source].modes.size()) return false;
    const auto& mode = world.monitors[*source].modes[iModeNum];
    CurrentMode listed{mode.width, mode.height, mode.frequency, mode.bitsPerPixel, 0, {}};
    if (output->attached) {
        listed.orientation = output->mode.orientation;
        listed.position = output->mode.position;
        // Modes are stored unrotated, and the odd orientations are the quarter turns. On an output
        // turned by 90 degrees a listed 1920x1080 is reported as 1080x1920, the form
        // ChangeDisplaySettingsExW expects back.
        if (listed.orientation & 1u) std::swap(listed.width, listed.height);
    }
    *lpDevMode = ModeRecord(world, listed, size);
    return true;
}

// Merges the given fields into the present mode, looks for a listed mode that fits, and then
// changes the world and announces it. Errors come back as the return value and not as a last
// error.
int32_t SimDisplayConfig::ChangeDisplaySettingsExW(const char16_t* lpszDeviceName, const DevMode* lpDevMode,
                                                   uint32_t dwflags) {
    std::string arguments = Describe(lpszDeviceName);
    if (lpDevMode)
        arguments += " fields=" + Hex(lpDevMode->dmFields) + " " + std::to_string(lpDevMode->dmPelsWidth) +
                     "x" + std::to_string(lpDevMode->dmPelsHeight) + "@" +
                     std::to_string(lpDevMode->dmDisplayFrequency) +
                     " orientation=" + std::to_string(lpDevMode->dmDisplayOrientation);
    arguments += " flags=" + Hex(dwflags);
    CallScope call(state_, "ChangeDisplaySettingsExW", std::move(arguments));
    const OutputView* output = call.view().byDeviceNameOrPrimary(lpszDeviceName);
    const auto source = ModeSource(output);
    // A rule without a return code of its own gives the general failure code, so that a configured
    // failure never reads as success, which is 0.
    if (auto failure = call.failure({.monitor = KeyOf(call.world(), source)}))
        return failure->returnCode ? failure->returnCode : kDispChangeFailed;
    if (!lpDevMode)
        return kDispChangeSuccessful; // "return to the registry settings": they are the current ones
    // The order decides the code: an unknown device is a bad parameter, a short record a bad mode,
    // and an output that is not attached a plain failure.
    if (!output) return kDispChangeBadParam;
    if (lpDevMode->dmSize < kMinimumDevModeSize) return kDispChangeBadMode;
    if (!output->attached || !source) return kDispChangeFailed;

    const auto& monitor = call.world().monitors[*source];
    const uint32_t fields = lpDevMode->dmFields;
    // Starts from the present mode, so members whose field bit is clear keep their value. Giving
    // only an orientation therefore leaves the size as it was, and a quarter turn needs the
    // swapped width and height as well.
    CurrentMode wanted = output->mode;
    if (fields & kDmDisplayOrientation) wanted.orientation = lpDevMode->dmDisplayOrientation;
    if (fields & kDmPelsWidth) wanted.width = lpDevMode->dmPelsWidth;
    if (fields & kDmPelsHeight) wanted.height = lpDevMode->dmPelsHeight;
    // Checked before NaturalMode sees the value; only 0 to 3 are orientations.
    if (wanted.orientation > kDmdo270) return kDispChangeBadMode;
    // Windows reads a frequency of 0 or 1 as the hardware default, so these count as not given
    // even when the field bit is set.
    const bool frequencyGiven = (fields & kDmDisplayFrequency) && lpDevMode->dmDisplayFrequency > 1;
    const bool depthGiven = (fields & kDmBitsPerPel) && lpDevMode->dmBitsPerPel != 0;
    const ModeSpec natural = NaturalMode(wanted);
    // The mode must be listed: same size (for the orientation asked for),
    // frequency and depth when given, else the current ones where possible.
    const ModeSpec* chosen = nullptr;
    for (int pass = 0; pass < 2 && !chosen; ++pass)
        for (const auto& mode : monitor.modes) {
            if (mode.width != natural.width || mode.height != natural.height) continue;
            const uint32_t frequency =
                frequencyGiven ? lpDevMode->dmDisplayFrequency : output->mode.frequency;
            const uint32_t depth = depthGiven ? lpDevMode->dmBitsPerPel : output->mode.bitsPerPixel;
            if (pass == 0 && (mode.frequency != frequency || mode.bitsPerPixel != depth)) continue;
            if (pass == 1 && ((frequencyGiven && mode.frequency != frequency) ||
                              (depthGiven && mode.bitsPerPixel != depth)))
                continue;
            chosen = &mode;
            break;
        }
    // No nearest match is tried: a size that is not listed is refused.
    if (!chosen) return kDispChangeBadMode;
    // A test has passed all the checks by now and must leave before the world is edited or a
    // change is announced.
    if (dwflags & kCdsTest) return kDispChangeSuccessful;

    // The second pass may have picked values other than the present ones, so the frequency and
    // depth come from the listed mode.
    wanted.frequency = chosen->frequency;
    wanted.bitsPerPixel = chosen->bitsPerPixel;
    const std::size_t owner = *source;
    // The stored position and the one in the view can differ by a common offset. If a monitor is
    // stored at x = 100 and shown at 0, the offset is 100, and a request for x = 1920 is stored as
    // 2020. The differences are taken in 64 bits so that far apart coordinates cannot overflow.
    CurrentMode stored = monitor.current;
    // Where the stored positions put the desktop's origin.
    const int64_t originX = int64_t{stored.position.x} - output->mode.position.x;
    const int64_t originY = int64_t{stored.position.y} - output->mode.position.y;
    stored.width = wanted.width;
    stored.height = wanted.height;
    stored.frequency = wanted.frequency;
    stored.bitsPerPixel = wanted.bitsPerPixel;
    stored.orientation = wanted.orientation;
    // The primary output defines the desktop's origin, so a position given for it is ignored, not
    // refused.
    const bool moved = (fields & kDmPosition) && !output->primary;
    // A request that changes nothing skips the edit but still reaches the announcement below. Past
    // this point the code uses copies and the owner's index, not the references into the world and
    // view from before the edit.
    if (!(stored == monitor.current) || moved) {
        auto& world = call.editWorld();
        ApplyMode(world, owner, stored);
        if (moved) {
            // The requested position is relative to the desktop the caller sees, so the offset is
            // added to get back to stored coordinates. It is written after ApplyMode, and
            // Normalise then works on the final layout.
            world.monitors[owner].current.position = {ToCoordinate(lpDevMode->dmPosition.x + originX),
                                                      ToCoordinate(lpDevMode->dmPosition.y + originY)};
            Normalise(world);
        }
    }
    // Windows broadcasts WM_DISPLAYCHANGE for every applied change, even one
    // that leaves the mode as it was.
    call.displayChanged();
    return kDispChangeSuccessful;
}

bool SimDisplayConfig::EnumDisplayMonitors(const MonitorEnumProc& lpfnEnum) {
    // Handles and rectangles are copied first, so the callbacks see the layout as it was at the
    // start, even if one of them changes the display.
    std::vector<std::pair<MonitorHandle, RectL>> monitors;
    {
        // The inner block ends the call scope before the first callback. A callback usually calls
        // GetMonitorInfoW, which opens a scope of its own, and must not do so inside this one.
        CallScope call(state_, "EnumDisplayMonitors", "");
        if (call.failsWithLastError()) return false;
        for (const auto& output : call.view().outputs)
            if (output.attached) monitors.push_back({HandleOf(output.number), DesktopRect(output.mode)});
    }
    // A callback that stops the walk makes the call return FALSE on Windows.
    for (const auto& [handle, rect] : monitors)
        if (!lpfnEnum(handle, rect)) return false;
    return true;
}

// Takes the handles given out by EnumDisplayMonitors. A handle kept across a layout change fails
// once its output is no longer attached.
bool SimDisplayConfig::GetMonitorInfoW(MonitorHandle hMonitor, MonitorInfoEx* lpmi) {
    CallScope call(state_, "GetMonitorInfoW", Hex(static_cast<uint32_t>(static_cast<uintptr_t>(hMonitor))));
    const OutputView* output = AttachedOutputOfHandle(call, call.view(), hMonitor);
    if (output == nullptr) return false;
    // cbSize tells which of the two structures the caller has. Other sizes are refused, and only
    // the larger one gets the device name.
    if (!lpmi || (lpmi->cbSize != kMonitorInfoSize && lpmi->cbSize != kMonitorInfoExSize)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    lpmi->rcMonitor = DesktopRect(output->mode);
    lpmi->rcWork = lpmi->rcMonitor;
    // Only the primary output carries a taskbar: a bottom edge of 1080 becomes 1032. The
    // subtraction is done in 64 bits and brought back into coordinate range.
    if (output->primary) lpmi->rcWork.bottom = ToCoordinate(int64_t{lpmi->rcWork.bottom} - kTaskbarHeight);
    lpmi->dwFlags = output->primary ? kMonitorInfoFPrimary : 0;
    if (lpmi->cbSize == kMonitorInfoExSize) lpmi->szDevice = OutputDeviceName(output->number);
    return true;
}

// Builds the full plan just to count it, so the sizes fit a QueryDisplayConfig call with the same
// flags as long as the world has not changed in between. The error code is the return value; the
// last error is not set.
int32_t SimDisplayConfig::GetDisplayConfigBufferSizes(uint32_t flags, uint32_t* numPathArrayElements,
                                                      uint32_t* numModeInfoArrayElements) {
    CallScope call(state_, "GetDisplayConfigBufferSizes", "flags=" + Hex(flags));
    if (auto failure = call.failure())
        return failure->returnCode ? failure->returnCode : static_cast<int32_t>(failure->lastError);
    if (!numPathArrayElements || !numModeInfoArrayElements || !ValidQueryFlags(flags))
        return static_cast<int32_t>(kErrorInvalidParameter);
    const auto& world = call.world();
    const auto plan = PlanPaths(world, call.view(), flags == kQdcAllPaths);
    *numPathArrayElements = static_cast<uint32_t>(plan.paths.size());
    *numModeInfoArrayElements = static_cast<uint32_t>(plan.modes.size());
    return 0;
}

// On input the two counts are the capacity of the arrays, on output the number of elements
// written. Nothing is written to the caller's memory unless the call succeeds.
int32_t SimDisplayConfig::QueryDisplayConfig(uint32_t flags, uint32_t* numPathArrayElements,
                                             DisplayConfigPathInfo* pathArray,
                                             uint32_t* numModeInfoArrayElements,
                                             DisplayConfigModeInfo* modeInfoArray,
                                             uint32_t* currentTopologyId) {
    CallScope call(state_, "QueryDisplayConfig", "flags=" + Hex(flags));
    if (auto failure = call.failure())
        return failure->returnCode ? failure->returnCode : static_cast<int32_t>(failure->lastError);
    // The topology pointer must be given for the database query and must be null for the others;
    // either mismatch is a bad parameter.
    if (!numPathArrayElements || !numModeInfoArrayElements || !pathArray || !modeInfoArray ||
        !ValidQueryFlags(flags) || ((flags == kQdcDatabaseCurrent) != (currentTopologyId != nullptr)))
        return static_cast<int32_t>(kErrorInvalidParameter);
    const auto& world = call.world();
    const auto plan = PlanPaths(world, call.view(), flags == kQdcAllPaths);
    // Happens when the layout has grown since the sizes were asked for. The counts are left as
    // they were, so the caller has to ask for the sizes again and retry.
    if (*numPathArrayElements < plan.paths.size() || *numModeInfoArrayElements < plan.modes.size())
        return static_cast<int32_t>(kErrorInsufficientBuffer);
    std::copy(plan.paths.begin(), plan.paths.end(), pathArray);
    std::copy(plan.modes.begin(), plan.modes.end(), modeInfoArray);
    *numPathArrayElements = static_cast<uint32_t>(plan.paths.size());
    *numModeInfoArrayElements = static_cast<uint32_t>(plan.modes.size());
    if (currentTopologyId) *currentTopologyId = world.topology;
    return 0;
}

// One entry point for several requests, told apart by the type in the packet header. The reply is
// written into the same packet behind the header, and each case checks its exact size before it
// writes.
int32_t SimDisplayConfig::DisplayConfigGetDeviceInfo(std::span<std::byte> packet) {
    // Read ahead of the checks because the log entry and the failure filter need the type and the
    // id, even for a request that is then refused.
    const auto header = ReadDeviceInfoHeader(packet);
    CallScope call(state_, "DisplayConfigGetDeviceInfo",
                   "type=" + std::to_string(header.type) + " size=" + std::to_string(header.size) +
                       " id=" + std::to_string(header.id));
    const auto& world = call.world();
    const auto& view = call.view();
    // The monitor the request is about, for failure filters.
    std::optional<std::string> subject;
    // The id has two meanings: for these two types it is a target id, for others a zero-based
    // source id. Looking it up the wrong way would match failure rules against another monitor.
    const bool aboutTarget = header.type == kDisplayConfigDeviceInfoGetTargetName ||
                             header.type == kDisplayConfigDeviceInfoGetMonitorUniqueName;
    if (aboutTarget) {
        if (int t = FindTarget(world, view, header.adapterId, header.id); t >= 0)
            subject = world.monitors[t].key;
    } else if (const auto* output = view.output(header.id + 1); output && !output->members.empty()) {
        subject = world.monitors[output->owner()].key;
    }
    if (auto failure = call.failure({.monitor = subject, .packetType = header.type}))
        return failure->returnCode ? failure->returnCode : static_cast<int32_t>(failure->lastError);
    // The size the caller wrote in the header must equal the real length, so the cases below can
    // rely on header.size when they write at fixed offsets.
    if (packet.size() < kDeviceInfoHeaderSize || header.size != packet.size())
        return static_cast<int32_t>(kErrorInvalidParameter);
    if (!(header.adapterId == world.adapter.luid)) return static_cast<int32_t>(kErrorInvalidParameter);

    switch (header.type) {
    case kDisplayConfigDeviceInfoGetSourceName: {
        if (header.size != kSourceDeviceNamePacketSize) return static_cast<int32_t>(kErrorInvalidParameter);
        // It is enough that the output exists; unlike the scale request below, the name does not
        // need an attached one.
        if (!view.output(header.id + 1)) return static_cast<int32_t>(kErrorInvalidParameter);
        WritePacketString(packet, kSourceNameGdiDeviceNameOffset, kSourceNameGdiDeviceNameUnits,
                          OutputDeviceName(header.id + 1));
        return 0;
    }
    case kDisplayConfigDeviceInfoGetTargetName: {
        if (header.size != kTargetDeviceNamePacketSize) return static_cast<int32_t>(kErrorInvalidParameter);
        // Looked up again because the first lookup served only the failure filter. The target must
        // be connected but need not be active.
        const int t = FindTarget(world, view, header.adapterId, header.id);
        if (t < 0) return static_cast<int32_t>(kErrorInvalidParameter);
        const auto& monitor = world.monitors[t];
        // Three letters and four hex digits are needed to fill both ids. With a shorter id the
        // valid flag stays clear and the two fields are not written.
        const bool edid = monitor.hardwareId.size() >= 7;
        WritePacketU32(packet, kTargetNameFlagsOffset,
                       (monitor.friendlyName.empty() ? 0 : kTargetNameFlagFriendlyNameFromEdid) |
                           (edid ? kTargetNameFlagEdidIdsValid : 0));
        WritePacketU32(packet, kTargetNameOutputTechnologyOffset, monitor.outputTechnology);
        if (edid) {
            // EDID manufacturer id: three 5-bit letters, big-endian in EDID and
            // so byte-swapped in this little-endian field.
            uint16_t packed = 0;
            // "ABC1234" packs to 0x0443 and is written swapped as 0x4304. In little-endian memory
            // that is 0x04, 0x43, the same order as bytes 8 and 9 that EdidOf builds.
            for (int k = 0; k < 3; ++k)
                packed = static_cast<uint16_t>((packed << 5) |
                                               ((AsciiUpper(monitor.hardwareId)[k] - u'@') & 0x1F));
            WritePacketU16(packet, kTargetNameEdidManufactureIdOffset,
                           static_cast<uint16_t>((packed >> 8) | (packed << 8)));
            uint16_t product = 0;
            for (int k = 3; k < 7; ++k) {
                const char16_t c = AsciiUpper(monitor.hardwareId)[k];
                // Relies on the last four characters being hex digits, upper-cased just above:
                // "1234" gives 0x1234. No swap is needed, since an EDID already stores the product
                // code low byte first.
                product = static_cast<uint16_t>((product << 4) | (c <= u'9' ? c - u'0' : c - u'A' + 10));
            }
            WritePacketU16(packet, kTargetNameEdidProductCodeIdOffset, product);
        }
        WritePacketU32(packet, kTargetNameConnectorInstanceOffset, 1);
        WritePacketString(packet, kTargetNameFriendlyNameOffset, kTargetNameFriendlyNameUnits,
                          monitor.friendlyName);
        WritePacketString(packet, kTargetNameDevicePathOffset, kTargetNameDevicePathUnits,
                          monitor.devicePath);
        return 0;
    }
    case kDisplayConfigDeviceInfoGetDpiScale: {
        if (header.size != kGetDpiScalePacketSize) return static_cast<int32_t>(kErrorInvalidParameter);
        const auto* output = view.output(header.id + 1);
        if (!output || !output->attached) return static_cast<int32_t>(kErrorInvalidParameter);
        const auto& dpi = world.monitors[output->owner()].dpi;
        // Scales travel as steps relative to the recommended one, not as percentages. With the
        // recommended scale at index 2, the current at 3 and the maximum at 5, the packet holds
        // -2, 1 and 3. The minimum always stands for index 0.
        const int recommended = ScaleIndex(dpi.recommendedPercent);
        WritePacketI32(packet, kGetDpiScaleMinimumOffset, -recommended);
        WritePacketI32(packet, kGetDpiScaleCurrentOffset, ScaleIndex(dpi.currentPercent) - recommended);
        WritePacketI32(packet, kGetDpiScaleMaximumOffset, ScaleIndex(dpi.maximumPercent) - recommended);
        return 0;
    }
    case kDisplayConfigDeviceInfoGetMonitorUniqueName: {
        if (header.size != kMonitorUniqueNamePacketSize) return static_cast<int32_t>(kErrorInvalidParameter);
        const int t = FindTarget(world, view, header.adapterId, header.id);
        if (t < 0) return static_cast<int32_t>(kErrorInvalidParameter);
        WritePacketString(packet, kMonitorUniqueNameOffset, kMonitorUniqueNameUnits,
                          world.monitors[t].persistenceKey);
        return 0;
    }
    default:
        return static_cast<int32_t>(kErrorNotSupported);
    }
}

// The counterpart of the scale request in DisplayConfigGetDeviceInfo and the only type supported
// for writing. The id is a zero-based source id, and the scale belongs to the monitor that owns
// that output.
int32_t SimDisplayConfig::DisplayConfigSetDeviceInfo(std::span<const std::byte> packet) {
    const auto header = ReadDeviceInfoHeader(packet);
    // Read before the size is checked, so that the step appears in the log for refused requests as
    // well.
    const int32_t step = ReadPacketI32(packet, kSetDpiScaleStepOffset);
    CallScope call(state_, "DisplayConfigSetDeviceInfo",
                   "type=" + std::to_string(header.type) + " size=" + std::to_string(header.size) +
                       " id=" + std::to_string(header.id) + " step=" + std::to_string(step));
    const auto& world = call.world();
    const auto* output = call.view().output(header.id + 1);
    std::optional<std::string> subject;
    if (output && !output->members.empty()) subject = world.monitors[output->owner()].key;
    if (auto failure = call.failure({.monitor = subject, .packetType = header.type}))
        return failure->returnCode ? failure->returnCode : static_cast<int32_t>(failure->lastError);
    if (packet.size() < kDeviceInfoHeaderSize || header.size != packet.size())
        return static_cast<int32_t>(kErrorInvalidParameter);
    if (!(header.adapterId == world.adapter.luid)) return static_cast<int32_t>(kErrorInvalidParameter);
    if (header.type != kDisplayConfigDeviceInfoSetDpiScale) return static_cast<int32_t>(kErrorNotSupported);
    if (header.size != kSetDpiScalePacketSize || !output || !output->attached)
        return static_cast<int32_t>(kErrorInvalidParameter);
    const auto& dpi = world.monitors[output->owner()].dpi;
    // The step counts from the recommended scale, not from the current one, so sending the same
    // step twice has no further effect. With the recommended scale at index 2, a step of -1
    // selects index 1. The sum is 64-bit because the step can be any 32-bit value.
    const int64_t index = int64_t{ScaleIndex(dpi.recommendedPercent)} + step;
    // These bounds also keep the index inside kScaleSteps when the chosen percentage is read
    // below.
    if (index < 0 || index > ScaleIndex(dpi.maximumPercent))
        return static_cast<int32_t>(kErrorInvalidParameter);
    // No display change is announced here, in contrast to the calls that change modes or topology.
    call.editWorld().monitors[output->owner()].dpi.currentPercent = kScaleSteps[index];
    return 0;
}

// Two forms: without supplied paths the flags name a topology to switch to; with them the topology
// is worked out from the active paths, and rotations are taken over as well. Errors are returned,
// not set as the last error.
int32_t SimDisplayConfig::SetDisplayConfig(uint32_t numPathArrayElements,
                                           const DisplayConfigPathInfo* pathArray,
                                           uint32_t numModeInfoArrayElements,
                                           const DisplayConfigModeInfo* modeInfoArray, uint32_t flags) {
    CallScope call(state_, "SetDisplayConfig",
                   "paths=" + std::to_string(numPathArrayElements) +
                       " modes=" + std::to_string(numModeInfoArrayElements) + " flags=" + Hex(flags));
    (void)modeInfoArray; // modes follow from the paths; Windows may adjust them (SDC_ALLOW_CHANGES)
    if (auto failure = call.failure())
        return failure->returnCode ? failure->returnCode : static_cast<int32_t>(failure->lastError);
    const auto& world = call.world();
    constexpr uint32_t kTopologyBits =
        kSdcTopologyInternal | kSdcTopologyClone | kSdcTopologyExtend | kSdcTopologyExternal;
    const bool supplied = (flags & kSdcUseSuppliedDisplayConfig) != 0;
    const bool apply = (flags & kSdcApply) != 0;
    if (!apply && !(flags & kSdcValidate)) return static_cast<int32_t>(kErrorInvalidParameter);

    if (!supplied) {
        // Arrays without the flag that says to use them are a contradiction, so even a non-zero
        // count alone is refused.
        if (numPathArrayElements || pathArray || numModeInfoArrayElements || modeInfoArray)
            return static_cast<int32_t>(kErrorInvalidParameter);
        const uint32_t topology = flags & kTopologyBits;
        if (topology == 0) return static_cast<int32_t>(kErrorInvalidParameter);
        // The database's current configuration is the one already in force, so there is nothing to
        // change or announce.
        if (topology == kSdcUseDatabaseCurrent || !apply) return 0;
        std::size_t connected = 0;
        for (const auto& monitor : world.monitors)
            connected += monitor.connected;
        // The topology flags and the topology ids share their values.
        const bool single = (topology & (topology - 1)) == 0;
        // A single bit survives no and with its value minus one: 4 & 3 is 0, but 6 & 5 is 4.
        // Asking for two topologies at once is thus refused.
        if (!single) return static_cast<int32_t>(kErrorInvalidParameter);
        // With fewer than two monitors there is nothing to switch between, so only the topology
        // already set is accepted.
        if (connected < 2 && topology != world.topology) return static_cast<int32_t>(kErrorBadConfiguration);
        auto& edited = call.editWorld();
        edited.topology = topology;
        Normalise(edited);
        call.displayChanged();
        return 0;
    }
    if ((flags & kTopologyBits) || numPathArrayElements == 0 || !pathArray)
        return static_cast<int32_t>(kErrorInvalidParameter);

    // Which monitors the supplied paths make active, on which sources, with
    // which rotations.
    std::map<uint32_t, std::vector<std::size_t>> sources;
    // Also serves as the list of monitors to activate: a monitor found here already has its path,
    // so a second one for it is an error.
    std::map<std::size_t, uint32_t> rotations;
    const auto& view = call.view();
    for (uint32_t i = 0; i < numPathArrayElements; ++i) {
        const auto& path = pathArray[i];
        // Inactive paths are skipped before any check, so a caller may send back the complete list
        // from an all-paths query with only the active flags changed.
        if (!(path.flags & kDisplayConfigPathActive)) continue;
        const int t = FindTarget(world, view, path.targetInfo.adapterId, path.targetInfo.id);
        if (t < 0 || !(path.sourceInfo.adapterId == world.adapter.luid) ||
            !view.output(path.sourceInfo.id + 1))
            return static_cast<int32_t>(kErrorInvalidParameter);
        // The range check keeps the later subtraction of 1 within the four orientations.
        if (path.targetInfo.rotation < kDisplayConfigRotationIdentity ||
            path.targetInfo.rotation > kDisplayConfigRotationRotate270 || rotations.count(t))
            return static_cast<int32_t>(kErrorInvalidParameter);
        sources[path.sourceInfo.id].push_back(static_cast<std::size_t>(t));
        rotations[static_cast<std::size_t>(t)] = path.targetInfo.rotation;
    }
    // Paths that are all inactive would turn every display off, which is refused.
    if (rotations.empty()) return static_cast<int32_t>(kErrorInvalidParameter);
    bool clone = false;
    for (const auto& [source, targets] : sources)
        clone |= targets.size() > 1;
    // Source 0 with two monitors and source 1 with a third mixes cloning and extending, which a
    // single topology value cannot express. The source ids are used only for this grouping and do
    // not decide which output a monitor gets.
    if (clone && sources.size() > 1) return static_cast<int32_t>(kErrorNotSupported); // one clone group only

    std::set<std::size_t> wantedActive;
    for (const auto& [monitor, rotation] : rotations)
        wantedActive.insert(monitor);
    // Only connected monitors are sorted in, as only those can be activated; wantedActive is then
    // compared with these sets as a whole.
    std::set<std::size_t> internalOnly, externalOnly, all;
    for (std::size_t i = 0; i < world.monitors.size(); ++i) {
        if (!world.monitors[i].connected) continue;
        all.insert(i);
        (world.monitors[i].internal ? internalOnly : externalOnly).insert(i);
    }
    // The active monitors must be exactly all, the internal ones or the external ones. On a laptop
    // with two external monitors, choosing just one of them is not supported. The size test
    // matters with a single monitor: it makes the set count as internal or external and not as
    // extended.
    uint32_t topology;
    if (wantedActive == all && all.size() > 1)
        topology = clone ? kDisplayConfigTopologyClone : kDisplayConfigTopologyExtend;
    else if (wantedActive == internalOnly)
        topology = kDisplayConfigTopologyInternal;
    else if (wantedActive == externalOnly)
        topology = kDisplayConfigTopologyExternal;
    else
        return static_cast<int32_t>(kErrorNotSupported);
    // Validation ends here, after the checks that applying would make and before the first edit.
    if (!apply) return 0;

    // A real copy, since world is a reference that shows the edits made below; the comparison at
    // the end needs the old state.
    const World before = world;
    auto& edited = call.editWorld();
    edited.topology = topology;
    Normalise(edited);
    // The earlier view describes the old topology. Which monitor owns which output is known only
    // after Normalise, so the view is built anew before the rotations are assigned.
    const auto after = BuildView(edited);
    for (const auto& [index, rotation] : rotations) {
        const auto* output = after.outputOf(index);
        if (!output) continue;
        // The owner's rotation turns the desktop on its output, so it goes into the mode. Other
        // clone members change only how they show that desktop, which is all cloneRotation
        // records.
        if (output->owner() == index) {
            CurrentMode mode = edited.monitors[index].current;
            // The reverse of RotationOf: a rotation of 2 is orientation 1.
            const uint32_t orientation = rotation - 1;
            // Width and height swap only when the turn goes between landscape and portrait. From 0
            // to 1, 1920x1080 becomes 1080x1920; from 0 to 2 or from 1 to 3 the size stays.
            if ((orientation & 1u) != (mode.orientation & 1u)) std::swap(mode.width, mode.height);
            mode.orientation = orientation;
            if (!(mode == edited.monitors[index].current)) ApplyMode(edited, index, mode);
        } else {
            edited.monitors[index].cloneRotation = rotation;
        }
    }
    // Announced only if the topology, a mode or a clone rotation really differs, unlike
    // ChangeDisplaySettingsExW, which announces each applied request. Applying the layout already
    // in force is therefore silent.
    bool changed = before.topology != world.topology;
    for (std::size_t i = 0; i < world.monitors.size() && !changed; ++i)
        changed = !(before.monitors[i].current == world.monitors[i].current) ||
                  before.monitors[i].cloneRotation != world.monitors[i].cloneRotation;
    if (changed) call.displayChanged();
    return 0;
}

} // namespace qelmor::platform::windows::sim
