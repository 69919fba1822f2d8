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

LocaleId normalized(const LocaleId& locale) {
    LocaleId result = locale;
    // Norwegian Bokmal is "nb" in CLDR and on Windows, "no" in the catalogue.
    if (canonicalLanguage(result.language) == "nb") result.language = "no";
    // Chinese without a script: Taiwan, Hong Kong and Macau write
    // Traditional characters (CLDR likely subtags), everyone else Simplified.
    if (canonicalLanguage(result.language) == "zh" && result.script.empty()) {
        const bool traditional = result.country == "TW" || result.country == "HK" || result.country == "MO";
        result.script = traditional ? "Hant" : "Hans";
    }
    return result;
}

LocaleId chooseStartLocale(const std::optional<std::string>& localLang, const LocaleId& systemLocale) {
    // A stored value is a code or a full tag in either spelling: "zh_Hant",
    // "zh-Hant", "zh_CN", "zh-Hant-TW", "nb_NO".
    const LocaleId candidate =
        normalized(localLang && !localLang->empty() ? parseLocaleTag(*localLang) : systemLocale);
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

LocaleId resolveUiLocale(const LocaleId& requested) {
    // "Hans" is the script of the catalogue's plain "zh".
    LocaleId locale = normalized(requested);
    if (locale.script == "Hans") locale.script.clear();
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
    // The first UI language as the system states it ("zh-TW", "zh-Hant-TW",
    // "nb-NO"); normalized() adds what the catalogue needs.
    const QLocale system = QLocale::system();
    const QString tag = system.uiLanguages().value(0, system.name());
    return parseLocaleTag(tag.toStdString());
}

} // namespace qelmor::app::locale_rules
