#pragma once

// What tests replace in the window service: what quits the program when a
// close is not prevented.

#include "runner/main_window_service.h"

#include <functional>
#include <utility>

namespace qelmor::testing {

struct MainWindowServiceTestApi {
    static void setQuitHandler(runner::MainWindowService& service, std::function<void()> quit) {
        service.quit_ = std::move(quit);
    }
};

} // namespace qelmor::testing
