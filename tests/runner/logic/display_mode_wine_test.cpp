// The runner's Windows routines against the real Win32 calls (the Wine lane):
// Wine's display database always reports the internal topology, and its
// monitors carry no PnP hardware id (Default_Monitor).
#include "runner/logic/display_mode.h"
#include "runner/logic/title_bar_theme.h"

#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qelmor::runner;
namespace win = qelmor::platform::windows;

namespace {

// Opens the real Win32 backend. On failure the reason is added to the test output and null is
// returned, so each test checks the pointer before using it.
std::unique_ptr<win::WindowsApi> realWindows() {
    std::string error;
    auto api = win::CreateWindowsApi(win::Backend::win32, &error);
    EXPECT_NE(api, nullptr) << error;
    return api;
}

// Sets or removes AppsUseLightTheme and puts back what was there.
class ThemeValue {
public:
    explicit ThemeValue(win::RegistryApi& registry) : registry_(registry) {
        // RegGetValueW takes the buffer size in bytes here and writes back the size it used, so
        // the variable must be set before the call.
        uint32_t size = sizeof saved_;
        // Only a value read as a REG_DWORD sets hadValue_. Otherwise the destructor removes the
        // value instead of writing saved_, which would be 0 for a value that never existed.
        hadValue_ = registry_.RegGetValueW(win::kHkeyCurrentUser, kPersonalizeKey, kAppsUseLightThemeValue,
                                           win::kRrfRtRegDword, nullptr, &saved_, &size) == 0;
    }
    // Runs on every way out of the test's scope, including an ASSERT that returns early, so the
    // theme setting does not stay changed.
    ~ThemeValue() {
        if (hadValue_) {
            set(saved_);
        } else {
            remove();
        }
    }
    void set(uint32_t value) {
        win::RegistryKey key{};
        // Creates the key if it is not there yet and opens it otherwise. If this fails, ASSERT
        // leaves the function at once, so a key that was not opened is neither written to nor
        // closed.
        ASSERT_EQ(registry_.RegCreateKeyExW(win::kHkeyCurrentUser, kPersonalizeKey,
                                            win::kRegOptionNonVolatile, win::kKeySetValue, &key, nullptr),
                  0);
        EXPECT_EQ(
            registry_.RegSetValueExW(key, kAppsUseLightThemeValue, win::kRegDword, &value, sizeof value), 0);
        registry_.RegCloseKey(key);
    }
    // Stores the value under the same name but as text. The size is in bytes and includes the
    // terminator: u"0" is two units of two bytes, hence 4.
    void setText(const char16_t* text, uint32_t bytes) {
        win::RegistryKey key{};
        ASSERT_EQ(registry_.RegCreateKeyExW(win::kHkeyCurrentUser, kPersonalizeKey,
                                            win::kRegOptionNonVolatile, win::kKeySetValue, &key, nullptr),
                  0);
        EXPECT_EQ(registry_.RegSetValueExW(key, kAppsUseLightThemeValue, win::kRegSz, text, bytes), 0);
        registry_.RegCloseKey(key);
    }
    void remove() {
        win::RegistryKey key{};
        // A key that cannot be opened holds nothing to remove, so this is not a failure. Calling
        // it twice is fine, as happens when a test removes the value and the destructor does so
        // again.
        if (registry_.RegOpenKeyExW(win::kHkeyCurrentUser, kPersonalizeKey, 0, win::kKeySetValue, &key) != 0)
            return;
        registry_.RegDeleteValueW(key, kAppsUseLightThemeValue);
        registry_.RegCloseKey(key);
    }

private:
    // Only a reference is kept, so the WindowsApi that owns the registry must outlive this object.
    win::RegistryApi& registry_;
    uint32_t saved_ = 0;
    bool hadValue_ = false;
};

} // namespace

TEST(DisplayModeUnderWine, WinesDatabaseTopologyIsInternalSoThereIsNoMode) {
    auto windows = realWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(ReadDisplayMode(windows->displayConfig()), std::nullopt);
}

TEST(DisplayModeUnderWine, ThePortraitPanelIsNotAmongWinesDisplays) {
    auto windows = realWindows();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(RotateCloneTarget90(windows->displayConfig(), 25368, 3),
              "Requested monitor was not found in the active display paths");
}

TEST(TitleBarThemeUnderWine, TheRealRegistryValueDecidesDarkMode) {
    auto windows = realWindows();
    ASSERT_NE(windows, nullptr);
    // Declared after windows, so it is destroyed first and restores the value while the registry
    // interface still exists.
    ThemeValue theme(windows->registry());

    theme.set(0);
    // The registry value says "light", the attribute says "dark", so the two are opposites: 0
    // gives an attribute value of 1, and 1 gives 0.
    EXPECT_EQ(titleBarAttributes(readAppsUseLightTheme(windows->registry())).front(), (DwmAttribute{20, 1}));
    theme.set(1);
    EXPECT_EQ(titleBarAttributes(readAppsUseLightTheme(windows->registry())).front(), (DwmAttribute{20, 0}));
    theme.setText(u"0", 4); // REG_SZ: refused by the REG_DWORD restriction
    EXPECT_EQ(readAppsUseLightTheme(windows->registry()), std::nullopt);
    theme.remove();
    EXPECT_EQ(readAppsUseLightTheme(windows->registry()), std::nullopt);
    // An unknown theme still yields two attributes, so the list is not empty when the registry has
    // no answer.
    EXPECT_EQ(titleBarAttributes(std::nullopt).size(), 2u);
}
