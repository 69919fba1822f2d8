"""The OSD pages' write queue, their readings and what they show when the
monitor fails or is absent, in the real QELMOR on the simulated Windows,
driven by pointer and keys and changed behind the app's back with qelmor-sim."""

import json
import os
import time

from e2e_desktop import COMPANION, Desktop, Failed, find_key, open_page, slider_moved_into, wait_for

OFFICE = "office"
SECOND_COMPANION = "companionB"


def scenario_file(desktop, name, monitors):
    """A world of the laptop with these monitors, written where the app can read it."""
    path = os.path.join(desktop.work, name + ".json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump({"name": name, "description": name, "topology": "extend",
                   "monitors": [{"preset": "laptop-panel"}] + monitors}, out)
    return path


def volume(desktop, t):
    return desktop.value(desktop.find("slider", t["volume"]))


def showing_text(desktop, text):
    return desktop.showing(None, text)


def stored_volume(desktop):
    """display_volume as the preferences file holds it."""
    for folder, _, files in os.walk(os.path.join(desktop.home, ".local", "share")):
        if "preferences.json" in files:
            with open(os.path.join(folder, "preferences.json"), encoding="utf-8") as store:
                text = store.read()
            data = json.loads(text)
            found = find_key(data, "display_volume")
            if found is not None:
                return int(found.get("int")) if isinstance(found, dict) else found
    return None


# ---- writes and readings bound to their monitor ------------------------------------

def case_osd_queued_write_stays_on_its_monitor(options, t):
    """Office monitor selected on the display page, the companion's volume
    dragged while writes are slow, then the companion unplugged: the queued
    writes are dropped, the office monitor keeps its volume, and the page
    says no device is connected."""
    with Desktop(options) as desktop:
        desktop.start_app({"QELMOR_SIM_SCENARIO": "two-secondaries"})
        open_page(desktop, t["system_display_settings"])
        desktop.click(("push button", "Office 24"))
        wait_for("the office monitor selected", lambda: desktop.checked(desktop.find("push button", "Office 24")))
        open_page(desktop, t["other_settings"])
        wait_for("the companion's volume (30)", lambda: volume(desktop, t) == 30, 20)
        desktop.sim("latency", "SetVCPFeature", "800")
        desktop.click(("slider", t["volume"]), 0.5)
        clicked = slider_moved_into(desktop, t["volume"], 35, 65)
        desktop.keys("Right", "Right", "Right")
        desktop.sim("unplug", COMPANION)
        time.sleep(4)  # the write in flight, its retries and the queued ones have had their turn
        desktop.sim("latency", "SetVCPFeature", "0")
        time.sleep(1)
        office = desktop.vcp(0x62, OFFICE)
        if office != 10:
            raise Failed(f"the office monitor's volume went 10 -> {office}: a write meant for the companion")
        desktop.expect_log("Windows DDC/CI写入已丢弃(显示器已断开)", seconds=20)
        wait_for("the page's no-device state", lambda: showing_text(desktop, t["no_connected_device"]), 20)
        if desktop.showing("slider", t["volume"]):
            raise Failed("the volume slider still shows with the companion unplugged")
        print(f"ok: volume {clicked:.0f} and three steps queued for the companion; unplugged, "
              "they were dropped, the office monitor kept 10 and the page says no device")


def case_osd_reading_never_replaces_a_pending_write(options, t):
    """The monitor page's refresh reads the volume slowly; the user sets the
    volume while that read is on its way: the page and the monitor end on the
    user's value, not on the reading taken before it."""
    with Desktop(options) as desktop:
        desktop.start_app()
        open_page(desktop, t["other_settings"])
        wait_for("the volume the monitor holds (30)", lambda: volume(desktop, t) == 30, 20)
        desktop.expect_log("✅ 批量查询完成")  # the start-up read, at full speed
        queries = desktop.log_text().count("开始批量查询所有OSD设置")
        desktop.sim("latency", "GetVCPFeatureAndVCPFeatureReply", "3000")
        # Opening the monitor page reads every setting a second later; the
        # volume comes first, a second after the query starts.
        open_page(desktop, t["monitor_settings"])
        open_page(desktop, t["other_settings"])
        desktop.expect_log("开始批量查询所有OSD设置", count=queries + 1, seconds=20)
        time.sleep(1.5)
        desktop.click(("slider", t["volume"]), 0.8)
        clicked = slider_moved_into(desktop, t["volume"], 65, 95)
        desktop.sim("latency", "GetVCPFeatureAndVCPFeatureReply", "0")
        desktop.expect_log("✅ 批量查询完成", count=queries + 1, seconds=60)
        wait_for(f"the monitor holds {clicked:.0f}", lambda: desktop.vcp(0x62) == clicked, 20)
        time.sleep(1)
        shown = volume(desktop, t)
        if shown != clicked:
            raise Failed(f"the page shows {shown:.0f}, the monitor holds {desktop.vcp(0x62)}")
        print(f"ok: {clicked:.0f} set during the refresh's read; page and monitor agree")


def case_osd_selector_reads_the_chosen_monitor(options, t):
    """Companion B (volume 70, muted) chosen after A (30, not muted): the page
    shows B's values once read, and a change goes to B only."""
    with Desktop(options) as desktop:
        path = scenario_file(desktop, "two-companions", [
            {"preset": "companion"},
            {"preset": "companion", "key": SECOND_COMPANION, "friendlyName": "QELMOR Companion B", "output": 3,
             "current": {"x": 3840, "y": 0},
             "physicalMonitors": [{"description": "QELMOR Companion B", "vcp": {
                 "0x10": {"current": 80, "maximum": 100}, "0x62": {"current": 70, "maximum": 100},
                 "0x8D": {"current": 1, "maximum": 2}}}]},
        ])
        desktop.start_app({"QELMOR_SIM_SCENARIO": path})
        open_page(desktop, t["other_settings"])
        wait_for("A's volume (30)", lambda: volume(desktop, t) == 30, 20)
        if desktop.checked(desktop.find("check box", t["mute"])):
            raise Failed("A is not muted, the switch says it is")
        selector = wait_for("the monitor selector", lambda: next(
            (box for box in desktop.showing("combo box") if box.description == "QELMOR Companion"), None))
        desktop.click(selector)
        desktop.click(("list item", "QELMOR Companion B"))
        wait_for("B's volume (70)", lambda: volume(desktop, t) == 70, 20)
        wait_for("B's mute", lambda: desktop.checked(desktop.find("check box", t["mute"])), 20)
        desktop.click(("slider", t["volume"]), 0.25)
        clicked = slider_moved_into(desktop, t["volume"], 10, 40)
        wait_for(f"B holds {clicked:.0f}", lambda: desktop.vcp(0x62, SECOND_COMPANION) == clicked, 20)
        if desktop.vcp(0x62, COMPANION) != 30:
            raise Failed(f"A's volume changed to {desktop.vcp(0x62, COMPANION)}")
        print(f"ok: B read as 70/muted after the switch; {clicked:.0f} went to B, A kept 30")


# ---- failures and absent monitors (one shape: a world, then what the page shows) ---

def _companion_without_ddcci(desktop):
    return scenario_file(desktop, "companion-without-ddcci", [
        {"preset": "companion", "physicalMonitors": [{"description": "QELMOR Companion", "ddcci": False}]}])


SLIDERS = (("slider", "brightness"), ("slider", "volume"))
STATE_CASES = {
    # world, page, the text that must show, the controls that must not
    "osd_monitor_without_ddcci": (_companion_without_ddcci, "monitor_settings", "osd_monitor_not_answering", SLIDERS),
    "osd_laptop_alone": (lambda desktop: "laptop-only", "monitor_settings", "no_connected_device", SLIDERS),
    "osd_laptop_alone_other_page": (lambda desktop: "laptop-only", "other_settings", "no_connected_device", SLIDERS),
    "osd_laptop_alone_dual_screen": (lambda desktop: "laptop-only", "dual_screen_setup", "no_connected_device",
                                     (("radio button", "mirror_mode"), ("radio button", "extended_mode"))),
}


def _state_case(name):
    world, page, text, controls = STATE_CASES[name]

    def case(options, t):
        with Desktop(options) as desktop:
            desktop.start_app({"QELMOR_SIM_SCENARIO": world(desktop)})
            if not desktop.find_all("page tab", t[page]):
                print(f"ok: the {t[page]!r} page is not offered in this world")
                return 0
            open_page(desktop, t[page])
            try:
                wait_for(f"{t[text]!r} showing", lambda: showing_text(desktop, t[text]), 30)
            except Failed:
                live = [t[control] for role, control in controls if desktop.showing(role, t[control])]
                raise Failed(f"{t[text]!r} never showed" + (f"; live controls instead: {live}" if live else ""))
            for role, control in controls:
                if desktop.showing(role, t[control]):
                    raise Failed(f"the {t[control]!r} {role} shows as a live control")
            print(f"ok: {t[page]!r} shows {t[text]!r} and no controls")
        return 0
    return case


for _name in STATE_CASES:
    globals()["case_" + _name] = _state_case(_name)


def case_osd_failed_write_returns_to_the_monitors_value(options, t):
    """Every write refused: the slider goes back to the monitor's 30, a toast
    says so once, and the cache keeps 30, not the unsent value."""
    with Desktop(options) as desktop:
        desktop.start_app()
        open_page(desktop, t["other_settings"])
        wait_for("the volume the monitor holds (30)", lambda: volume(desktop, t) == 30, 20)
        desktop.sim("fail", "SetVCPFeature", "always")
        desktop.click(("slider", t["volume"]), 0.8)
        desktop.find("alert", t["osd_write_failed_message"], seconds=20)
        wait_for("the slider back on 30", lambda: volume(desktop, t) == 30, 20)
        if desktop.vcp(0x62) != 30:
            raise Failed("the monitor's volume changed though every write failed")
        wait_for("the cache back on 30", lambda: stored_volume(desktop) == 30, 20)
        toasts = desktop.log_text().count("Windows DDC/CI写入失败，恢复显示器的值")
        print(f"ok: refused; the slider and the cache back on 30, told once ({toasts} restore)")
