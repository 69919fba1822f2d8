// Power-setting notifications: a window registers for the console's display
// state and unregisters again.

#include "tests/platform/contract/contract_fixture.h"

namespace qelmor::platform::windows::contract {
namespace {

using PowerContract = ContractTest;

// Checks that a window can register for the console display state, and that DecodePowerBroadcast
// turns a message's wParam and packet into the right PowerEvent. The first test uses a real window
// and releases the registration before destroying it. The second needs no window: it builds
// packets byte by byte and compares the decoded result, where nullopt stands for a notice that
// leads to no action.
TEST_F(PowerContract, AWindowRegistersForTheDisplayStateAndUnregisters) {
    const WindowHandle window = CreateTestWindow();
    ASSERT_NE(window, WindowHandle{});
    const PowerNotifyHandle registration = api->power().RegisterPowerSettingNotification(
        window, kGuidConsoleDisplayState, kDeviceNotifyWindowHandle);
    EXPECT_NE(registration, PowerNotifyHandle{}) << "last error " << GetLastError();
    // The check above does not end the test, so a failed registration skips the release and still
    // reaches the window's destruction.
    if (registration != PowerNotifyHandle{}) {
        EXPECT_TRUE(api->power().UnregisterPowerSettingNotification(registration));
    }
    DestroyTestWindow(window);
}

TEST(PowerBroadcast, TheNoticesTheProgramActsOnAreDecodedAndOthersIgnored) {
    // POWERBROADCAST_SETTING for GUID_CONSOLE_DISPLAY_STATE with a DWORD value.
    auto setting = [](uint32_t value, uint32_t declared = 4, std::size_t size = 24) {
        // Layout of the packet: the GUID in bytes 0 to 15, the declared data length at 16 and the
        // value at 20, which makes 24 bytes in the normal case. `declared` and `size` vary
        // separately, so a packet can contradict itself.
        std::vector<std::byte> packet(size);
        WritePacketU32(packet, 0, kGuidConsoleDisplayState.Data1);
        WritePacketU16(packet, 4, kGuidConsoleDisplayState.Data2);
        WritePacketU16(packet, 6, kGuidConsoleDisplayState.Data3);
        for (std::size_t i = 0; i < 8 && 8 + i < size; ++i)
            packet[8 + i] = static_cast<std::byte>(kGuidConsoleDisplayState.Data4[i]);
        WritePacketU32(packet, 16, declared);
        WritePacketU32(packet, 20, value);
        return packet;
    };
    auto otherSetting = setting(1);
    otherSetting[0] = std::byte{0x00}; // another GUID
    struct Case {
        const char* what;
        uint32_t wParam;
        std::vector<std::byte> setting;
        std::optional<PowerEvent> expected;
    };
    // Both resume messages give one event, and a dimmed display counts as on. The length cases: 19
    // bytes end inside the length field, a declared 2 is less than the 4 of a DWORD, and a
    // declared 8 would need 20 + 8 = 28 bytes where 24 are there.
    const Case cases[] = {
        {"suspend", kPbtApmSuspend, {}, PowerEvent::suspend},
        {"resume by the user", kPbtApmResumeSuspend, {}, PowerEvent::resume},
        {"resume on its own", kPbtApmResumeAutomatic, {}, PowerEvent::resume},
        {"AC line or battery (PBT_APMPOWERSTATUSCHANGE)", 0x000A, {}, std::nullopt},
        {"displays off", kPbtPowerSettingChange, setting(kConsoleDisplayOff), PowerEvent::displaysOff},
        {"displays on", kPbtPowerSettingChange, setting(kConsoleDisplayOn), PowerEvent::displaysOn},
        {"displays dimmed", kPbtPowerSettingChange, setting(kConsoleDisplayDimmed), PowerEvent::displaysOn},
        {"an unknown display state", kPbtPowerSettingChange, setting(7), std::nullopt},
        {"another power setting", kPbtPowerSettingChange, otherSetting, std::nullopt},
        {"no packet", kPbtPowerSettingChange, {}, std::nullopt},
        {"a header cut short", kPbtPowerSettingChange, setting(0, 4, 19), std::nullopt},
        {"data shorter than a DWORD", kPbtPowerSettingChange, setting(0, 2, 24), std::nullopt},
        {"data declared beyond the packet", kPbtPowerSettingChange, setting(0, 8, 24), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePowerBroadcast(c.wParam, c.setting), c.expected) << c.what;
}

} // namespace
} // namespace qelmor::platform::windows::contract
