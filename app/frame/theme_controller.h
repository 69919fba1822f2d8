#pragma once

#include "app/core/controller_registry.h"
#include "app/core/method_channel_client.h"
#include "app/frame/app_controllers.h"
#include "app/frame/common_utils.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <string>

namespace qelmor::app {

// Tells the native menu the UI language; throws when the call fails.
using MenuLanguageNotifier = std::function<QCoro::Task<void>(std::string languageCode)>;

// Holds the locale in effect and applies it: the UI's catalogue and the
// native menu's language. The UI is always light.
class ThemeController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by the root view")
    Q_PROPERTY(QString localeName READ localeName NOTIFY updated)
    Q_PROPERTY(QString uiLanguageCode READ uiLanguageCode NOTIFY updated)
public:
    static constexpr const char* kLanguageChannel = "com.qelmor.desktop/language";

    struct Services {
        LocalLangReader readLocalLang;   // the "localLang" preference
        MenuLanguageNotifier notifyMenu; // "updateMenuLanguage"
        LocaleId systemLocale;           // what the platform reports
    };

    // Production services: "localLang" from the preferences, the menu's
    // language on `languageChannel` (the call fails when nothing serves it).
    // The channel must outlive the controller.
    static Services defaultServices(MethodChannelClient& languageChannel);

    explicit ThemeController(Services services, QObject* parent = nullptr);
    ~ThemeController() override;

    void onInit() override;

    // Determines the start locale, applies it and notifies the menu. When the
    // preference cannot be read, stops and keeps the system locale.
    QCoro::Task<void> init();
    // Switches the UI to `locale` and notifies the menu.
    QCoro::Task<void> updateLanguage(LocaleId locale);
    Q_INVOKABLE void updateLanguage(const QString& languageCode);

    // The language test page: switch, then a 3-second notice.
    Q_INVOKABLE void switchLanguageFromTestPage(QObject* context, const QString& languageCode);
    static QString languageSwitchNotice(const QString& languageCode);

    const LocaleId& locale() const { return locale_; }
    QString localeName() const;
    // The language code the UI is showing, "unknown" when there is none.
    QString uiLanguageCode() const;

private:
    QCoro::Task<void> apply(LocaleId locale);

    Services services_;
    LocaleId locale_;
};

// The root view's handle on its ThemeController.
class ThemeControllerHandle : public ControllerHandle {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qelmor::app::ThemeController* controller READ controller CONSTANT)
public:
    ThemeControllerHandle() : ControllerHandle(typeid(ThemeController)) {}
    ThemeController* controller() { return static_cast<ThemeController*>(acquired()); }
};

} // namespace qelmor::app
