#pragma once

#include "app/core/controller_registry.h"
#include "app/frame/app_controllers.h"
#include "app/modules/settings/wake_restore_setting.h"
#include "app/shell/auto_start/auto_start.h"
#include "app/shell/exit_policy.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>

namespace qelmor::testing {
struct SettingsControllerTestApi;
}

namespace qelmor::app {

// The app's own settings: exit action, auto start, version, the way to the
// feedback form. Registered by the home controller; lives for the run.
class SettingsController : public Controller, public ExitActionSettings {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the home controller")
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY updated)
    Q_PROPERTY(QString appBuildNumber READ appBuildNumber NOTIFY updated)
    Q_PROPERTY(QString versionDisplay READ versionDisplay NOTIFY updated)
    Q_PROPERTY(int exitActionValue READ exitActionValue NOTIFY updated)
    Q_PROPERTY(bool isAutoStartEnabled READ isAutoStartEnabled NOTIFY updated)
    // The switch for restoring a monitor's settings after sleep.
    Q_PROPERTY(qelmor::app::WakeRestoreSetting* wakeRestore READ wakeRestore CONSTANT)
public:
    // `autoStart` must outlive the controller.
    explicit SettingsController(AutoStart& autoStart, QObject* parent = nullptr);
    ~SettingsController() override;

    // Loads the settings and the app information, in parallel.
    void onInit() override;
    QCoro::Task<void> load();

    const QString& appVersion() const { return appVersion_; }
    const QString& appBuildNumber() const { return appBuildNumber_; }
    QString versionDisplay() const { return QStringLiteral("v") + appVersion_; }
    ExitAction exitAction() const override { return exitAction_; }
    int exitActionValue() const { return static_cast<int>(exitAction_); }
    bool isAutoStartEnabled() const { return isAutoStartEnabled_; }
    WakeRestoreSetting* wakeRestore() { return &wakeRestore_; }

    QCoro::Task<void> setExitAction(ExitAction action) override;
    // `context`: the page item, for the toast; no toast once it is gone.
    QCoro::Task<void> setAutoStart(bool enabled, QPointer<QObject> context);
    // Navigates `context`'s window to the feedback page.
    void openFeedback(QObject* context);
    void resetUpdateStatus() { update(); }

    // From the page: an action different from the current one is stored,
    // the current one changes nothing.
    Q_INVOKABLE void chooseExitAction(int value);
    Q_INVOKABLE void toggleAutoStart(bool enabled, QObject* context);
    Q_INVOKABLE void openFeedbackFrom(QObject* context) { openFeedback(context); }
    Q_INVOKABLE void resetUpdates() { resetUpdateStatus(); }

private:
    // Tests wait for the loads onInit starts (tests/support/settings_controller_test_api.h).
    friend struct testing::SettingsControllerTestApi;
    bool loaded() const { return settingsLoaded_ && appInfoLoaded_; }

    QCoro::Task<void> loadSettings();
    QCoro::Task<void> loadAppInfo();

    AutoStart& autoStart_;
    QString appVersion_;
    QString appBuildNumber_;
    ExitAction exitAction_ = ExitAction::askUser;
    bool isAutoStartEnabled_ = true;
    bool settingsLoaded_ = false;
    bool appInfoLoaded_ = false;
    WakeRestoreSetting wakeRestore_{this};
};

// The settings page's handle on the SettingsController.
class SettingsControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::SettingsController* controller READ controller CONSTANT)
public:
    SettingsControllerHandle() : ControllerHandle(typeid(SettingsController)) {}
    SettingsController* controller() { return static_cast<SettingsController*>(acquired()); }
};

} // namespace qelmor::app
