#!/usr/bin/python3
"""The real QELMOR on a private X server, used as a person would: pointer
clicks and keys through xdotool, the items found by their accessible names
and roles (the app's accessibility tree over a private D-Bus session), the
simulated monitor changed and read back through qelmor-sim.

usage: ui_e2e.py <case> --qelmor PATH --sim PATH --catalogue PATH
                 [--feedback-server PATH] --out FOLDER

Exits 77 (skipped) when the desktop tools are missing.
"""

import argparse
import glob
import importlib
import importlib.util
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e_desktop import *  # noqa: F401,F403  (the cases below use the helpers unqualified)
from e2e_desktop import Failed, SKIPPED, TOOLS, texts

# ---- the cases --------------------------------------------------------------

def case_monitor_osd(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        open_page(desktop, t["monitor_settings"])
        slider = desktop.find("slider", t["brightness"])
        # The monitor's own value shows once the page has read it.
        wait_for("the brightness the monitor holds (80)", lambda: desktop.value(slider) == 80, 20)
        # HDR off, as the user sets it before adjusting the picture.
        hdr = desktop.find("panel", t["hdr"])
        off = next(node for node in desktop.find_all("radio button", within=hdr) if node.name == t["off"])
        desktop.click(off)
        wait_for("HDR off", lambda: desktop.checked(off))
        # A click on the track at a quarter, then two steps up by keyboard.
        desktop.click(("slider", t["brightness"]), 0.25)
        clicked = slider_moved_into(desktop, t["brightness"], 10, 40)
        wait_for(f"the monitor's luminance becomes {clicked:.0f}", lambda: desktop.vcp(0x10) == clicked, 30)
        desktop.keys("Right", "Right")
        wait_for(f"two steps up: {clicked + 2:.0f} on the page and on the monitor",
                 lambda: desktop.value(desktop.find("slider", t["brightness"])) == clicked + 2
                 and desktop.vcp(0x10) == clicked + 2, 30)
        print(f"ok: brightness {clicked:.0f} by click, {clicked + 2:.0f} by keys, reached VCP 0x10")

        # The monitor changes on its own; a colour preset chosen on the page
        # writes 0x14 and re-reads everything, the new brightness included.
        desktop.sim("vcp", COMPANION, "0x10", "63")
        desktop.click(("radio button", "sRGB"))
        wait_for("the sRGB preset (MCCS 1) on the monitor", lambda: desktop.vcp(0x14) == 1, 30)
        wait_for("the sRGB tile checked", lambda: desktop.checked(desktop.find("radio button", "sRGB")))
        print("ok: the sRGB tile reached VCP 0x14")
        wait_for("the page shows the monitor's new brightness 63",
                 lambda: desktop.value(desktop.find("slider", t["brightness"])) == 63, 20)
        print("ok: the monitor's own change shows after the refresh")


def case_other_settings(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        open_page(desktop, t["other_settings"])
        volume = desktop.find("slider", t["volume"])
        wait_for("the volume the monitor holds (30)", lambda: desktop.value(volume) == 30, 20)
        desktop.click(("slider", t["volume"]), 0.75)
        clicked = slider_moved_into(desktop, t["volume"], 60, 90)
        desktop.keys("Left")
        wait_for(f"one step down: {clicked - 1:.0f} on the page and on the monitor",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == clicked - 1
                 and desktop.vcp(0x62) == clicked - 1, 30)
        print(f"ok: volume {desktop.vcp(0x62)} reached VCP 0x62")

        mute = desktop.find("check box", t["mute"])
        if desktop.checked(mute):
            raise Failed("the monitor is not muted, the switch says it is")
        desktop.click(mute)
        wait_for("muted on the monitor (this model: 1)", lambda: desktop.vcp(0x8D) == 1, 30)
        wait_for("the switch on", lambda: desktop.checked(mute))
        print("ok: mute reached VCP 0x8D")

        # The reset (MCCS 0x04) restores the monitor's factory values and the
        # settings are read again, so what the monitor holds now shows.
        desktop.sim("vcp", COMPANION, "0x62", "12")
        desktop.click(("push button", t["factory_reset"]))
        desktop.find("dialog", t["factory_reset"])
        desktop.click(("push button", t["sure"]))
        desktop.gone("dialog", t["factory_reset"])
        desktop.expect_log("恢复OSD出厂设置")
        wait_for("the page re-reads the monitor after the reset (its factory volume 30)",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == 30, 20)
        print("ok: the reset was sent and the settings read again")


def case_dual_screen(options, t):
    with Desktop(options) as desktop:
        # The laptop with the touch dual-screen companion.
        desktop.start_app({"QELMOR_SIM_SCENARIO": "laptop+companion"})
        open_page(desktop, t["dual_screen_setup"])
        # The monitor holds 1: cascade.
        wait_for("the cascade tile checked", lambda: desktop.checked(desktop.find("radio button", t["cascade_mode"])))
        for label, device in (("extended_mode", 2), ("mirror_mode", 0)):
            desktop.click(("radio button", t[label]))
            wait_for(f"VCP 0xAB = {device} ({label})", lambda: desktop.vcp(0xAB) == device, 30)
            wait_for(f"the {label} tile checked", lambda: desktop.checked(desktop.find("radio button", t[label])))
            print(f"ok: {label} reached VCP 0xAB")
        # Mirror mode opens the top screen's rotation (VCP 0xAA; the monitor holds 1, 180°).
        rotation = desktop.find("panel", t["top_screen_rotation"])
        wait_for("180° chosen", lambda: desktop.checked(
            next(node for node in desktop.find_all("radio button", within=rotation) if node.name == "180°")))
        desktop.click(next(node for node in desktop.find_all("radio button", within=rotation) if node.name == "Auto"))
        wait_for("VCP 0xAA = 0 (automatic)", lambda: desktop.vcp(0xAA) == 0, 30)
        print("ok: the top screen's rotation reached VCP 0xAA")


def case_mirror_extend(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        open_page(desktop, t["free_screen_setting"])
        for label, topology in (("mirror_mode", "clone"), ("extended_mode", "extend")):
            desktop.click(("radio button", t[label]))
            wait_for(f"topology={topology} in the simulated world",
                     lambda: f"topology={topology}" in desktop.sim("show"), 15)
            wait_for(f"the {label} tile checked", lambda: desktop.checked(desktop.find("radio button", t[label])), 15)
            print(f"ok: {label} set topology {topology}")


def exit_action_menu(desktop, t):
    return desktop.find("combo box", t["exit_behavior_prompt"])


def case_exit_action(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        desktop.click(("push button", t["settings_title"]))
        wait_for("the stored choice (ask)", lambda: exit_action_menu(desktop, t).description == t["exit_action_ask_user"])
        desktop.click(("combo box", t["exit_behavior_prompt"]))
        desktop.click(("list item", t["exit_action_minimize_to_tray"]))
        wait_for("the menu shows the choice",
                 lambda: exit_action_menu(desktop, t).description == t["exit_action_minimize_to_tray"])

        def stored():
            for folder, _, files in os.walk(os.path.join(desktop.home, ".local", "share")):
                if "preferences.json" in files:
                    with open(os.path.join(folder, "preferences.json"), encoding="utf-8") as store:
                        return find_key(json.load(store), "exit_action") == {"int": "1"}
            return False
        try:
            wait_for("the choice stored in the preferences", stored, 30)
        except Failed:
            subprocess.run(["find", desktop.home, "-name", "*.json", "-exec", "cat", "{}", "+"])
            raise
        desktop.stop_app()

        desktop.start_app(name="qelmor-restarted")
        desktop.click(("push button", t["settings_title"]))
        wait_for("the choice back after the restart",
                 lambda: exit_action_menu(desktop, t).description == t["exit_action_minimize_to_tray"], 15)
        print("ok: the exit action survived a restart")


def case_auto_start(options, t):
    with Desktop(options) as desktop:
        folder = os.path.join(desktop.home, ".config", "autostart")

        def entries():
            return [name for name in os.listdir(folder) if name.endswith(".desktop")] if os.path.isdir(folder) else []

        def switch():
            return desktop.find("check box", t["auto_start"])

        def check_entry():
            written = wait_for("an entry in ~/.config/autostart", entries, 30)
            with open(os.path.join(folder, written[0]), encoding="utf-8") as entry:
                content = entry.read()
            if "Exec=" not in content or options.qelmor not in content:
                raise Failed("the entry does not start this program:\n" + content)
            return written[0]
        desktop.start_app()
        # The first launch turns auto start on.
        print(f"ok: the first launch wrote {check_entry()}")
        desktop.click(("push button", t["settings_title"]))
        wait_for("the switch on", lambda: desktop.checked(switch()))
        desktop.click(("check box", t["auto_start"]))
        wait_for("the entry removed", lambda: not entries(), 30)
        wait_for("the switch off", lambda: not desktop.checked(switch()))
        print("ok: switched off, the entry removed")
        desktop.dismiss_toast()
        desktop.click(("check box", t["auto_start"]))
        print(f"ok: switched on, {check_entry()} written")
        wait_for("the switch on", lambda: desktop.checked(switch()))


def start_feedback_server(options, desktop, code):
    server = start([options.feedback_server, "--port", "0", "--code", str(code)], desktop.env,
                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    desktop.processes.append(server)
    line = server.stdout.readline()
    received = []
    threading.Thread(target=lambda: received.extend(server.stdout), daemon=True).start()
    server.received = received
    match = re.search(r"(http://127\.0\.0\.1:\d+/prod-api)", line)
    if not match:
        raise Failed("the feedback test server did not start: " + line)
    return server, match.group(1)


def submit_feedback(desktop, t):
    desktop.click(("push button", t["settings_title"]))
    desktop.click(("push button", t["feedback_title"]))
    desktop.click(("text", t["feedback_description"]))
    desktop.type("The brightness slider works well")
    desktop.click(("text", t["contact_input_hint"]))
    desktop.type("tester@example.com")
    # The button tells why it cannot send yet in its description.
    wait_for("the submit button ready", lambda: not desktop.find("push button", t["submit_feedback"]).description)
    desktop.click(("push button", t["submit_feedback"]))


def case_feedback(options, t):
    with Desktop(options) as desktop:
        desktop.start_network()
        for code, outcome in ((200, "feedback_submit_success_message"), (500, "feedback_server_error_message")):
            server, url = start_feedback_server(options, desktop, code)
            desktop.start_app({"QELMOR_FEEDBACK_BASE_URL": url}, name=f"qelmor-feedback-{code}")
            submit_feedback(desktop, t)
            # The page asks the system whether it is online before sending;
            # a machine whose Qt has no network-information backend (no
            # NetworkManager) always answers no.
            network_error = t["feedback_network_error_message"]
            wait_for("the submission received or refused for want of a network",
                     lambda: server.received or desktop.showing("alert", network_error), 20)
            if not server.received:
                print(f"skipped: this machine reports no network to the app; the page says {network_error!r}")
                return SKIPPED
            received = server.received[0]
            if not received.startswith("POST ") or "content" not in received:
                raise Failed("the server received: " + received)
            desktop.find("alert", t[outcome], seconds=20)
            # Sent: back to the settings page. Refused: the page stays, the text kept for another try.
            page = "settings_title" if code == 200 else "feedback_title"
            wait_for(f"the {t[page]!r} page showing", lambda: desktop.showing("heading", t[page]))
            print(f"ok: code {code}: the server got {received.split(' -> ')[0]}; the page says {t[outcome]!r}")
            desktop.stop_app()
            stop(server)
    return 0


def case_language(options, t):
    chinese = texts(options, "zh")
    with Desktop(options) as desktop:
        desktop.start_app()
        desktop.find("page tab", t["monitor_settings"])
        desktop.stop_app()
        desktop.start_app({"LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN"}, name="qelmor-chinese")
        for key in ("system_display_settings", "monitor_settings", "other_settings"):
            desktop.find("page tab", chinese[key])
        desktop.find("push button", chinese["settings_title"])
        if desktop.find_all("page tab", t["monitor_settings"]):
            raise Failed("an English tile left in the Chinese UI")
        print("ok: the navigation reads in Chinese")



def _collect_cases():
    """The cases of this file, then of every cases_*.py beside it (one file an area)."""
    found = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sorted(glob.glob(os.path.join(here, "cases_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        for name in dir(module):
            if name.startswith("case_"):
                found[name[len("case_"):]] = getattr(module, name)
    return found


CASES = _collect_cases()


def main():
    if sys.argv[1:] == ["--list"]:  # for the build: one test per case
        print(";".join(sorted(CASES)))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--qelmor", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--catalogue", required=True)
    parser.add_argument("--feedback-server")
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    missing = [tool for tool in TOOLS if not os.access(tool, os.X_OK)]
    # Not imported here: pyatspi binds to the session bus of the moment it is
    # first imported, which is the private one made later.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIPPED
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # ctest's timeout: clean up on the way out
    try:
        result = CASES[options.case](options, texts(options)) or 0
    except Failed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"{options.case}: " + ("passed" if result == 0 else "skipped"))
    return result


if __name__ == "__main__":
    sys.exit(main())
