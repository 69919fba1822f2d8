"""Global shortcuts in the real QELMOR on the simulated Windows: the keys the
preferences hold are registered at start, and each press (raised with
qelmor-sim, as the window manager would deliver it) changes the companion."""

import json

from e2e_desktop import *  # noqa: F401,F403
from cases_store import first_launch


SHORTCUTS = {
    "hotkey_brightness_down": "Ctrl+Alt+Down",
    "hotkey_volume_up": "Ctrl+Alt+Up",
    "hotkey_mute": "Ctrl+Alt+M",
}


def registered(desktop):
    """The keys the app holds, as the simulated Windows lists them."""
    return [held.split("=", 1)[1] for held in desktop.sim("hotkeys").split()[1:]]


def case_shortcuts_change_the_companion(options, t):
    """Each kind of shortcut writes its own setting on the companion, and a
    held key (presses in quick succession) ends on the last value."""
    with Desktop(options) as desktop:
        path = first_launch(desktop)
        desktop.stop_app()
        with open(path, encoding="utf-8") as store:
            data = json.load(store)
        for key, keys in SHORTCUTS.items():
            data["values"][key] = {"string": keys}
        with open(path, "w", encoding="utf-8") as store:
            json.dump(data, store)

        desktop.start_app(name="shortcuts")
        wait_for("the shortcuts held", lambda: sorted(registered(desktop)) == sorted(SHORTCUTS.values()), 20)
        print("ok: held at start: " + " ".join(registered(desktop)))

        open_page(desktop, t["monitor_settings"])
        slider = desktop.find("slider", t["brightness"])
        wait_for("the brightness the monitor holds (80)", lambda: desktop.value(slider) == 80, 20)

        desktop.sim("press-hotkey", "Ctrl+Alt+Down")
        desktop.find(None, t["brightness"] + "  70", seconds=5)
        wait_for("brightness 70 on the companion", lambda: desktop.vcp(0x10) == 70, 10)
        wait_for("the page shows 70", lambda: desktop.value(slider) == 70, 10)
        print("ok: Ctrl+Alt+Down lowered the companion's brightness by the step")
        # The window goes; the accessibility tree may keep its node, no longer showing.
        wait_for("the indicator gone", lambda: not desktop.showing(None, t["brightness"] + "  70"), 5)
        print("ok: the indicator showed the change and went")

        volume = desktop.vcp(0x62)
        desktop.sim("press-hotkey", "Ctrl+Alt+Up")
        wait_for(f"volume {min(volume + 10, 100)}", lambda: desktop.vcp(0x62) == min(volume + 10, 100), 10)
        print("ok: Ctrl+Alt+Up raised the volume")

        mute = desktop.vcp(0x8D)
        desktop.sim("press-hotkey", "Ctrl+Alt+M")
        wait_for("the mute toggled", lambda: desktop.vcp(0x8D) != mute, 10)
        print("ok: Ctrl+Alt+M toggled the mute")

        for _ in range(5):
            desktop.sim("press-hotkey", "Ctrl+Alt+Down")
        wait_for("the held key's last value, 20", lambda: desktop.vcp(0x10) == 20, 10)
        wait_for("the page shows 20", lambda: desktop.value(slider) == 20, 10)
        print("ok: five quick presses ended on 20")

        try:
            desktop.sim("press-hotkey", "Ctrl+Alt+Left")
        except Failed as refused:
            if "no window of this program holds Ctrl+Alt+Left" not in str(refused):
                raise
        else:
            raise Failed("a shortcut the app does not hold reached it")
        desktop.stop_app()


def keys_button(desktop, t, label_key):
    """The keys button of an action's row, whatever its keys are now."""
    label = t[label_key] + ": "
    return wait_for(f"the {t[label_key]} row",
                    lambda: next((node for node in desktop.find_all("push button")
                                  if node.name.startswith(label)), None), 20)


def scroll_settings_to_the_end(desktop, t):
    """The Shortcuts card is the page's last: scrolled to the end, all its rows
    are clear of the feedback bar below the page."""
    import pyatspi
    keys_button(desktop, t, "hotkey_brightness_up")
    frame = desktop.find("frame").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    desktop.xdotool("mousemove", str(frame.x + frame.width * 2 // 3), str(frame.y + frame.height // 2))
    for _ in range(20):
        desktop.xdotool("click", "5")


def case_shortcuts_set_in_the_settings_page(options, t):
    """Keys pressed on a row are held and kept; keys another program or another
    row holds are refused with the reason; Clear lets them go."""
    with Desktop(options) as desktop:
        desktop.start_app()
        desktop.sim("hold-hotkey", "Ctrl+Alt+B")
        desktop.click(("push button", t["settings_title"]))
        scroll_settings_to_the_end(desktop, t)

        desktop.click(keys_button(desktop, t, "hotkey_brightness_up"))
        wait_for("the row waits for keys",
                 lambda: keys_button(desktop, t, "hotkey_brightness_up").name.endswith(t["shortcut_press_keys"]), 10)
        desktop.keys("ctrl+alt+Up")
        wait_for("Ctrl+Alt+Up held", lambda: "Ctrl+Alt+Up" in registered(desktop), 10)
        wait_for("the row shows its keys",
                 lambda: keys_button(desktop, t, "hotkey_brightness_up").name
                 == t["hotkey_brightness_up"] + ": Ctrl+Alt+Up", 10)
        print("ok: Ctrl+Alt+Up pressed on the row is held")

        desktop.click(keys_button(desktop, t, "hotkey_volume_down"))
        desktop.keys("ctrl+alt+b")
        desktop.find(None, t["shortcut_taken_by_program"])
        print("ok: keys another program holds are refused with the reason")

        desktop.click(keys_button(desktop, t, "hotkey_mute"))
        desktop.keys("alt+ctrl+Up")
        desktop.find(None, t["shortcut_taken_by_action"])
        if registered(desktop) != ["Ctrl+Alt+Up"]:
            raise Failed(f"refused keys were held: {registered(desktop)}")
        print("ok: keys another row holds are refused with the reason")

        before = desktop.vcp(0x10)
        desktop.sim("press-hotkey", "Ctrl+Alt+Up")
        wait_for("the press raised the brightness", lambda: desktop.vcp(0x10) == min(before + 10, 100), 10)

        desktop.click(("push button", t["shortcut_clear"] + ": " + t["hotkey_brightness_up"]))
        wait_for("Ctrl+Alt+Up let go", lambda: registered(desktop) == [], 10)
        print("ok: Clear lets the keys go")
