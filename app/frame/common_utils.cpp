/*
 * Forwards locale questions to the shared locale rules, adding only the stored preference read
 * through a coroutine and the locale the UI shows now.
 */
#include "app/frame/common_utils.h"

#include "app/frame/app_locale.h"
#include "app/l10n/locale_rules.h"

namespace qelmor::app {

// Both parameters are taken by value, so they live in the coroutine's frame and stay valid while
// the read is suspended; references could dangle by the time it resumes.
QCoro::Task<LocaleId> CommonUtils::getCurrentLang(LocalLangReader readLocalLang, LocaleId systemLocale) {
    const std::optional<std::string> stored = co_await readLocalLang();
    co_return locale_rules::chooseStartLocale(stored, systemLocale);
}

LocaleId CommonUtils::chooseStartLocale(const std::optional<std::string>& localLang,
                                        const LocaleId& systemLocale) {
    return locale_rules::chooseStartLocale(localLang, systemLocale);
}

bool CommonUtils::isSupported(const LocaleId& locale) {
    return locale_rules::isSupported(locale);
}

LocaleId CommonUtils::resolveUiLocale(const LocaleId& locale) {
    return locale_rules::resolveUiLocale(locale);
}

bool CommonUtils::isChinese(const LocaleId& uiLocale) {
    return locale_rules::isChinese(uiLocale);
}

bool CommonUtils::isChinese() {
    return locale_rules::isChinese(AppLocale::instance().uiLocale());
}

LocaleId CommonUtils::systemLocale() {
    return locale_rules::systemLocale();
}

} // namespace qelmor::app
