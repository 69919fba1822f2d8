#pragma once

// The simulated Windows: a WindowsApi whose answers come from a World (see
// world.h), with the rules of the real calls where the program depends on
// them (mode validation, orientation swaps, layout, clone groups, handle
// lifetimes, buffer-size protocols, last errors). All calls are thread-safe:
// plug-ins call it on the platform thread while tests or the control command
// mutate it from another.

#include "platform/windows/sim/world.h"
#include "platform/windows/windows_api.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::platform::windows::sim {

// Makes calls of one operation fail. operation is the Win32 function name as
// the seam spells it ("GetVCPFeatureAndVCPFeatureReply", "QueryDisplayConfig",
// "RegSetValueExW", …). Calls are counted per rule, from 1, counting only the
// calls the rule's filters match.
struct FailureRule {
    enum class When {
        nth,      // only the n-th matching call
        everyNth, // calls n, 2n, 3n, …
        always,
    };
    std::string operation;
    When when = When::always;
    uint32_t n = 1;
    // The last error the failing call leaves (calls that report through
    // the last error) and the value it returns (calls that return a code:
    // the CCD functions, ChangeDisplaySettingsExW, the registry, HRESULTs).
    // returnCode 0 means "the natural failure value": lastError for codes,
    // DISP_CHANGE_FAILED for ChangeDisplaySettingsExW, HRESULT_FROM_WIN32
    // of lastError for HRESULTs.
    uint32_t lastError = kErrorGenFailure;
    int32_t returnCode = 0;
    // Optional filters: the VCP code of a dxva2 call, the monitor (key) a
    // dxva2 or per-display call addresses, the physical monitor's index
    // within its HMONITOR, the device-info packet type.
    std::optional<uint8_t> vcpCode = std::nullopt;
    std::optional<std::string> monitor = std::nullopt;
    std::optional<uint32_t> physicalMonitorIndex = std::nullopt;
    std::optional<int32_t> packetType = std::nullopt;
    // Instead of failing, the call ends the process at once, as a monitor
    // driver that faults inside the call takes its caller down: nothing
    // after it runs (no destructors, no store writes), so a later start
    // finds whatever the process left on disk.
    bool crash = false;
};

// One call as the simulation saw it: the operation and a short description
// of its arguments ("\\.\DISPLAY2 0x10 300").
struct CallRecord {
    std::string operation;
    std::string arguments;
    // When the call began, on the simulation's clock (setClock), after its latency.
    std::chrono::milliseconds time{0};
};

class SimulatedWindows;

// A program the simulated CreateProcess can start. It runs with no lock of
// the simulation held, so it may call any of its methods.
using ProgramHandler =
    std::function<ProcessResult(SimulatedWindows& windows, const std::vector<std::u16string>& arguments)>;

class SimulatedWindows final : public WindowsApi {
public:
    // The built-in default world, DefaultWorld() ("laptop+companion").
    SimulatedWindows();
    explicit SimulatedWindows(World world);
    ~SimulatedWindows() override;
    SimulatedWindows(const SimulatedWindows&) = delete;
    SimulatedWindows& operator=(const SimulatedWindows&) = delete;

    // ---- WindowsApi ----
    Backend backend() const override { return Backend::simulated; }
    DisplayConfigApi& displayConfig() override;
    MonitorConfigApi& monitorConfig() override;
    ColorProfileApi& colorProfile() override;
    FileApi& files() override;
    RegistryApi& registry() override;
    ShellApi& shell() override;
    ProcessApi& processes() override;
    HotkeyApi& hotkeys() override;
    DisplayChangeSubscription subscribeDisplayChange(DisplayChangeHandler handler) override;
    DeviceSetupApi& deviceSetup() override;
    PowerApi& power() override;
    PowerEventSubscription subscribePowerEvent(PowerEventHandler handler) override;

    // ---- The world ----
    World snapshot() const;
    // Replaces the world (e.g. a scenario loaded later) and raises a display
    // change.
    void load(World world);
    // Edits the world under the lock, then normalises it (derived ids, layout)
    // and raises a display change. edit must not call back into this object.
    void mutate(const std::function<void(World&)>& edit);

    // Mutations a user causes at the machine; each raises a display change
    // where Windows would. false with a message for an unknown monitor or a
    // bad value.
    bool plugMonitor(const std::string& monitor, std::string* error = nullptr);
    bool unplugMonitor(const std::string& monitor, std::string* error = nullptr);
    // The monitor's OSD turns the panel: VCP 0xAA of each physical monitor
    // takes the value the monitor uses for that angle.
    bool rotateThroughOsd(const std::string& monitor, uint32_t degrees, std::string* error = nullptr);
    bool setVcpValue(const std::string& monitor, uint8_t vcpCode, uint32_t value,
                     std::string* error = nullptr);
    // The capabilities string every physical monitor of the monitor reports
    // from now on (none: the one its VCP table implies).
    bool setCapabilities(const std::string& monitor, std::optional<std::string> capabilities,
                         std::string* error = nullptr);
    // The database topology as DisplaySwitch.exe sets it: kDisplayConfigTopology*.
    bool setTopology(uint32_t topology, std::string* error = nullptr);
    // The monitor is re-plugged into output n (1…kMaxOutputs): it gets that
    // output's target and device path, as Windows gives a monitor on another
    // port; a monitor wired to n takes the moved one's old output (a swap).
    bool moveMonitor(const std::string& monitor, uint32_t output, std::string* error = nullptr);

    // ---- Power ----
    // The system sleeps and wakes, the displays turn off and on; each raises
    // its power event when the state changes (a repeat changes nothing and
    // raises nothing). While asleep or with the displays off every VCP call
    // fails as a monitor that does not acknowledge. Waking resets the VCP
    // features of the monitors that reset on wake to their factory values.
    void suspendSystem();
    void resumeSystem();
    void setDisplaysOn(bool on);
    bool systemAsleep() const;
    bool displaysOn() const;
    bool setResetsOnWake(const std::string& monitor, bool resets, std::string* error = nullptr);

    // ---- Failure injection and latency ----
    void addFailure(FailureRule rule);
    void clearFailures();
    // Every call of the operation ("*" for all) sleeps this long first.
    void setLatency(const std::string& operation, std::chrono::milliseconds delay);
    // The VCP get and set calls of one code sleep this long too (a code the
    // scaler is slow to answer).
    void setVcpLatency(uint8_t vcpCode, std::chrono::milliseconds delay);
    // The clock that stamps the recorded calls; by default the time since
    // the simulation was created. Tests on virtual time pass theirs.
    void setClock(std::function<std::chrono::milliseconds()> now);

    // ---- Observation ----
    // The journal keeps the latest calls only: an app running on the
    // simulation makes dozens of calls a second (every 3-second display check
    // walks the whole configuration), and the journal is there to show a
    // test what one action called, not to hold the process's history.
    static constexpr std::size_t kRecentCalls = 1024;
    // The latest kRecentCalls calls, oldest first.
    std::vector<CallRecord> calls() const;
    // Every call of the operation since the last clearCalls(), journal or not.
    uint32_t callCount(const std::string& operation) const;
    void clearCalls();
    // Handles handed out and not yet released.
    uint32_t openPhysicalMonitorHandles() const;
    uint32_t openDeviceContexts() const;
    uint32_t openFileHandles() const;
    uint32_t openRegistryKeys() const;
    uint32_t openDeviceInfoSets() const;
    uint32_t displayChangeCount() const;
    // Power-setting registrations not yet unregistered.
    uint32_t openPowerNotifications() const;
    // How often the calls' view of the world (outputs, their monitors, the
    // layout) was derived: once per change of the world, not once per call,
    // so walking every display costs the same per display however many
    // there are.
    uint32_t worldViewBuilds() const;

    // Registry access for tests, outside the handle protocol. path like
    // u"HKCU\\Control Panel\\Desktop"; names compared without case.
    std::optional<RegistryValue> registryValue(const std::u16string& path, const std::u16string& name) const;
    void setRegistryValue(const std::u16string& path, const std::u16string& name, RegistryValue value);

    // The Documents folder: a host folder (created on first use under the
    // system temporary folder and removed with this object, unless set).
    std::filesystem::path documentsFolder();
    void setDocumentsFolder(std::filesystem::path folder);

    // Programs the simulated process launcher knows, by full Windows path or
    // bare file name (compared without case). DisplaySwitch.exe, explorer.exe
    // and cmd are installed by default.
    void registerProgram(const std::u16string& program, ProgramHandler handler);

    // ---- Hot keys ----
    // Another program holds the combination (RegisterHotKey then fails with
    // ERROR_HOTKEY_ALREADY_REGISTERED), or lets it go.
    void holdHotkeyElsewhere(const HotkeyChord& chord);
    void releaseHotkeyHeldElsewhere(const HotkeyChord& chord);
    // The combinations registered through hotKeys(), in registration order.
    std::vector<HotkeyPress> registeredHotkeys() const;
    // The user presses the combination: the window that registered it gets
    // WM_HOTKEY, which the simulation delivers to the handlers subscribed
    // here (on the pressing thread, no lock held), as the runner's window
    // receives it on Windows. false with a message when no window of this
    // program holds it.
    bool pressHotkey(const HotkeyChord& chord, std::string* error = nullptr);
    using HotkeyHandler = std::function<void(const HotkeyPress&)>;
    DisplayChangeSubscription subscribeHotkey(HotkeyHandler handler);

    struct State;

private:
    class Areas;
    std::unique_ptr<State> state_;
    std::unique_ptr<Areas> areas_;
};

// A Windows machine without monitors: environment, registry keys every
// Windows has, the executable's path and version resource. Scenarios start
// from it.
World BaseMachine();
// The world the simulation starts with when nothing else is chosen: a laptop
// panel and the companion monitor (GWD4140) extended to its right.
World DefaultWorld();
// Monitors of the maker's line-up and the laptop, for scenarios and tests
// that build worlds: the laptop's panel (output 1, primary), the companion
// monitor GWD4140 (output 2, right of the laptop) and the portrait panel
// XXX0003 (output 3, landscape until someone turns it).
MonitorSpec LaptopPanel();
MonitorSpec CompanionMonitor();
MonitorSpec PortraitPanel();

// The simulation as a WindowsApi of its own (the factory's "sim" backend).
std::unique_ptr<WindowsApi> CreateSimulatedWindowsApi();
// The simulation behind a WindowsApi, or nullptr for another backend.
SimulatedWindows* AsSimulated(WindowsApi& api);

} // namespace qelmor::platform::windows::sim
