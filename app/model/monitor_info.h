#pragma once

#include "app/model/display_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelmor::app {

// One monitor model of the maker's line-up.
struct MonitorInfo {
    int64_t hidVendorId; // USB HID ids of the model's touch controller
    int64_t hidProductId;
    int64_t edidVendorId; // PnP identity its panel reports
    int64_t edidProductId;
    double width; // native resolution
    double height;
    std::string model;
};

// The known models, in matching order.
const std::vector<MonitorInfo>& monitorList();

// The first known model with the display's identity; nullptr when none (or
// when the display reports no identity).
const MonitorInfo* matchMonitor(const DisplayInfo& display);

} // namespace qelmor::app
