// libFuzzer target: the simulation's scenario loader on arbitrary text. A
// scenario it accepts must also make a working simulated Windows.
#include "platform/windows/sim/scenario.h"
#include "platform/windows/sim/simulated_windows.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace qelmor::platform::windows::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto world = ParseScenario(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (world) SimulatedWindows simulated(std::move(*world));
    return 0;
}
