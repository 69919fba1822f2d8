/*
 * Runs each test against a simulated Windows of its own and reads its state back through the
 * simulated display API. The helpers chain by output name: an adapter index gives a device whose
 * name leads on to its current mode, its monitors or its HMONITOR. A failed call inside a helper
 * is reported with EXPECT, so the helper still returns a value and the test goes on.
 */
#pragma once

#include "platform/windows/display_config_packets.h"
#include "platform/windows/sim/simulated_windows.h"
#include "platform/windows/text.h"

#include <gtest/gtest.h>

namespace qelmor::platform::windows::sim {

// A simulation of one world, with shortcuts to its areas.
class SimTest : public ::testing::Test {
protected:
    explicit SimTest(World world = DefaultWorld()) : windows(std::move(world)) {}

    DisplayConfigApi& display() { return windows.displayConfig(); }
    MonitorConfigApi& dxva2() { return windows.monitorConfig(); }

    DevMode current(const std::u16string& device) {
        DevMode mode;
        EXPECT_TRUE(display().EnumDisplaySettingsExW(device.c_str(), kEnumCurrentSettings, &mode, 0));
        return mode;
    }

    DisplayDevice adapterOutput(uint32_t index) {
        DisplayDevice device;
        EXPECT_TRUE(display().EnumDisplayDevicesW(nullptr, index, &device, 0));
        return device;
    }

    std::vector<DisplayDevice> monitorsOf(const std::u16string& output) {
        std::vector<DisplayDevice> list;
        DisplayDevice device;
        // The index counts up until the call refuses it, so an output without monitors gives an
        // empty list.
        for (uint32_t j = 0; display().EnumDisplayDevicesW(output.c_str(), j, &device, 0); ++j)
            list.push_back(device);
        return list;
    }

    // Gives a zero handle when no desktop monitor carries this output name, so callers can test
    // for an absent display.
    MonitorHandle hmonitorOf(const std::u16string& output) {
        MonitorHandle found{};
        display().EnumDisplayMonitors([&](MonitorHandle handle, const RectL&) {
            MonitorInfoEx info;
            if (display().GetMonitorInfoW(handle, &info) && info.szDevice == output) found = handle;
            // Returning true asks for the next monitor, so the walk goes on after a match.
            return true;
        });
        return found;
    }

    struct Paths {
        std::vector<DisplayConfigPathInfo> paths;
        std::vector<DisplayConfigModeInfo> modes;
        uint32_t topology = 0;
    };
    Paths query(uint32_t flags) {
        Paths result;
        uint32_t pathCount = 0, modeCount = 0;
        // The sizes are asked for first because the query fills arrays the caller has already
        // allocated. The topology pointer is passed for the database query alone, since Windows
        // wants null there with other flags.
        EXPECT_EQ(display().GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount), 0);
        result.paths.resize(pathCount);
        result.modes.resize(modeCount);
        EXPECT_EQ(display().QueryDisplayConfig(flags, &pathCount, result.paths.data(), &modeCount,
                                               result.modes.data(),
                                               flags == kQdcDatabaseCurrent ? &result.topology : nullptr),
                  0);
        return result;
    }

    SimulatedWindows windows;
};

inline const std::u16string kDisplay1 = u"\\\\.\\DISPLAY1";
inline const std::u16string kDisplay2 = u"\\\\.\\DISPLAY2";
inline const std::u16string kDisplay3 = u"\\\\.\\DISPLAY3";

} // namespace qelmor::platform::windows::sim
