/*
 * Checks how a stored language or the system locale becomes one of the UI's text catalogues,
 * whether those catalogues are complete and translated, and how ThemeController applies a language
 * to the UI and the menu. Resolution runs in steps: getCurrentLang picks a locale, resolveUiLocale
 * maps it to a supported one, and forLocale returns its texts. The ThemeController tests replace
 * the preference store and the menu call with small coroutines. AppLocale::instance() is shared by
 * the process, so each test reading it runs init() first to put it in a known state.
 */
#include "app/frame/app_locale.h"
#include "app/frame/common_utils.h"
#include "app/frame/theme_controller.h"
#include "app/l10n/app_localizations.h"
#include "log_capture.h"
#include "tests/support/task_outcome.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace qelmor::app {

// Declared outside the unnamed namespace, because inside it the name would have internal linkage
// and not refer to the definition elsewhere. It gives access to the raw data, which shows whether
// a text is a locale's own.
extern const char* const kCatalogueJson;

namespace {

// Stands in for the preference store and is complete as soon as it is called. nullopt means that
// nothing is stored, which is distinct from an empty string.
QCoro::Task<std::optional<std::string>> stored(std::optional<std::string> value) {
    co_return value;
}

// The catalogue the UI ends up showing for a stored value and a system locale.
std::string uiCatalogue(std::optional<std::string> localLang, const std::string& systemTag) {
    // The value is captured by copy, so the reader depends on nothing outside itself. With nothing
    // stored and the system at "de_AT", this step yields de_AT, and the next one reduces it to the
    // supported "de".
    auto outcome = testing::watch(
        CommonUtils::getCurrentLang([localLang] { return stored(localLang); }, parseLocaleTag(systemTag)));
    return AppLocalizations::forLocale(CommonUtils::resolveUiLocale(outcome->result())).code();
}

// One row of a resolution table: the stored value, the system's locale tag and the code of the
// catalogue expected from the two.
struct ResolutionCase {
    std::optional<std::string> localLang;
    std::string systemTag;
    std::string catalogue;
};

// A stored value decides alone; only an absent or empty one lets the system locale in. A language
// without a catalogue ends in English: "xx" on a German system gives "en", not "de", because the
// stored value is not passed over for being unusable. Deprecated codes are translated first, so
// "in" finds the Indonesian catalogue "id".
TEST(LanguageResolution, StoredValueOrSystemLocaleAgainstTheSupportedList) {
    const ResolutionCase cases[] = {
        {"zh_Hant", "en_US", "zh_Hant"},
        {"fr", "en_US", "fr"},
        {std::nullopt, "de_AT", "de"},
        {"", "de-AT", "de"},
        {std::nullopt, "he_IL", "en"},
        {std::nullopt, "iw_IL", "en"}, // deprecated code of Hebrew: still unsupported
        {"in", "en_US", "id"},         // deprecated code of Indonesian
        {"xx", "de_DE", "en"},
        {"xx_YY", "zh_CN", "en"}, // a stored value that is no language wins over the system
    };
    // The message prints "<absent>" for nullopt, which keeps a failing row with no stored value
    // apart from one with an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(uiCatalogue(c.localLang, c.systemTag), c.catalogue)
            << "localLang=" << c.localLang.value_or("<absent>") << " system=" << c.systemTag;
    }
}

// Chinese by region and script, Norwegian by either code, in every form a
// stored value or the system may take (POSIX, BCP 47, Windows' names).
TEST(LanguageResolution, ChineseScriptsAndNorwegianInEveryForm) {
    // Without a script the region decides: TW, HK and MO lead to Traditional, while CN, SG or no
    // region lead to Simplified. For "zh_HK.UTF-8" the encoding is dropped, no script is found,
    // and HK selects "zh_Hant"; in "zh_Hans_HK" the script is found first and gives "zh". The
    // Norwegian codes "nb" and "no" share one catalogue. The same rules have to hold whether the
    // tag was stored or reported by the system.
    const ResolutionCase cases[] = {
        // stored
        {"zh", "en_US", "zh"},
        {"zh_CN", "en_US", "zh"},
        {"zh-CN", "en_US", "zh"},
        {"zh_Hans", "en_US", "zh"},
        {"zh-Hans-CN", "en_US", "zh"},
        {"zh_SG", "en_US", "zh"},
        {"zh-Hant", "en_US", "zh_Hant"},
        {"zh_Hant_TW", "en_US", "zh_Hant"},
        {"zh_TW", "en_US", "zh_Hant"},
        {"zh-HK", "en_US", "zh_Hant"},
        {"zh_MO", "en_US", "zh_Hant"},
        {"zh_Hans_HK", "en_US", "zh"}, // an explicit script wins over the region
        {"no", "en_US", "no"},
        {"nb", "en_US", "no"},
        {"nb_NO", "en_US", "no"},
        {"nb-NO", "en_US", "no"},
        {"no_NO", "en_US", "no"},
        // reported by the system
        {std::nullopt, "zh_CN.UTF-8", "zh"},
        {std::nullopt, "zh-Hans-CN", "zh"},
        {std::nullopt, "zh_TW", "zh_Hant"},
        {std::nullopt, "zh-TW", "zh_Hant"},
        {std::nullopt, "zh-Hant-TW", "zh_Hant"},
        {std::nullopt, "zh_HK.UTF-8", "zh_Hant"},
        {std::nullopt, "zh-MO", "zh_Hant"},
        {std::nullopt, "nb_NO.UTF-8", "no"},
        {std::nullopt, "nb-NO", "no"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uiCatalogue(c.localLang, c.systemTag), c.catalogue)
            << "localLang=" << c.localLang.value_or("<absent>") << " system=" << c.systemTag;
    }
    // A switch at run time resolves the same way.
    for (const char* tag : {"zh_TW", "zh-HK", "zh_Hant_MO"})
        EXPECT_EQ(AppLocalizations::forLocale(CommonUtils::resolveUiLocale(parseLocaleTag(tag))).code(),
                  "zh_Hant")
            << tag;
    // Like the loop above, this starts from a parsed tag and skips getCurrentLang, so the mapping
    // of "nb" must lie in resolveUiLocale or in the parsing.
    EXPECT_EQ(AppLocalizations::forLocale(CommonUtils::resolveUiLocale(parseLocaleTag("nb_NO"))).code(),
              "no");
}

// Choosing the locale drops the encoding but keeps the country, even though the catalogue is plain
// "de". The reduction belongs to resolveUiLocale; doing it here would lose the country for anyone
// reading the locale itself. The empty middle part means that no script was given.
TEST(LanguageResolution, AcceptedLocaleKeepsItsCountry) {
    auto outcome = testing::watch(
        CommonUtils::getCurrentLang([] { return stored(std::nullopt); }, parseLocaleTag("de_AT.UTF-8")));
    EXPECT_EQ(outcome->result(), (LocaleId{"de", "", "AT"}));
}

// The language part alone decides; script and country make no difference.
TEST(LanguageResolution, IsChineseForBothChineseLocales) {
    EXPECT_TRUE(CommonUtils::isChinese({"zh", "", ""}));
    EXPECT_TRUE(CommonUtils::isChinese({"zh", "Hant", "TW"}));
    EXPECT_FALSE(CommonUtils::isChinese({"ja", "", ""}));
}

// forLocale does not fall back to English: an unsupported locale is an error, so callers have to
// go through resolveUiLocale first. The message must join the parts to "he_IL" so that the culprit
// can be recognised.
TEST(LanguageResolution, UnsupportedLocaleNamesItself) {
    try {
        AppLocalizations::forLocale({"he", "", "IL"});
        // Reached only if nothing was thrown. FAIL() records the failure and returns, so the
        // handler below does not swallow it.
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("he_IL"), std::string::npos) << e.what();
    }
}

// Turns a missing catalogue into an exception that names the code, where using the null pointer
// directly would crash the whole test program. The reference is not owned by the caller.
const AppLocalizations& catalogue(const std::string& code) {
    const AppLocalizations* found = AppLocalizations::forCode(code);
    if (found == nullptr) throw std::logic_error("no catalogue " + code);
    return *found;
}

// Goes through the public lookup, so a text counts as present even when it is the English one
// standing in. Whether a locale has its own translation is the concern of the next test.
TEST(Catalogue, EveryKeyInEveryLocale) {
    const auto& locales = AppLocalizations::supportedLocales();
    // With no keys the loops would have nothing to check and the test would pass without proving
    // anything.
    ASSERT_FALSE(AppLocalizations::keys().empty());
    for (const LocaleId& locale : locales) {
        const AppLocalizations& texts = AppLocalizations::forLocale(locale);
        for (const std::string& key : AppLocalizations::keys()) {
            EXPECT_TRUE(texts.contains(key)) << texts.code() << " lacks " << key;
            EXPECT_FALSE(texts.text(key).isEmpty()) << texts.code() << " " << key;
        }
    }
}

// Every key has a text of its own in every locale, except the keys listed
// here, whose other locales show the English text (cancel and
// no_connected_device have their own in some locales only). A new key is
// covered without being named: the failure lists what is still untranslated.
TEST(Catalogue, DialogAndNoticeTextsAreTranslatedInEveryLocale) {
    // A key in this set is skipped altogether, so its placeholders are not compared either. Once a
    // key has its own text in every locale, taking it out of the set puts it under both checks.
    const std::set<std::string> englishInOtherLocales = {"about_app",
                                                         "app_name",
                                                         "aspect_ratio",
                                                         "auto",
                                                         "auto_start",
                                                         "auto_start_disabled_message",
                                                         "auto_start_enabled_message",
                                                         "auto_start_failed_message",
                                                         "blue",
                                                         "blue_light_filter",
                                                         "brightness",
                                                         "cancel",
                                                         "cascade_mode",
                                                         "color_mode",
                                                         "color_profile_file",
                                                         "contact_input_hint",
                                                         "contrast",
                                                         "cool_tone",
                                                         "copy_diagnostic_report",
                                                         "diagnostic_report_collecting",
                                                         "diagnostic_report_copied_message",
                                                         "diagnostic_report_failed_message",
                                                         "display_latency",
                                                         "display_layout",
                                                         "dual_screen_mode",
                                                         "dual_screen_setup",
                                                         "exit_action_ask_user",
                                                         "exit_action_exit_app",
                                                         "exit_action_minimize_to_tray",
                                                         "exit_behavior_prompt",
                                                         "extended_mode",
                                                         "factory_reset",
                                                         "feedback_attach_diagnostic_report",
                                                         "feedback_contact_format_error_message",
                                                         "feedback_content_invalid_message",
                                                         "feedback_content_required_message",
                                                         "feedback_content_too_long_message",
                                                         "feedback_description",
                                                         "feedback_diagnostic_report_preview",
                                                         "feedback_failed_message",
                                                         "feedback_input_hint",
                                                         "feedback_network_error_message",
                                                         "feedback_server_error_message",
                                                         "feedback_server_process_failed",
                                                         "feedback_submit_error_log",
                                                         "feedback_submit_error_message",
                                                         "feedback_submit_success_message",
                                                         "feedback_timeout_error_message",
                                                         "feedback_title",
                                                         "fetchFailed",
                                                         "four_three",
                                                         "free_screen_setting",
                                                         "game",
                                                         "green",
                                                         "hdr",
                                                         "hdr_2084",
                                                         "hide_to_tray",
                                                         "hotkey_brightness_down",
                                                         "hotkey_brightness_up",
                                                         "hotkey_mute",
                                                         "hotkey_volume_down",
                                                         "hotkey_volume_up",
                                                         "loading_display_info",
                                                         "main_display_label",
                                                         "mirror_mode",
                                                         "modify",
                                                         "monitor_settings",
                                                         "movie",
                                                         "mute",
                                                         "no_connected_device",
                                                         "no_display_detected",
                                                         "normal",
                                                         "off",
                                                         "osd_values_restored_message",
                                                         "other_settings",
                                                         "pcm",
                                                         "reapply_after_wake",
                                                         "red",
                                                         "refresh_rate",
                                                         "resolution",
                                                         "rotate_180",
                                                         "rotation",
                                                         "scene_mode",
                                                         "settings_title",
                                                         "sharpness",
                                                         "shortcut_clear",
                                                         "shortcut_failed",
                                                         "shortcut_indicator",
                                                         "shortcut_invalid",
                                                         "shortcut_none",
                                                         "shortcut_press_keys",
                                                         "shortcut_taken_by_action",
                                                         "shortcut_taken_by_program",
                                                         "shortcuts_title",
                                                         "shortcuts_unavailable",
                                                         "show_window",
                                                         "software_exit",
                                                         "software_version",
                                                         "srgb",
                                                         "standard",
                                                         "submit_feedback",
                                                         "system_display_settings",
                                                         "text",
                                                         "top_screen_rotation",
                                                         "touch_function",
                                                         "touch_settings",
                                                         "user_custom",
                                                         "volume",
                                                         "volume_settings",
                                                         "warm_tone",
                                                         "widescreen"};
    // The raw JSON is read because the normal lookup hides gaps: German "settings_title" returns
    // the English "Settings" like any other text. In the data, "texts" holds the English and
    // Chinese wording by key, and each entry of "locales" holds that locale's own texts under
    // "own".
    const QJsonObject root = QJsonDocument::fromJson(QByteArray(kCatalogueJson)).object();
    const QJsonObject texts = root.value("texts").toObject();
    const QJsonObject locales = root.value("locales").toObject();
    std::string untranslated; // each key with the locales it lacks, in full
    for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
        const std::string key = entry.key().toStdString();
        if (englishInOtherLocales.count(key) != 0) continue;
        const QJsonObject base = entry.value().toObject();
        // English and Chinese are required of each key checked here. The test stops if one is
        // missing, since the English text is the reference for the placeholder comparison below.
        ASSERT_FALSE(base.value("en").toString().isEmpty()) << key;
        ASSERT_FALSE(base.value("zh").toString().isEmpty()) << key;
        // A translation must contain "{0}" exactly when the English text does. Without it the
        // argument would be lost, and with a surplus one a key that takes no argument would have a
        // marker nothing fills.
        const bool takesArgument = base.value("en").toString().contains("{0}");
        std::string lacking;
        for (auto locale = locales.begin(); locale != locales.end(); ++locale) {
            // These two are kept under "texts" and were checked above, so they have no own text to
            // look for here.
            if (locale.key() == "en" || locale.key() == "zh") continue;
            const QString own =
                locale.value().toObject().value("own").toObject().value(entry.key()).toString();
            // A key that is absent and one with an empty text both read as an empty string, so
            // both count as lacking. The locale is noted rather than failed at once, which lets a
            // single run report all the gaps.
            if (own.isEmpty())
                lacking += " " + locale.key().toStdString();
            else
                EXPECT_EQ(own.contains("{0}"), takesArgument) << locale.key().toStdString() << " " << key;
        }
        // One line for each key: if "de" and "ja" are lacking, the line ends in ": de ja".
        if (!lacking.empty()) untranslated += "\n  " + key + ":" + lacking;
    }
    EXPECT_TRUE(untranslated.empty()) << "untranslated:" << untranslated;
    // The doubled character of the old factory-reset text is gone.
    EXPECT_EQ(catalogue("zh").text("factory_reset_message"),
              "此操作将重置您所有的设置内容，您确定要恢复出厂设置吗？");
    EXPECT_EQ(catalogue("zh_Hant").text("ok"), "確定");
}

// Pins single texts that the general checks cannot judge: the argument placed into the version
// line, full-width punctuation in Chinese, and texts that fall back to English.
TEST(Catalogue, SpotChecks) {
    const auto& en = catalogue("en");
    const auto& zh = catalogue("zh");
    EXPECT_EQ(en.text("sure"), "sure");
    EXPECT_EQ(en.softwareVersion("1.1.3"), "Software Version: 1.1.3");
    EXPECT_EQ(zh.softwareVersion("1.1.3"), "软件版本：1.1.3");
    EXPECT_EQ(zh.text("auto_start"), "开机自启动:");
    EXPECT_EQ(zh.text("hdr"), "HDR：");
    // The 500 passed in does not show in the English text, which names 300, the same limit the
    // feedback field keeps.
    EXPECT_EQ(en.feedbackContentTooLongMessage(500), "Feedback content cannot exceed 300 characters");
    EXPECT_EQ(catalogue("de").text("sure"), "Holen Sie es sich");
    // German has no text of its own for this key, so the English one is expected. The Japanese
    // check below covers the same fallback.
    EXPECT_EQ(catalogue("de").text("settings_title"), "Settings");
    // "cancel" is on the list of keys allowed to stay English, yet some locales do translate it.
    // This and the Japanese device text make sure that such a translation is used and not replaced
    // by the English one.
    EXPECT_EQ(catalogue("lt").text("cancel"), "Atšaukti");
    EXPECT_EQ(catalogue("ja").text("no_connected_device"), "接続されたデバイスがありません");
    EXPECT_EQ(catalogue("ja").text("settings_title"), "Settings");
    // For these keys the Chinese catalogue shows the same text as the English one.
    for (const char* key :
         {"app_name", "auto", "display_latency", "four_three", "hdr_2084", "rotate_180", "srgb"}) {
        EXPECT_EQ(zh.text(key), en.text(key)) << key;
    }
}

// --- ThemeController ------------------------------------------------------

struct MenuCalls {
    // The codes sent to the menu, in the order of the calls. A test shares this record with the
    // controller's callback through a shared_ptr, so it lives as long as either needs it.
    std::vector<std::string> languages;
    // When set, the call fails after it has been recorded, so a failed attempt is still listed.
    bool fail = false;
};

// Both parameters are taken by value, so the coroutine's frame holds its own share of the record
// and its own string. An exception thrown here is kept in the task and reaches whoever awaits it,
// as a failed channel call would.
QCoro::Task<void> recordMenu(std::shared_ptr<MenuCalls> calls, std::string language) {
    calls->languages.push_back(language);
    if (calls->fail) throw std::runtime_error("channel not served");
    co_return;
}

// The co_return is never reached, but its presence makes this a coroutine. Without it the
// exception would leave the call itself instead of arriving through the task, and the test would
// exercise a different failure path.
QCoro::Task<std::optional<std::string>> unreadable() {
    throw std::runtime_error("store unreadable");
    co_return std::nullopt;
}

// The values are given by position: the preference reader, the menu call and the system locale.
// The callback copies the shared_ptr, so the record stays alive inside the controller.
ThemeController::Services services(std::shared_ptr<MenuCalls> calls, LocalLangReader reader,
                                   const std::string& systemTag) {
    return {std::move(reader),
            [calls](std::string language) { return recordMenu(calls, std::move(language)); },
            parseLocaleTag(systemTag)};
}

// The L10n object exists before init(), so its texts have to follow the change and not just be
// right at construction. The stored value beats the English system locale. The menu is told "zh"
// for "zh_Hant", because it receives the bare language code.
TEST(ThemeControllerTest, InitAppliesTheStoredLocaleAndTellsTheMenu) {
    auto calls = std::make_shared<MenuCalls>();
    ThemeController theme(services(
        calls, [] { return stored("zh_Hant"); }, "en_US"));
    L10n l10n;
    testing::watch(theme.init())->result();
    EXPECT_EQ(AppLocale::instance().localizations().code(), "zh_Hant");
    EXPECT_EQ(l10n.texts().value("sure").toString(), "確定");
    EXPECT_TRUE(l10n.isChinese());
    EXPECT_TRUE(CommonUtils::isChinese());
    EXPECT_EQ(calls->languages, std::vector<std::string>{"zh"});

    // A later switch must reach the same L10n object and add one more menu call, which makes the
    // record "zh", then "en".
    testing::watch(theme.updateLanguage(LocaleId{"en", "", ""}))->result();
    EXPECT_EQ(l10n.texts().value("sure").toString(), "sure");
    EXPECT_FALSE(CommonUtils::isChinese());
    EXPECT_EQ(theme.uiLanguageCode(), "en");
    EXPECT_EQ(calls->languages, (std::vector<std::string>{"zh", "en"}));
}

// A failing read is not treated like an absent value in every respect: the system locale applies
// in both cases, but here the menu is not told anything. The locale keeps its country as "de_AT"
// while the texts come from the "de" catalogue.
TEST(ThemeControllerTest, UnreadablePreferenceKeepsTheSystemLocaleAndSkipsTheMenu) {
    auto calls = std::make_shared<MenuCalls>();
    ThemeController theme(services(
        calls, [] { return unreadable(); }, "de_AT"));
    testing::watch(theme.init())->result();
    EXPECT_EQ(theme.localeName(), "de_AT");
    EXPECT_EQ(AppLocale::instance().localizations().code(), "de");
    EXPECT_TRUE(calls->languages.empty());
}

// The exception must end inside the controller: init() completes, the cause appears in the log
// line, and the Japanese texts are in force even though the menu did not follow.
TEST(ThemeControllerTest, MenuFailureIsOnlyPrinted) {
    auto calls = std::make_shared<MenuCalls>();
    calls->fail = true;
    ThemeController theme(services(
        calls, [] { return stored("ja"); }, "en_US"));
    testing::LogCapture log;
    testing::watch(theme.init())->result();
    EXPECT_NE(log.take().find("更新菜单语言失败: channel not served"), std::string::npos);
    EXPECT_EQ(AppLocale::instance().localizations().code(), "ja");
}

// Each language is named in its own script, while the rest of the notice stays the same.
TEST(ThemeControllerTest, TestPageNoticeNamesTheLanguage) {
    EXPECT_EQ(ThemeController::languageSwitchNotice("zh"), "已切换到 中文\n请观察菜单栏是否跟随切换");
    EXPECT_EQ(ThemeController::languageSwitchNotice("en"), "已切换到 English\n请观察菜单栏是否跟随切换");
}

} // namespace
} // namespace qelmor::app
