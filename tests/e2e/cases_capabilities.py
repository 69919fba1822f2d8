"""What a monitor supports, end to end: a companion whose DDC/CI capabilities
string leaves contrast out shows contrast as not supported, in the UI
language, and its other controls as usual, in the real QELMOR on the
simulated companion."""

import json
import os

from e2e_desktop import *  # noqa: F401,F403

# The companion's VCP table (as the built-in one), listed in its capabilities
# without 0x12.
VCP = {"0x04": {"current": 0, "maximum": 1, "type": "momentary"},
       "0x10": {"current": 80, "maximum": 100}, "0x12": {"current": 50, "maximum": 100},
       "0x14": {"current": 5, "maximum": 11}, "0x16": {"current": 50, "maximum": 100},
       "0x18": {"current": 50, "maximum": 100}, "0x1A": {"current": 50, "maximum": 100},
       "0x62": {"current": 30, "maximum": 100}, "0x87": {"current": 5, "maximum": 10},
       "0x8D": {"current": 0, "maximum": 1}, "0xAA": {"current": 1, "maximum": 8},
       "0xAB": {"current": 1, "maximum": 3}}
WITHOUT_CONTRAST = ("(prot(monitor)type(lcd)model(QELMOR Companion)cmds(01 02 03 07 0C E3 F3)"
                    "vcp(04 10 14(01 05 08 0B) 16 18 1A 62 87 8D AA AB)mccs_ver(2.2))")


def start_with_capabilities(desktop, capabilities, locale_env=None):
    world = {"name": "companion-capabilities", "topology": "extend",
             "monitors": [{"preset": "laptop-panel"},
                          {"preset": "companion",
                           "physicalMonitors": [{"description": "QELMOR Companion", "vcp": VCP,
                                                 "capabilities": capabilities}]}]}
    path = os.path.join(desktop.work, "companion-capabilities.json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(world, out)
    desktop.start_app({"QELMOR_SIM_SCENARIO": path, **(locale_env or {})})


def case_capabilities_without_contrast_show_contrast_unavailable(options, t):
    with Desktop(options) as desktop:
        start_with_capabilities(desktop, WITHOUT_CONTRAST)
        open_page(desktop, t["monitor_settings"])
        note = f"{t['contrast']}: {t['osd_control_not_supported']}"
        desktop.find("label", note)
        wait_for("contrast is not offered",
                 lambda: not desktop.usable(desktop.find("slider", t["contrast"])), 20)
        wait_for("brightness is offered", lambda: desktop.usable(desktop.find("slider", t["brightness"])), 20)
        # Found out once, and the monitor itself left alone.
        desktop.expect_log("显示器支持的 VCP 代码已确定", 1)
        assert desktop.vcp(0x12) == 50, desktop.vcp(0x12)


def case_capabilities_marked_in_chinese(options, t):
    zh = texts(options, "zh")
    with Desktop(options) as desktop:
        start_with_capabilities(desktop, WITHOUT_CONTRAST, {"LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN"})
        open_page(desktop, zh["monitor_settings"])
        desktop.find("label", f"{zh['contrast']}: {zh['osd_control_not_supported']}")
