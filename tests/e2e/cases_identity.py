"""Monitors recognised by their identity across ports, used as a person
would: a monitor re-plugged into another port keeps being the chosen one,
while the app runs and at the next start; two units of one model, named
alike, stay apart when a re-plug swaps their ports."""

import json
import os

from e2e_desktop import *  # noqa: F401,F403
from e2e_desktop import COMPANION, Failed, wait_for, open_page

HERE = os.path.dirname(os.path.abspath(__file__))
CHANGE_SEEN = "检测到显示器配置变化，自动刷新界面"


def tiles(desktop, name):
    """The layout's tiles of that name, left to right."""
    import pyatspi
    found = desktop.showing("push button", name)
    return sorted(found, key=lambda node: node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x)


def checked_tile(desktop, name):
    return [desktop.checked(tile) for tile in tiles(desktop, name)]


def case_moved_monitor_keeps_its_selection(options, t):
    with Desktop(options) as desktop:
        desktop.start_app({"QELMOR_SIM_SCENARIO": "laptop+companion"})
        desktop.click(("push button", "QELMOR Companion"))
        wait_for("the companion chosen", lambda: desktop.checked(desktop.find("push button", "QELMOR Companion")))
        desktop.expect_log("已缓存显示器选择")

        # Re-plugged into the adapter's fourth output: another displayId, the same monitor.
        changes = desktop.log_text().count(CHANGE_SEEN)
        desktop.sim("move", COMPANION, "4")
        desktop.expect_log(CHANGE_SEEN, count=changes + 1, seconds=20)
        wait_for("the companion still chosen after the page refreshed",
                 lambda: desktop.checked(desktop.find("push button", "QELMOR Companion")), 10)
        print("ok: the companion on another port is still the chosen display")
        desktop.stop_app()

        # The next start finds it on yet another port, as after a re-plug while the app was closed.
        world = os.path.join(desktop.work, "companion-on-port-3.json")
        with open(world, "w") as file:
            json.dump({"name": "companion-on-port-3", "monitors": [
                {"preset": "laptop-panel"}, {"preset": "companion", "output": 3}]}, file)
        desktop.start_app({"QELMOR_SIM_SCENARIO": world}, name="qelmor-again")
        wait_for("the companion chosen at start",
                 lambda: desktop.checked(desktop.find("push button", "QELMOR Companion")), 20)
        main = [tile for tile in desktop.find_all("push button") if tile.name.endswith(t["main_display_label"])]
        if not main or desktop.checked(main[0]):
            raise Failed("the laptop panel was chosen instead")
        print("ok: at the next start the remembered monitor is chosen on its new port")


def case_identical_monitors_stay_apart_across_a_port_swap(options, t):
    world = os.path.join(HERE, "two-identical-companions.json")
    with Desktop(options) as desktop:
        desktop.start_app({"QELMOR_SIM_SCENARIO": world})
        wait_for("two companion tiles", lambda: len(tiles(desktop, "QELMOR Companion")) == 2)
        desktop.click(tiles(desktop, "QELMOR Companion")[1])  # unit B, on the right
        wait_for("unit B chosen", lambda: checked_tile(desktop, "QELMOR Companion") == [False, True])
        desktop.sim("vcp", "companion-a", "0xAB", "2")
        desktop.sim("vcp", "companion-b", "0xAB", "2")

        # The re-plug swaps their ports: B takes A's output and A takes B's.
        changes = desktop.log_text().count(CHANGE_SEEN)
        desktop.sim("move", "companion-b", "2")
        desktop.expect_log(CHANGE_SEEN, count=changes + 1, seconds=20)
        open_page(desktop, t["dual_screen_setup"])
        wait_for("B's extend read and checked",
                 lambda: desktop.checked(desktop.find("radio button", t["extended_mode"])), 20)
        desktop.click(("radio button", t["cascade_mode"]))
        wait_for("VCP 0xAB = 1 on B", lambda: desktop.vcp(0xAB, "companion-b") == 1, 30)
        if desktop.vcp(0xAB, "companion-a") != 2:
            raise Failed("unit A, now on B's old port, was written")
        print("ok: after the swap the page acts on unit B, not on the unit that took its port")
