#pragma once

namespace qelmor::runner {

// A window rectangle in whole pixels: origin and outer size.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Where the main window first appears, in logical (96 DPI) pixels, before the
// app's own window set-up moves and resizes it.
inline constexpr WindowRect kInitialWindowLogicalRect{10, 10, 1280, 720};

// Windows' reference DPI: 100 % scale.
inline constexpr unsigned kBaseDpi = 96;

// `logical` scaled to a monitor of `dpi`: each value multiplied by dpi / 96
// and truncated toward zero on its own (so 10 px at 125 % is 12, not 13).
WindowRect scaleForDpi(const WindowRect& logical, unsigned dpi);

} // namespace qelmor::runner
