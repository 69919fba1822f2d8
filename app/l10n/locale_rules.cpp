#include "app/l10n/locale_rules.h"

#include "app/l10n/app_localizations.h"

#include <QLocale>

namespace qelmor::app::locale_rules {

namespace {

const LocaleId kEnglish{"en", "", ""};

bool sameLanguage(const LocaleId& a, const LocaleId& b) {
    return canonicalLanguage(a.language) == canonicalLanguage(b.language);
}

} // namespace

LocaleId chooseStartLocale(const std::optional<std::string>& localLang, const LocaleId& systemLocale) {
    LocaleId candidate = systemLocale;
    if (localLang && !localLang->empty()) {
        // Stored values are a bare language code, or "zh_Hant"; "zh-Hant" is
        // not one of them and stays a (unsupported) language code.
        candidate = *localLang == "zh_Hant" ? LocaleId{"zh", "Hant", ""} : LocaleId{*localLang, "", ""};
    }
    return isSupported(candidate) ? candidate : kEnglish;
}

bool isSupported(const LocaleId& locale) {
    for (const LocaleId& supported : AppLocalizations::supportedLocales()) {
        if (!locale.script.empty() && !supported.script.empty()) {
            if (sameLanguage(locale, supported) && locale.script == supported.script) return true;
        } else if (sameLanguage(locale, supported)) {
            return true;
        }
    }
    return false;
}

LocaleId resolveUiLocale(const LocaleId& locale) {
    const auto& supported = AppLocalizations::supportedLocales();
    for (const LocaleId& candidate : supported) {
        if (sameLanguage(candidate, locale) && candidate.script == locale.script &&
            candidate.country == locale.country) {
            return candidate;
        }
    }
    for (const LocaleId& candidate : supported) {
        if (sameLanguage(candidate, locale) && candidate.script == locale.script) return candidate;
    }
    for (const LocaleId& candidate : supported) {
        if (sameLanguage(candidate, locale)) return candidate;
    }
    return kEnglish;
}

bool isChinese(const LocaleId& locale) {
    return canonicalLanguage(locale.language) == "zh";
}

LocaleId systemLocale() {
    // The first UI language as the system states it ("zh-TW", "zh-Hant-TW"):
    // QLocale itself would add the likely script, turning every zh_TW into
    // Traditional Chinese, which the resolution rules do not do.
    const QLocale system = QLocale::system();
    const QString tag = system.uiLanguages().value(0, system.name());
    return parseLocaleTag(tag.toStdString());
}

} // namespace qelmor::app::locale_rules
