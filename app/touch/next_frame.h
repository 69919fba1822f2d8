#pragma once

#include <functional>

namespace qelmor::app {

// Runs `callback` once on the UI thread after the app window's next frame
// (and asks for that frame). Without a Qt Quick window it runs on the next
// turn of the event loop.
void afterNextAppFrame(std::function<void()> callback);

} // namespace qelmor::app
