#include "app/touch/touch_gesture_recognizer.h"

#include <algorithm>

namespace qelmor::app {

bool TouchGestureRecognizer::touch(const TouchPoint& point) {
    if (disposed_) return false;
    auto known = std::ranges::find(contacts_, point.id, &TouchPoint::id);
    if (known != contacts_.end()) {
        *known = point;
        return true;
    }
    if (contacts_.size() >= kMaxContacts) return false;
    contacts_.push_back(point);
    return true;
}

void TouchGestureRecognizer::release(int64_t id) {
    std::erase_if(contacts_, [id](const TouchPoint& point) { return point.id == id; });
}

std::optional<TouchPoint> TouchGestureRecognizer::contact(int64_t id) const {
    auto known = std::ranges::find(contacts_, id, &TouchPoint::id);
    if (known == contacts_.end()) return std::nullopt;
    return *known;
}

void TouchGestureRecognizer::dispose() {
    contacts_.clear();
    disposed_ = true;
}

} // namespace qelmor::app
