#include "runner/tray_icon_service.h"

#include "app/channels/shell_api.h"
#include "contracts/tray_icon.h"
#include "runner/gui_thread_channel.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>

#ifdef QELMOR_TRAY_OVER_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the SDK's macros
#endif
#include <windows.h>

#include <cwchar>
#include <shellapi.h>
#endif

namespace qelmor::runner {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
namespace contract = contracts::tray_icon;

QString stringField(const EncodableValue& arguments, const char* key) {
    const auto* map = arguments.getIf<EncodableMap>();
    if (map == nullptr) return {};
    auto it = map->find(EncodableValue(key));
    const auto* text = it == map->end() ? nullptr : it->second.getIf<std::string>();
    return text != nullptr ? QString::fromStdString(*text) : QString();
}

bool loaded(const QIcon& image) {
    return !image.availableSizes().isEmpty() || !image.pixmap(16, 16).isNull();
}

// The image the icon has until the app's own loads: the program's icon from
// the bundle, or, should that fail too, a plain square (a platform tray
// shows nothing for an icon without an image, and a hidden window would then
// be out of reach).
QIcon placeholderImage() {
    QIcon bundled(QStringLiteral(":/qt/qml/Qelmor/assets/images/app_icon.ico"));
    if (loaded(bundled)) return bundled;
    QPixmap square(32, 32);
    square.fill(QColor(0x2f, 0x6f, 0xeb));
    return QIcon(square);
}

#ifdef Q_OS_WIN
// Qt's platform icon belongs to a hidden window of Qt's own, with this title,
// as icon 0 (Qt 6.4's Windows tray).
BOOL CALLBACK findQtTrayWindow(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t title[64] = {};
    if (process != GetCurrentProcessId() || GetWindowTextW(window, title, 64) == 0 ||
        std::wcscmp(title, L"QTrayIconMessageWindow") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}
#endif

QPlatformTheme* platformTheme() {
    return QGuiApplication::instance() != nullptr ? QGuiApplicationPrivate::platformTheme() : nullptr;
}

} // namespace

TrayIconService::TrayIconService(engine::TaskRunner& uiRunner, QObject* parent)
    : QObject(parent), uiRunner_(uiRunner) {
    // The icon leaves the notification area while the event loop still runs,
    // not during the program's tear-down.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &TrayIconService::destroyIcon);
}

TrayIconService::~TrayIconService() {
    destroyIcon();
}

// The platform's icon, or none where this desktop has no tray for it. On
// Linux Qt asks the tray host with blocking D-Bus calls: called only once
// the host has answered the service's own asynchronous question.
std::unique_ptr<QPlatformSystemTrayIcon> TrayIconService::makeIcon() {
    // Offscreen runs are headless: an icon there would be out of anyone's reach.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return nullptr;
    QPlatformTheme* theme = platformTheme();
    if (theme == nullptr) return nullptr;
    // On Linux the theme makes an icon only while a StatusNotifierItem host was
    // on the session bus when first asked (Qt checks that once per process);
    // the icon then asks the bus again.
    std::unique_ptr<QPlatformSystemTrayIcon> icon(theme->createPlatformSystemTrayIcon());
    if (icon == nullptr || !icon->isSystemTrayAvailable()) return nullptr;
    return icon;
}

void TrayIconService::answerAvailability(std::shared_ptr<engine::MethodResult> result) {
    if (icon_) {
        result->success(EncodableValue(icon_->isSystemTrayAvailable()));
        return;
    }
#ifdef QELMOR_TRAY_OVER_DBUS
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && !hostAvailable_) {
        availabilityWaiters_.push_back(std::move(result));
        askTrayHost();
        return;
    }
    if (hostAvailable_ == false) {
        result->success(EncodableValue(false));
        return;
    }
#endif
    // The icon made for the answer is the one the app then sets up.
    try {
        ensureIcon();
    } catch (const std::exception&) {
        result->success(EncodableValue(false));
        return;
    }
    result->success(EncodableValue(icon_->isSystemTrayAvailable()));
}

// The StatusNotifierWatcher's IsStatusNotifierHostRegistered property
// (the freedesktop.org StatusNotifierItem protocol), asked asynchronously:
// a host that is slow or never answers holds nothing but this question.
// No owner of the name is answered by the bus at once.
void TrayIconService::askTrayHost() {
#ifdef QELMOR_TRAY_OVER_DBUS
    if (askingHost_) return;
    askingHost_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto finish = [this](bool available) {
        askingHost_ = false;
        hostAvailable_ = available;
        std::vector<std::shared_ptr<engine::MethodResult>> waiters;
        waiters.swap(availabilityWaiters_);
        for (const auto& waiter : waiters)
            answerAvailability(waiter);
    };
    if (!bus.isConnected()) {
        finish(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, kHostReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [finish](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        call->deleteLater();
        finish(!reply.isError() && reply.value().variant().toBool());
    });
#endif
}

bool TrayIconService::iconShown() const {
    if (!icon_ || !installed_) return false;
#ifdef Q_OS_WIN
    HWND trayWindow = nullptr;
    EnumWindows(findQtTrayWindow, reinterpret_cast<LPARAM>(&trayWindow));
    if (trayWindow == nullptr) return false;
    // The shell accepts an empty modification only of an icon it holds.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = trayWindow;
    data.uID = 0;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
#else
    return true;
#endif
}

PluginRegistration TrayIconService::registration() {
    return [this](engine::PluginRegistrar& registrar) {
        events_.emplace(registrar.messenger(), contract::kChannel);
        registrar.addPlugin(std::make_unique<UiThreadChannel>(
            registrar.messenger(), contract::kChannel, uiRunner_, this,
            UiThreadChannel::DeferringHandler(
                [this](const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> result) {
                    handle(call, std::move(result));
                })));
    };
}

void TrayIconService::sendEvent(const char* method, const std::string& key) {
    if (!events_) return;
    EncodableValue arguments;
    if (!key.empty()) arguments = EncodableMap{{EncodableValue(contract::key::kKey), EncodableValue(key)}};
    events_->invokeMethod(method, arguments);
}

void TrayIconService::ensureIcon() {
    if (icon_) return;
#ifdef QELMOR_TRAY_OVER_DBUS
    // Only a host that has answered is asked again, by Qt, synchronously.
    if (hostAvailable_ == false) throw std::runtime_error("this desktop has no system tray");
    if (!hostAvailable_) throw std::runtime_error("the desktop's tray host has not answered yet");
#endif
    icon_ = makeIcon();
    if (!icon_) throw std::runtime_error("this desktop has no system tray");
    image_ = placeholderImage();
    // Qt reports clicks, not button transitions: each click is a down and an up.
    connect(icon_.get(), &QPlatformSystemTrayIcon::activated, this,
            [this](QPlatformSystemTrayIcon::ActivationReason reason) {
                // The second click of a quick pair arrives as a double click: still a click.
                if (reason == QPlatformSystemTrayIcon::Trigger ||
                    reason == QPlatformSystemTrayIcon::DoubleClick) {
                    sendEvent(contract::method::kOnMouseDown);
                    sendEvent(contract::method::kOnMouseUp);
                } else if (reason == QPlatformSystemTrayIcon::Context) {
                    sendEvent(contract::method::kOnRightMouseDown);
                    sendEvent(contract::method::kOnRightMouseUp);
                }
            });
    // On Linux the menu comes from the icon: one set before can be built now.
    if (menuSet_ && !menu_) buildMenu();
}

// Shown at the first image, as Qt's own tray icon does on show(): the
// platform registers it (Windows: NIM_ADD once it has an image; Linux: with
// the StatusNotifierWatcher), then gets its menu, image and tool tip.
void TrayIconService::installIcon() {
    if (!installed_) {
        icon_->init();
        installed_ = true;
        if (menu_ && menuIsTheIcons_) icon_->updateMenu(menu_.get());
        icon_->updateToolTip(toolTip_);
    }
    icon_->updateIcon(image_);
}

void TrayIconService::setMenu(const EncodableValue& arguments) {
    std::vector<app::TrayMenuItem> items = app::TrayIconApi::decodeMenu(arguments);
    // The same items relabelled (after a show or hide, or a language change)
    // are updated in place: a menu open at that moment keeps its items, so
    // the click the user is making still lands.
    bool sameItems = menu_ != nullptr && entries_.size() == items.size();
    for (std::size_t i = 0; sameItems && i < items.size(); ++i) {
        const bool separator = items[i].kind == app::TrayMenuItem::Kind::separator;
        sameItems =
            separator ? entries_[i].key.empty() : !items[i].key.empty() && entries_[i].key == items[i].key;
    }
    items_ = std::move(items);
    menuSet_ = true;
    if (!sameItems) {
        buildMenu();
        return;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QPlatformMenuItem* item = entries_[i].item.get();
        if (!entries_[i].key.empty()) item->setText(QString::fromStdString(items_[i].label));
        item->setEnabled(!items_[i].disabled);
        menu_->syncMenuItem(item);
    }
}

// The platform's native menu. On Windows a pop-up menu of the service's own
// (the theme's native menu), not the icon's: the platform pops an icon's own
// menu on every right click by itself, and the app asks for the menu on the
// right button as well, which would show it twice; so the service shows its
// menu on that request only. On Linux the icon's D-Bus menu, exported with
// the item for the host to show (so only once there is an icon).
void TrayIconService::buildMenu() {
    if (!menu_) {
#ifdef Q_OS_WIN
        if (QPlatformTheme* theme = platformTheme()) menu_.reset(theme->createPlatformMenu());
        menuIsTheIcons_ = false;
#else
        if (icon_) menu_.reset(icon_->createMenu());
        menuIsTheIcons_ = true;
#endif
        if (!menu_) return;
        if (menuIsTheIcons_ && installed_) icon_->updateMenu(menu_.get());
    }
    for (MenuEntry& entry : entries_)
        menu_->removeMenuItem(entry.item.get());
    entries_.clear();
    quintptr tag = 0;
    for (const app::TrayMenuItem& wanted : items_) {
        std::unique_ptr<QPlatformMenuItem> item(menu_->createMenuItem());
        if (!item) throw std::runtime_error("the platform cannot make a menu item");
        const bool separator = wanted.kind == app::TrayMenuItem::Kind::separator;
        item->setTag(++tag);
        item->setIsSeparator(separator);
        if (!separator) item->setText(QString::fromStdString(wanted.label));
        item->setEnabled(!wanted.disabled);
        item->setVisible(true);
        if (!separator)
            connect(item.get(), &QPlatformMenuItem::activated, this,
                    [this, key = wanted.key] { sendEvent(contract::method::kOnMenuItemClick, key); });
        menu_->insertMenuItem(item.get(), nullptr);
        entries_.push_back({separator ? std::string() : wanted.key, std::move(item)});
    }
}

void TrayIconService::releaseMenu() {
    if (menu_) {
        for (MenuEntry& entry : entries_)
            menu_->removeMenuItem(entry.item.get());
    }
    if (popUpOpen_ && !retired_.menu) {
        // Asked while the pop-up's own loop runs: the menu it shows is freed
        // once that returns.
        retired_.menu = std::move(menu_);
        retired_.entries = std::move(entries_);
        retired_.owner = std::move(menuOwner_);
    }
    entries_.clear();
    menu_.reset();
    // Its native window goes with it.
    menuOwner_.reset();
}

void TrayIconService::popUpMenu() {
    if (!menuSet_) throw std::runtime_error("the tray menu has not been set");
#ifdef Q_OS_WIN
    // TrackPopupMenu keeps the UI thread in its loop until the menu closes:
    // the request is answered first and the menu shown just after.
    QMetaObject::invokeMethod(this, &TrayIconService::showMenuAtCursor, Qt::QueuedConnection);
#endif
    // Linux: the StatusNotifierItem host shows the exported menu on its own
    // right click; no program can open it there, so the request only succeeds.
}

void TrayIconService::showMenuAtCursor() {
#ifdef Q_OS_WIN
    if (!menu_) return;
    if (!menuOwner_) {
        menuOwner_ = std::make_unique<QWindow>();
        menuOwner_->setFlags(Qt::Tool | Qt::FramelessWindowHint);
        menuOwner_->create();
    }
    const HWND owner = reinterpret_cast<HWND>(menuOwner_->winId());
    POINT cursor{};
    if (GetCursorPos(&cursor) == FALSE || ScreenToClient(owner, &cursor) == FALSE) return;
    // A menu of a background process stays open after a click elsewhere
    // unless its window is in the foreground first (TrackPopupMenu's rule for
    // notification-icon menus).
    ::SetForegroundWindow(owner);
    // Native pixels relative to the owner, as the platform menu takes them.
    popUpOpen_ = true;
    menu_->showPopup(menuOwner_.get(), QRect(cursor.x, cursor.y, 1, 1), nullptr);
    popUpOpen_ = false;
    // The task switch the menu needs to work the next time (TrackPopupMenu's remarks).
    ::PostMessageW(owner, WM_NULL, 0, 0);
    retired_ = {};
#endif
}

void TrayIconService::destroyIcon() {
    if (icon_ && installed_) icon_->cleanup();
    installed_ = false;
    // The menu goes before the icon: a D-Bus menu's objects are unregistered
    // by the icon's clean-up above, and the icon never owns it.
    releaseMenu();
    icon_.reset();
    items_.clear();
    menuSet_ = false;
    image_ = QIcon();
    toolTip_.clear();
}

void TrayIconService::handle(const engine::MethodCall& call, std::shared_ptr<engine::MethodResult> answer) {
    const std::string& method = call.method;
    engine::MethodResult& result = *answer;
    try {
        if (method == contract::method::kIsAvailable) {
            answerAvailability(answer);
        } else if (method == contract::method::kSetIcon) {
            ensureIcon();
            QString path = stringField(call.arguments, contract::key::kIconPath);
            if (QDir::isRelativePath(path)) path = assetRoot_ + QLatin1Char('/') + path;
            const QIcon image(path);
            const bool found = loaded(image);
            if (found) image_ = image;
            installIcon();
            if (!found) {
                result.error(contract::error::kIconNotLoaded, "cannot load " + path.toStdString());
                return;
            }
            result.success();
        } else if (method == contract::method::kSetToolTip) {
            ensureIcon();
            toolTip_ = stringField(call.arguments, contract::key::kToolTip);
            if (installed_) icon_->updateToolTip(toolTip_);
            result.success();
        } else if (method == contract::method::kSetContextMenu) {
            setMenu(call.arguments);
            result.success();
        } else if (method == contract::method::kPopUpContextMenu) {
            popUpMenu();
            result.success();
        } else if (method == contract::method::kDestroy) {
            destroyIcon();
            result.success();
        } else {
            result.notImplemented();
        }
    } catch (const std::exception& e) {
        result.error(contract::error::kTrayFailed, method + ": " + e.what());
    }
}

} // namespace qelmor::runner
