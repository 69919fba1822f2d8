#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QQuickView;

namespace qelmor::app {

class AppRoot;

// Loads TouchApp into `view` (offscreen when the platform is) on `root`,
// sized and shown, and waits for its first frame. Returns an error text,
// empty on success. The view must go before the root.
QString loadTouchApp(QQuickView& view, AppRoot& root, QSize size);

// Processes events until `done` holds or `timeoutMs` of real time passed;
// returns whether it holds. For tools and UI tests: waits for a condition,
// never for a fixed time.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A preference store in a temporary folder, installed for Sp while it lives,
// so renders and UI tests never read or change the user's preferences.
class ScratchPreferences {
public:
    ScratchPreferences();
    ~ScratchPreferences();
    ScratchPreferences(const ScratchPreferences&) = delete;
    ScratchPreferences& operator=(const ScratchPreferences&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// For the environment of offscreen renders: software scene graph, offscreen
// platform unless a display is asked for.
void prepareOffscreenEnvironment();

} // namespace qelmor::app
