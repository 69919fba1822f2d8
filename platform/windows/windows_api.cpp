/*
 * Turns a backend choice into a live WindowsApi and holds the instance shared by the process.
 * Selection goes from an explicit value through the environment to the build platform; creation
 * then follows and can come back empty for win32. DefaultWindowsApi() answers that case with the
 * simulation, while a direct caller of CreateWindowsApi() gets the nullptr and the reason.
 * DefaultWindowsApi() and SetDefaultWindowsApi() share one record, a current pointer beside the
 * list that owns the instances, and both touch it under its mutex.
 */
#include "platform/windows/windows_api.h"

#include "platform/windows/default_windows_api_test_api.h"
#include "platform/windows/sim/simulated_windows.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qelmor::platform::windows {

std::optional<Backend> ParseBackendName(std::string_view name) {
    if (name == "sim") return Backend::simulated;
    if (name == "win32") return Backend::win32;
    return std::nullopt;
}

std::string_view BackendName(Backend backend) {
    return backend == Backend::win32 ? "win32" : "sim";
}

Backend ChooseBackend(std::optional<Backend> explicitChoice) {
    if (explicitChoice) return *explicitChoice;
    // An unset or empty variable falls through to the platform default without a message; the
    // report below is for a non-empty value that does not parse.
    if (const char* value = std::getenv(kBackendEnvironmentVariable); value && *value) {
        if (auto backend = ParseBackendName(value)) return *backend;
        std::fprintf(stderr,
                     "%s=\"%s\" is not a backend (use \"sim\" or \"win32\"); using the platform default\n",
                     kBackendEnvironmentVariable, value);
    }
#ifdef _WIN32
    return Backend::win32;
#else
    return Backend::simulated;
#endif
}

std::unique_ptr<WindowsApi> CreateWindowsApi(Backend backend, std::string* error) {
    if (backend == Backend::simulated) return sim::CreateSimulatedWindowsApi();
#if defined(_WIN32) && defined(QELMOR_HAVE_WIN32_BACKEND)
    (void)error; // the Win32 backend is always available here
    return win32::CreateWin32WindowsApi();
#else
    if (error) *error = "the Win32 backend exists only in Windows builds";
    return nullptr;
#endif
}

namespace {

struct DefaultInstance {
    std::mutex mutex;
    WindowsApi* current = nullptr;
    // Every instance ever installed: references handed out stay valid.
    std::vector<std::unique_ptr<WindowsApi>> instances;
};

DefaultInstance& Default() {
    static DefaultInstance instance;
    return instance;
}

} // namespace

WindowsApi& DefaultWindowsApi() {
    auto& d = Default();
    std::lock_guard lock(d.mutex);
    if (!d.current) {
        std::string error;
        const Backend backend = ChooseBackend();
        // The lock stays held while the backend is built, so two threads racing on first use still
        // get one instance. The mutex is not recursive: creation must not call back into
        // DefaultWindowsApi().
        auto api = CreateWindowsApi(backend, &error);
        if (!api) {
            std::fprintf(stderr, "Windows backend \"%s\" unavailable (%s); using the simulation\n",
                         std::string(BackendName(backend)).c_str(), error.c_str());
            api = sim::CreateSimulatedWindowsApi();
        }
        // The raw pointer has to be read before the move, which leaves api empty.
        d.current = api.get();
        d.instances.push_back(std::move(api));
    }
    return *d.current;
}

WindowsApi& SetDefaultWindowsApi(std::unique_ptr<WindowsApi> api) {
    auto& d = Default();
    std::lock_guard lock(d.mutex);
    d.current = api.get();
    d.instances.push_back(std::move(api));
    return *d.current;
}

} // namespace qelmor::platform::windows
