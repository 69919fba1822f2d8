#include "runner/tray_icon_service.h"

#include "app/shell/shell_channels.h"
#include "runner/gui_thread_channel.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QStyle>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the SDK's macros
#endif
#include <windows.h>
#endif

namespace qelmor::runner {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
namespace channels = app::shell_channels;

QString stringField(const EncodableValue& arguments, const char* key) {
    const auto* map = arguments.getIf<EncodableMap>();
    if (map == nullptr) return {};
    auto it = map->find(EncodableValue(key));
    const auto* text = it == map->end() ? nullptr : it->second.getIf<std::string>();
    return text != nullptr ? QString::fromStdString(*text) : QString();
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

bool TrayIconService::available() {
    // The menu is a widget: without a QApplication there can be no tray.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

PluginRegistration TrayIconService::registration() {
    return [this](engine::PluginRegistrar& registrar) {
        events_.emplace(registrar.messenger(), channels::kTrayIcon);
        registrar.addPlugin(std::make_unique<UiThreadChannel>(
            registrar.messenger(), channels::kTrayIcon, uiRunner_, this,
            [this](const engine::MethodCall& call, engine::MethodResult& result) { handle(call, result); }));
    };
}

void TrayIconService::sendEvent(const char* method, const std::string& key) {
    if (!events_) return;
    EncodableValue arguments;
    if (!key.empty()) arguments = EncodableMap{{EncodableValue("key"), EncodableValue(key)}};
    events_->invokeMethod(method, arguments);
}

void TrayIconService::ensureIcon() {
    if (icon_) return;
    if (!available()) throw std::runtime_error("this desktop has no system tray");
    icon_ = std::make_unique<QSystemTrayIcon>();
    // Qt shows no icon without an image: the platform's default until one is set.
    icon_->setIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    // Qt reports clicks, not button transitions: each click is a down and an up.
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The second click of a quick pair arrives as a double click: still a click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            sendEvent(channels::kTrayMouseDown);
            sendEvent(channels::kTrayMouseUp);
        } else if (reason == QSystemTrayIcon::Context) {
            sendEvent(channels::kTrayRightMouseDown);
            sendEvent(channels::kTrayRightMouseUp);
        }
    });
}

void TrayIconService::setMenu(const EncodableValue& arguments) {
    const std::vector<app::TrayMenuItem> items = app::TrayIconChannel::decodeMenu(arguments);
    if (!menu_) menu_ = std::make_unique<QMenu>();
    // The same items relabelled (after a show or hide, or a language change)
    // are updated in place: a menu open at that moment keeps its actions, so
    // the click the user is making still lands.
    const QList<QAction*> current = menu_->actions();
    bool sameItems = current.size() == static_cast<qsizetype>(items.size());
    for (std::size_t i = 0; sameItems && i < items.size(); ++i) {
        const bool separator = items[i].kind == app::TrayMenuItem::Kind::separator;
        sameItems = separator ? current[i]->isSeparator()
                              : current[i]->objectName() ==
                                    QStringLiteral("trayMenu_") + QString::fromStdString(items[i].key);
    }
    if (sameItems) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].kind != app::TrayMenuItem::Kind::separator)
                current[i]->setText(QString::fromStdString(items[i].label));
            current[i]->setEnabled(!items[i].disabled);
        }
        return;
    }
    menu_->clear();
    for (const app::TrayMenuItem& item : items) {
        if (item.kind == app::TrayMenuItem::Kind::separator) {
            menu_->addSeparator()->setEnabled(!item.disabled);
            continue;
        }
        QAction* action = menu_->addAction(QString::fromStdString(item.label));
        action->setObjectName(QStringLiteral("trayMenu_") + QString::fromStdString(item.key));
        action->setEnabled(!item.disabled);
        connect(action, &QAction::triggered, this,
                [this, key = item.key] { sendEvent(channels::kTrayMenuItemClick, key); });
    }
}

void TrayIconService::popUpMenu() {
    if (!menu_) throw std::runtime_error("the tray menu has not been set");
    menu_->popup(QCursor::pos());
    menu_->activateWindow();
#ifdef Q_OS_WIN
    // A menu of a background process stays open after a click elsewhere
    // unless its window is in the foreground first (TrackPopupMenu's rule).
    ::SetForegroundWindow(reinterpret_cast<HWND>(menu_->winId()));
#endif
}

void TrayIconService::destroyIcon() {
    if (icon_) icon_->hide();
    icon_.reset();
    menu_.reset();
}

void TrayIconService::handle(const engine::MethodCall& call, engine::MethodResult& result) {
    const std::string& method = call.method;
    try {
        if (method == "isAvailable") {
            result.success(EncodableValue(available()));
        } else if (method == "setIcon") {
            ensureIcon();
            QString path = stringField(call.arguments, "iconPath");
            if (QDir::isRelativePath(path)) path = assetRoot_ + QLatin1Char('/') + path;
            const QIcon image(path);
            const bool loaded = !image.availableSizes().isEmpty() || !image.pixmap(16, 16).isNull();
            icon_->show();
            if (!loaded) {
                result.error("icon_not_loaded", "cannot load " + path.toStdString());
                return;
            }
            icon_->setIcon(image);
            result.success();
        } else if (method == "setToolTip") {
            ensureIcon();
            icon_->setToolTip(stringField(call.arguments, "toolTip"));
            result.success();
        } else if (method == "setContextMenu") {
            setMenu(call.arguments);
            result.success();
        } else if (method == "popUpContextMenu") {
            popUpMenu();
            result.success();
        } else if (method == "destroy") {
            destroyIcon();
            result.success();
        } else {
            result.notImplemented();
        }
    } catch (const std::exception& e) {
        result.error("tray_failed", method + ": " + e.what());
    }
}

} // namespace qelmor::runner
