#pragma once

// Tests await the feedback controller's submission flow itself, where the
// page only starts it.

#include "app/modules/feedback/feedback_controller.h"

namespace qelmor::testing {

struct FeedBackControllerTestApi {
    static QCoro::Task<void> submit(app::FeedBackController& controller, QPointer<QObject> context) {
        return controller.submit(std::move(context));
    }
};

} // namespace qelmor::testing
