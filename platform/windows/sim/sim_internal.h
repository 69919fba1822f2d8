#pragma once

// Internals of the simulated Windows shared by its source files.

#include "platform/windows/last_error.h"
#include "platform/windows/sim/simulated_windows.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::platform::windows::sim {

// Conversions for call records and host paths.
std::string Narrow(std::u16string_view text);
std::u16string Widen(std::string_view text);
std::string Hex(uint32_t value);
// Ends the process as a crash inside the operation would (FailureRule::crash).
[[noreturn]] void CrashProcess(const std::string& operation);

// The scale percentages Windows offers, in step order.
inline constexpr uint32_t kScaleSteps[] = {100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500};
// Index of a percentage in kScaleSteps, or -1.
int ScaleIndex(uint32_t percent);

// What one call is checked against when failures are injected.
struct CallSubject {
    std::optional<uint8_t> vcpCode = std::nullopt;
    std::optional<std::string> monitor = std::nullopt;
    std::optional<uint32_t> physicalMonitorIndex = std::nullopt;
    std::optional<int32_t> packetType = std::nullopt;
};

// One output \\.\DISPLAYn as the current world shows it.
struct OutputView {
    uint32_t number = 0;
    bool attached = false;
    bool primary = false;
    std::vector<std::size_t> members; // monitor indexes; the first owns the source
    CurrentMode mode;                 // the owner's, position relative to the primary
    std::optional<std::size_t> wired; // the first connected monitor wired to it, active or not
    std::size_t owner() const { return members.front(); }
};

// What the calls derive from a world, with the lookups they make indexed so
// that each call costs about the same however many monitors there are.
struct WorldView {
    std::vector<OutputView> outputs; // numbers 1…outputCount, in order
    const OutputView* output(uint32_t number) const {
        return number >= 1 && number <= outputs.size() ? &outputs[number - 1] : nullptr;
    }
    // The output whose GDI name matches (without case), or nullptr.
    const OutputView* byDeviceName(std::u16string_view deviceName) const;
    // The named output, or the primary's for a null name (as the GDI calls
    // take NULL for the primary display), or nullptr.
    const OutputView* byDeviceNameOrPrimary(const char16_t* deviceName) const;
    const OutputView* primary() const { return primaryNumber ? output(primaryNumber) : nullptr; }
    // The output a monitor is active on, or nullptr.
    const OutputView* outputOf(std::size_t monitor) const {
        return monitor < outputOfMonitor.size() ? output(outputOfMonitor[monitor]) : nullptr;
    }
    // The connected monitor with this display-configuration target id.
    std::optional<std::size_t> connectedTarget(uint32_t targetId) const;
    // The monitor named by key or hardware id (without case), as FindMonitor.
    std::optional<std::size_t> monitorNamed(std::string_view key) const;

    uint32_t primaryNumber = 0;                              // 0: nothing is shown
    std::vector<uint32_t> outputOfMonitor;                   // by monitor index; 0: not active
    std::map<uint32_t, std::size_t> targets;                 // target id → first connected monitor
    std::map<std::u16string, std::size_t> keys, hardwareIds; // lower-cased → first monitor
};

std::u16string OutputDeviceName(uint32_t number);
// Which monitors are active under the world's topology, derived outputs,
// primary and relative positions.
WorldView BuildView(const World& world);
// Fills derived fields (ids, paths, outputs, modes), fixes the primary and the
// layout. Idempotent.
void Normalise(World& world);
// Index of the monitor named by key or hardware id (without case), or -1.
int FindMonitor(const World& world, std::string_view key);
// The natural (landscape) size of a current mode.
ModeSpec NaturalMode(const CurrentMode& mode);
// A coordinate worked out in 64 bits, stored in the 32 bits of the desktop's
// POINTL and RECTL. It saturates; a display pushed that far touches no other
// and is moved next to them by Normalise.
int32_t ToCoordinate(int64_t value);
// The part of the desktop a mode covers.
RectL DesktopRect(const CurrentMode& mode);
// Changes an active owner's mode and moves the outputs around it so the
// desktop stays connected.
void ApplyMode(World& world, std::size_t monitor, const CurrentMode& mode);

struct SimulatedWindows::State {
    mutable std::mutex mutex;
    // The world; every change goes through editWorld(), which drops the view
    // derived from it (all under mutex).
    const World& world() const { return world_; }
    World& editWorld() {
        view_.reset();
        return world_;
    }
    // The view of the current world, built once per change rather than per call.
    const WorldView& view();
    void dropView() { view_.reset(); }
    uint32_t viewBuilds = 0;

private:
    friend class CallScope;
    World world_;
    std::optional<WorldView> view_;

public:
    uintptr_t nextHandle = 0x1000;
    struct PhysicalHandle {
        std::string monitor;
        uint32_t index = 0;
    };
    std::map<uintptr_t, PhysicalHandle> physicalMonitors;
    std::map<uintptr_t, uint32_t> deviceContexts; // → output number
    struct OpenFile {
        std::u16string path; // as opened
        bool host = false;
        std::vector<uint8_t> data;
        uint64_t position = 0;
        bool writable = false;
        bool dirty = false;
    };
    std::map<uintptr_t, OpenFile> files;
    struct OpenKey {
        std::u16string path; // lower-cased, with root
        uint32_t access = 0;
        std::string deviceMonitor = {}; // a monitor's hardware key (SetupDiOpenDevRegKey): its key
    };
    std::map<uintptr_t, OpenKey> keys;
    // Device information sets (SetupDiGetClassDevsW): the keys of the
    // monitors present when the set was made, as Windows takes a snapshot.
    std::map<uintptr_t, std::vector<std::string>> deviceInfoSets;

    struct ActiveRule {
        FailureRule rule;
        uint32_t matched = 0;
    };
    std::vector<ActiveRule> failures;
    std::map<std::string, std::chrono::milliseconds> latency;
    std::map<uint8_t, std::chrono::milliseconds> vcpLatency;
    std::function<std::chrono::milliseconds()> clock;
    std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
    std::deque<CallRecord> calls;
    std::map<std::string, uint32_t> callCounts;

    std::map<std::u16string, ProgramHandler> programs; // by lower-cased path

    std::filesystem::path documents;
    bool ownsDocuments = false;

    // Display-change handlers, called with `mutex` released. Shared with the
    // subscriptions, which may outlive the simulation.
    struct Handlers {
        std::recursive_mutex mutex;
        std::map<uint64_t, DisplayChangeHandler> byId;
        uint64_t nextId = 1;
    };
    std::shared_ptr<Handlers> handlers = std::make_shared<Handlers>();
    uint32_t displayChanges = 0; // guarded by mutex

    // The machine's power: asleep, the displays off (guarded by mutex). A
    // monitor answers no DDC/CI while either holds.
    bool asleep = false;
    bool displaysOff = false;
    std::map<uintptr_t, Guid> powerNotifications; // registered power settings by handle
    struct PowerHandlers {
        std::recursive_mutex mutex;
        std::map<uint64_t, PowerEventHandler> byId;
        uint64_t nextId = 1;
    };
    std::shared_ptr<PowerHandlers> powerHandlers = std::make_shared<PowerHandlers>();
    // Calls the power handlers (without mutex).
    void raisePowerEvent(PowerEvent event);
    // Hot keys registered by this program and those another holds (under mutex).
    std::vector<HotkeyPress> hotkeys;
    std::vector<HotkeyChord> hotkeysHeldElsewhere;
    struct HotkeyHandlers {
        std::recursive_mutex mutex;
        std::map<uint64_t, std::function<void(const HotkeyPress&)>> byId;
        uint64_t nextId = 1;
    };
    std::shared_ptr<HotkeyHandlers> hotkeyHandlers = std::make_shared<HotkeyHandlers>();

    uintptr_t newHandle() { return nextHandle++; }

    // Records the call (under mutex).
    void record(const std::string& operation, std::string arguments);
    // The rule that makes this call fail, if any (under mutex).
    std::optional<FailureRule> injected(const std::string& operation, const CallSubject& subject);
    // Sleeps for the operation's latency, and the code's for VCP calls (without mutex).
    void delay(const std::string& operation, std::optional<uint8_t> vcpCode) const;
    // The time that stamps a call (under mutex).
    std::chrono::milliseconds now() const;
    // Calls the handlers (without mutex).
    void raiseDisplayChange();
};

// Holds the simulation's lock for one call: sleeps the injected latency,
// records the call, and raises the display change after unlocking when the
// call changed the display configuration.
class CallScope {
public:
    CallScope(SimulatedWindows::State& state, const std::string& operation, std::string arguments,
              std::optional<uint8_t> vcpCode = std::nullopt);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    std::optional<FailureRule> failure(const CallSubject& subject = {}) {
        return state_.injected(operation_, subject);
    }
    // As the failure above, with its last error set: true when the call fails.
    bool failsWithLastError(const CallSubject& subject = {}) {
        auto rule = failure(subject);
        if (rule) SetLastError(rule->lastError);
        return rule.has_value();
    }
    void displayChanged() { changed_ = true; }
    const World& world() const { return state_.world(); }
    // For the calls that change the world. The view stays as it was until
    // the call ends, so what a call looked up before its change stays valid;
    // a view it needs after its change it builds itself (BuildView).
    World& editWorld() {
        edited_ = true;
        return state_.world_;
    }
    const WorldView& view() {
        if (edited_) state_.dropView();
        return state_.view();
    }
    SimulatedWindows::State& state() { return state_; }
    void unlock() { lock_.unlock(); }

private:
    SimulatedWindows::State& state_;
    std::string operation_;
    std::unique_lock<std::mutex> lock_;
    bool changed_ = false;
    bool edited_ = false;
};

// The attached output an HMONITOR of this simulation names, or nullptr with
// the last error set: an injected failure's for that monitor, else
// ERROR_INVALID_MONITOR_HANDLE. Failures are checked first, as a real call
// fails before it looks at its handle.
const OutputView* AttachedOutputOfHandle(CallScope& call, const WorldView& view, MonitorHandle handle);

// The eight areas, each over the shared state.
class SimDisplayConfig final : public DisplayConfigApi {
public:
    explicit SimDisplayConfig(SimulatedWindows::State& state) : state_(state) {}
    bool EnumDisplayDevicesW(const char16_t* lpDevice, uint32_t iDevNum, DisplayDevice* lpDisplayDevice,
                             uint32_t dwFlags) override;
    bool EnumDisplaySettingsExW(const char16_t* lpszDeviceName, uint32_t iModeNum, DevMode* lpDevMode,
                                uint32_t dwFlags) override;
    int32_t ChangeDisplaySettingsExW(const char16_t* lpszDeviceName, const DevMode* lpDevMode,
                                     uint32_t dwflags) override;
    bool EnumDisplayMonitors(const MonitorEnumProc& lpfnEnum) override;
    bool GetMonitorInfoW(MonitorHandle hMonitor, MonitorInfoEx* lpmi) override;
    int32_t GetDisplayConfigBufferSizes(uint32_t flags, uint32_t* numPathArrayElements,
                                        uint32_t* numModeInfoArrayElements) override;
    int32_t QueryDisplayConfig(uint32_t flags, uint32_t* numPathArrayElements,
                               DisplayConfigPathInfo* pathArray, uint32_t* numModeInfoArrayElements,
                               DisplayConfigModeInfo* modeInfoArray, uint32_t* currentTopologyId) override;
    int32_t DisplayConfigGetDeviceInfo(std::span<std::byte> packet) override;
    int32_t DisplayConfigSetDeviceInfo(std::span<const std::byte> packet) override;
    int32_t SetDisplayConfig(uint32_t numPathArrayElements, const DisplayConfigPathInfo* pathArray,
                             uint32_t numModeInfoArrayElements, const DisplayConfigModeInfo* modeInfoArray,
                             uint32_t flags) override;

private:
    SimulatedWindows::State& state_;
};

class SimMonitorConfig final : public MonitorConfigApi {
public:
    explicit SimMonitorConfig(SimulatedWindows::State& state) : state_(state) {}
    bool GetNumberOfPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor,
                                                 uint32_t* pdwNumberOfPhysicalMonitors) override;
    bool GetPhysicalMonitorsFromHMONITOR(MonitorHandle hMonitor, uint32_t dwPhysicalMonitorArraySize,
                                         PhysicalMonitor* pPhysicalMonitorArray) override;
    bool GetVCPFeatureAndVCPFeatureReply(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode,
                                         McVcpCodeType* pvct, uint32_t* pdwCurrentValue,
                                         uint32_t* pdwMaximumValue) override;
    bool SetVCPFeature(PhysicalMonitorHandle hMonitor, uint8_t bVCPCode, uint32_t dwNewValue) override;
    bool DestroyPhysicalMonitors(uint32_t dwPhysicalMonitorArraySize,
                                 const PhysicalMonitor* pPhysicalMonitorArray) override;
    bool GetCapabilitiesStringLength(PhysicalMonitorHandle hMonitor,
                                     uint32_t* pdwCapabilitiesStringLengthInCharacters) override;
    bool CapabilitiesRequestAndCapabilitiesReply(PhysicalMonitorHandle hMonitor,
                                                 char* pszASCIICapabilitiesString,
                                                 uint32_t dwCapabilitiesStringLengthInCharacters) override;

private:
    SimulatedWindows::State& state_;
};

class SimColorProfile final : public ColorProfileApi {
public:
    explicit SimColorProfile(SimulatedWindows::State& state) : state_(state) {}
    DeviceContextHandle CreateDCW(const char16_t* pwszDriver, const char16_t* pwszDevice,
                                  const char16_t* pszPort, const DevMode* pdm) override;
    bool GetICMProfileW(DeviceContextHandle hdc, uint32_t* pBufSize, char16_t* pszFilename) override;
    bool DeleteDC(DeviceContextHandle hdc) override;

private:
    SimulatedWindows::State& state_;
};

class SimFiles final : public FileApi {
public:
    explicit SimFiles(SimulatedWindows::State& state) : state_(state) {}
    FileHandle CreateFileW(const char16_t* lpFileName, uint32_t dwDesiredAccess, uint32_t dwShareMode,
                           uint32_t dwCreationDisposition, uint32_t dwFlagsAndAttributes) override;
    bool GetFileSizeEx(FileHandle hFile, int64_t* lpFileSize) override;
    bool ReadFile(FileHandle hFile, void* lpBuffer, uint32_t nNumberOfBytesToRead,
                  uint32_t* lpNumberOfBytesRead) override;
    bool WriteFile(FileHandle hFile, const void* lpBuffer, uint32_t nNumberOfBytesToWrite,
                   uint32_t* lpNumberOfBytesWritten) override;
    bool CloseHandle(FileHandle hObject) override;
    uint32_t GetFileAttributesW(const char16_t* lpFileName) override;
    bool DeleteFileW(const char16_t* lpFileName) override;

private:
    SimulatedWindows::State& state_;
};

class SimRegistry final : public RegistryApi {
public:
    explicit SimRegistry(SimulatedWindows::State& state) : state_(state) {}
    int32_t RegCreateKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t dwOptions,
                            uint32_t samDesired, RegistryKey* phkResult, uint32_t* lpdwDisposition) override;
    int32_t RegOpenKeyExW(RegistryKey hKey, const char16_t* lpSubKey, uint32_t ulOptions, uint32_t samDesired,
                          RegistryKey* phkResult) override;
    int32_t RegGetValueW(RegistryKey hkey, const char16_t* lpSubKey, const char16_t* lpValue,
                         uint32_t dwFlags, uint32_t* pdwType, void* pvData, uint32_t* pcbData) override;
    int32_t RegQueryValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t* lpType, void* lpData,
                             uint32_t* lpcbData) override;
    int32_t RegSetValueExW(RegistryKey hKey, const char16_t* lpValueName, uint32_t dwType, const void* lpData,
                           uint32_t cbData) override;
    int32_t RegDeleteValueW(RegistryKey hKey, const char16_t* lpValueName) override;
    int32_t RegFlushKey(RegistryKey hKey) override;
    int32_t RegCloseKey(RegistryKey hKey) override;

private:
    SimulatedWindows::State& state_;
};

class SimShell final : public ShellApi {
public:
    SimShell(SimulatedWindows& windows, SimulatedWindows::State& state) : windows_(windows), state_(state) {}
    HResult SHGetKnownFolderPath(const Guid& rfid, std::u16string* path) override;
    uint32_t GetEnvironmentVariableW(const char16_t* lpName, char16_t* lpBuffer, uint32_t nSize) override;
    bool SetEnvironmentVariableW(const char16_t* lpName, const char16_t* lpValue) override;
    HResult CreateShellLinkW(const char16_t* linkPath, const ShellLink& link) override;
    HResult LoadShellLinkW(const char16_t* linkPath, ShellLink* link) override;

private:
    SimulatedWindows& windows_;
    SimulatedWindows::State& state_;
};

class SimProcesses final : public ProcessApi {
public:
    SimProcesses(SimulatedWindows& windows, SimulatedWindows::State& state)
        : windows_(windows), state_(state) {}
    bool RunProcess(const std::u16string& program, const std::vector<std::u16string>& arguments,
                    ProcessResult* result) override;
    bool GetModuleFileNameW(std::u16string* path) override;
    bool GetFileVersionInfoW(const char16_t* lptstrFilename, FileVersionInfo* info) override;

private:
    SimulatedWindows& windows_;
    SimulatedWindows::State& state_;
};

class SimDeviceSetup final : public DeviceSetupApi {
public:
    explicit SimDeviceSetup(SimulatedWindows::State& state) : state_(state) {}
    DeviceInfoSet SetupDiGetClassDevsW(const Guid* ClassGuid, const char16_t* Enumerator,
                                       uint32_t Flags) override;
    bool SetupDiEnumDeviceInterfaces(DeviceInfoSet DeviceInfoSet, const DeviceInfoData* DeviceInfoData,
                                     const Guid& InterfaceClassGuid, uint32_t MemberIndex,
                                     DeviceInterfaceData* DeviceInterfaceData) override;
    bool SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet DeviceInfoSet,
                                          const DeviceInterfaceData& DeviceInterfaceData,
                                          std::u16string* DevicePath,
                                          DeviceInfoData* DeviceInfoData) override;
    RegistryKey SetupDiOpenDevRegKey(DeviceInfoSet DeviceInfoSet, const DeviceInfoData& DeviceInfoData,
                                     uint32_t Scope, uint32_t HwProfile, uint32_t KeyType,
                                     uint32_t samDesired) override;
    bool SetupDiDestroyDeviceInfoList(DeviceInfoSet DeviceInfoSet) override;

private:
    SimulatedWindows::State& state_;
};

class SimPower final : public PowerApi {
public:
    explicit SimPower(SimulatedWindows::State& state) : state_(state) {}
    PowerNotifyHandle RegisterPowerSettingNotification(WindowHandle hRecipient, const Guid& PowerSettingGuid,
                                                       uint32_t Flags) override;
    bool UnregisterPowerSettingNotification(PowerNotifyHandle Handle) override;

private:
    SimulatedWindows::State& state_;
};

class SimHotkeys final : public HotkeyApi {
public:
    explicit SimHotkeys(SimulatedWindows::State& state) : state_(state) {}
    bool RegisterHotKey(WindowHandle hWnd, int id, uint32_t fsModifiers, uint32_t vk) override;
    bool UnregisterHotKey(WindowHandle hWnd, int id) override;

private:
    SimulatedWindows::State& state_;
};

// Registry helpers shared with SimulatedWindows' test access.
// "HKCU\Software\X" style path → lower-cased canonical key path.
std::u16string CanonicalRegistryPath(std::u16string_view path);
// A path that starts at the disk's root (C:\…) looked up without case.
std::u16string CanonicalFilePath(std::u16string_view path);
bool IsHostPath(std::u16string_view path);

} // namespace qelmor::platform::windows::sim
