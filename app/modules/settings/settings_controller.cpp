/*
 * Loads the app's preferences and version information, applies the user's changes and announces
 * them through update(). onInit starts load, which runs two coroutines; each catches standard
 * exceptions itself, so a failure in one does not stop the other. The exit action and first-launch
 * flag are kept through Sp, while auto start is read and changed through the AutoStart reference
 * and not stored here. The entry points for the page return no result: failures end in the log,
 * and for auto start and feedback also in a toast.
 */
#include "app/modules/settings/settings_controller.h"

#include "app/core/device_utils.h"
#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/app_pages.h"
#include "app/frame/simple_toast.h"

#include <QQmlEngine>

#include <stdexcept>

namespace qelmor::app {

SettingsController::SettingsController(AutoStart& autoStart, QObject* parent)
    : Controller(parent), autoStart_(autoStart) {}

SettingsController::~SettingsController() = default;

// Does not wait for the reads: until they finish, the getters return the members' initial values.
void SettingsController::onInit() {
    spawn(load(), "SettingsController load");
}

QCoro::Task<void> SettingsController::load() {
    // Both start at once (tasks run eagerly to their first wait).
    QCoro::Task<void> settings = loadSettings();
    QCoro::Task<void> appInfo = loadAppInfo();
    co_await std::move(settings);
    co_await std::move(appInfo);
}

QCoro::Task<void> SettingsController::loadSettings() {
    try {
        const std::optional<int64_t> stored = co_await guarded(this, Sp::getInt(sp_keys::kExitAction));
        // A missing value takes the same path as a stored 0.
        exitAction_ = exitActionFromValue(stored.value_or(0));
        const std::optional<bool> firstLaunch = co_await guarded(this, Sp::getBool(sp_keys::kIsFirstLaunch));
        // A store that was there but damaged is no first launch: the key may
        // be what was lost, and the user's auto-start choice stands.
        const bool damagedStore = !firstLaunch && Sp::storeWasDamaged();
        if (damagedStore) {
            isAutoStartEnabled_ = autoStart_.isEnabled();
            co_await guarded(this, Sp::setBool(sp_keys::kIsFirstLaunch, false));
        } else if (firstLaunch.value_or(true)) {
            // Reached when the flag is true, or absent from an undamaged store. The inner try
            // keeps an exception from enable() out of the outer catch, so the flag is still
            // written below.
            Log::info("首次启动，启用开机自启动...");
            try {
                if (autoStart_.enable()) {
                    isAutoStartEnabled_ = true;
                    Log::info("✅ 开机自启动已默认启用");
                } else {
                    isAutoStartEnabled_ = false;
                    Log::warning("⚠️ 开机自启动启用失败，可能需要用户手动授权");
                }
            } catch (const std::exception& e) {
                isAutoStartEnabled_ = false;
                Log::error(std::string("启用开机自启动时发生错误: ") + e.what());
            }
            // Written after a refused or throwing enable() too. Once it is stored, later starts
            // take the last branch, which reads the auto-start state without changing it.
            co_await guarded(this, Sp::setBool(sp_keys::kIsFirstLaunch, false));
        } else {
            isAutoStartEnabled_ = autoStart_.isEnabled();
        }
    } catch (const std::exception& e) {
        Log::error(std::string("加载设置失败: ") + e.what());
    }
    // Set after a failed load as well: loaded() tells that the attempt has ended, not that values
    // were read.
    settingsLoaded_ = true;
    update();
}

QCoro::Task<void> SettingsController::loadAppInfo() {
    try {
        const DeviceUtils::AppInfo info = co_await guarded(this, DeviceUtils::getAppInfo());
        // A missing key gives a placeholder for that one text, whereas an exception from
        // getAppInfo reaches the catch, which empties both.
        auto entry = [&info](const char* key) -> std::optional<std::string> {
            auto it = info.find(key);
            if (it == info.end()) return std::nullopt;
            return it->second;
        };
        appVersion_ = QString::fromStdString(entry("version").value_or("未知版本"));
        appBuildNumber_ = QString::fromStdString(entry("buildNumber").value_or("未知构建号"));
        Log::info("应用版本信息加载成功: v" + appVersion_.toStdString() + " (Build " +
                  appBuildNumber_.toStdString() + ")");
    } catch (const std::exception& e) {
        Log::error(std::string("加载应用版本信息失败: ") + e.what());
        // With an empty version, versionDisplay() is just "v".
        appVersion_.clear();
        appBuildNumber_.clear();
    }
    appInfoLoaded_ = true;
    update();
}

QCoro::Task<void> SettingsController::setExitAction(ExitAction action) {
    // Assigned before the write is awaited, so exitAction() gives the new action at once and
    // chooseExitAction compares the next choice with it.
    exitAction_ = action;
    const int value = static_cast<int>(action);
    try {
        const bool stored = co_await guarded(this, Sp::setInt(sp_keys::kExitAction, value));
        // A false result is thrown so that it is logged the same way as an exception from the
        // store.
        if (!stored) throw std::runtime_error("the preference store did not keep it");
    } catch (const std::exception& e) {
        // The new action stays in effect for the rest of the run.
        Log::error(std::string("设置退出行为失败: ") + e.what());
    }
    update();
    Log::info("退出行为设置已更新: " + std::to_string(value));
}

void SettingsController::chooseExitAction(int value) {
    // The range is checked before the cast because the page passes a plain int: -1, or a number
    // above exitApp's, is dropped silently.
    if (value < 0 || value > static_cast<int>(ExitAction::exitApp)) return;
    const ExitAction action = static_cast<ExitAction>(value);
    if (action == exitAction_) return;
    spawn(setExitAction(action), "setExitAction");
}

void SettingsController::toggleAutoStart(bool enabled, QObject* context) {
    spawn(setAutoStart(enabled, QPointer<QObject>(context)), "setAutoStart");
}

QCoro::Task<void> SettingsController::setAutoStart(bool enabled, QPointer<QObject> context) {
    const auto& texts = AppLocale::instance().localizations();
    try {
        bool result = false;
        // The member changes only when the call returns true. After a refusal it keeps its old
        // value, and update() lets the page's switch read that value again.
        if (enabled) {
            result = autoStart_.enable();
            if (result) isAutoStartEnabled_ = true;
            Log::print(std::string("setAutoStart enable ret: ") + (result ? "true" : "false"));
        } else {
            result = autoStart_.disable();
            if (result) isAutoStartEnabled_ = false;
            Log::print(std::string("setAutoStart disable ret: ") + (result ? "true" : "false"));
        }
        update();
        Log::info(std::string("开机自启动设置已更新: ") + (enabled ? "true" : "false"));
        // A change the system did not take is a failure to the user, not a success.
        if (context && result)
            SimpleToast::instance().success(
                context, texts.text(enabled ? "auto_start_enabled_message" : "auto_start_disabled_message"));
        else if (context)
            SimpleToast::instance().error(context, texts.text("auto_start_failed_message"));
    } catch (const std::exception& e) {
        Log::error(std::string("设置开机自启动失败: ") + e.what());
        // The switch shows what is in effect, not what was asked for.
        update();
        if (context) SimpleToast::instance().error(context, texts.text("auto_start_failed_message"));
    }
    // Nothing above is awaited, so the body runs to its end in the call itself; this statement is
    // what makes the function a coroutine.
    co_return;
}

void SettingsController::openFeedback(QObject* context) {
    try {
        QQmlEngine* engine = context != nullptr ? qmlEngine(context) : nullptr;
        // Each throw here leads to the one catch below, which logs and, given a context, shows the
        // toast.
        if (engine == nullptr) throw std::runtime_error("the page is not in a view");
        auto* pages = engine->singletonInstance<AppPages*>(qmlTypeId("Qelmor", 1, 0, "AppPages"));
        if (pages == nullptr) throw std::runtime_error("no route stack");
        // A false from toNamed counts as a failure only when /feedback is not already the current
        // route.
        if (!pages->toNamed(QStringLiteral("/feedback")) &&
            pages->currentRoute() != QLatin1String("/feedback"))
            throw std::runtime_error("route /feedback is not available");
        Log::info("用户点击问题反馈");
    } catch (const std::exception& e) {
        Log::error(std::string("打开反馈失败: ") + e.what());
        if (context != nullptr)
            SimpleToast::instance().error(
                context, AppLocale::instance().localizations().text("feedback_failed_message"));
    }
}

} // namespace qelmor::app
