#pragma once

#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "runner/logic/plugin_registration.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class QMenu;

namespace qelmor::runner {

// The tray-icon service: the notification-area icon with its menu, on
// channel "shell/tray_icon". Lives on the UI thread; needs a QApplication
// (the menu is a widget) and a desktop with a notification area, and says
// so through "isAvailable" otherwise.
class TrayIconService final : public QObject {
    Q_OBJECT
public:
    explicit TrayIconService(engine::TaskRunner& uiRunner, QObject* parent = nullptr);
    ~TrayIconService() override;

    PluginRegistration registration();

    // Where relative icon paths are found: the app's asset bundle.
    void setAssetRoot(QString root) { assetRoot_ = std::move(root); }

    static bool available();

    // For tests and screenshots: the icon and its menu while they exist.
    QSystemTrayIcon* icon() const { return icon_.get(); }
    QMenu* menu() const { return menu_.get(); }

private:
    void handle(const engine::MethodCall& call, engine::MethodResult& result);
    void ensureIcon();
    void setMenu(const engine::EncodableValue& arguments);
    void popUpMenu();
    void destroyIcon();
    void sendEvent(const char* method, const std::string& key = {});

    engine::TaskRunner& uiRunner_;
    std::optional<engine::MethodChannel> events_;
    QString assetRoot_ = QStringLiteral(":/qt/qml/Qelmor");
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
};

} // namespace qelmor::runner
