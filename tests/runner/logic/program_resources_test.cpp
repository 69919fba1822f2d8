// The program's resources as Windows reads them from a module that carries
// them (this test executable is built with the program's .rc).
// The window-class test needs an X server under Wine, as every window does.
#include "runner/logic/win32_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reads the version block of the running executable; a null module handle stands for the program
// itself. Any failure gives an empty vector.
std::vector<BYTE> ownVersionInfo() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<BYTE> data(size);
    // Size 0 means there is no block to read. Clearing after a failed read gives callers the same
    // empty result to check for.
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, data.data())) data.clear();
    return data;
}

// The block in the path names the language and code page of the strings: 0x0409 is US English and
// 0x04E4 is 1252. A missing or empty entry gives an empty string.
std::wstring versionString(std::vector<BYTE>& info, const wchar_t* name) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || length == 0) return {};
    // The value points into info's buffer, so the text is copied before it is returned.
    return std::wstring(static_cast<const wchar_t*>(value));
}

// Widens unit by unit, which is right only for ASCII text such as the version string.
std::wstring widen(const char* text) {
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

TEST(ProgramResources, IconGroup101HoldsFiveImages) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(resource, nullptr);
    // A group directory starts with three WORDs: reserved, type and image count, hence indexes 1
    // and 2 below. The locked pointer needs no release.
    const auto* directory = static_cast<const WORD*>(LockResource(LoadResource(nullptr, resource)));
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory[1], 1); // icons, not cursors
    EXPECT_EQ(directory[2], 5);
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)), nullptr);
}

TEST(ProgramResources, VersionBlockNamesTheProgramAndFoldsTheBuildNumberInto16Bits) {
    std::vector<BYTE> info = ownVersionInfo();
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(versionString(info, L"FileVersion"), widen(QELMOR_VERSION_STRING));
    EXPECT_EQ(versionString(info, L"ProductVersion"), widen(QELMOR_VERSION_STRING));
    EXPECT_EQ(versionString(info, L"ProductName"), L"QELMOR");
    EXPECT_EQ(versionString(info, L"FileDescription"), L"QELMOR");
    EXPECT_EQ(versionString(info, L"InternalName"), L"QELMOR");
    EXPECT_EQ(versionString(info, L"OriginalFilename"), L"QELMOR.exe");

    unsigned major = 0, minor = 0, patch = 0, build = 0;
    // All four numbers must be read, or the packed values below would be compared with zeros.
    ASSERT_EQ(std::sscanf(QELMOR_VERSION_STRING, "%u.%u.%u+%u", &major, &minor, &patch, &build), 4);
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    // Each half of the DWORD holds 16 bits, so the build number wraps. For 1.1.3+100103, 100103 -
    // 65536 = 34567, and the whole value is 3 * 65536 + 34567 = 231175.
    EXPECT_EQ(fixed->dwFileVersionLS, (patch << 16) | (build % 65536));
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    // A literal result checks the folding independently of the formula above; it applies to this
    // one version only.
    if (std::string(QELMOR_VERSION_STRING) == "1.1.3+100103") {
        EXPECT_EQ(fixed->dwFileVersionLS & 0xFFFF, 34567u);
    }
}

TEST(ProgramResources, ManifestRunsAsInvokerPerMonitorV2OnWindows10And11) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(resource, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    // The resource is not bound to end in a zero, so its length comes from SizeofResource.
    const std::string manifest(text, SizeofResource(nullptr, resource));
    EXPECT_NE(manifest.find(R"(level="asInvoker" uiAccess="false")"), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
    // Windows 10 and 11 share this one supportedOS id.
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

TEST(ProgramResources, IconGroup101BecomesTheWindowClassIcon) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QelmorProgramIconTestWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"QELMOR", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                  100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr) << "CreateWindowExW failed: " << GetLastError();
    // The class starts without an icon, so the handles found later can only come from
    // useProgramIcon.
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICON), 0u);

    EXPECT_TRUE(qelmor::runner::win32::useProgramIcon(window));
    // With LR_SHARED, loading the same resource at the same size again returns the same handle,
    // which is why handles can be compared. Shared icons must not be destroyed by the caller.
    const HANDLE large = LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(101), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
    const HANDLE smallIcon =
        LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(101), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICON), reinterpret_cast<ULONG_PTR>(large));
    EXPECT_EQ(GetClassLongPtrW(window, GCLP_HICONSM), reinterpret_cast<ULONG_PTR>(smallIcon));

    // The window goes first: a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}
