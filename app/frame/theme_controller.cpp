/*
 * Keeps the chosen locale and pushes each change to the UI catalogue, to property listeners and to
 * the native menu. The constructor applies the system locale at once; onInit then starts a task
 * that reads the stored preference and applies it. Later switches from QML or C++ meet in the same
 * apply step, which changes the UI first and calls the menu last.
 */
#include "app/frame/theme_controller.h"

#include "app/core/guarded.h"
#include "app/core/log.h"
#include "app/core/method_channel_client.h"
#include "app/core/sp.h"
#include "app/core/tasks.h"
#include "app/frame/app_locale.h"
#include "app/frame/simple_toast.h"

namespace qelmor::app {

namespace {

// A free function rather than a coroutine lambda: its parameters are kept in the coroutine frame,
// while a lambda's captures would end with the lambda object, possibly before the call completes.
QCoro::Task<void> invokeMenuLanguage(MethodChannelClient* channel, std::string languageCode) {
    co_await channel->invoke("updateMenuLanguage", EncodableValue(languageCode));
}

} // namespace

ThemeController::Services ThemeController::defaultServices(MethodChannelClient& languageChannel) {
    return Services{
        [] { return Sp::getString(sp_keys::kLocalLang); },
        [channel = &languageChannel](std::string languageCode) {
            return invokeMenuLanguage(channel, std::move(languageCode));
        },
        CommonUtils::systemLocale(),
    };
}

ThemeController::ThemeController(Services services, QObject* parent)
    : Controller(parent), services_(std::move(services)), locale_(services_.systemLocale) {
    // Gives the UI a language before the preference has been read, and the one that stays if
    // reading it fails.
    AppLocale::instance().setUiLocale(CommonUtils::resolveUiLocale(locale_));
}

ThemeController::~ThemeController() = default;

void ThemeController::onInit() {
    spawn(init(), "ThemeController.init");
}

QCoro::Task<void> ThemeController::init() {
    LocaleId start;
    try {
        start = co_await guarded(
            this, CommonUtils::getCurrentLang(services_.readLocalLang, services_.systemLocale));
    } catch (const std::exception& e) {
        Log::print(std::string("读取语言设置失败: ") + e.what());
        // Leaves before apply, so the menu is not notified either.
        co_return;
    }
    co_await apply(std::move(start));
}

QCoro::Task<void> ThemeController::updateLanguage(LocaleId locale) {
    co_await apply(std::move(locale));
}

void ThemeController::updateLanguage(const QString& languageCode) {
    spawn(updateLanguage(parseLocaleTag(languageCode.toStdString())), "ThemeController.updateLanguage");
}

QCoro::Task<void> ThemeController::apply(LocaleId locale) {
    locale_ = std::move(locale);
    // The UI locale changes before update(), so listeners that read uiLanguageCode on the signal
    // get the new value. After the wait below only local copies are used.
    AppLocale::instance().setUiLocale(CommonUtils::resolveUiLocale(locale_));
    update();
    // The notifier is copied: this controller may be gone when the call ends.
    MenuLanguageNotifier notify = services_.notifyMenu;
    const std::string languageCode = locale_.language;
    try {
        if (notify) co_await notify(languageCode);
    } catch (const std::exception& e) {
        // A failed menu call is only logged; the UI keeps the new language.
        Log::print(std::string("更新菜单语言失败: ") + e.what());
    }
}

void ThemeController::switchLanguageFromTestPage(QObject* context, const QString& languageCode) {
    // This overload spawns the switch, so the notice does not depend on the menu call succeeding.
    updateLanguage(languageCode);
    SimpleToast::instance().show(context, QStringLiteral("语言切换\n") + languageSwitchNotice(languageCode),
                                 SimpleToast::ToastType::info);
}

QString ThemeController::languageSwitchNotice(const QString& languageCode) {
    const QString name =
        languageCode == QLatin1String("zh") ? QStringLiteral("中文") : QStringLiteral("English");
    return QStringLiteral("已切换到 ") + name + QStringLiteral("\n请观察菜单栏是否跟随切换");
}

QString ThemeController::localeName() const {
    std::string name = locale_.language;
    // Empty parts leave no underscore: zh, Hant, TW gives "zh_Hant_TW", while en with only the
    // country US gives "en_US".
    if (!locale_.script.empty()) name += "_" + locale_.script;
    if (!locale_.country.empty()) name += "_" + locale_.country;
    return QString::fromStdString(name);
}

QString ThemeController::uiLanguageCode() const {
    // Reads the resolved UI locale, not locale_, which holds the locale as it was asked for.
    const std::string& language = AppLocale::instance().uiLocale().language;
    return language.empty() ? QStringLiteral("unknown") : QString::fromStdString(language);
}

} // namespace qelmor::app
