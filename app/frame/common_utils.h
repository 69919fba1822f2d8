#pragma once

#include "app/l10n/locale_id.h"

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <string>

namespace qelmor::app {

// Reads the stored "localLang" preference: nullopt when absent; throws when
// the store cannot be read.
using LocalLangReader = std::function<QCoro::Task<std::optional<std::string>>()>;

// The name pages and controllers use for the locale rules
// (app/l10n/locale_rules.h) and the UI's current locale.
class CommonUtils {
public:
    // The locale to use at start: the stored "localLang" (a code or a locale
    // tag in either spelling) or else the system locale; English when no
    // supported locale matches. Exceptions of the reader propagate.
    static QCoro::Task<LocaleId> getCurrentLang(LocalLangReader readLocalLang, LocaleId systemLocale);

    // The candidate rule of getCurrentLang without the store.
    static LocaleId chooseStartLocale(const std::optional<std::string>& localLang,
                                      const LocaleId& systemLocale);

    // Some supported locale matches: language and script when both carry a
    // script, otherwise the language alone.
    static bool isSupported(const LocaleId& locale);

    // What the UI shows for `locale`: an exact match first, then the same
    // language and script, then the first with the same language; English
    // when none (getCurrentLang never yields such a locale).
    static LocaleId resolveUiLocale(const LocaleId& locale);

    // The UI language is Chinese (Simplified or Traditional).
    static bool isChinese(const LocaleId& uiLocale);
    // The same for the locale the UI is showing now.
    static bool isChinese();

    // The system locale as the platform reports it (language, script when
    // reported, country).
    static LocaleId systemLocale();
};

} // namespace qelmor::app
