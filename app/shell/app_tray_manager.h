#pragma once

#include "app/core/scheduler.h"
#include "app/shell/exit_policy.h"
#include "app/shell/shell_services.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace qelmor::engine {
class BinaryMessenger;
class MethodChannel;
} // namespace qelmor::engine

namespace qelmor::app {

// The main window's behaviour and the tray icon: set-up, show/hide/toggle,
// window and tray events, the tray menu, the close policy and the exit
// sequence. One per run, owned by the composition root (AppRoot).
class AppTrayManager : public QObject {
    Q_OBJECT
public:
    struct Services {
        WindowService* window = nullptr;
        TrayService* tray = nullptr;
        ShellDialogPresenter* dialogs = nullptr;
        // The registered settings controller; nullptr when there is none yet.
        std::function<ExitActionSettings*()> settings;
        // Closes every open dropdown menu of the app.
        std::function<void()> closeAllMenus;
        // A catalogue text of the current UI language (the tray menu's labels).
        std::function<std::string(const char* key)> text;
        // Ends the process with the exit code.
        std::function<void(int)> endProcess;
        // Serves "com.qelmor.desktop/dock_click" when set.
        engine::BinaryMessenger* messenger = nullptr;
    };

    static constexpr const char* kTrayIconPath = "assets/images/app_icon.ico";
    static constexpr const char* kToolTip = "Qelmor";
    static constexpr const char* kDockClickChannel = "com.qelmor.desktop/dock_click";
    // Limits of the exit steps.
    static constexpr Milliseconds kPreventCloseLimit{200};
    static constexpr Milliseconds kTrayDestroyLimit{300};
    static constexpr Milliseconds kWindowDestroyLimit{300};

    explicit AppTrayManager(Services services, QObject* parent = nullptr);
    ~AppTrayManager() override;

    // Started by auto start: the window stays hidden and the tray icon is
    // the way to it (or, on a desktop without a tray, the taskbar: the
    // window is then shown minimised). Before initialize().
    void setStartHidden(bool hidden) { startHidden_ = hidden; }
    bool startsHidden() const { return startHidden_; }

    // Sets the window up and shows it (unless started hidden). The tray is
    // set up alongside, not awaited: its host is another process, and
    // nothing at start-up waits on one. Until it answers, the window
    // behaves as on a desktop without a tray.
    QCoro::Task<void> initialize();
    QCoro::Task<void> showWindow();
    QCoro::Task<void> hideWindow();
    QCoro::Task<void> toggleWindow();
    QCoro::Task<void> showAbout();
    QCoro::Task<void> handleWindowClose();
    QCoro::Task<void> handleTrayExit();
    QCoro::Task<void> exitApp();
    QCoro::Task<void> onTrayMenuItemClick(std::string key);

    // Events as the services deliver them.
    void onWindowEvent(const std::string& eventName);
    void onTrayEvent(TrayEvent event, const std::string& key);

    // The tray menu for the current state and language.
    std::vector<TrayMenuItem> trayMenu() const;

    bool isInitialized() const { return isInitialized_; }
    bool isWindowVisible() const { return isWindowVisible_; }
    bool isHandlingClose() const { return isHandlingClose_; }
    bool isHidingOnMinimize() const { return isHidingOnMinimize_; }
    bool isExiting() const { return isExiting_; }
    // False on a desktop without a notification area, and until its host
    // has answered: hiding then minimises.
    bool hasTray() const { return hasTray_; }
    // The tray's set-up has ended (with or without a tray).
    bool trayKnown() const { return trayKnown_; }

signals:
    // The tray's set-up has ended, with or without a tray (trayKnown()).
    void traySetUpEnded();

private:
    QCoro::Task<void> setUpTray();
    QCoro::Task<void> bringHiddenWindowWithinReach();
    QCoro::Task<void> rebuildTrayMenu();
    QCoro::Task<void> onCloseEvent();
    QCoro::Task<void> onMinimizeEvent();
    QCoro::Task<void> askUser();
    QCoro::Task<void> runExitSequence();
    QCoro::Task<void> exitStep(QCoro::Task<void> step, Milliseconds limit);
    void installDockClickHandler();
    void rebuildTrayMenuLater();

    Services services_;
    std::unique_ptr<engine::MethodChannel> dockClick_;
    bool isInitialized_ = false;
    bool isWindowVisible_ = true;
    bool isHandlingClose_ = false;
    bool isHidingOnMinimize_ = false;
    bool isExiting_ = false;
    bool hasTray_ = false;
    bool trayKnown_ = false;
    bool startHidden_ = false;
};

} // namespace qelmor::app
