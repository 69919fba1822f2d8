#pragma once

// Windows-only steps of the runner: process preparation and the top-level
// window's native touches. Qt-free so the MinGW lane compiles and runs them;
// window handles travel as void* so no caller needs <windows.h>.
#ifdef _WIN32

#include "runner/logic/title_bar_theme.h"
#include "runner/logic/window_placement.h"

#include <vector>

namespace qelmor::runner::win32 {

// A console for debugging: the parent's when started from one; a new one
// only under a debugger; none when started from the desktop. Failures are silent.
void attachConsoleForDebugging();

// Single-threaded apartment on the UI thread; the result is ignored, as the
// UI toolkit initialises OLE on the same thread anyway.
void initializeComApartment();
void uninitializeCom();

// GetDpiForMonitor(MonitorFromPoint(x, y, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI);
// 96 when it cannot be read.
unsigned dpiOfMonitorNearest(int x, int y);

// Moves and sizes the outer window to `rect` (physical pixels) without
// showing, activating or reordering it.
bool placeWindow(void* window, const WindowRect& rect);

// DwmSetWindowAttribute for each attribute, results ignored (systems that
// do not know an attribute simply refuse it).
void applyDwmAttributes(void* window, const std::vector<DwmAttribute>& attributes);

// The program's icon group (resource 101 of the .exe), large and small, as
// the window's class icon: Qt's window class takes the program's icon only
// from a resource named IDI_ICON1 and shows Windows' generic one otherwise.
// False, changing nothing, when the program has no such icon.
constexpr int kProgramIconResource = 101;
bool useProgramIcon(void* window);

// DWMWA_CLOAK: a cloaked window is composed but not shown, so it can render
// its first frame before the user sees it.
void setCloaked(void* window, bool cloaked);

// Whether the process at the other end of a connected named pipe runs as
// this process's user: GetNamedPipeClientProcessId (or ...ServerProcessId
// for `peerIsServer`), then the user SIDs of both process tokens compared.
// False whenever any step fails.
bool pipePeerIsSameUser(void* pipe, bool peerIsServer);

} // namespace qelmor::runner::win32

#endif
