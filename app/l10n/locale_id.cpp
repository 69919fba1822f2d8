/*
 * Turns locale tags into language, script and country, and these into the code under which the
 * catalogue files its texts. Parsing fixes the case of script and country but leaves the language
 * as written; canonicalLanguage() lowers and updates it when a catalogue code is formed.
 */
#include "app/l10n/locale_id.h"

#include <array>
#include <cctype>
#include <utility>

namespace qelmor::app {

std::string canonicalLanguage(std::string_view language) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kReplaced{{
        {"in", "id"},
        {"iw", "he"},
        {"ji", "yi"},
        {"jw", "jv"},
        {"mo", "ro"},
    }};
    std::string lower;
    for (char c : language)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const auto& [old, current] : kReplaced) {
        if (lower == old) return std::string(current);
    }
    return lower;
}

LocaleId parseLocaleTag(std::string_view tag) {
    // Drop a POSIX codeset or modifier ("de_AT.UTF-8", "sr_RS@latin").
    if (auto cut = tag.find_first_of(".@"); cut != std::string_view::npos) tag = tag.substr(0, cut);
    LocaleId locale;
    bool first = true;
    while (!tag.empty()) {
        const auto separator = tag.find_first_of("_-");
        const std::string_view part = tag.substr(0, separator);
        // Without a further separator the rest becomes empty and ends the loop. "zh-Hant-TW"
        // yields "zh", "Hant" and "TW" in three rounds.
        tag = separator == std::string_view::npos ? std::string_view{} : tag.substr(separator + 1);
        if (first) {
            locale.language = std::string(part);
            first = false;
        } else if (part.size() == 4 && locale.script.empty() && locale.country.empty()) {
            // Stored in title case, "hant" as "Hant", because catalogueCode() compares the script
            // exactly. A four-character part after the country is dropped.
            locale.script = std::string(part);
            locale.script[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(locale.script[0])));
            for (size_t i = 1; i < 4; ++i) {
                locale.script[i] =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(locale.script[i])));
            }
        } else if ((part.size() == 2 || part.size() == 3) && locale.country.empty()) {
            locale.country = std::string(part);
            for (char& c : locale.country)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return locale;
}

std::string catalogueCode(const LocaleId& locale) {
    const std::string language = canonicalLanguage(locale.language);
    // Only the script decides: "zh_TW" without one gives "zh".
    if (language == "zh" && locale.script == "Hant") return "zh_Hant";
    return language;
}

} // namespace qelmor::app
