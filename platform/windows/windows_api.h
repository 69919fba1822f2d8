#pragma once

// The Windows seam: one object giving access to every Windows area the
// program uses, and the choice of backend behind it.
//
//   WindowsApi& api = DefaultWindowsApi();   // plug-in exports, the runner
//   api.displayConfig().EnumDisplayDevicesW(nullptr, 0, &device, 0);
//
// Two backends implement it: the simulated Windows (sim/, tests and the app
// on Linux) and the real Win32 calls (win32/, Windows only). Code under test
// takes a WindowsApi& and never calls DefaultWindowsApi() itself.

#include "platform/windows/color_profile.h"
#include "platform/windows/device_setup.h"
#include "platform/windows/display_config.h"
#include "platform/windows/hotkey.h"
#include "platform/windows/last_error.h"
#include "platform/windows/monitor_config.h"
#include "platform/windows/power.h"
#include "platform/windows/process.h"
#include "platform/windows/registry.h"
#include "platform/windows/shell.h"
#include "platform/windows/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qelmor::platform::windows {

// What WM_DISPLAYCHANGE carries: the primary display's colour depth (wParam)
// and size (lParam) after the change.
struct DisplayChange {
    uint32_t bitsPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
using DisplayChangeHandler = std::function<void(const DisplayChange&)>;
inline constexpr uint32_t kWmDisplayChange = 0x007E; // WM_DISPLAYCHANGE

// Keeps a display-change handler installed; destroying (or reset()) removes
// it. Move-only.
class DisplayChangeSubscription {
public:
    DisplayChangeSubscription() = default;
    explicit DisplayChangeSubscription(std::function<void()> unsubscribe)
        : unsubscribe_(std::move(unsubscribe)) {}
    DisplayChangeSubscription(DisplayChangeSubscription&& other) noexcept
        : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
    DisplayChangeSubscription& operator=(DisplayChangeSubscription&& other) noexcept {
        if (this != &other) {
            reset();
            unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
        }
        return *this;
    }
    DisplayChangeSubscription(const DisplayChangeSubscription&) = delete;
    DisplayChangeSubscription& operator=(const DisplayChangeSubscription&) = delete;
    ~DisplayChangeSubscription() { reset(); }

    void reset() {
        if (auto unsubscribe = std::exchange(unsubscribe_, nullptr)) unsubscribe();
    }
    bool active() const { return static_cast<bool>(unsubscribe_); }

private:
    std::function<void()> unsubscribe_;
};

// Keeps a power-event handler installed, as the display-change one above.
using PowerEventSubscription = DisplayChangeSubscription;

enum class Backend {
    simulated, // "sim"
    win32,     // "win32"
};

class WindowsApi {
public:
    virtual ~WindowsApi() = default;

    virtual Backend backend() const = 0;

    virtual DisplayConfigApi& displayConfig() = 0;
    virtual MonitorConfigApi& monitorConfig() = 0;
    virtual ColorProfileApi& colorProfile() = 0;
    virtual FileApi& files() = 0;
    virtual RegistryApi& registry() = 0;
    virtual ShellApi& shell() = 0;
    virtual ProcessApi& processes() = 0;
    virtual HotkeyApi& hotkeys() = 0;

    // Calls handler after every change of the display configuration (mode,
    // orientation, topology, monitors plugged or unplugged), on the thread
    // that made the change, with no lock of the backend held. The simulated
    // Windows raises it; on Win32 the runner's window receives
    // WM_DISPLAYCHANGE itself and this never fires.
    virtual DisplayChangeSubscription subscribeDisplayChange(DisplayChangeHandler handler) = 0;

    virtual DeviceSetupApi& deviceSetup() = 0;
    virtual PowerApi& power() = 0;
    // Calls handler when the system suspends or resumes and when the displays
    // turn off or on, on the thread that made the change, with no lock of the
    // backend held. The simulated Windows raises it; on Win32 the runner's
    // window receives WM_POWERBROADCAST itself and this never fires.
    virtual PowerEventSubscription subscribePowerEvent(PowerEventHandler handler) = 0;
};

// "sim" / "win32" (exactly, lower case); anything else gives nothing.
std::optional<Backend> ParseBackendName(std::string_view name);
std::string_view BackendName(Backend backend);

// The environment variable that chooses the backend when no explicit choice
// is made.
inline constexpr const char* kBackendEnvironmentVariable = "QELMOR_WINDOWS_BACKEND";

// The backend to use: the explicit choice, else QELMOR_WINDOWS_BACKEND, else
// the platform's (Win32 on Windows, simulated elsewhere). An unknown value of
// the variable is reported on stderr and ignored.
Backend ChooseBackend(std::optional<Backend> explicitChoice = std::nullopt);

// A new instance of the backend (the simulation starts with its built-in
// default world). nullptr, with a reason in *error when given, for a backend
// this build does not contain (Win32 outside Windows).
std::unique_ptr<WindowsApi> CreateWindowsApi(Backend backend, std::string* error = nullptr);

// The process-wide instance the plug-in exports and the runner use, created
// on first use from ChooseBackend(); when that backend is unavailable the
// simulation is used and the reason printed to stderr. Thread-safe.
WindowsApi& DefaultWindowsApi();

namespace win32 {
// Defined by the Win32 backend (win32/), only in Windows builds.
std::unique_ptr<WindowsApi> CreateWin32WindowsApi();
} // namespace win32

} // namespace qelmor::platform::windows
