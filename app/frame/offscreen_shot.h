#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QQuickView;

namespace qelmor::app {

// What to render: a route of the root view in a locale at a view size, with
// the listed displays' vendor ids as the navigation sees them.
struct ShotRequest {
    QString route = QStringLiteral("/home");
    QString locale = QStringLiteral("en");
    QSize size{1200, 800};
    std::optional<int> homePage; // SettingsPageType to select first
    std::vector<std::optional<int64_t>> displayVendorIds;
};

// The vendor ids of a named set of displays: "laptop", "companion",
// "portrait", joined with "+". Unknown names give nullopt.
std::optional<std::vector<std::optional<int64_t>>> displayWorld(const QString& names);

// Loads TouchApp into `view` (offscreen when the platform is), sized, shown,
// and waits for its first frame. Returns an error text, empty on success.
QString loadTouchApp(QQuickView& view, QSize size);

// The whole frame rendered offscreen; a null image and `error` set on failure.
QImage renderShot(const ShotRequest& request, QString* error = nullptr);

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
