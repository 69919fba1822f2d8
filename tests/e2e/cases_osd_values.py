"""The monitor's OSD values end to end: writes on the monitor's own scale,
the HDR state nobody read, the page's scrolling, and the factory reset
(MCCS 0x04), each through the real QELMOR on the simulated companion."""

import json
import math
import os

from e2e_desktop import *  # noqa: F401,F403


def half_away(value):
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def on_monitor_scale(value, maximum, scale):
    """The VCP value that reads back as `value` on a monitor reporting `maximum`."""
    return half_away(value * maximum / scale)


def completed_queries(desktop):
    return desktop.log_text().count("批量查询完成")


def open_monitor_page(desktop, t):
    """The monitor page, once the read that opening it starts has ended."""
    before = completed_queries(desktop)
    open_page(desktop, t["monitor_settings"])
    wait_for("the monitor page's read of the monitor", lambda: completed_queries(desktop) > before, 30)


def hdr_option(desktop, t, label):
    group = desktop.find("panel", t["hdr"])
    return next(node for node in desktop.find_all("radio button", within=group) if node.name == label)


# Settings whose monitor reports another maximum than the page's scale:
# (page, slider label key, VCP code, held, maximum, page scale).
SCALED = [
    ("monitor_settings", "sharpness", 0x87, 5, 10, 4),  # the companion's own: 5 of 10 shows 2
    ("monitor_settings", "brightness", 0x10, 100, 200, 100),
    ("monitor_settings", "contrast", 0x12, 10, 40, 100),
    ("other_settings", "volume", 0x62, 60, 255, 100),
]


def case_osd_writes_on_the_monitors_scale(options, t):
    with Desktop(options) as desktop:
        vcp = {f"0x{code:02X}": {"current": held, "maximum": maximum}
               for _, _, code, held, maximum, _ in SCALED if code != 0x87}
        vcp.update({"0x87": {"current": 5, "maximum": 10}, "0x14": {"current": 5, "maximum": 11},
                    "0x8D": {"current": 0, "maximum": 1}, "0xAA": {"current": 1, "maximum": 8},
                    "0xAB": {"current": 1, "maximum": 3}})
        world = {"name": "scaled-companion", "topology": "extend",
                 "monitors": [{"preset": "laptop-panel"},
                              {"preset": "companion", "physicalMonitors": [{"description": "QELMOR Companion",
                                                                             "vcp": vcp}]}]}
        path = os.path.join(desktop.work, "scaled-companion.json")
        with open(path, "w", encoding="utf-8") as out:
            json.dump(world, out)
        desktop.start_app({"QELMOR_SIM_SCENARIO": path})
        open_monitor_page(desktop, t)
        # Only the scaling is tried here: HDR off, whatever it showed.
        off = hdr_option(desktop, t, t["off"])
        desktop.click(off)
        wait_for("HDR off", lambda: desktop.checked(hdr_option(desktop, t, t["off"])))

        stepped = {}
        for page, key, code, held, maximum, scale in SCALED:
            if page == "other_settings":
                open_page(desktop, t["other_settings"])
            name = t[key]
            shown = on_monitor_scale(held * scale / maximum, 1, 1)
            wait_for(f"{key} shows the monitor's {held} of {maximum} as {shown}",
                     lambda: desktop.value(desktop.find("slider", name)) == shown, 20)
            # A click puts the slider somewhere and gives it the keyboard.
            desktop.click(("slider", name), 0.5)
            clicked = round(slider_moved_into(desktop, name, 0, scale))
            wait_for(f"{key} {clicked} reaches the monitor as {on_monitor_scale(clicked, maximum, scale)}",
                     lambda: desktop.vcp(code) == on_monitor_scale(clicked, maximum, scale), 30)
            desktop.keys("Right" if clicked < scale else "Left")
            target = clicked + 1 if clicked < scale else clicked - 1
            expected = on_monitor_scale(target, maximum, scale)
            wait_for(f"one step: {key} {target} on the page, {expected} of {maximum} on the monitor",
                     lambda: desktop.value(desktop.find("slider", name)) == target and desktop.vcp(code) == expected,
                     30)
            # What reads back: the value itself, or on a monitor with coarser
            # steps the nearest it has.
            stepped[key] = half_away(expected * scale / maximum)
            print(f"ok: {key} {target} sent as {desktop.vcp(code)} of {maximum}")

        # Read again from the monitor, each shows what it was set to.
        open_monitor_page(desktop, t)
        for key in ("sharpness", "brightness", "contrast"):
            wait_for(f"{key} reads back as {stepped[key]}",
                     lambda: desktop.value(desktop.find("slider", t[key])) == stepped[key], 20)
        open_page(desktop, t["other_settings"])
        wait_for(f"volume reads back as {stepped['volume']}",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == stepped["volume"], 20)
        print("ok: every setting reads back as it was set")


def case_osd_hdr_unknown_locks_nothing(options, t):
    import pyatspi
    with Desktop(options) as desktop:
        desktop.start_app()  # a fresh install: no HDR state read or chosen
        open_monitor_page(desktop, t)

        group = desktop.find("panel", t["hdr"])
        chosen = [node.name for node in desktop.find_all("radio button", within=group) if desktop.checked(node)]
        if chosen:
            raise Failed(f"HDR shows {chosen} though nothing read or chose it")
        # The picture settings take changes: a click on brightness reaches the monitor.
        desktop.click(("slider", t["brightness"]), 0.25)
        clicked = slider_moved_into(desktop, t["brightness"], 10, 40)
        wait_for(f"the monitor's luminance becomes {clicked:.0f}", lambda: desktop.vcp(0x10) == clicked, 30)
        print("ok: HDR unknown, the picture settings open")

        # The page is taller than the window: a scroll bar says so.
        wait_for("a scroll bar showing", lambda: desktop.showing("scroll bar"), 10)
        frame = desktop.find("frame").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

        def focused():
            return next((node for node in desktop.find_all() if node.getState().contains(pyatspi.STATE_FOCUSED)),
                        None)
        # The keyboard walks down from brightness to the HDR options; the page follows it.
        hdr_labels = {"Auto", "2084", t["off"]}
        for _ in range(40):
            desktop.keys("Tab")
            node = focused()
            if node is not None and node.getRoleName() == "radio button" and node.name in hdr_labels:
                break
        else:
            raise Failed("Tab never reached the HDR options")
        box = wait_for("the focused HDR option scrolled into the window", lambda: (
            lambda b: b if b.y >= frame.y and b.y + b.height <= frame.y + frame.height else None)(
                focused().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)), 10)
        print(f"ok: focus on HDR {focused().name!r} at y={box.y}, inside the window ({frame.y}…{frame.y + frame.height})")

        # The scene tiles take a tap too.
        desktop.click(("radio button", t["text"]))
        wait_for("the text scene chosen", lambda: desktop.checked(desktop.find("radio button", t["text"])), 10)
        print("ok: the scene tiles open")


def case_osd_factory_reset(options, t):
    with Desktop(options) as desktop:
        # The companion as its owner left it on its own menu: volume 12,
        # brightness 63; its factory values are 30 and 80.
        desktop.start_app()
        desktop.sim("vcp", COMPANION, "0x62", "12")
        desktop.sim("vcp", COMPANION, "0x10", "63")
        open_monitor_page(desktop, t)  # reads what the monitor holds now
        open_page(desktop, t["other_settings"])
        wait_for("the volume the monitor holds (12)",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == 12, 20)

        def reset_button_usable():
            return desktop.usable(desktop.find("push button", t["factory_reset"]))

        def reset(refused=False):
            # A reset still reading the monitor again keeps its button busy.
            wait_for("the factory reset button usable", reset_button_usable, 30)
            saved = desktop.log_text().count("所有设置已保存到缓存")
            desktop.click(("push button", t["factory_reset"]))
            desktop.find("dialog", t["factory_reset"])
            desktop.click(("push button", t["sure"]))
            desktop.gone("dialog", t["factory_reset"])
            if refused:  # the notice shows for 3 s
                desktop.find("alert", t["factory_reset_failed_message"], seconds=20)
            # The button is busy until the monitor has been read again (the
            # save of what was read); another save alone does not end the wait.
            wait_for("the read after the reset",
                     lambda: desktop.log_text().count("所有设置已保存到缓存") > saved and reset_button_usable(), 30)
        reset()
        if desktop.vcp(0x10) != 80 or desktop.vcp(0x62) != 30:
            raise Failed(f"the monitor holds brightness {desktop.vcp(0x10)}, volume {desktop.vcp(0x62)}, "
                         "not its factory 80 and 30")
        wait_for("the page shows the factory volume 30",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == 30, 20)
        if desktop.showing("alert", t["factory_reset_failed_message"]):
            raise Failed("a reset that took is reported as refused")
        print("ok: MCCS 0x04 restored the factory values, the page read them")

        # A monitor that refuses it: the page says so, and shows what it holds.
        desktop.sim("fail", "SetVCPFeature", "always")
        desktop.sim("vcp", COMPANION, "0x62", "12")
        reset(refused=True)
        wait_for("the page shows the volume the monitor kept (12)",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == 12, 20)
        print("ok: the refused reset is told: " + t["factory_reset_failed_message"])
