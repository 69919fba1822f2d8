/*
 * Exercises AutoStart in its three ways of starting a program at login: registry values, a
 * startup-folder shortcut and an XDG desktop entry. A test calls setup, then enable, isEnabled or
 * disable, and mostly reads the outcome back from the backend or the file rather than trusting
 * AutoStart's own answer. isEnabled is more than a query: when it finds an earlier form of this
 * program's own entry it rewrites it, so these tests call it before they read the stored data. The
 * Windows fixture runs on whichever backend the support code supplies, while the tests left out on
 * Windows use the simulator directly.
 */
#include "app/shell/auto_start/auto_start.h"
#include "app/shell/auto_start/desktop_entry.h"
#include "platform/windows/text.h"

#include "tests/support/windows_backend_under_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qelmor::app {
namespace {

namespace win = platform::windows;

// A name of its own per test, so runs against a real registry never meet.
std::string uniqueAppName() {
    // The process id separates runs that share a registry and the counter separates tests within
    // one run, giving names such as QELMOR-autostart-test-4711-0 and then -1.
    static std::atomic<int> counter{0};
    return "QELMOR-autostart-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

class AutoStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows = tests::windowsBackendUnderTest();
        ASSERT_NE(windows, nullptr);
        autoStart = std::make_unique<AutoStart>(*windows, std::filesystem::temp_directory_path());
        config = {uniqueAppName(), "C:\\Program Files\\QELMOR\\QELMOR.exe", "com.qelmor.desktop"};
    }
    // Values may sit in a real registry, so whatever a test leaves behind is removed here. Tests
    // that never call setup have nothing to remove, and an AutoStartError from disable is dropped
    // so that cleanup does not fail a test which had passed.
    void TearDown() override {
        if (autoStart->isSetUp()) {
            try {
                autoStart->disable();
            } catch (const AutoStartError&) {
            }
        }
    }

    // The raw data of a value under HKCU\<key>, nullopt when absent.
    std::optional<std::vector<uint8_t>> registryValue(const char16_t* key) {
        win::RegistryKey handle{};
        if (windows->registry().RegOpenKeyExW(win::kHkeyCurrentUser, key, 0, win::kKeyRead, &handle) != 0)
            return std::nullopt;
        const std::u16string name = win::Utf8ToUtf16(config.appName);
        uint32_t size = 0;
        uint32_t type = 0;
        std::optional<std::vector<uint8_t>> data;
        if (windows->registry().RegQueryValueExW(handle, name.c_str(), &type, nullptr, &size) == 0) {
            data.emplace(size);
            if (windows->registry().RegQueryValueExW(handle, name.c_str(), &type, data->data(), &size) != 0)
                data.reset();
        }
        windows->registry().RegCloseKey(handle);
        return data;
    }

    // Opens the key without creating it, so the key must exist already, for instance after enable.
    // The write is checked with EXPECT rather than ASSERT because ASSERT would return at once and
    // leave the handle open.
    void writeValue(const char16_t* key, uint32_t type, const std::vector<uint8_t>& data) {
        win::RegistryKey handle{};
        ASSERT_EQ(
            windows->registry().RegOpenKeyExW(win::kHkeyCurrentUser, key, 0, win::kKeyAllAccess, &handle), 0);
        const std::u16string name = win::Utf8ToUtf16(config.appName);
        EXPECT_EQ(windows->registry().RegSetValueExW(handle, name.c_str(), type, data.data(),
                                                     static_cast<uint32_t>(data.size())),
                  0);
        windows->registry().RegCloseKey(handle);
    }

    // The value has to be there: deleting an absent one returns an error and fails the test.
    void deleteValue(const char16_t* key) {
        win::RegistryKey handle{};
        ASSERT_EQ(
            windows->registry().RegOpenKeyExW(win::kHkeyCurrentUser, key, 0, win::kKeyAllAccess, &handle), 0);
        EXPECT_EQ(windows->registry().RegDeleteValueW(handle, win::Utf8ToUtf16(config.appName).c_str()), 0);
        windows->registry().RegCloseKey(handle);
    }

    // Builds the bytes a registry string is stored as: the low byte of each UTF-16 unit first,
    // then a two-byte terminator. "A" becomes 41 00 00 00 in hexadecimal. Without the terminator,
    // comparisons with what enable stores would fail.
    static std::vector<uint8_t> utf16Bytes(const std::string& text) {
        std::vector<uint8_t> bytes;
        for (char16_t c : win::Utf8ToUtf16(text)) {
            bytes.push_back(static_cast<uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        bytes.insert(bytes.end(), {0, 0});
        return bytes;
    }

    // Declared before autoStart, so it is destroyed after the object that was built on it.
    std::unique_ptr<win::WindowsApi> windows;
    std::unique_ptr<AutoStart> autoStart;
    AutoStartConfig config;
};

// Needs no setup, since the mode is worked out from the config alone. The packaged path holds both
// the WindowsApps folder and the config's third value, com.qelmor.desktop; the last path has only
// the folder and stays in registry mode.
TEST_F(AutoStartTest, ModeFollowsWhereTheExecutableLies) {
    EXPECT_EQ(AutoStart::windowsModeFor(config), AutoStartMode::registry);
    AutoStartConfig packaged = config;
    packaged.executablePath =
        "C:\\Program Files\\WindowsApps\\com.qelmor.desktop_1.1.3.0_x64__abc\\QELMOR.exe";
    EXPECT_EQ(AutoStart::windowsModeFor(packaged), AutoStartMode::packaged);
    // Both must appear: an unrelated folder named WindowsApps is not a package.
    packaged.executablePath = "D:\\WindowsApps\\QELMOR.exe";
    EXPECT_EQ(AutoStart::windowsModeFor(packaged), AutoStartMode::registry);
}

TEST_F(AutoStartTest, RegistryEnableWritesBothValuesAndDisableRemovesThem) {
    autoStart->setup(config, AutoStartMode::registry);
    ASSERT_TRUE(autoStart->enable());
    EXPECT_EQ(registryValue(AutoStart::kRunKey),
              utf16Bytes("\"C:\\Program Files\\QELMOR\\QELMOR.exe\" --autostart"));
    // An even first byte counts as switched on; the next test writes 3 in its place and reads off.
    const std::vector<uint8_t> approved{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(registryValue(AutoStart::kStartupApprovedKey), approved);
    EXPECT_TRUE(autoStart->isEnabled());

    ASSERT_TRUE(autoStart->disable());
    EXPECT_EQ(registryValue(AutoStart::kRunKey), std::nullopt);
    EXPECT_EQ(registryValue(AutoStart::kStartupApprovedKey), std::nullopt);
    EXPECT_FALSE(autoStart->isEnabled());
    // Nothing left to remove is still a success.
    EXPECT_TRUE(autoStart->disable());
}

// Being enabled depends on two values together: the Run value must name this executable, and the
// StartupApproved record, where it has data, must not have an odd first byte. Each step below
// alters one of them behind AutoStart's back.
TEST_F(AutoStartTest, RegistryIsEnabledReadsWhatTheUserAndTheSystemChanged) {
    autoStart->setup(config, AutoStartMode::registry);
    ASSERT_TRUE(autoStart->enable());

    // Switched off in the startup-apps list: the first byte becomes odd.
    writeValue(AutoStart::kStartupApprovedKey, win::kRegBinary, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(autoStart->isEnabled());
    // An empty record, or none, leaves the Run value in charge.
    writeValue(AutoStart::kStartupApprovedKey, win::kRegBinary, {});
    EXPECT_TRUE(autoStart->isEnabled());
    deleteValue(AutoStart::kStartupApprovedKey);
    EXPECT_TRUE(autoStart->isEnabled());

    // The executable moved: the Run value names another path.
    AutoStartConfig moved = config;
    moved.executablePath = "D:\\Apps\\QELMOR\\QELMOR.exe";
    // A second object with the same app name reads the very value the first one wrote, so only the
    // executable path differs between them.
    AutoStart elsewhere(*windows, std::filesystem::temp_directory_path());
    elsewhere.setup(moved, AutoStartMode::registry);
    EXPECT_FALSE(elsewhere.isEnabled());

    // The Run value removed by hand.
    deleteValue(AutoStart::kRunKey);
    EXPECT_FALSE(autoStart->isEnabled());
}

// Qt reports the executable with forward slashes; an unquoted path with a
// space runs "C:\Program" with the rest as arguments when one exists.
TEST_F(AutoStartTest, TheRunValueIsTheQuotedNativePathWithTheAutoStartArgument) {
    struct Case {
        std::string executable;
        std::string runValue;
    };
    // Slashes turn into backslashes, the path is quoted even where it has no space, and the
    // argument follows outside the quotes.
    const Case cases[] = {
        {"C:/Program Files/Qelmor/QELMOR.exe", "\"C:\\Program Files\\Qelmor\\QELMOR.exe\" --autostart"},
        {"C:\\Qelmor\\QELMOR.exe", "\"C:\\Qelmor\\QELMOR.exe\" --autostart"},
        {"D:/Tools & more/Q E/QELMOR.exe", "\"D:\\Tools & more\\Q E\\QELMOR.exe\" --autostart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        config.executablePath = c.executable;
        // The app name stays the same from case to case, so each enable has to replace the value
        // left by the case before.
        autoStart->setup(config, AutoStartMode::registry);
        ASSERT_TRUE(autoStart->enable());
        EXPECT_EQ(registryValue(AutoStart::kRunKey), utf16Bytes(c.runValue));
        EXPECT_TRUE(autoStart->isEnabled());
    }
}

// The earlier forms are the bare path with either kind of slash, the path in another letter case,
// and the quoted path without the argument. Each counts as on, and is brought to the current form
// by the isEnabled call itself.
TEST_F(AutoStartTest, AnEarlierRunValueOfThisExecutableIsOursAndRewritten) {
    config.executablePath = "C:/Program Files/Qelmor/QELMOR.exe";
    autoStart->setup(config, AutoStartMode::registry);
    ASSERT_TRUE(autoStart->enable());
    // Taken from a real enable, so the expected bytes follow the current format. The dereference
    // relies on enable having just written the value.
    const std::vector<uint8_t> current = *registryValue(AutoStart::kRunKey);
    for (const std::string& earlier : {std::string("C:/Program Files/Qelmor/QELMOR.exe"),
                                       std::string("C:\\Program Files\\Qelmor\\QELMOR.exe"),
                                       std::string("c:\\program files\\qelmor\\QELMOR.EXE"),
                                       std::string("\"C:\\Program Files\\Qelmor\\QELMOR.exe\"")}) {
        SCOPED_TRACE(earlier);
        writeValue(AutoStart::kRunKey, win::kRegSz, utf16Bytes(earlier));
        // Must come before the registry read below, because this call does the rewriting.
        EXPECT_TRUE(autoStart->isEnabled());
        EXPECT_EQ(registryValue(AutoStart::kRunKey), current);
    }
    // Another executable's value (this one moved or renamed) is left alone
    // and reads as off; switching on points it here again.
    for (const std::string& other :
         {std::string("D:\\Old\\QELMOR.exe"),
          std::string("\"C:\\Program Files\\Qelmor\\QELMOR-old.exe\" --autostart")}) {
        SCOPED_TRACE(other);
        writeValue(AutoStart::kRunKey, win::kRegSz, utf16Bytes(other));
        EXPECT_FALSE(autoStart->isEnabled());
        // Shows that isEnabled did not touch a value naming another executable; only the explicit
        // enable that follows replaces it.
        EXPECT_EQ(registryValue(AutoStart::kRunKey), utf16Bytes(other));
        ASSERT_TRUE(autoStart->enable());
        EXPECT_EQ(registryValue(AutoStart::kRunKey), current);
    }
}

TEST_F(AutoStartTest, ShortcutInTheStartupFolderPointsAtTheExecutableWhateverItsPath) {
    // Characters a shell would act on are only characters of the path.
    config.executablePath = "C:\\Users\\o'neil\\$(calc);x\\QELMOR.exe";
    autoStart->setup(config, AutoStartMode::packaged);
    const std::u16string link = autoStart->shortcutPath();
    // Compares the tail of the link path: the app name plus the four characters of ".lnk".
    // Counting bytes of the name works as a count of UTF-16 units because the generated name is
    // plain ASCII.
    EXPECT_EQ(link.substr(link.size() - config.appName.size() - 4),
              win::Utf8ToUtf16(config.appName + ".lnk"));
    EXPECT_NE(link.find(u"\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\"), std::u16string::npos);

    ASSERT_TRUE(autoStart->enable());
    EXPECT_TRUE(autoStart->isEnabled());
    win::ShellLink target;
    // Loads the link back through the shell interface, so the check covers what was stored in it,
    // not what AutoStart believes it stored.
    ASSERT_TRUE(win::HResultSucceeded(windows->shell().LoadShellLinkW(link.c_str(), &target)));
    EXPECT_EQ(target.path, win::Utf8ToUtf16(config.executablePath));
    EXPECT_EQ(target.arguments, u"--autostart");

    // An earlier version's shortcut (no argument, the path as Qt reports it) is made again.
    ASSERT_TRUE(win::HResultSucceeded(windows->shell().CreateShellLinkW(
        link.c_str(), win::ShellLink{u"C:/Users/o'neil/$(calc);x/QELMOR.exe", u"", u"", u""})));
    // Recognises the old link as this program's and replaces it during the call, which is why the
    // link is loaded again only afterwards.
    EXPECT_TRUE(autoStart->isEnabled());
    ASSERT_TRUE(win::HResultSucceeded(windows->shell().LoadShellLinkW(link.c_str(), &target)));
    EXPECT_EQ(target.path, win::Utf8ToUtf16(config.executablePath));
    EXPECT_EQ(target.arguments, u"--autostart");

    ASSERT_TRUE(autoStart->disable());
    EXPECT_FALSE(autoStart->isEnabled());
    // Asks the file system as well, since isEnabled returning false would not by itself show that
    // the link file is gone.
    EXPECT_EQ(windows->files().GetFileAttributesW(link.c_str()), win::kInvalidFileAttributes);
}

// Used as a file name, this one would climb out of the startup folder. setup accepts it and the
// refusal comes from enable, as it does for an object that was never set up.
TEST_F(AutoStartTest, ANameThatIsNoFileNameIsRefused) {
    config.appName = "..\\..\\Desktop\\evil";
    autoStart->setup(config, AutoStartMode::packaged);
    EXPECT_THROW(autoStart->enable(), AutoStartError);
    EXPECT_THROW(AutoStart(*windows, {}).enable(), AutoStartError); // not set up
}

#ifndef _WIN32
TEST_F(AutoStartTest, RegistryFailuresReachTheCaller) {
    auto& sim = static_cast<win::sim::SimulatedWindows&>(*windows);
    autoStart->setup(config, AutoStartMode::registry);
    // Lets the first key creation through and fails the second. The error must name
    // StartupApproved and carry the Win32 code, which pins both the order of the two keys and the
    // text the caller gets.
    sim.addFailure({"RegCreateKeyExW", win::sim::FailureRule::When::nth, 2, win::kErrorAccessDenied});
    try {
        autoStart->enable();
        FAIL() << "enable succeeded";
    } catch (const AutoStartError& e) {
        EXPECT_NE(std::string(e.what()).find("StartupApproved"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("(Win32 error 5)"), std::string::npos) << e.what();
    }
    // Every key opened was closed again.
    EXPECT_EQ(sim.openRegistryKeys(), 0u);
}

TEST_F(AutoStartTest, AProfileWithoutTheStartupApprovedKeyGetsOne) {
    auto& sim = static_cast<win::sim::SimulatedWindows&>(*windows);
    // The simulated registry is indexed by lower-cased key paths, so the path has to be lowered
    // first or the erase would match nothing.
    sim.mutate([](win::sim::World& world) {
        world.registry.erase(win::AsciiLower(
            u"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"));
    });
    autoStart->setup(config, AutoStartMode::registry);
    ASSERT_EQ(registryValue(AutoStart::kStartupApprovedKey), std::nullopt);
    EXPECT_FALSE(autoStart->isEnabled());
    EXPECT_TRUE(autoStart->disable()) << "nothing recorded, nothing to remove";
    // Opening the key would fail here, so enable has to create it before it can write the record.
    ASSERT_TRUE(autoStart->enable());
    EXPECT_TRUE(autoStart->isEnabled());
    EXPECT_EQ(registryValue(AutoStart::kStartupApprovedKey),
              (std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Quotes, ampersands and a $( ) in the path would matter on a command line. The shortcut is made
// and removed without one, so the count of started processes stays at zero.
TEST_F(AutoStartTest, PackagedModeStartsNoProgram) {
    auto& sim = static_cast<win::sim::SimulatedWindows&>(*windows);
    config.executablePath = "C:\\a\" & calc & \"\\$(whoami);'x'\\QELMOR.exe";
    autoStart->setup(config, AutoStartMode::packaged);
    ASSERT_TRUE(autoStart->enable());
    ASSERT_TRUE(autoStart->disable());
    EXPECT_EQ(sim.callCount("RunProcess"), 0u);
}

// ---- XDG autostart entry ----

class XdgAutoStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path is chosen here and the directory is not created, so enable has to make the
        // folders itself. Removing it first clears leftovers from an earlier process that had the
        // same id.
        home = std::filesystem::temp_directory_path() / ("qelmor-xdg-" + uniqueAppName());
        std::filesystem::remove_all(home);
        autoStart = std::make_unique<AutoStart>(*windows, home);
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    // A missing file gives an empty string, not an error.
    std::string entryText() {
        std::ifstream in(autoStart->desktopEntryPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before autoStart so that it outlives it. The pointer below lets these tests pass
    // *windows just as the other fixture does.
    win::sim::SimulatedWindows windows_;
    win::WindowsApi* windows = &windows_;
    std::filesystem::path home;
    std::unique_ptr<AutoStart> autoStart;
};

TEST_F(XdgAutoStartTest, EntryIsWrittenAndRemoved) {
    autoStart->setup({"QELMOR", "/opt/qelmor/QELMOR", "com.qelmor.desktop"}, AutoStartMode::xdg);
    EXPECT_FALSE(autoStart->isEnabled());
    ASSERT_TRUE(autoStart->enable());
    EXPECT_EQ(autoStart->desktopEntryPath(), home / "autostart" / "QELMOR.desktop");
    // Compares the whole file, so any added, dropped or reordered key shows up here.
    EXPECT_EQ(entryText(), "[Desktop Entry]\nType=Application\nName=QELMOR\n"
                           "Exec=\"/opt/qelmor/QELMOR\" --autostart\n"
                           "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(autoStart->isEnabled());
    ASSERT_TRUE(autoStart->disable());
    EXPECT_FALSE(std::filesystem::exists(autoStart->desktopEntryPath()));
    EXPECT_FALSE(autoStart->isEnabled());
    EXPECT_TRUE(autoStart->disable());
}

TEST_F(XdgAutoStartTest, ExecutablePathIsQuotedSoItRunsOnlyThatProgram) {
    struct Case {
        std::string path;
        std::string exec; // the Exec value as written in the file
    };
    // Two layers of escaping apply. Quoting puts a backslash before a quote, backtick, dollar sign
    // or backslash, then the file's string rules double every backslash: a"b is written with two
    // backslashes before the quote, and a single backslash ends up as four. A percent sign is
    // doubled because it starts a field code, while ; and ' need nothing inside quotes.
    const Case cases[] = {
        {"/opt/qelmor/QELMOR", "\"/opt/qelmor/QELMOR\" --autostart"},
        {"/home/o'neil/QELMOR", "\"/home/o'neil/QELMOR\" --autostart"},
        {"/opt/Qelmor App/QELMOR", "\"/opt/Qelmor App/QELMOR\" --autostart"},
        {"/tmp/a\"b/QELMOR", "\"/tmp/a\\\\\"b/QELMOR\" --autostart"},
        {"/tmp/$(rm -rf ~)/QELMOR", "\"/tmp/\\\\$(rm -rf ~)/QELMOR\" --autostart"},
        {"/tmp/x;reboot/QELMOR", "\"/tmp/x;reboot/QELMOR\" --autostart"},
        {"/tmp/back\\slash/100%/QELMOR", "\"/tmp/back\\\\\\\\slash/100%%/QELMOR\" --autostart"},
        {"/tmp/`id`/QELMOR", "\"/tmp/\\\\`id\\\\`/QELMOR\" --autostart"},
    };
    for (const Case& c : cases) {
        autoStart->setup({"QELMOR", c.path, "com.qelmor.desktop"}, AutoStartMode::xdg);
        ASSERT_TRUE(autoStart->enable()) << c.path;
        EXPECT_EQ(desktop_entry::value(entryText(), "Exec"), c.exec) << c.path;
        // Confirms that isEnabled matches the escaped text with the plain path it came from.
        EXPECT_TRUE(autoStart->isEnabled()) << c.path;
    }
}

TEST_F(XdgAutoStartTest, AnEntryTheUserSwitchedOffOrThatNamesAnotherProgramIsOff) {
    autoStart->setup({"QELMOR", "/opt/qelmor/QELMOR", "com.qelmor.desktop"}, AutoStartMode::xdg);
    ASSERT_TRUE(autoStart->enable());
    const std::string original = entryText();
    for (const std::string& changed :
         {original + "Hidden=true\n", std::string("[Desktop Entry]\nExec=/old/place/QELMOR\n"),
          std::string("[Desktop Entry]\nExec=/opt/qelmor/QELMOR\n"
                      "X-GNOME-Autostart-enabled=false\n")}) {
        // The temporary stream truncates the file and closes at the end of this statement, so
        // isEnabled sees the complete new text and each variant stands alone.
        std::ofstream(autoStart->desktopEntryPath()) << changed;
        EXPECT_FALSE(autoStart->isEnabled()) << changed;
    }
}

TEST_F(XdgAutoStartTest, AnEarlierEntryOfThisProgramIsOursAndRewrittenKeepingTheRest) {
    autoStart->setup({"QELMOR", "/opt/Qelmor App/QELMOR", "com.qelmor.desktop"}, AutoStartMode::xdg);
    // No enable has run yet, and an ofstream does not create missing folders.
    std::filesystem::create_directories(autoStart->desktopEntryPath().parent_path());
    for (const std::string& exec :
         {std::string("\"/opt/Qelmor App/QELMOR\""), std::string("/opt/Qelmor\\sApp/QELMOR")}) {
        SCOPED_TRACE(exec);
        // The second Exec line belongs to another group, so it tests that a rewrite stays within
        // [Desktop Entry].
        std::ofstream(autoStart->desktopEntryPath())
            << "[Desktop Entry]\nType=Application\nName=QELMOR\nExec=" << exec
            << "\nComment=mine\n[Other]\nExec=x\n";
        // Of the two forms, only the quoted path without the argument was once written by this
        // program; the unquoted one with \s reads as off.
        const bool earlierForm = exec.front() == '"';
        EXPECT_EQ(autoStart->isEnabled(), earlierForm);
        if (!earlierForm) continue; // not what we wrote: someone else's, left alone
        // Only the Exec line of the first group has changed; the comment and the other group are
        // kept as they were.
        EXPECT_EQ(entryText(),
                  "[Desktop Entry]\nType=Application\nName=QELMOR\n"
                  "Exec=\"/opt/Qelmor App/QELMOR\" --autostart\nComment=mine\n[Other]\nExec=x\n");
    }
    // Another program's entry reads as off and stays as it is.
    std::ofstream(autoStart->desktopEntryPath()) << "[Desktop Entry]\nExec=/old/QELMOR\n";
    EXPECT_FALSE(autoStart->isEnabled());
    EXPECT_EQ(entryText(), "[Desktop Entry]\nExec=/old/QELMOR\n");
}

// One name is treated in two ways. In the file name the leading space, the slash and the newline
// become underscores; in the Name key the space and newline become \s and \n and the slash stays.
// Packaged mode, in contrast, refuses a name that cannot be a file name.
TEST_F(XdgAutoStartTest, NameAndFileNameAreEscaped) {
    autoStart->setup({" QE/LM\nOR", "/opt/qelmor/QELMOR", "com.qelmor.desktop"}, AutoStartMode::xdg);
    ASSERT_TRUE(autoStart->enable());
    EXPECT_EQ(autoStart->desktopEntryPath(), home / "autostart" / "_QE_LM_OR.desktop");
    EXPECT_EQ(desktop_entry::value(entryText(), "Name"), "\\sQE/LM\\nOR");
    EXPECT_EQ(desktop_entry::unescapeString("\\sQE/LM\\nOR"), " QE/LM\nOR");
}
#endif

} // namespace
} // namespace qelmor::app
