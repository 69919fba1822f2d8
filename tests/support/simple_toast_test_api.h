#pragma once

// What tests see of the toast singleton: where it finds overlays and
// messengers, the toast showing and the retries made for it.

#include "app/frame/simple_toast.h"

#include <functional>

namespace qelmor::testing {

struct SimpleToastTestApi {
    using OverlayFinder = std::function<app::ToastOverlay*(QObject* context)>;
    using MessengerFinder = std::function<app::SnackBarMessenger*(QObject* context)>;

    static void setFinders(OverlayFinder overlay, MessengerFinder messenger) {
        app::SimpleToast::instance().setFinders(std::move(overlay), std::move(messenger));
    }
    // Restores the default finders and forgets every toast.
    static void reset() { app::SimpleToast::instance().reset(); }
    static app::ToastEntry* currentEntry() { return app::SimpleToast::instance().current_; }
    static int retryCount() { return app::SimpleToast::instance().retries_; }
};

} // namespace qelmor::testing
