#include "app/core/global.h"

namespace qelmor::app {

std::string Global::feedbackBaseUrl() {
    return QELMOR_FEEDBACK_BASE_URL;
}

} // namespace qelmor::app
