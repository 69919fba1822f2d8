#pragma once

#include "app/l10n/locale_id.h"

#include <optional>
#include <string>

// Which locale the app starts in and which supported locale the UI shows for
// a given one. Pure rules over the supported list of the catalogue; the
// frame's CommonUtils is the name pages and controllers use.
namespace qelmor::app::locale_rules {

// The locale with the catalogue's view of it: "nb" is "no", Chinese carries
// its script (Hant for TW, HK and MO, else Hans); others unchanged.
LocaleId normalized(const LocaleId& locale);

// The locale to use at start: the stored "localLang" (a language code or a
// locale tag, "_" or "-" separated) or else the system locale, normalized;
// English when no supported locale matches.
LocaleId chooseStartLocale(const std::optional<std::string>& localLang, const LocaleId& systemLocale);

// Some supported locale matches: language and script when both carry a
// script, otherwise the language alone.
bool isSupported(const LocaleId& locale);

// What the UI shows for `locale` (normalized first): an exact match first, then the same
// language and script, then the first with the same language; English when
// none.
LocaleId resolveUiLocale(const LocaleId& locale);

// The language is Chinese (Simplified or Traditional).
bool isChinese(const LocaleId& locale);

// The system locale as the platform reports it (language, script when
// reported, country).
LocaleId systemLocale();

} // namespace qelmor::app::locale_rules
