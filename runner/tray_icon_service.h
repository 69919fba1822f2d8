#pragma once

#include "app/shell/shell_services.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "runner/logic/plugin_registration.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QPlatformMenu;
class QPlatformMenuItem;
class QPlatformSystemTrayIcon;
class QWindow;
QT_END_NAMESPACE

namespace qelmor::testing {
struct TrayIconServiceTestApi;
}

namespace qelmor::runner {

// The tray-icon service: the notification-area icon with its menu, on
// channel "shell/tray_icon". Lives on the UI thread. Built on Qt's platform
// tray and native menus (no widgets): the notification area on Windows, a
// StatusNotifierItem with an exported D-Bus menu on Linux desktops that host
// one; "isAvailable" says false elsewhere (offscreen, no host, XEmbed-only trays).
class TrayIconService final : public QObject {
    Q_OBJECT
public:
    explicit TrayIconService(engine::TaskRunner& uiRunner, QObject* parent = nullptr);
    ~TrayIconService() override;

    PluginRegistration registration();

    // How long the desktop's tray host (the StatusNotifierWatcher) may take
    // to say whether it hosts icons: D-Bus's own default reply timeout.
    static constexpr int kHostReplyTimeoutMs = 25000;

    // Whether the icon is in the desktop's notification area now: on Windows
    // the shell is asked; elsewhere, whether it was handed to the platform.
    bool iconShown() const;

private:
    friend struct testing::TrayIconServiceTestApi;
    struct MenuEntry {
        std::string key; // empty for a separator
        std::unique_ptr<QPlatformMenuItem> item;
    };

    static std::unique_ptr<QPlatformSystemTrayIcon> makeIcon();
    void handle(const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> result);
    // Answers "isAvailable" once known, without waiting on the UI thread.
    void answerAvailability(std::shared_ptr<engine::MethodResult> result);
    void askTrayHost();
    void ensureIcon();
    void installIcon();
    void setMenu(const engine::EncodableValue& arguments);
    void buildMenu();
    void releaseMenu();
    void popUpMenu();
    void showMenuAtCursor();
    void destroyIcon();
    void sendEvent(const char* method, const std::string& key = {});

    engine::TaskRunner& uiRunner_;
    std::optional<engine::MethodChannel> events_;
    // Whether the tray host said it hosts icons; unset until it answered.
    std::optional<bool> hostAvailable_;
    bool askingHost_ = false;
    std::vector<std::shared_ptr<engine::MethodResult>> availabilityWaiters_;
    // Where relative icon paths are found: the app's asset bundle.
    const QString assetRoot_ = QStringLiteral(":/qt/qml/Qelmor");
    std::unique_ptr<QPlatformSystemTrayIcon> icon_;
    bool installed_ = false;
    QIcon image_;
    QString toolTip_;
    // What the app asked for, kept so the platform menu can be (re)built
    // whenever the platform can make one.
    std::vector<app::TrayMenuItem> items_;
    bool menuSet_ = false;
    std::unique_ptr<QPlatformMenu> menu_;
    bool menuIsTheIcons_ = false;
    std::vector<MenuEntry> entries_;
    // The owner of the pop-up menu on Windows: a window of the service's own,
    // never shown, that receives the menu's WM_COMMAND.
    std::unique_ptr<QWindow> menuOwner_;
    bool popUpOpen_ = false;
    struct Retired {
        std::unique_ptr<QPlatformMenu> menu;
        std::vector<MenuEntry> entries;
        std::unique_ptr<QWindow> owner;
    } retired_;
};

} // namespace qelmor::runner
