#pragma once

// The mirror/extend switch: Windows' own DisplaySwitch.exe (what Windows
// key + P runs), /clone to mirror the desktop, /extend to extend it. The app
// and the command line start it through the seam's processes. After a
// mirror, both turn the portrait panel inside the mirror group to 90 degrees
// (rotateCloneSecondaryDisplay90 on the display-mode channel).

#include <optional>
#include <string>

namespace qelmor::platform::windows::display_switch {

inline constexpr const char16_t* kSystemRootVariable = u"SystemRoot";
// Windows' default install folder, where the variable is not set.
inline constexpr const char16_t* kDefaultSystemRoot = u"C:\\Windows";

// The program, under %SystemRoot%\System32.
inline std::u16string ProgramPath(const std::optional<std::u16string>& systemRoot) {
    const std::u16string root = systemRoot && !systemRoot->empty() ? *systemRoot : kDefaultSystemRoot;
    return root + u"\\System32\\DisplaySwitch.exe";
}

inline const char16_t* Argument(bool mirror) {
    return mirror ? u"/clone" : u"/extend";
}

} // namespace qelmor::platform::windows::display_switch
