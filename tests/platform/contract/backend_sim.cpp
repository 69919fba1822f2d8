/*
 * Runs the contract tests on the simulated backend, a new one per call; windows are a fixed
 * non-zero number, so there is nothing to destroy.
 */
#include "tests/platform/contract/backend.h"

#include "platform/windows/sim/simulated_windows.h"

namespace qelmor::platform::windows::contract {

std::unique_ptr<WindowsApi> CreateBackendUnderTest() {
    return std::make_unique<sim::SimulatedWindows>();
}

bool RunningUnderWine() {
    return false;
}

bool Dxva2StandInLoaded() {
    return false;
}

WindowHandle CreateTestWindow() {
    return WindowHandle{0x10010};
}

void DestroyTestWindow(WindowHandle) {}

} // namespace qelmor::platform::windows::contract
