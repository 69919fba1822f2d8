/*
 * Gives each contract test its own backend, made in SetUp and freed with the fixture, and helpers
 * that read the displays through it. outputs() walks the adapter indexes, attachedOutputs()
 * filters that list, and a device name from it goes to currentMode(). The results are copies taken
 * at the call, so a test that changes a display has to ask again.
 */
#pragma once

// Shared fixture of the contract suite: a fresh backend per test and the
// enumeration every display test starts from.

#include "platform/windows/display_config_packets.h"
#include "platform/windows/text.h"
#include "tests/platform/contract/backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelmor::platform::windows::contract {

struct AdapterOutput {
    DisplayDevice device;
    bool attached() const { return (device.StateFlags & kDisplayDeviceAttachedToDesktop) != 0; }
    bool primary() const { return (device.StateFlags & kDisplayDevicePrimaryDevice) != 0; }
};

class ContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        api = CreateBackendUnderTest();
        ASSERT_NE(api, nullptr);
    }

    DisplayConfigApi& display() { return api->displayConfig(); }

    // EnumDisplayDevicesW over the desktop until the first failing index.
    std::vector<AdapterOutput> outputs() {
        std::vector<AdapterOutput> list;
        // The cap ends the walk even if no index ever fails.
        for (uint32_t i = 0; i < 64; ++i) {
            DisplayDevice device;
            if (!display().EnumDisplayDevicesW(nullptr, i, &device, 0)) break;
            list.push_back({device});
        }
        return list;
    }

    std::vector<AdapterOutput> attachedOutputs() {
        std::vector<AdapterOutput> list;
        for (auto& output : outputs())
            if (output.attached()) list.push_back(output);
        return list;
    }

    DevMode currentMode(const std::u16string& deviceName) {
        DevMode mode;
        // ASSERT_TRUE returns without a value and cannot be used here, so after a failure the test
        // goes on with whatever mode holds.
        EXPECT_TRUE(display().EnumDisplaySettingsExW(deviceName.c_str(), kEnumCurrentSettings, &mode, 0))
            << Utf16ToUtf8(deviceName);
        return mode;
    }

    std::unique_ptr<WindowsApi> api;
};

inline std::string Text(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

} // namespace qelmor::platform::windows::contract
