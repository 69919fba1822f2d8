#pragma once

#include <cstdint>
#include <string>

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

// The known models are Constants::monitorList() (app/core/constants.h).

} // namespace qelmor::app
