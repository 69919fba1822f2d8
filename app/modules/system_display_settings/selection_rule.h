#pragma once

#include "app/model/display_info.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qelmor::app {

// What the selection rule looks for: the monitor's identity across ports
// (remembered, or the current selection's) and the displayId it was on.
struct SelectionWish {
    std::optional<std::string> identity;
    std::optional<int64_t> displayId;
};

// The display to select: the one whose identity is wished for, wherever it
// is plugged in; else the one at the wished displayId, unless that output
// now shows another known monitor (two monitors of one model swapped
// ports); else the first display. Nothing for an empty list.
std::optional<DisplayInfo> ChooseDisplay(const std::vector<DisplayInfo>& displays, const SelectionWish& wish);

} // namespace qelmor::app
