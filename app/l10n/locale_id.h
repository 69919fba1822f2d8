#pragma once

#include <string>
#include <string_view>

namespace qelmor::app {

// A locale as language, optional script and optional country, compared by
// language code in canonical form.
struct LocaleId {
    std::string language;
    std::string script;
    std::string country;

    bool operator==(const LocaleId&) const = default;
};

// The replaced language subtags of the IANA registry that may still arrive
// ("in" for Indonesian, ...), mapped to their current codes; others unchanged.
std::string canonicalLanguage(std::string_view language);

// Parses "zh", "zh_TW", "zh-Hant-TW", "de_AT.UTF-8": language first, a
// four-letter part is the script, a two-letter or three-digit part the country.
LocaleId parseLocaleTag(std::string_view tag);

// "en", "zh", "zh_Hant": the catalogue code of a supported locale.
std::string catalogueCode(const LocaleId& locale);

} // namespace qelmor::app
