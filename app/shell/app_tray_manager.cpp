#include "app/shell/app_tray_manager.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/tasks.h"
#include "app/shell/time_limit.h"
#include "contracts/window_manager.h"
#include "engine/method_channel.h"

#include <QPointer>

#include <stdexcept>

namespace qelmor::app {

namespace {

std::string yesNo(bool value) {
    return value ? "true" : "false";
}

} // namespace

AppTrayManager::AppTrayManager(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

AppTrayManager::~AppTrayManager() {
    if (services_.window != nullptr) services_.window->setEventHandler({});
    if (services_.tray != nullptr) services_.tray->setEventHandler({});
}

// ---- set-up ----

QCoro::Task<void> AppTrayManager::initialize() {
    if (isInitialized_) co_return;
    try {
        if (services_.window == nullptr) throw std::runtime_error("no window service");
        WindowService& window = *services_.window;
        co_await window.ensureInitialized();
        // Named: GCC 12 destroys a braced temporary passed to a coroutine twice.
        const WindowOptions options;
        co_await window.waitUntilReadyToShow(options);
        if (startHidden_) {
            co_await window.hide();
            isWindowVisible_ = false;
            Log::print("开机自启动: 窗口隐藏在托盘中启动");
        } else {
            co_await window.show();
            co_await window.focus();
        }
        co_await window.setTitleBarStyle(contracts::window_manager::kTitleBarNormal, true);
        co_await window.setResizable(true);
        co_await window.setMinimizable(true);
        co_await window.setMaximizable(true);
        co_await window.setPreventClose(true);
        window.setEventHandler([this](const std::string& name) { onWindowEvent(name); });
        spawn(setUpTray(), "tray set-up");
        installDockClickHandler();
        isInitialized_ = true;
        Log::print("系统托盘管理器初始化成功");
    } catch (const std::exception& e) {
        Log::print(std::string("系统托盘管理器初始化失败: ") + e.what());
    }
}

QCoro::Task<void> AppTrayManager::setUpTray() {
    try {
        if (services_.tray == nullptr) throw std::runtime_error("no tray service");
        TrayService& tray = *services_.tray;
        const bool available = co_await guarded(this, tray.isAvailable());
        if (isExiting_) co_return;
        if (!available) {
            // Said once: without a tray the window is never hidden beyond reach.
            Log::warning(
                "⚠️ 桌面没有系统托盘: closing and minimising keep the window in the taskbar");
            throw std::runtime_error("this desktop has no system tray");
        }
        try {
            co_await guarded(this, tray.setIcon(kTrayIconPath));
        } catch (const std::exception& e) {
            Log::print(std::string("托盘图标加载失败，使用系统默认图标: ") + e.what());
        }
        co_await guarded(this, tray.setContextMenu(trayMenu()));
        co_await guarded(this, tray.setToolTip(kToolTip));
        tray.setEventHandler([this](TrayEvent event, const std::string& key) { onTrayEvent(event, key); });
        // From here on hiding goes to the tray.
        hasTray_ = true;
        trayKnown_ = true;
        Log::print("系统托盘初始化成功");
        emit traySetUpEnded();
        co_return;
    } catch (const std::exception& e) {
        Log::print(std::string("系统托盘初始化失败: ") + e.what());
    }
    trayKnown_ = true;
    emit traySetUpEnded();
    co_await bringHiddenWindowWithinReach();
}

QCoro::Task<void> AppTrayManager::bringHiddenWindowWithinReach() {
    // Started hidden on a desktop that has no tray after all: the taskbar
    // is the only way back to the window.
    if (isWindowVisible_ || isExiting_ || services_.window == nullptr) co_return;
    try {
        Log::print("没有系统托盘，窗口最小化到任务栏");
        co_await services_.window->minimize();
        isWindowVisible_ = true;
    } catch (const std::exception& e) {
        Log::print(std::string("显示窗口失败: ") + e.what());
    }
}

void AppTrayManager::installDockClickHandler() {
    if (services_.messenger == nullptr) return;
    dockClick_ = std::make_unique<engine::MethodChannel>(*services_.messenger, kDockClickChannel);
    dockClick_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            Log::print("收到来自 macOS 的方法调用: " + call.method);
            if (call.method == "showWindow") {
                Log::print("Dock 图标被点击，显示窗口");
                spawn(showWindow(), "showWindow");
            } else {
                Log::print("未知的方法调用: " + call.method);
            }
            result->success();
        });
}

// ---- tray menu ----

std::vector<TrayMenuItem> AppTrayManager::trayMenu() const {
    using Kind = TrayMenuItem::Kind;
    auto text = [this](const char* key) { return services_.text ? services_.text(key) : std::string(key); };
    return {
        {"show_window", text(isWindowVisible_ ? "hide_to_tray" : "show_window"), Kind::normal, false},
        {"", "", Kind::separator, true},
        {"about", text("about_app"), Kind::normal, false},
        {"", "", Kind::separator, true},
        {"exit", text("exit_action_exit_app"), Kind::normal, false},
    };
}

QCoro::Task<void> AppTrayManager::rebuildTrayMenu() {
    if (!hasTray_ || services_.tray == nullptr) co_return;
    try {
        co_await services_.tray->setContextMenu(trayMenu());
    } catch (const std::exception& e) {
        Log::print(std::string("更新托盘菜单失败: ") + e.what());
    }
}

void AppTrayManager::rebuildTrayMenuLater() {
    spawn(rebuildTrayMenu(), "tray menu rebuild");
}

// ---- show / hide ----

QCoro::Task<void> AppTrayManager::showWindow() {
    try {
        WindowService& window = *services_.window;
        Log::print("开始显示窗口...");
        const bool visible = co_await window.isVisible();
        const bool minimized = co_await window.isMinimized();
        Log::print("窗口当前状态 - 可见: " + yesNo(visible) + ", 最小化: " + yesNo(minimized));
        if (minimized) {
            co_await window.restore();
            Log::print("窗口已恢复（从最小化状态）");
        }
        co_await window.show();
        co_await window.focus();
        // On top for a moment: in front of every other window, without staying there.
        co_await window.setAlwaysOnTop(true);
        const bool awake = co_await scheduler().sleep(100ms, this);
        if (!awake) co_return;
        co_await window.setAlwaysOnTop(false);
        isWindowVisible_ = true;
        co_await rebuildTrayMenu();
        Log::print("窗口已显示并获得焦点");
    } catch (const std::exception& e) {
        Log::print(std::string("显示窗口失败: ") + e.what());
    }
}

QCoro::Task<void> AppTrayManager::hideWindow() {
    try {
        WindowService& window = *services_.window;
        if (!hasTray_) {
            // Hidden without a tray icon, the window could not be brought back.
            Log::print("没有系统托盘，窗口最小化到任务栏");
            co_await window.minimize();
            co_return;
        }
        Log::print("开始隐藏窗口到托盘...");
        co_await rebuildTrayMenu();
        co_await window.hide();
        isWindowVisible_ = false;
        co_await rebuildTrayMenu();
        Log::print("窗口已隐藏到托盘");
    } catch (const std::exception& e) {
        Log::print(std::string("隐藏窗口失败: ") + e.what());
    }
}

QCoro::Task<void> AppTrayManager::toggleWindow() {
    Log::print(std::string("切换窗口状态，当前状态: ") + (isWindowVisible_ ? "显示" : "隐藏"));
    if (isWindowVisible_) {
        co_await hideWindow();
    } else {
        co_await showWindow();
    }
}

QCoro::Task<void> AppTrayManager::showAbout() {
    try {
        if (!isWindowVisible_) co_await showWindow();
        if (services_.dialogs == nullptr) throw std::runtime_error("no dialogs");
        services_.dialogs->showAboutDialog();
        Log::print("显示关于对话框");
    } catch (const std::exception& e) {
        Log::print(std::string("显示关于对话框失败: ") + e.what());
    }
}

// ---- events ----

void AppTrayManager::onWindowEvent(const std::string& name) {
    namespace event = contracts::window_manager::event;
    if (name == event::kClose) {
        spawn(onCloseEvent(), "window close");
    } else if (name == event::kMinimize) {
        spawn(onMinimizeEvent(), "window minimise");
    } else if (name == event::kFocus || name == event::kMaximize || name == event::kUnmaximize ||
               name == event::kRestore) {
        static const std::map<std::string, std::string> kPrints{
            {event::kFocus, "窗口获得焦点"},
            {event::kMaximize, "窗口最大化"},
            {event::kUnmaximize, "窗口取消最大化"},
            {event::kRestore, "窗口恢复"},
        };
        Log::print(kPrints.at(name));
        isWindowVisible_ = true;
        rebuildTrayMenuLater();
    } else if (name == event::kBlur) {
        Log::print("窗口失去焦点");
    } else if (name == event::kResize) {
        Log::print("窗口大小改变");
    } else if (name == event::kMove) {
        Log::print("窗口位置改变");
    } else if (name == event::kEnterFullScreen) {
        Log::print("窗口进入全屏");
    } else if (name == event::kLeaveFullScreen) {
        Log::print("窗口退出全屏");
    }
}

QCoro::Task<void> AppTrayManager::onCloseEvent() {
    Log::print("窗口关闭事件触发（onWindowClose）");
    if (isExiting_) {
        Log::print("应用正在退出，跳过窗口关闭事件");
        co_return;
    }
    if (isHandlingClose_) {
        Log::print("已在处理关闭事件，跳过");
        co_return;
    }
    co_await handleWindowClose();
}

QCoro::Task<void> AppTrayManager::onMinimizeEvent() {
    Log::print("窗口最小化");
    // Without a tray the minimised window stays in the taskbar.
    if (isHidingOnMinimize_ || !hasTray_) co_return;
    isHidingOnMinimize_ = true;
    co_await hideWindow();
    isHidingOnMinimize_ = false;
}

void AppTrayManager::onTrayEvent(TrayEvent event, const std::string& key) {
    switch (event) {
    case TrayEvent::leftButtonDown:
        Log::print("托盘图标被左键点击，切换窗口显示状态");
        spawn(toggleWindow(), "tray toggle");
        break;
    case TrayEvent::rightButtonDown:
        Log::print("托盘图标被右键点击");
        if (services_.tray != nullptr) spawn(services_.tray->popUpContextMenu(), "tray menu pop-up");
        break;
    case TrayEvent::leftButtonUp:
    case TrayEvent::rightButtonUp:
        break;
    case TrayEvent::menuItemClicked:
        spawn(onTrayMenuItemClick(key), "tray menu click");
        break;
    }
}

QCoro::Task<void> AppTrayManager::onTrayMenuItemClick(std::string key) {
    Log::print("托盘菜单项被点击: " + key);
    if (key == "show_window") {
        Log::print("处理显示/隐藏窗口菜单项");
        co_await toggleWindow();
    } else if (key == "about") {
        Log::print("处理关于菜单项");
        co_await showAbout();
    } else if (key == "exit") {
        Log::print("处理退出菜单项");
        co_await handleTrayExit();
    } else {
        Log::print("未知菜单项: " + key);
    }
}

// ---- close policy ----

QCoro::Task<void> AppTrayManager::handleWindowClose() {
    if (isExiting_ || isHandlingClose_) co_return;
    isHandlingClose_ = true;
    Log::print("开始处理窗口关闭，检查退出行为设置");
    bool ask = false;
    try {
        co_await services_.window->setPreventClose(true);
        ExitActionSettings* settings = services_.settings ? services_.settings() : nullptr;
        if (settings == nullptr) throw std::runtime_error("SettingsController is not registered");
        const ExitAction action = settings->exitAction();
        Log::print("当前退出行为设置: " + std::string(exitActionName(action)));
        switch (action) {
        case ExitAction::exitApp:
            Log::print("设置为退出应用，直接执行");
            co_await runExitSequence();
            break;
        case ExitAction::minimizeToTray:
            Log::print("设置为最小化到托盘，直接执行");
            co_await hideWindow();
            break;
        case ExitAction::askUser:
            Log::print("设置为询问用户，显示确认对话框");
            ask = true;
            break;
        }
    } catch (const std::exception& e) {
        Log::print(std::string("处理窗口关闭事件失败: ") + e.what());
        ask = true;
    }
    if (ask) co_await askUser();
    isHandlingClose_ = false;
}

QCoro::Task<void> AppTrayManager::askUser() {
    CloseDialogResult result;
    bool shown = false;
    try {
        if (services_.closeAllMenus) services_.closeAllMenus();
        if (services_.dialogs == nullptr) throw std::runtime_error("no dialogs");
        result = co_await services_.dialogs->showCloseDialog();
        shown = true;
    } catch (const std::exception& e) {
        Log::print(std::string("显示关闭确认对话框失败: ") + e.what());
    }
    if (!shown) {
        co_await hideWindow();
        co_return;
    }
    // The exit may have begun while the dialog was open (tray Exit): its answer no longer counts.
    if (isExiting_) co_return;
    if (result.remember) {
        if (result.action == CloseAction::cancel) co_return;
        const ExitAction remembered =
            result.action == CloseAction::exitApp ? ExitAction::exitApp : ExitAction::minimizeToTray;
        Log::print("用户选择\"不再提示\"，更新退出行为设置为: " + std::string(exitActionName(remembered)));
        ExitActionSettings* settings = services_.settings ? services_.settings() : nullptr;
        if (settings != nullptr) co_await settings->setExitAction(remembered);
    }
    switch (result.action) {
    case CloseAction::cancel:
        Log::print("用户取消关闭操作");
        co_await showWindow();
        break;
    case CloseAction::exitApp:
        Log::print("用户选择完全退出应用");
        co_await runExitSequence();
        break;
    case CloseAction::minimizeToTray:
        Log::print("用户选择最小化到托盘");
        co_await hideWindow();
        break;
    }
}

// ---- exit ----

QCoro::Task<void> AppTrayManager::handleTrayExit() {
    bool found = false;
    try {
        ExitActionSettings* settings = services_.settings ? services_.settings() : nullptr;
        if (settings == nullptr) throw std::runtime_error("SettingsController is not registered");
        Log::print("托盘菜单退出，当前设置: " + std::string(exitActionName(settings->exitAction())));
        found = true;
    } catch (const std::exception& e) {
        Log::print(std::string("托盘菜单退出失败: ") + e.what());
    }
    // The exit action never changes what the tray's Exit does.
    if (found) {
        co_await runExitSequence();
    } else {
        co_await exitApp();
    }
}

QCoro::Task<void> AppTrayManager::exitApp() {
    co_await runExitSequence();
}

QCoro::Task<void> AppTrayManager::exitStep(QCoro::Task<void> step, Milliseconds limit) {
    try {
        const bool completed = co_await completesWithin(std::move(step), limit);
        if (!completed)
            Log::print("Windows 退出步骤超时或失败: timed out after " + std::to_string(limit.count()) +
                       " ms");
    } catch (const std::exception& e) {
        Log::print(std::string("Windows 退出步骤超时或失败: ") + e.what());
    }
}

namespace {

QCoro::Task<void> failed(std::string what) {
    throw std::runtime_error(what);
    co_return;
}

} // namespace

QCoro::Task<void> AppTrayManager::runExitSequence() {
    if (isExiting_) co_return;
    isExiting_ = true;
    Log::print("开始执行 Windows 快速退出流程...");
    WindowService* window = services_.window;
    TrayService* tray = services_.tray;
    // Each step is named before it is handed on: GCC 12 destroys a task
    // passed to a coroutine straight from a conditional expression twice.
    QCoro::Task<void> allowClose = window ? window->setPreventClose(false) : failed("no window service");
    co_await exitStep(std::move(allowClose), kPreventCloseLimit);
    QCoro::Task<void> removeIcon = tray ? tray->destroy() : failed("no tray service");
    co_await exitStep(std::move(removeIcon), kTrayDestroyLimit);
    QCoro::Task<void> closeWindow = window ? window->destroy() : failed("no window service");
    co_await exitStep(std::move(closeWindow), kWindowDestroyLimit);
    if (services_.endProcess) services_.endProcess(0);
}

} // namespace qelmor::app
