#pragma once

#include "app/core/scheduler.h"

// Every fixed delay, timeout and period of the app logic, by subsystem, in
// one place. Each goes through the scheduler (virtual in tests). Where a
// value is the product's own choice it says what it paces; where it follows
// an outside rule it names the rule. Pure view animations (the navigation's
// 200 ms colour change, the dropdown's fade) stay in their QML files.
namespace qelmor::app::timing {

// Native channels.
// The longest wait for the answer to one channel call. The platform thread
// runs calls one at a time, so the wait includes the calls queued before it:
// a DDC/CI read takes seconds on a slow bus with dxva2's own retries, and a
// Windows mode, rotation or topology change several seconds. The same bound
// as a Windows tool's run (SeamProcessLauncher).
inline constexpr Milliseconds kChannelReplyTimeout{30'000};

// App frame and navigation.
// Opening the monitor page refreshes the OSD values one second later, after
// the page's entry animation, so the DDC/CI reads do not stall it.
inline constexpr Milliseconds kOsdRefreshAfterMonitorPage{1000};

// Toast overlay.
// A toast stays 3 s, and its slide/fade in and out take 300 ms each.
inline constexpr Milliseconds kToastDisplay{3000};
inline constexpr Milliseconds kToastAnimation{300};
// Retries of a toast shown before its page's overlay is up: 100 ms while
// there is no overlay yet (the page is still being built), 200 ms after the
// overlay refused the entry.
inline constexpr Milliseconds kToastOverlayRetry{100};
inline constexpr Milliseconds kToastNotReadyRetry{200};

// Display work (system display and OSD controllers, owned by their modules).
// The display-configuration check and the touch link's display poll.
inline constexpr Milliseconds kDisplayConfigurationCheck{3000};
// The pause before a full OSD query after DDC/CI start.
inline constexpr Milliseconds kOsdQueryPause{1000};
// Gap between DDC/CI writes, and the backoff after a failed one: a monitor
// needs at least 50 ms between commands (VESA DDC/CI 1.1, 4.5); 120 ms
// leaves room for slow scalers.
inline constexpr Milliseconds kDdcCiWriteGap{120};

// Touch link.
// The attempt to connect a touch device while auto-connect is on (the display
// poll is kDisplayConfigurationCheck).
inline constexpr Milliseconds kTouchDeviceScan{3000};
// A debug-console text repeated within this window is held back and counted,
// so checks that repeat every 3 s do not flood the console.
inline constexpr Milliseconds kRepeatedPrintWindow{60000};

} // namespace qelmor::app::timing
