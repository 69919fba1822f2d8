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
    return desktop.sim("hotkeys").split()[1:]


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
        wait_for("brightness 70 on the companion", lambda: desktop.vcp(0x10) == 70, 10)
        wait_for("the page shows 70", lambda: desktop.value(slider) == 70, 10)
        print("ok: Ctrl+Alt+Down lowered the companion's brightness by the step")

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
