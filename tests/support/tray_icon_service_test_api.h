#pragma once

// What tests read of the tray icon service: the platform's icon while it exists.

#include "runner/tray_icon_service.h"

namespace qelmor::testing {

struct TrayIconServiceTestApi {
    static QPlatformSystemTrayIcon* icon(const runner::TrayIconService& service) {
        return service.icon_.get();
    }
};

} // namespace qelmor::testing
