/*
 * Holds the table of known monitor models and finds a display's model by its EDID ids.
 */
#include "app/model/monitor_info.h"

namespace qelmor::app {

const std::vector<MonitorInfo>& monitorList() {
    // Built on the first call and kept, so the pointers matchMonitor returns stay valid while the
    // program runs.
    static const std::vector<MonitorInfo> models{
        {0x1A86, 0xE5E3, 0x1EE4, 0x4140, 1920, 1200, "NL4"},
        {0x1A86, 0xE5E3, 0x1C52, 0x0156, 1920, 1080, "QD7"},
    };
    return models;
}

const MonitorInfo* matchMonitor(const DisplayInfo& display) {
    if (!display.vendorId || !display.productId) return nullptr;
    for (const MonitorInfo& model : monitorList()) {
        if (model.edidVendorId == *display.vendorId && model.edidProductId == *display.productId)
            return &model;
    }
    return nullptr;
}

} // namespace qelmor::app
