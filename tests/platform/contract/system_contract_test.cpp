// What Windows guarantees about the registry, the environment, known folders,
// shell links, processes, the module path and the last-error value.

#include "tests/platform/contract/contract_fixture.h"

#include <cstring>
#include <thread>

namespace qelmor::platform::windows::contract {
namespace {

// Checks the registry, environment, shell and process calls and the per-thread last error that the
// program builds on. The registry tests share this key under the current user: the fixture opens
// it before a test, and afterwards removes the values the tests write and closes the handle.
// Registry calls return their error code directly, while the other Win32 calls report through
// GetLastError, which is why SetLastError(0) precedes several of those and no registry call. The
// shell and process tests find their paths through environment variables or use fixed ones under
// C:\Windows.
constexpr char16_t kTestKey[] = u"Software\\QELMOR\\ContractTest";

// Gives the bytes a REG_SZ value is stored as: low byte of each unit first, then a two-byte
// terminator. "1" becomes 31 00 00 00, so the size passed to the registry includes the NUL.
std::vector<uint8_t> Utf16Bytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

class RegistryContract : public ContractTest {
protected:
    void SetUp() override {
        ContractTest::SetUp();
        ASSERT_EQ(api->registry().RegCreateKeyExW(kHkeyCurrentUser, kTestKey, kRegOptionNonVolatile,
                                                  kKeyAllAccess, &key, nullptr),
                  0);
    }
    // Removes the value names used by the tests, so none sees what an earlier one wrote. The
    // results are ignored because a test writes just some of them; a test that writes a new name
    // must add it here. The key itself stays.
    void TearDown() override {
        for (const char16_t* name : {u"Text", u"Number", u"Bytes"})
            api->registry().RegDeleteValueW(key, name);
        EXPECT_EQ(api->registry().RegCloseKey(key), 0);
    }
    // Opened in SetUp with full access and closed in TearDown, so a test must not close it.
    RegistryKey key{};
};

TEST_F(RegistryContract, ValuesOfEachTypeReadBackAsWritten) {
    auto& registry = api->registry();
    const auto text = Utf16Bytes(u"C:\\Program Files\\QELMOR\\QELMOR.exe");
    const uint8_t number[4] = {0xFE, 0xFF, 0xFF, 0xFF}; // -2 as a DWORD
    // The other 11 bytes are zero; the length of 12 has to come back although the data holds NULs.
    const uint8_t bytes[12] = {2};
    ASSERT_EQ(registry.RegSetValueExW(key, u"Text", kRegSz, text.data(), static_cast<uint32_t>(text.size())),
              0);
    ASSERT_EQ(registry.RegSetValueExW(key, u"Number", kRegDword, number, 4), 0);
    ASSERT_EQ(registry.RegSetValueExW(key, u"Bytes", kRegBinary, bytes, 12), 0);
    EXPECT_EQ(registry.RegFlushKey(key), 0);

    uint32_t type = 0, size = 0;
    uint8_t buffer[256] = {};
    // The size goes in as the room available and comes out as the bytes used, so it has to be set
    // anew before each read.
    size = sizeof buffer;
    // Reads through the root key and a subkey path, while the next read passes the open key and a
    // null subkey; both forms must work.
    ASSERT_EQ(registry.RegGetValueW(kHkeyCurrentUser, kTestKey, u"Text", kRrfRtRegSz, &type, buffer, &size),
              0);
    EXPECT_EQ(type, kRegSz);
    // The size returned counts the terminator, so the bytes compare equal to the whole of `text`.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + size), text);

    uint32_t dword = 0;
    size = 4;
    ASSERT_EQ(registry.RegGetValueW(key, nullptr, u"Number", kRrfRtRegDword, &type, &dword, &size), 0);
    // FE FF FF FF, lowest byte first, is 0xFFFFFFFE, which is -2 as a signed number.
    EXPECT_EQ(static_cast<int32_t>(dword), -2);

    size = sizeof buffer;
    ASSERT_EQ(registry.RegQueryValueExW(key, u"Bytes", &type, buffer, &size), 0);
    EXPECT_EQ(type, kRegBinary);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(buffer[0], 2);
}

// The text is "1", which could pass for a number, yet RegGetValueW must refuse it as a DWORD
// instead of converting it.
TEST_F(RegistryContract, ReadsRestrictedToAnotherTypeAreRefused) {
    const auto text = Utf16Bytes(u"1");
    ASSERT_EQ(
        api->registry().RegSetValueExW(key, u"Text", kRegSz, text.data(), static_cast<uint32_t>(text.size())),
        0);
    uint32_t dword = 0, size = 4;
    EXPECT_EQ(api->registry().RegGetValueW(key, nullptr, u"Text", kRrfRtRegDword, nullptr, &dword, &size),
              static_cast<int32_t>(kErrorUnsupportedType));
}

TEST_F(RegistryContract, ShortBuffersReportTheSizeNeeded) {
    const auto text = Utf16Bytes(u"a longer value than four bytes");
    ASSERT_EQ(
        api->registry().RegSetValueExW(key, u"Text", kRegSz, text.data(), static_cast<uint32_t>(text.size())),
        0);
    uint8_t small[4];
    uint32_t size = sizeof small;
    EXPECT_EQ(api->registry().RegQueryValueExW(key, u"Text", nullptr, small, &size),
              static_cast<int32_t>(kErrorMoreData));
    // The size needed is reported in bytes with the terminator: 30 characters give 30 * 2 + 2 =
    // 62.
    EXPECT_EQ(size, text.size());
    uint32_t sizeOnly = 0;
    // With a null buffer the call is a pure size query and succeeds, unlike the short buffer
    // above, which gives kErrorMoreData.
    EXPECT_EQ(api->registry().RegGetValueW(key, nullptr, u"Text", kRrfRtRegSz, nullptr, nullptr, &sizeOnly),
              0);
    EXPECT_EQ(sizeOnly, text.size());
}

TEST_F(RegistryContract, DeletingAValueSucceedsOnceAndMissingThingsAreFileNotFound) {
    const uint8_t number[4] = {1};
    ASSERT_EQ(api->registry().RegSetValueExW(key, u"Number", kRegDword, number, 4), 0);
    EXPECT_EQ(api->registry().RegDeleteValueW(key, u"Number"), 0);
    // A second delete is an error of its own, so code that just wants the value gone has to accept
    // kErrorFileNotFound as well.
    EXPECT_EQ(api->registry().RegDeleteValueW(key, u"Number"), static_cast<int32_t>(kErrorFileNotFound));
    uint32_t size = 4, value = 0;
    EXPECT_EQ(api->registry().RegGetValueW(key, nullptr, u"Number", kRrfRtRegDword, nullptr, &value, &size),
              static_cast<int32_t>(kErrorFileNotFound));
    RegistryKey missing{};
    // RegOpenKeyExW does not create what it cannot find, in contrast to RegCreateKeyExW.
    EXPECT_EQ(api->registry().RegOpenKeyExW(kHkeyCurrentUser, u"Software\\QELMOR\\ContractTest\\NoSuchKey", 0,
                                            kKeyRead, &missing),
              static_cast<int32_t>(kErrorFileNotFound));
}

// Creating is safe to repeat: the call succeeds on the fixture's key, and the disposition tells
// that it was opened and not made. The second handle is separate and needs its own close.
TEST_F(RegistryContract, CreatingAnExistingKeyOpensIt) {
    RegistryKey again{};
    uint32_t disposition = 0;
    ASSERT_EQ(api->registry().RegCreateKeyExW(kHkeyCurrentUser, kTestKey, kRegOptionNonVolatile, kKeySetValue,
                                              &again, &disposition),
              0);
    EXPECT_EQ(disposition, kRegOpenedExistingKey);
    EXPECT_EQ(api->registry().RegCloseKey(again), 0);
}

using EnvironmentContract = ContractTest;

TEST_F(EnvironmentContract, VariablesFollowTheBufferSizeProtocolAndCanBeRemoved) {
    auto& shell = api->shell();
    ASSERT_TRUE(shell.SetEnvironmentVariableW(u"QELMOR_CONTRACT", u"value"));
    char16_t small[2];
    // The return value has two meanings: too small a buffer gives the size with the NUL, 5 + 1 = 6
    // for "value", while success gives the length without it, 5. Callers must compare the result
    // with their buffer size.
    EXPECT_EQ(shell.GetEnvironmentVariableW(u"QELMOR_CONTRACT", small, 2), 6u) << "size needed, NUL included";
    char16_t buffer[16];
    EXPECT_EQ(shell.GetEnvironmentVariableW(u"qelmor_contract", buffer, 16), 5u) << "names ignore case";
    EXPECT_EQ(std::u16string(buffer), u"value");
    // A null value removes the variable, which also keeps this test from leaving it in the
    // process.
    ASSERT_TRUE(shell.SetEnvironmentVariableW(u"QELMOR_CONTRACT", nullptr));
    // A return of 0 can also mean an empty value, so the last error is needed to tell a missing
    // variable apart.
    SetLastError(0);
    EXPECT_EQ(shell.GetEnvironmentVariableW(u"QELMOR_CONTRACT", buffer, 16), 0u);
    EXPECT_EQ(GetLastError(), kErrorEnvvarNotFound);
}

TEST_F(EnvironmentContract, SystemRootIsSet) {
    char16_t buffer[kMaxPath];
    EXPECT_GT(api->shell().GetEnvironmentVariableW(u"SystemRoot", buffer, kMaxPath), 0u);
}

using ShellContract = ContractTest;

TEST_F(ShellContract, TheDocumentsFolderIsKnown) {
    std::u16string path;
    ASSERT_EQ(api->shell().SHGetKnownFolderPath(kFolderIdDocuments, &path), kSOk);
    EXPECT_FALSE(path.empty());
    // No trailing backslash, so code that appends a file name must add the separator itself.
    EXPECT_NE(path.back(), u'\\');
    EXPECT_NE(api->files().GetFileAttributesW(path.c_str()) & kFileAttributeDirectory, 0u) << Text(path);
}

TEST_F(ShellContract, AShellLinkIsAFileThatReadsBackAndCanBeDeleted) {
    char16_t temp[kMaxPath];
    const uint32_t length = api->shell().GetEnvironmentVariableW(u"TEMP", temp, kMaxPath);
    ASSERT_GT(length, 0u);
    // A result of kMaxPath or more would be the size needed and not a length, and `temp` would not
    // hold the path.
    ASSERT_LT(length, kMaxPath);
    // The name has a blank and a letter outside ASCII, so the link calls must take the path as
    // UTF-16 without loss.
    const std::u16string linkPath = std::u16string(temp) + u"\\QELMOR contract ä.lnk";
    ShellLink link;
    link.path = u"C:\\Windows\\System32\\cmd.exe";
    link.arguments = u"/c exit 0";
    link.description = u"QELMOR";
    ASSERT_EQ(api->shell().CreateShellLinkW(linkPath.c_str(), link), kSOk);
    EXPECT_NE(api->files().GetFileAttributesW(linkPath.c_str()), kInvalidFileAttributes);

    ShellLink read;
    ASSERT_EQ(api->shell().LoadShellLinkW(linkPath.c_str(), &read), kSOk);
    // Windows paths ignore case, so the target may come back spelled differently; the arguments
    // must match exactly.
    EXPECT_EQ(AsciiLower(read.path), AsciiLower(link.path));
    EXPECT_EQ(read.arguments, link.arguments);

    EXPECT_TRUE(api->files().DeleteFileW(linkPath.c_str()));
    SetLastError(0);
    EXPECT_EQ(api->files().GetFileAttributesW(linkPath.c_str()), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(api->files().DeleteFileW(linkPath.c_str()));
}

using ProcessContract = ContractTest;

// A program that cannot be started is a failed call with a last error, as opposed to a child that
// ran and returned a non-zero exit code.
TEST_F(ProcessContract, AMissingProgramDoesNotStart) {
    ProcessResult result;
    SetLastError(0);
    EXPECT_FALSE(
        api->processes().RunProcess(u"C:\\Windows\\System32\\qelmor-contract-missing.exe", {}, &result));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(ProcessContract, ExitCodeAndErrorOutputOfAChildComeBack) {
    char16_t root[kMaxPath];
    ASSERT_GT(api->shell().GetEnvironmentVariableW(u"SystemRoot", root, kMaxPath), 0u);
    const std::u16string cmd = std::u16string(root) + u"\\System32\\cmd.exe";
    ProcessResult result;
    ASSERT_TRUE(api->processes().RunProcess(cmd, {u"/c", u"exit 3"}, &result)) << GetLastError();
    EXPECT_EQ(result.exitCode, 3u);
    // The same result object is used again: the exit code must change from 3 to 0. The redirection
    // sends the echo to standard error, the stream being checked.
    ASSERT_TRUE(api->processes().RunProcess(cmd, {u"/c", u"echo oops 1>&2"}, &result)) << GetLastError();
    EXPECT_EQ(result.exitCode, 0u);
    // Looks for the word and not for equality, because echo adds a line end.
    EXPECT_NE(result.standardError.find("oops"), std::string::npos) << result.standardError;
}

TEST_F(ProcessContract, TheModuleIsAnAbsoluteExecutablePath) {
    std::u16string path;
    ASSERT_TRUE(api->processes().GetModuleFileNameW(&path));
    // Guards the substr below, whose start, size minus 4, would wrap around for a shorter path.
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(AsciiLower(path.substr(path.size() - 4)), u".exe");
    // A colon in second place means a path that starts with a drive letter.
    EXPECT_EQ(path[1], u':');
}

TEST_F(ProcessContract, VersionDataOfAMissingFileIsFileNotFound) {
    FileVersionInfo info;
    SetLastError(0);
    EXPECT_FALSE(api->processes().GetFileVersionInfoW(u"C:\\Windows\\qelmor-contract-missing.exe", &info));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST(LastErrorContract, EachThreadHasItsOwnAndMessagesCarryIt) {
    SetLastError(5);
    // Starts at 1, so the 0 expected below must have been read in the new thread and cannot be the
    // initial value.
    uint32_t other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 5u);
    // Without a number, WithWin32Error takes the calling thread's last error, still 5 from the
    // start of the test.
    EXPECT_EQ(WithWin32Error("Unable to get physical monitors"),
              "Unable to get physical monitors (Win32 error 5)");
    // A given number is used in place of the last error and printed as unsigned: 0xC0262584 is
    // 3223725444, where a signed 32-bit print would show a negative number.
    EXPECT_EQ(WithWin32Error("x", 0xC0262584u), "x (Win32 error 3223725444)");
}

} // namespace
} // namespace qelmor::platform::windows::contract
