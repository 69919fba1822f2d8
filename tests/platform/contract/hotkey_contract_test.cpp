// What Windows guarantees about RegisterHotKey / UnregisterHotKey: one
// holder per combination, and an unregistration only of what is held.

#include "tests/platform/contract/contract_fixture.h"

namespace qelmor::platform::windows::contract {
namespace {

// A combination no desktop binds: Ctrl+Alt+Shift+F20.
constexpr uint32_t kModifiers = kModControl | kModAlt | kModShift;
constexpr uint32_t kVkF20 = 0x83; // VK_F20
// Registered on the calling thread's queue (no window), as RegisterHotKey allows.
constexpr WindowHandle kThreadQueue{};

TEST_F(ContractTest, AHotkeyHasOneHolderAndIsFreedByItsId) {
    auto& hotkeys = api->hotkeys();
    ASSERT_TRUE(hotkeys.RegisterHotKey(kThreadQueue, 7, kModifiers | kModNoRepeat, kVkF20)) << GetLastError();

    SetLastError(0);
    EXPECT_FALSE(hotkeys.RegisterHotKey(kThreadQueue, 8, kModifiers, kVkF20));
    EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);

    SetLastError(0);
    EXPECT_FALSE(hotkeys.UnregisterHotKey(kThreadQueue, 8));
    EXPECT_EQ(GetLastError(), kErrorHotkeyNotRegistered);

    EXPECT_TRUE(hotkeys.UnregisterHotKey(kThreadQueue, 7)) << GetLastError();
    SetLastError(0);
    EXPECT_FALSE(hotkeys.UnregisterHotKey(kThreadQueue, 7));
    EXPECT_EQ(GetLastError(), kErrorHotkeyNotRegistered);

    // Freed, the combination is anyone's again.
    ASSERT_TRUE(hotkeys.RegisterHotKey(kThreadQueue, 8, kModifiers, kVkF20)) << GetLastError();
    EXPECT_TRUE(hotkeys.UnregisterHotKey(kThreadQueue, 8));
}

} // namespace
} // namespace qelmor::platform::windows::contract
