/*
 * Checks that the uninstall helpers delete what the app left in a user's profile and spare what
 * lies beside it. The removal tests first create entries through app::AutoStart or files on disk,
 * run the cleanup, then look at the registry, the link or the disk themselves. The registry and
 * command-line tests share a fixture that works on either backend; the folder tests extend it and
 * redirect the profile folders into a temporary directory.
 */
#include "tools/qelmor_cleanup/user_cleanup.h"

#include "app/shell/auto_start/auto_start.h"
#include "platform/windows/text.h"

#include "tests/support/windows_backend_under_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qelmor::tools {
namespace {

namespace win = platform::windows;
namespace fs = std::filesystem;

// A name of its own per test, so runs against a real registry never meet the app's entries.
std::string uniqueAppName() {
    // The process id keeps runs apart and the counter keeps names within one process apart: in
    // process 4711 the first name ends in "-4711-0", the next in "-4711-1".
    static std::atomic<int> counter{0};
    return "QELMOR-cleanup-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// A key that cannot be opened counts as an absent value, so a profile where the key was never
// created gives false, not an error.
bool valueExists(win::WindowsApi& windows, const char16_t* key, const std::string& name) {
    win::RegistryKey handle{};
    if (windows.registry().RegOpenKeyExW(win::kHkeyCurrentUser, key, 0, win::kKeyRead, &handle) != 0)
        return false;
    const std::u16string wide = win::Utf8ToUtf16(name);
    uint32_t size = 0;
    uint32_t type = 0;
    // The null data pointer asks only whether the value is there. The answer is kept in a variable
    // because the key still has to be closed.
    const bool exists = windows.registry().RegQueryValueExW(handle, wide.c_str(), &type, nullptr, &size) == 0;
    windows.registry().RegCloseKey(handle);
    return exists;
}

class UserCleanupTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows = tests::windowsBackendUnderTest();
        ASSERT_NE(windows, nullptr);
        appName = uniqueAppName();
    }
    // Runs after a failed assertion too, so a test that stopped halfway still has its entries
    // removed. A cleanup error is swallowed to leave the test's own result standing.
    void TearDown() override {
        try {
            removeAutoStartEntries(*windows, appName);
        } catch (const app::AutoStartError&) {
        }
    }
    std::unique_ptr<win::WindowsApi> windows;
    std::string appName;
};

TEST_F(UserCleanupTest, RemovesTheEntriesOfBothAutoStartModesAndNothingElse) {
    app::AutoStart autoStart(*windows, {});
    app::AutoStartConfig config{
        appName, "C:\\Users\\someone\\AppData\\Local\\Programs\\Qelmor\\QELMOR.exe", {}};
    autoStart.setup(config, app::AutoStartMode::registry);
    ASSERT_TRUE(autoStart.enable());
    autoStart.setup(config, app::AutoStartMode::packaged);
    ASSERT_TRUE(autoStart.enable());
    // The path is kept so the same file can be looked for before and after the removal; seeing it
    // first gives the later absence its meaning.
    const std::u16string link = autoStart.shortcutPath();
    ASSERT_NE(windows->files().GetFileAttributesW(link.c_str()), win::kInvalidFileAttributes);
    // Another program's entry in the same keys stays.
    const std::string neighbour = appName + "-neighbour";
    // The neighbour's name begins with appName, so a cleanup that matched by prefix would take it
    // too.
    app::AutoStart other(*windows, {});
    other.setup({neighbour, "C:\\Other\\other.exe", {}}, app::AutoStartMode::registry);
    ASSERT_TRUE(other.enable());

    removeAutoStartEntries(*windows, appName);

    EXPECT_FALSE(valueExists(*windows, app::AutoStart::kRunKey, appName));
    EXPECT_FALSE(valueExists(*windows, app::AutoStart::kStartupApprovedKey, appName));
    EXPECT_EQ(windows->files().GetFileAttributesW(link.c_str()), win::kInvalidFileAttributes);
    EXPECT_TRUE(valueExists(*windows, app::AutoStart::kRunKey, neighbour));
    EXPECT_TRUE(valueExists(*windows, app::AutoStart::kStartupApprovedKey, neighbour));
    // TearDown removes only appName's entries, so the neighbour's have to go here.
    other.disable();

    // Nothing left to remove (a second uninstall, auto start never on) is no error.
    EXPECT_NO_THROW(removeAutoStartEntries(*windows, appName));
}

TEST_F(UserCleanupTest, TheCommandLineNamesWhatToRemove) {
    EXPECT_EQ(runCleanup(*windows, {}), 2);
    EXPECT_EQ(runCleanup(*windows, {"--auto-start", "--everything"}), 2);
    EXPECT_EQ(runCleanup(*windows, {"auto-start"}), 2);
}

#ifndef _WIN32
// Real folders stand for the profile, so these run in the simulation only:
// under Windows they would be the user's own.
class UserDataTest : public UserCleanupTest {
protected:
    void SetUp() override {
        UserCleanupTest::SetUp();
        root = fs::temp_directory_path() / ("qelmor-cleanup-" + std::to_string(getpid()));
        // Process ids are reused, so a run that was killed may have left a folder of this name.
        fs::remove_all(root);
        fs::create_directories(root);
        sim().setDocumentsFolder(root / "Documents");
        setVariable(u"APPDATA", root / "Roaming");
        setVariable(u"LOCALAPPDATA", root / "Local");
    }
    void TearDown() override {
        fs::remove_all(root);
        UserCleanupTest::TearDown();
    }
    // The cast holds because this class is compiled only where windowsBackendUnderTest() returns a
    // SimulatedWindows.
    win::sim::SimulatedWindows& sim() { return static_cast<win::sim::SimulatedWindows&>(*windows); }
    void setVariable(const char16_t* name, const fs::path& value) {
        ASSERT_TRUE(windows->shell().SetEnvironmentVariableW(name, win::Utf8ToUtf16(value.string()).c_str()));
    }
    static void touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    fs::path root;
};

TEST_F(UserDataTest, PurgeRemovesSettingsCachesAndLogsButNotTheUsersFiles) {
    touch(root / "Roaming/QELMOR/preferences.json");
    touch(root / "Roaming/Other/settings.ini");
    touch(root / "Local/QELMOR/cache/qmlcache/a.qmlc");
    touch(root / "Local/Programs/Qelmor/QELMOR.exe");
    touch(root / "Documents/Qelmor/Log/log_1.log");
    touch(root / "Documents/Qelmor/my notes.txt");

    const auto removed = purgeUserData(*windows);

    // The three are Roaming/QELMOR, Local/QELMOR and Documents/Qelmor/Log. Documents/Qelmor is not
    // among them, since it still holds the notes.
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_FALSE(fs::exists(root / "Roaming/QELMOR"));
    EXPECT_FALSE(fs::exists(root / "Local/QELMOR"));
    EXPECT_FALSE(fs::exists(root / "Documents/Qelmor/Log"));
    EXPECT_TRUE(fs::exists(root / "Roaming/Other/settings.ini"));
    EXPECT_TRUE(
        fs::exists(root / "Local/Programs/Qelmor/QELMOR.exe")); // the program folder is the installer's
    EXPECT_TRUE(fs::exists(root / "Documents/Qelmor/my notes.txt"));

    // With the user's file gone, the emptied Documents folder goes too.
    fs::remove(root / "Documents/Qelmor/my notes.txt");
    touch(root / "Documents/Qelmor/Log/log_2.log");
    EXPECT_EQ(runCleanup(*windows, {"--user-data"}), 0);
    EXPECT_FALSE(fs::exists(root / "Documents/Qelmor"));
    EXPECT_TRUE(fs::exists(root / "Documents"));
}

TEST_F(UserDataTest, AnUnsetOrRelativeBaseNamesNoFolder) {
    const struct {
        const char16_t* appData;
        const char16_t* localAppData;
    } cases[] = {
        {nullptr, nullptr},
        {u"", u"relative\\Local"},
        {u"QELMOR", u"."},
    };
    // Relative in every case below, so only the two variables vary. A relative base would resolve
    // against the working directory and point the removal at unrelated files.
    sim().setDocumentsFolder("relative/Documents");
    for (const auto& c : cases) {
        ASSERT_TRUE(windows->shell().SetEnvironmentVariableW(u"APPDATA", c.appData));
        ASSERT_TRUE(windows->shell().SetEnvironmentVariableW(u"LOCALAPPDATA", c.localAppData));
        const UserDataFolders folders = userDataFolders(*windows);
        EXPECT_TRUE(folders.removeWhole.empty());
        EXPECT_TRUE(folders.removeIfEmpty.empty());
    }
}
#endif

} // namespace
} // namespace qelmor::tools
