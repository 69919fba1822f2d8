#pragma once

#include "app/touch/touch_point.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qelmor::app {

// The contacts currently down on the touch display, from which gestures are
// told apart by their number of fingers. Once disposed it takes no more
// contacts. On Windows no contacts reach it.
class TouchGestureRecognizer {
public:
    // Digitizers report at most ten contacts; more are ignored so a faulty
    // device cannot grow the list.
    static constexpr size_t kMaxContacts = 10;

    // A press, or a move of a contact already down. False when the contact
    // was ignored (disposed, or the list is full).
    bool touch(const TouchPoint& point);
    // A release; unknown ids are ignored.
    void release(int64_t id);

    size_t contactCount() const { return contacts_.size(); }
    std::optional<TouchPoint> contact(int64_t id) const;
    bool isTwoFingerGesture() const { return contacts_.size() == 2; }

    // Drops every contact; the recognizer stays inert afterwards.
    void dispose();
    bool disposed() const { return disposed_; }

private:
    std::vector<TouchPoint> contacts_;
    bool disposed_ = false;
};

} // namespace qelmor::app
