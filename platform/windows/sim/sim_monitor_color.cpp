// The simulated monitor configuration (dxva2) and colour profiles.

#include "platform/windows/sim/sim_internal.h"
#include "platform/windows/text.h"

namespace qelmor::platform::windows::sim {

namespace {

// Keeps the low 32 bits, so two handles that differ only above them read the same in the call
// record.
std::string HandleText(uintptr_t value) {
    return Hex(static_cast<uint32_t>(value));
}

// The physical monitors of an HMONITOR: every member of the output, in order.
struct PhysicalEntry {
    // An index into the world's monitors, good only while the world stays unedited.
    std::size_t monitor;
    // Counts from 0 within its own monitor, not across the output.
    uint32_t index;
};
// An output with several members is a cloned one. If the first member has one physical monitor and
// the second has two, the result is {first, 0}, {second, 0}, {second, 1}. The counting call and
// the opening call both use this list, so their numbers agree as long as the world does not change
// in between.
std::vector<PhysicalEntry> PhysicalMonitorsOf(const World& world, const OutputView& output) {
    std::vector<PhysicalEntry> entries;
    for (auto member : output.members)
        for (uint32_t k = 0; k < world.monitors[member].physicalMonitors.size(); ++k)
            entries.push_back({member, k});
    return entries;
}

} // namespace

// Opens no handles. The count is the smallest size that GetPhysicalMonitorsFromHMONITOR accepts
// for the same output.
bool SimMonitorConfig::GetNumberOfPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor, uint32_t* count) {
    CallScope call(state_, "GetNumberOfPhysicalMonitorsFromHMONITOR",
                   HandleText(static_cast<uintptr_t>(hMonitor)));
    const auto& world = call.world();
    const OutputView* output = AttachedOutputOfHandle(call, call.view(), hMonitor);
    if (output == nullptr) return false;
    if (!count) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    *count = static_cast<uint32_t>(PhysicalMonitorsOf(world, *output).size());
    return true;
}

// Makes new handles on each successful call, even for monitors that are already open. Two calls
// therefore give two sets, and both have to go through DestroyPhysicalMonitors before
// openPhysicalMonitorHandles falls back.
bool SimMonitorConfig::GetPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor, uint32_t size,
                                                       PhysicalMonitor* array) {
    CallScope call(state_, "GetPhysicalMonitorsFromHMONITOR",
                   HandleText(static_cast<uintptr_t>(hMonitor)) + " " + std::to_string(size));
    auto& state = call.state();
    const auto& world = call.world();
    const OutputView* output = AttachedOutputOfHandle(call, call.view(), hMonitor);
    if (output == nullptr) return false;
    const auto entries = PhysicalMonitorsOf(world, *output);
    // Checked before the first handle is made, so a call that fails here leaves nothing to
    // release. A larger array is accepted and its extra elements stay untouched.
    if (!array || size < entries.size()) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto handle = state.newHandle();
        const auto& monitor = world.monitors[entries[k].monitor];
        // The table stores the monitor's key and not a pointer or list index, so a handle outlives
        // edits of the world and ResolveVcp can look the monitor up afresh.
        state.physicalMonitors[handle] = {monitor.key, entries[k].index};
        array[k].hPhysicalMonitor = PhysicalMonitorHandle{handle};
        // Cut to one character less than the Windows constant, which leaves room for the
        // terminating NUL that the constant counts.
        array[k].szPhysicalMonitorDescription = monitor.physicalMonitors[entries[k].index].description.substr(
            0, kPhysicalMonitorDescriptionSize - 1);
    }
    return true;
}

namespace {

// The physical monitor behind an open handle, or the error a real monitor gives.
struct VcpTarget {
    // Null unless the monitor can answer, and then error says why. It points into the world, so it
    // must not be used after the call's scope has ended.
    const PhysicalMonitorSpec* physical = nullptr;
    // Meaningful only when physical is set; otherwise the 0 is a default and not the first
    // monitor.
    std::size_t monitorIndex = 0;
    uint32_t error = 0;
    // This and index are filled as soon as the handle is known, even when the monitor no longer
    // answers, so a failure rule for that monitor still matches.
    std::optional<std::string> monitor;
    std::optional<uint32_t> index;
};

// Sets no last error itself. Callers first ask the failure rules, using monitor and index, and
// report error only when no rule applies.
VcpTarget ResolveVcp(CallScope& call, PhysicalMonitorHandle handle) {
    VcpTarget target;
    const auto& handles = call.state().physicalMonitors;
    const auto it = handles.find(static_cast<uintptr_t>(handle));
    if (it == handles.end()) {
        target.error = kErrorGraphicsInvalidPhysicalMonitorHandle;
        return target;
    }
    target.monitor = it->second.monitor;
    target.index = it->second.index;
    const auto& world = call.world();
    // Looked up on every call, because the monitor may have been moved, unplugged or replaced by a
    // new world since the handle was opened.
    const auto m = call.view().monitorNamed(it->second.monitor);
    if (!m || !world.monitors[*m].connected ||
        it->second.index >= world.monitors[*m].physicalMonitors.size()) {
        // The monitor went away: the I2C transfer gets no acknowledgement.
        target.error = kErrorGraphicsI2cErrorTransmittingData;
        return target;
    }
    // A reference into the world and not a copy, since its address is handed to the caller below.
    const auto& physical = world.monitors[*m].physicalMonitors[it->second.index];
    // A sleeping machine's or a blanked display's monitor is in standby and
    // acknowledges nothing on its DDC/CI bus.
    if (!physical.ddcci || call.state().asleep || call.state().displaysOff) {
        target.error = kErrorGraphicsI2cErrorTransmittingData;
        return target;
    }
    target.physical = &physical;
    target.monitorIndex = *m;
    return target;
}

} // namespace

// Checks go in a fixed order: failure rules, then the handle and the monitor's state, then the
// arguments, then the code. The outputs are written only after the last check, so a failed read
// leaves them as they were.
bool SimMonitorConfig::GetVCPFeatureAndVCPFeatureReply(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode,
                                                       McVcpCodeType* pvct, uint32_t* pdwCurrentValue,
                                                       uint32_t* pdwMaximumValue) {
    CallScope call(state_, "GetVCPFeatureAndVCPFeatureReply",
                   HandleText(static_cast<uintptr_t>(hMonitor)) + " " + Hex(bVCPCode), bVCPCode);
    const auto target = ResolveVcp(call, hMonitor);
    // Asked before the target is checked, so a rule's error is the one reported even where the
    // handle is unknown or the monitor asleep.
    if (auto failure = call.failure(
            {.vcpCode = bVCPCode, .monitor = target.monitor, .physicalMonitorIndex = target.index})) {
        SetLastError(failure->lastError);
        return false;
    }
    if (!target.physical) {
        SetLastError(target.error);
        return false;
    }
    // The current value is the one required output. The maximum and the code type may be null and
    // are then skipped.
    if (!pdwCurrentValue) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const auto feature = target.physical->vcp.find(bVCPCode);
    // 0x04 is write-only: a monitor answers a read of it as unsupported.
    if (feature == target.physical->vcp.end() || bVCPCode == kVcpRestoreFactoryDefaults) {
        SetLastError(kErrorGraphicsDdcciVcpNotSupported);
        return false;
    }
    *pdwCurrentValue = feature->second.current;
    if (pdwMaximumValue) *pdwMaximumValue = feature->second.maximum;
    if (pvct) *pvct = feature->second.codeType;
    return true;
}

// Resolves the handle and applies the failure rules just as a read does, then changes the world,
// so a later read returns the new value.
bool SimMonitorConfig::SetVCPFeature(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode, uint32_t dwNewValue) {
    CallScope call(state_, "SetVCPFeature",
                   HandleText(static_cast<uintptr_t>(hMonitor)) + " " + Hex(bVCPCode) + " " +
                       std::to_string(dwNewValue),
                   bVCPCode);
    const auto target = ResolveVcp(call, hMonitor);
    if (auto failure = call.failure(
            {.vcpCode = bVCPCode, .monitor = target.monitor, .physicalMonitorIndex = target.index})) {
        SetLastError(failure->lastError);
        return false;
    }
    if (!target.physical) {
        SetLastError(target.error);
        return false;
    }
    // A code missing from the table is refused, so a write through this call cannot add one.
    // SimulatedWindows::setVcpValue does add it.
    const auto feature = target.physical->vcp.find(bVCPCode);
    if (feature == target.physical->vcp.end()) {
        SetLastError(kErrorGraphicsDdcciVcpNotSupported);
        return false;
    }
    // The resolved pointer is const, so the write reaches the same entry again through editWorld
    // and the two indices. The optional index can be dereferenced because it is set whenever
    // physical is.
    auto& physical = call.editWorld().monitors[target.monitorIndex].physicalMonitors[*target.index];
    // The reset code has to be in the monitor's own table to get this far. A value of 0 succeeds
    // and changes nothing, and features without a factory value keep their current one.
    if (bVCPCode == kVcpRestoreFactoryDefaults) {
        // Write-only: nothing is stored; a non-zero value resets the table.
        if (dwNewValue != 0)
            for (auto& [code, value] : physical.vcp)
                if (value.factory) value.current = *value.factory;
        return true;
    }
    // MCCS leaves out-of-range values to the monitor; this one stores them.
    physical.vcp[bVCPCode].current = dwNewValue;
    return true;
}

// Removes table entries only; the monitors themselves are not touched, and handles to the same
// monitor from another open call stay valid.
bool SimMonitorConfig::DestroyPhysicalMonitors(uint32_t size, const PhysicalMonitor* array) {
    CallScope call(state_, "DestroyPhysicalMonitors", std::to_string(size));
    auto& state = call.state();
    if (call.failsWithLastError()) return false;
    // A null array is accepted when the size is 0, and the call then succeeds without doing
    // anything.
    if (size > 0 && !array) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // The loop carries on past an unknown handle, so the valid ones are released even when the
    // call as a whole fails. A handle listed twice is released the first time and counts as
    // unknown the second time.
    bool allValid = true;
    for (uint32_t k = 0; k < size; ++k)
        allValid &= state.physicalMonitors.erase(static_cast<uintptr_t>(array[k].hPhysicalMonitor)) == 1;
    if (!allValid) {
        SetLastError(kErrorGraphicsInvalidPhysicalMonitorHandle);
        return false;
    }
    return true;
}

// Builds the string from the description and the VCP table. A table holding 0x10 and 0x12, in that
// order, ends up as "vcp(10 12)".
std::string DefaultCapabilities(const PhysicalMonitorSpec& physical) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string model;
    // Parentheses delimit the fields of a capabilities string, so they are dropped from the model
    // name, as is everything outside printable ASCII. "Panel (HDMI)" becomes "Panel HDMI".
    for (char16_t c : physical.description)
        if (c >= 0x20 && c < 0x7F && c != u'(' && c != u')') model.push_back(static_cast<char>(c));
    std::string codes;
    for (const auto& [code, feature] : physical.vcp) {
        if (!codes.empty()) codes.push_back(' ');
        // Two digits without a prefix, the high half first: 0x1E gives "1" and then "E".
        codes.push_back(kDigits[code >> 4]);
        codes.push_back(kDigits[code & 0xF]);
    }
    // The command list is MCCS's usual set: VCP request, reply and set,
    // timing request, save, capabilities reply and request.
    return "(prot(monitor)type(lcd)model(" + model + ")cmds(01 02 03 07 0C E3 F3)vcp(" + codes +
           ")mccs_ver(2.2))";
}

namespace {

// The capabilities string behind an open handle, or nullopt after setting
// the error the call fails with.
std::optional<std::string> CapabilitiesOf(CallScope& call, PhysicalMonitorHandle handle) {
    // Both capability calls come through here, so the length that one reports belongs to the text
    // that the other copies.
    const auto target = ResolveVcp(call, handle);
    // No VCP code is passed, so a rule limited to one code does not match a capability call.
    if (auto failure = call.failure({.monitor = target.monitor, .physicalMonitorIndex = target.index})) {
        SetLastError(failure->lastError);
        return std::nullopt;
    }
    if (!target.physical) {
        SetLastError(target.error);
        return std::nullopt;
    }
    // A string set on the monitor wins. Without one the default is built on each call, so it
    // follows codes that were added to the table meanwhile.
    return target.physical->capabilities ? *target.physical->capabilities
                                         : DefaultCapabilities(*target.physical);
}

} // namespace

// The length includes the terminating NUL: a string of 40 characters reports 41.
bool SimMonitorConfig::GetCapabilitiesStringLength(PhysicalMonitorHandle hMonitor, uint32_t* length) {
    CallScope call(state_, "GetCapabilitiesStringLength", HandleText(static_cast<uintptr_t>(hMonitor)));
    const auto capabilities = CapabilitiesOf(call, hMonitor);
    if (!capabilities) return false;
    if (!length) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    *length = static_cast<uint32_t>(capabilities->size() + 1);
    return true;
}

bool SimMonitorConfig::CapabilitiesRequestAndCapabilitiesReply(PhysicalMonitorHandle hMonitor, char* text,
                                                               uint32_t length) {
    CallScope call(state_, "CapabilitiesRequestAndCapabilitiesReply",
                   HandleText(static_cast<uintptr_t>(hMonitor)) + " " + std::to_string(length));
    const auto capabilities = CapabilitiesOf(call, hMonitor);
    if (!capabilities) return false;
    // The buffer must hold the whole string and its NUL, as
    // GetCapabilitiesStringLength reported it.
    if (!text || length < capabilities->size() + 1) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // std::string::copy writes no terminator, so the NUL is added separately.
    capabilities->copy(text, capabilities->size());
    text[capabilities->size()] = '\0';
    return true;
}

// ---- Colour profiles ---------------------------------------------------------

DeviceContextHandle SimColorProfile::CreateDCW(const char16_t* pwszDriver, const char16_t* pwszDevice,
                                               const char16_t* pszPort, const DevMode* pdm) {
    (void)pszPort;
    (void)pdm;
    CallScope call(state_, "CreateDCW",
                   (pwszDriver ? Narrow(pwszDriver) : "NULL") + " " +
                       (pwszDevice ? Narrow(pwszDevice) : "NULL"));
    auto& state = call.state();
    const auto& world = call.world();
    // A null device name means the primary display, while an unknown name gives null and fails
    // below.
    const OutputView* output = call.view().byDeviceNameOrPrimary(pwszDevice);
    // The driver has to be "DISPLAY" in any letter case, and the output must exist and be showing
    // a desktop.
    const bool valid = pwszDriver && AsciiLower(pwszDriver) == u"display" && output && output->attached;
    // The monitor is passed only for a valid request, so a rule that names a monitor cannot match
    // a call for a detached output.
    if (auto failure = call.failure(
            {.monitor = valid ? std::optional(world.monitors[output->owner()].key) : std::nullopt})) {
        SetLastError(failure->lastError);
        return DeviceContextHandle{};
    }
    if (!valid) {
        SetLastError(kErrorInvalidParameter);
        return DeviceContextHandle{};
    }
    const auto handle = state.newHandle();
    // Stores the output's number and not the view's pointer, since the view is rebuilt after
    // edits. GetICMProfileW looks the number up again.
    state.deviceContexts[handle] = output->number;
    return DeviceContextHandle{handle};
}

// The size is counted in characters, including the NUL. A caller can ask with a null buffer first
// and then call again with the size it was given.
bool SimColorProfile::GetICMProfileW(DeviceContextHandle hdc, uint32_t* pBufSize, char16_t* pszFilename) {
    CallScope call(state_, "GetICMProfileW",
                   Hex(static_cast<uint32_t>(static_cast<uintptr_t>(hdc))) + " " +
                       (pBufSize ? std::to_string(*pBufSize) : std::string("NULL")));
    auto& state = call.state();
    const auto& world = call.world();
    const auto dc = state.deviceContexts.find(static_cast<uintptr_t>(hdc));
    const OutputView* output = dc == state.deviceContexts.end() ? nullptr : call.view().output(dc->second);
    const bool shown = output && output->attached;
    if (auto failure = call.failure(
            {.monitor = shown ? std::optional(world.monitors[output->owner()].key) : std::nullopt})) {
        SetLastError(failure->lastError);
        return false;
    }
    // Only an unknown handle is invalid. A device context whose output has since been detached
    // passes this check and ends as a missing profile below.
    if (dc == state.deviceContexts.end()) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    if (!pBufSize) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // The conditional makes a temporary optional, which the const reference keeps alive until the
    // method returns.
    const auto& profile = shown ? world.monitors[output->owner()].iccProfile : std::nullopt;
    if (!profile) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    const auto needed = static_cast<uint32_t>(profile->size() + 1);
    // For a profile name of 10 characters, a null buffer or a size of 10 writes 11 here and fails.
    // On success the size is left as the caller passed it.
    if (!pszFilename || *pBufSize < needed) {
        *pBufSize = needed;
        SetLastError(kErrorInsufficientBuffer);
        return false;
    }
    std::copy(profile->begin(), profile->end(), pszFilename);
    pszFilename[profile->size()] = u'\0';
    return true;
}

// A second delete of the same handle fails as invalid, because the first one removed it from the
// table.
bool SimColorProfile::DeleteDC(DeviceContextHandle hdc) {
    CallScope call(state_, "DeleteDC", Hex(static_cast<uint32_t>(static_cast<uintptr_t>(hdc))));
    if (call.failsWithLastError()) return false;
    if (call.state().deviceContexts.erase(static_cast<uintptr_t>(hdc)) == 0) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

} // namespace qelmor::platform::windows::sim
