#pragma once

#include "platform/windows/display_config.h"

#include <vector>

namespace qelmor::plugins::panel_bridge {

// The active display-configuration paths in the order Windows returns them.
struct ActivePaths {
    enum class Failure { none, bufferSizes, query };
    Failure failure = Failure::none;
    std::vector<platform::windows::DisplayConfigPathInfo> paths;
};

ActivePaths QueryActivePaths(platform::windows::DisplayConfigApi& displayConfig);

} // namespace qelmor::plugins::panel_bridge
