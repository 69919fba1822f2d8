/*
 * Wraps the Win32 calls the runner needs for its console, COM, window placement and looks, and for
 * comparing the users at both ends of a named pipe. The functions share no state and stand alone,
 * except that COM is set up and torn down as a pair. Window and pipe handles arrive as void
 * pointers and are cast here.
 */
#include "runner/logic/win32_process.h"

#ifdef _WIN32

#include <windows.h>

#include <dwmapi.h>
#include <io.h>

#include <cstdio>
#include <iostream>

namespace qelmor::runner::win32 {

namespace {

// DWMWA_CLOAK (dwmapi.h, Windows 8).
constexpr DWORD kDwmCloak = 13;

// GetDpiForMonitor lives in shcore.dll from Windows 8.1 on; resolved at run
// time so the program still starts where it is missing.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kMdtEffectiveDpi = 0;

// The user SID of a process's token, as bytes; empty when it cannot be read.
std::vector<unsigned char> tokenUserOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // This call has no buffer and is expected to fail; it only reports the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::vector<unsigned char> sid;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        if (IsValidSid(user->User.Sid)) {
            const auto* bytes = static_cast<const unsigned char*>(user->User.Sid);
            // The SID pointer leads into buffer, which is gone after the return, so the bytes are
            // copied out.
            sid.assign(bytes, bytes + GetLengthSid(user->User.Sid));
        }
    }
    CloseHandle(token);
    return sid;
}

// CONOUT$ names the console's output, so a console must exist before this runs.
void reopenStandardStreamsOnConsole() {
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace

// A console of the parent process is used if there is one; a new one is opened only under a
// debugger.
void attachConsoleForDebugging() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!IsDebuggerPresent()) return;
    if (!AllocConsole()) return;
    reopenStandardStreamsOnConsole();
}

void initializeComApartment() {
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

// Acts on the calling thread, so it belongs on the thread that ran initializeComApartment().
void uninitializeCom() {
    CoUninitialize();
}

unsigned dpiOfMonitorNearest(int x, int y) {
    HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    // 96 is the DPI at 100% scaling and stays the answer whenever the lookup fails; a monitor at
    // 150% gives 144.
    unsigned dpi = 96;
    if (shcore != nullptr) {
        auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiX = 0;
        UINT dpiY = 0;
        if (getDpi != nullptr && monitor != nullptr &&
            SUCCEEDED(getDpi(monitor, kMdtEffectiveDpi, &dpiX, &dpiY)) && dpiX != 0)
            dpi = dpiX;
        // The function pointer may not be used past this point, as the library may be unloaded.
        FreeLibrary(shcore);
    }
    return dpi;
}

bool placeWindow(void* window, const WindowRect& rect) {
    // SWP_NOZORDER makes Windows ignore the null insert-after handle, so the stacking order is
    // kept, and the window is not activated.
    return SetWindowPos(static_cast<HWND>(window), nullptr, rect.x, rect.y, rect.width, rect.height,
                        SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

void applyDwmAttributes(void* window, const std::vector<DwmAttribute>& attributes) {
    // Each result is dropped, so an attribute this Windows does not know does not stop the rest.
    for (const DwmAttribute& attribute : attributes) {
        const DWORD value = attribute.value;
        (void)DwmSetWindowAttribute(static_cast<HWND>(window), attribute.attribute, &value, sizeof value);
    }
}

bool useProgramIcon(void* window) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // LR_SHARED at the system sizes: the system owns the icons and frees them with the program.
    const auto load = [program](int widthMetric, int heightMetric) {
        return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(kProgramIconResource), IMAGE_ICON,
                                             GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                             LR_SHARED));
    };
    const HICON largeIcon = load(SM_CXICON, SM_CYICON);
    const HICON smallIcon = load(SM_CXSMICON, SM_CYSMICON);
    // Both icons are loaded before the class is touched, so a failure changes nothing.
    if (largeIcon == nullptr || smallIcon == nullptr) return false;
    const HWND handle = static_cast<HWND>(window);
    // This sets the icon of the window class, so other windows of the same class get it too.
    SetClassLongPtrW(handle, GCLP_HICON, reinterpret_cast<LONG_PTR>(largeIcon));
    SetClassLongPtrW(handle, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(smallIcon));
    return true;
}

void setCloaked(void* window, bool cloaked) {
    // DWM expects a four-byte BOOL; a C++ bool would have the wrong size.
    const BOOL value = cloaked ? TRUE : FALSE;
    (void)DwmSetWindowAttribute(static_cast<HWND>(window), kDwmCloak, &value, sizeof value);
}

bool pipePeerIsSameUser(void* pipe, bool peerIsServer) {
    ULONG peer = 0;
    // peerIsServer is true when this process holds the client end, so the call asks for the
    // opposite end's process id.
    const BOOL known = peerIsServer ? GetNamedPipeServerProcessId(static_cast<HANDLE>(pipe), &peer)
                                    : GetNamedPipeClientProcessId(static_cast<HANDLE>(pipe), &peer);
    if (!known || peer == 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peer);
    if (process == nullptr) return false;
    const std::vector<unsigned char> theirs = tokenUserOf(process);
    CloseHandle(process);
    const std::vector<unsigned char> ours = tokenUserOf(GetCurrentProcess());
    // Unreadable tokens give empty vectors, and two of those would compare equal; the check on
    // ours makes that case false.
    return !ours.empty() && theirs == ours;
}

} // namespace qelmor::runner::win32

#endif
