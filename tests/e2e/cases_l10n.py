"""The UI language end to end: the locale the system reports chooses the
catalogue (Traditional Chinese for Taiwan, Bokmål for nb), and texts that
used to be fixed Chinese read in the UI language."""

import json
import re

from e2e_desktop import *

# Han ideographs, kana and Hangul: none belongs in the accessible names of a
# non-CJK UI on the simulated displays (whose names are Latin).
CJK = re.compile("[\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uac00-\ud7af]")


def locale_texts(options, code):
    """Every text of one locale of the catalogue: its base column and its own texts."""
    with open(options.catalogue, encoding="utf-8") as catalogue:
        data = json.load(catalogue)
    locale = data["locales"][code]
    merged = {key: values[locale["base"]] for key, values in data["texts"].items()}
    merged.update(locale.get("own", {}))
    return merged


def start_in(desktop, posix_locale, code):
    language = posix_locale.split(".")[0]
    return desktop.start_app({"LANG": posix_locale, "LANGUAGE": language}, name="qelmor-" + code)


def cjk_names(desktop):
    return sorted({node.name for node in desktop.find_all() if node.name and CJK.search(node.name)})


def case_l10n_system_locale(options, t):
    """The system's locale, as Linux reports it, picks the catalogue: the
    Modify notice of the display page reads in it."""
    cases = [("de_DE.UTF-8", "de"), ("zh_TW.UTF-8", "zh_Hant"), ("zh_HK.UTF-8", "zh_Hant"),
             ("nb_NO.UTF-8", "no")]
    with Desktop(options) as desktop:
        for posix_locale, code in cases:
            texts = locale_texts(options, code)
            start_in(desktop, posix_locale, code)
            desktop.click(("push button", texts["modify"]))
            desktop.find("alert", texts["notice_system_settings"] + ": " + texts["notice_opening_display_settings"])
            desktop.stop_app()
            print(f"ok: {posix_locale} shows the {code} catalogue")


def case_l10n_fixed_texts(options, t):
    """In English and German nothing of the display and monitor pages is
    Chinese: the dynamic-contrast group and the notice speak the UI language."""
    with Desktop(options) as desktop:
        for posix_locale, code in [("en_US.UTF-8", "en"), ("de_DE.UTF-8", "de")]:
            texts = locale_texts(options, code)
            start_in(desktop, posix_locale, code)
            desktop.click(("push button", texts["modify"]))
            desktop.find("alert", texts["notice_system_settings"] + ": " + texts["notice_opening_display_settings"])
            left = cjk_names(desktop)
            if left:
                raise Failed(f"Chinese on the display page of the {code} UI: {left}")
            open_page(desktop, texts["monitor_settings"])
            group = desktop.find("panel", texts["dynamic_contrast"])
            options_shown = sorted(node.name for node in desktop.find_all("radio button", within=group))
            if options_shown != sorted([texts["on"], texts["dynamic_contrast_off"]]):
                raise Failed(f"dynamic contrast offers {options_shown} in the {code} UI")
            left = cjk_names(desktop)
            if left:
                raise Failed(f"Chinese on the monitor page of the {code} UI: {left}")
            desktop.stop_app()
            print(f"ok: the {code} UI shows no fixed Chinese text on the display and monitor pages")
