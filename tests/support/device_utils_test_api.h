#pragma once

// Tests answer DeviceUtils' connectivity query themselves.

#include "app/core/device_utils.h"

#include <functional>
#include <vector>

namespace qelmor::testing {

struct DeviceUtilsTestApi {
    // Replaces the platform's query; an empty source puts it back.
    static void setConnectivitySource(std::function<std::vector<app::ConnectivityKind>()> source) {
        app::DeviceUtils::setConnectivitySource(std::move(source));
    }
};

} // namespace qelmor::testing
