// The runner's native window steps on a real top-level window (the Wine lane;
// needs an X server, as every window under Wine does).
#include "runner/logic/win32_process.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

using namespace qelmor::runner;

namespace {

// A hidden overlapped window of a throw-away class, destroyed with the fixture.
struct HiddenWindow : ::testing::Test {
    HWND window = nullptr;

    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"QelmorRunnerTestWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"QELMOR", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr) << "CreateWindowExW failed: " << GetLastError();
    }
    void TearDown() override {
        if (window != nullptr) DestroyWindow(window);
        UnregisterClassW(L"QelmorRunnerTestWindow", GetModuleHandleW(nullptr));
    }
};

} // namespace

TEST_F(HiddenWindow, IsPlacedAtTheScaledOuterRectangleAndStaysHidden) {
    const unsigned dpi = win32::dpiOfMonitorNearest(kInitialWindowLogicalRect.x, kInitialWindowLogicalRect.y);
    EXPECT_GE(dpi, 96u);
    const WindowRect rect = scaleForDpi(kInitialWindowLogicalRect, 120);
    ASSERT_TRUE(win32::placeWindow(window, rect));

    RECT outer{};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    EXPECT_EQ((WindowRect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}), rect);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(HiddenWindow, TitleBarAttributesAndCloakingNeverDisturbTheWindow) {
    // DwmSetWindowAttribute's answers are ignored by design; what matters is
    // that the calls are well-formed and leave the window as it was.
    win32::applyDwmAttributes(window, titleBarAttributes(0u));
    win32::applyDwmAttributes(window, titleBarAttributes(std::nullopt));
    win32::setCloaked(window, true);
    win32::setCloaked(window, false);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
}

namespace {

// Both ends of one named pipe, in this process: the same user on either side.
TEST(PipePeer, BothEndsOfAPipeOfThisProcessAreTheSameUser) {
    const std::wstring name = L"\\\\.\\pipe\\qelmor-peer-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512,
                                     512, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE) << "CreateNamedPipeW failed: " << GetLastError();
    HANDLE client =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << "CreateFileW failed: " << GetLastError();
    const BOOL connected = ConnectNamedPipe(server, nullptr);
    EXPECT_TRUE(connected || GetLastError() == ERROR_PIPE_CONNECTED);
    EXPECT_TRUE(win32::pipePeerIsSameUser(server, false));
    EXPECT_TRUE(win32::pipePeerIsSameUser(client, true));
    CloseHandle(client);
    CloseHandle(server);
}

TEST(PipePeer, AHandleThatIsNoPipeHasNoPeer) {
    EXPECT_FALSE(win32::pipePeerIsSameUser(INVALID_HANDLE_VALUE, false));
    EXPECT_FALSE(win32::pipePeerIsSameUser(nullptr, true));
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(win32::pipePeerIsSameUser(event, false));
    CloseHandle(event);
}

} // namespace
