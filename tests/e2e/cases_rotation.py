"""Rotation, resolution and the dual-screen page's monitor, used as a person
would: the companion's top-screen setting never turns Windows while a
monitor that reports its orientation is followed; a resolution change finds
a refresh rate the new size has and says so when Windows refuses; with two
companions the dual-screen page names the one it acts on."""

import os
import re
import time

from e2e_desktop import *  # noqa: F401,F403
from e2e_desktop import COMPANION, Failed, wait_for, open_page

OFFICE = "office"  # QQQ2460


def windows_rotation(desktop, monitor):
    """The Windows orientation the simulated world gives the monitor now, in degrees."""
    found = re.search(re.escape(monitor) + r" DISPLAY\d+[^;]* rotation (\d+)", desktop.sim("show"))
    if not found:
        raise Failed(f"{monitor} is not in the world: {desktop.sim('show')}")
    return int(found.group(1))


def stays(what, condition, seconds):
    """condition holds for the whole time (the app checks every 3 s)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            raise Failed(f"no longer true: {what}")
        time.sleep(0.2)


def option_in(desktop, panel_name, option):
    panel = desktop.find("panel", panel_name)
    return next(node for node in desktop.find_all("radio button", within=panel) if node.name == option)


def choose(desktop, combo_name, item_name):
    desktop.click(("combo box", combo_name))
    desktop.click(("list item", item_name))


def case_top_rotation_never_turns_windows(options, t):
    with Desktop(options) as desktop:
        desktop.start_app({"QELMOR_SIM_SCENARIO": "laptop+companion"})
        open_page(desktop, t["dual_screen_setup"])
        wait_for("the cascade tile checked (the monitor holds 1)",
                 lambda: desktop.checked(desktop.find("radio button", t["cascade_mode"])))
        desktop.click(("radio button", t["mirror_mode"]))
        wait_for("VCP 0xAB = 0 (mirror)", lambda: desktop.vcp(0xAB) == 0, 30)
        for label, value in ((t["off"], 2), ("180°", 1), ("Auto", 0), (t["off"], 2)):
            desktop.click(option_in(desktop, t["top_screen_rotation"], label))
            wait_for(f"VCP 0xAA = {value} ({label})", lambda: desktop.vcp(0xAA) == value, 30)
            # Two checks of the rotation sync pass; Windows keeps the companion upright.
            stays(f"the companion at 0° in Windows with its top screen {label!r}",
                  lambda: windows_rotation(desktop, COMPANION) == 0, 3.5)
            print(f"ok: top screen {label!r} (VCP 0xAA = {value}) left Windows at 0°")
        if "旋转同步成功" in desktop.log_text():
            raise Failed("the rotation sync turned a display")

        # The user turns the companion on the display page: it stays as chosen.
        open_page(desktop, t["system_display_settings"])
        desktop.click(("push button", "QELMOR Companion"))
        choose(desktop, t["rotation"], "180°")
        wait_for("the companion at 180° in Windows", lambda: windows_rotation(desktop, COMPANION) == 180, 30)
        stays("the companion kept at 180°", lambda: windows_rotation(desktop, COMPANION) == 180, 6.5)
        print("ok: a rotation chosen on the display page is not reverted")


def case_rotation_sync_follows_orientation(options, t):
    with Desktop(options) as desktop:
        # An office monitor (its 0xAA is its MCCS orientation) and the companion.
        desktop.start_app({"QELMOR_SIM_SCENARIO": "two-secondaries"})
        desktop.find("page tab", t["system_display_settings"])
        desktop.sim("vcp", COMPANION, "0xAA", "2")  # the companion's top screen "off"
        desktop.sim("rotate", OFFICE, "90")  # the office monitor turned through its own menu
        wait_for("Windows turns the office monitor to 90°", lambda: windows_rotation(desktop, OFFICE) == 90, 15)
        desktop.expect_log("Windows DDC/CI旋转同步成功: displayId=", 1, 10)
        if windows_rotation(desktop, COMPANION) != 0:
            raise Failed("the companion's top-screen setting turned Windows")
        desktop.sim("rotate", OFFICE, "0")
        wait_for("and back to 0°", lambda: windows_rotation(desktop, OFFICE) == 0, 15)
        print("ok: the office monitor's orientation is followed, the companion's setting is not")


def current_mode(desktop, monitor):
    found = re.search(re.escape(monitor) + r" DISPLAY\d+[^;]*? (\d+x\d+@\d+) at", desktop.sim("show"))
    return found.group(1) if found else None


def case_resolution_takes_a_rate_it_has(options, t):
    with Desktop(options) as desktop:
        desktop.start_app({"QELMOR_SIM_SCENARIO": "two-secondaries"})
        desktop.click(("push button", "Office 24"))
        choose(desktop, t["refresh_rate"], "75 Hz")
        wait_for("the office monitor at 1920x1080@75", lambda: current_mode(desktop, OFFICE) == "1920x1080@75", 20)
        # 1680 × 1050 has 60 Hz only: the change asks for it, and Windows takes it.
        choose(desktop, t["resolution"], "1680 × 1050")
        wait_for("the office monitor at 1680x1050@60", lambda: current_mode(desktop, OFFICE) == "1680x1050@60", 20)
        if desktop.showing("alert"):
            raise Failed("a bar came up for a change Windows took")
        print("ok: 1680 × 1050 from 75 Hz went through at 60 Hz")

        # A click on a list item over the next selector opens that one too (a
        # fault of the shared dropdown, seen on main): Escape closes it.
        if desktop.showing("list item"):
            desktop.keys("Escape")
            wait_for("no list open", lambda: not desktop.showing("list item"), 10)

        # Windows refuses the next one: the bar says what failed and what to do, in English.
        desktop.sim("fail", "ChangeDisplaySettingsExW", "always", "code", "-2")
        wait_for("the resolution selector ready", lambda: desktop.find("combo box", t["resolution"]).description
                 == "1680 × 1050", 20)
        choose(desktop, t["resolution"], "1280 × 1024")
        alert = desktop.find("alert", f"{t['resolution_refused_title']}: {t['resolution_refused_message']}", 20)
        if "-2" in alert.name:
            raise Failed("the raw code reached the user: " + alert.name)
        desktop.expect_log("ChangeDisplaySettingsEx failed with code -2")
        if current_mode(desktop, OFFICE) != "1680x1050@60":
            raise Failed("the refused change changed the mode")
        print("ok: the refusal is shown as " + alert.name)


def case_dual_screen_acts_on_the_chosen_companion(options, t):
    world = os.path.join(os.path.dirname(os.path.abspath(__file__)), "two-companions.json")
    with Desktop(options) as desktop:
        desktop.start_app({"QELMOR_SIM_SCENARIO": world})
        desktop.sim("vcp", COMPANION, "0xAB", "2")  # A in extend
        desktop.sim("vcp", "companion-b", "0xAB", "0")  # B in mirror
        # B chosen on the display page: the dual-screen page acts on it, as the monitor page does.
        desktop.click(("push button", "QELMOR Companion B"))
        open_page(desktop, t["dual_screen_setup"])
        wait_for("B's mirror read and checked",
                 lambda: desktop.checked(desktop.find("radio button", t["mirror_mode"])), 20)
        wait_for("the page names B",
                 lambda: desktop.find("combo box", t["dual_screen_monitor"]).description == "QELMOR Companion B")
        desktop.click(("radio button", t["cascade_mode"]))
        wait_for("VCP 0xAB = 1 on B", lambda: desktop.vcp(0xAB, "companion-b") == 1, 30)
        if desktop.vcp(0xAB) != 2:
            raise Failed("A was written while B was shown")
        print("ok: cascade reached the companion the page names, and no other")

        choose(desktop, t["dual_screen_monitor"], "QELMOR Companion")
        wait_for("A's extend read and checked",
                 lambda: desktop.checked(desktop.find("radio button", t["extended_mode"])), 20)
        desktop.click(("radio button", t["mirror_mode"]))
        wait_for("VCP 0xAB = 0 on A", lambda: desktop.vcp(0xAB) == 0, 30)
        if desktop.vcp(0xAB, "companion-b") != 1:
            raise Failed("B was written while A was shown")
        print("ok: after choosing A, its values show and its tile taps reach it alone")
