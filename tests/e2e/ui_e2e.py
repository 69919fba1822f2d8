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
import importlib.util
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIPPED = 77
TOOLS = ["/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/dbus-daemon", "/usr/bin/dbus-send",
         "/usr/libexec/at-spi-bus-launcher"]
COMPANION = "GWD4140"


class Failed(Exception):
    pass


def wait_for(what, condition, seconds=30.0, interval=0.1):
    """Polls condition until it returns something true; that value, or Failed."""
    deadline = time.monotonic() + seconds
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # a widget rebuilt under our feet: ask again
            last_error = error
        if time.monotonic() > deadline:
            raise Failed(f"not within {seconds:.0f}s: {what}" + (f" (last error: {last_error})" if last_error else ""))
        time.sleep(interval)


def start(arguments, env, **options):
    """A process in a session of its own, so that it and whatever it starts end together."""
    return subprocess.Popen(arguments, env=env, start_new_session=True, **options)


def stop(process, grace=5.0):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Desktop:
    """A private X server and D-Bus session with the accessibility bus, in a scratch HOME."""

    def __init__(self, options):
        self.options = options
        self.work = tempfile.mkdtemp(prefix="qelmor-e2e-")
        self.home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "run")
        os.makedirs(self.home)
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(self.work, "tmp"))
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "TMPDIR": os.path.join(self.work, "tmp"),
            "LANG": "en_US.UTF-8",
        }
        self.processes = []
        self.app = None
        self.log_path = None

    def __enter__(self):
        try:
            self._start_x()
            self._start_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None and self.app is not None:
            self.dump_tree(os.path.join(self.options.out, "accessibility-tree.txt"))
        self.close()

    def dump_tree(self, path):
        """What the app showed when a step failed: role, name, state and place of each item."""
        import pyatspi
        lines = []

        def visit(node, depth):
            try:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                place = f"{box.x},{box.y} {box.width}x{box.height}"
            except Exception:
                place = "-"
            try:
                value = f" value={node.queryValue().currentValue}"
            except Exception:
                value = ""
            states = " ".join(pyatspi.stateToString(s) for s in node.getState().getStates()
                              if s in (pyatspi.STATE_SHOWING, pyatspi.STATE_FOCUSED, pyatspi.STATE_CHECKED))
            lines.append(f"{'  ' * depth}{node.getRoleName()} {node.name!r} [{node.description!r}] {place}{value} {states}")
            for index in range(node.childCount):
                visit(node.getChildAtIndex(index), depth + 1)
        try:
            visit(self.root, 0)
        except Exception as failure:
            lines.append(f"(stopped: {failure})")
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")

    def close(self):
        self.stop_app()
        for process in reversed(self.processes):
            stop(process)
        self.processes.clear()
        shutil.rmtree(self.work, ignore_errors=True)

    def _start_x(self):
        read_end, write_end = os.pipe()
        x = start(["/usr/bin/Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                   "-nolisten", "tcp", "-noreset"], self.env, pass_fds=(write_end,),
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(x)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise Failed("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _bus(self):
        read_end, write_end = os.pipe()
        bus = start(["/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--print-address={write_end}"], self.env, pass_fds=(write_end,),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(bus)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            address = pipe.readline().decode().strip()
        if not address:
            raise Failed("dbus-daemon did not start")
        return address

    def start_network(self):
        """A private system bus on which a stand-in NetworkManager reports Ethernet."""
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus()
        manager = start(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                          "fake_network_manager.py")],
                        self.env, stdout=subprocess.PIPE, text=True)
        self.processes.append(manager)
        if manager.stdout.readline().strip() != "ready":
            raise Failed("the stand-in NetworkManager did not start")

    def _start_bus(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus()
        # The accessibility bus must be up before the app starts, or Qt's
        # bridge stays off.
        subprocess.run(["/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, timeout=20)
        os.environ.update(self.env)

    # ---- the app ----------------------------------------------------------

    def start_app(self, extra_env=None, name="qelmor"):
        env = dict(self.env)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QUICK_BACKEND": "software",
            "QELMOR_SIM_SOCKET": os.path.join(self.env["XDG_RUNTIME_DIR"], "qelmor-sim.sock"),
            # Qt's X plug-in and D-Bus keep allocations past exit.
            "LSAN_OPTIONS": "detect_leaks=0",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""),
        })
        env.update(extra_env or {})
        self.app_env = env
        os.makedirs(self.options.out, exist_ok=True)
        self.log_path = os.path.join(self.options.out, name + ".log")
        self.log = open(self.log_path, "wb")
        self.app = start([self.options.qelmor], env, stdout=self.log, stderr=subprocess.STDOUT)
        self.expect_log("QELMOR: first frame ready", seconds=40)
        self.root = wait_for("QELMOR in the accessibility tree", self._find_app, seconds=30)
        return self

    def stop_app(self):
        if self.app is not None:
            stop(self.app, grace=10)
            self.app = None
            self.log.close()

    def _find_app(self):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.get_process_id() == self.app.pid:
                return application
        return None

    def log_text(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def expect_log(self, text, count=1, seconds=30):
        def seen():
            if self.app.poll() is not None:
                raise SystemExit(f"QELMOR ended early ({self.app.returncode}); its output:\n" + self.log_text())
            return self.log_text().count(text) >= count
        wait_for(f"log line {text!r}", seen, seconds)

    # ---- the accessibility tree -------------------------------------------

    def find_all(self, role=None, name=None, within=None):
        import pyatspi
        found = []
        pending = [within or self.root]
        while pending:
            node = pending.pop()
            if node is None:
                continue
            try:
                states = node.getState()
                if (role is None or node.getRoleName() == role) and (name is None or node.name == name):
                    # Showing ones first; one scrolled out of the page comes after.
                    found.append((not states.contains(pyatspi.STATE_SHOWING), len(found), node))
                pending.extend(node.getChildAtIndex(i) for i in range(node.childCount - 1, -1, -1))
            except Exception:
                continue
        return [node for _, _, node in sorted(found, key=lambda entry: entry[:2])]

    def find(self, role=None, name=None, seconds=30):
        return wait_for(f"a {role or 'node'} named {name!r}",
                        lambda: next(iter(self.find_all(role, name)), None), seconds)

    def gone(self, role=None, name=None, seconds=30):
        wait_for(f"no {role or 'node'} named {name!r}", lambda: not self.find_all(role, name), seconds)

    def showing(self, role=None, name=None):
        import pyatspi
        return [node for node in self.find_all(role, name) if node.getState().contains(pyatspi.STATE_SHOWING)]

    def dismiss_toast(self):
        """A toast takes the window's next tap to hide itself: tap it away, as a person would."""
        if self.showing("alert"):
            frame = self.find("frame").queryComponent().getExtents(0)
            self.xdotool("mousemove", str(frame.x + frame.width // 2), str(frame.y + frame.height - 4), "click", "1")
            wait_for("the toast gone", lambda: not self.showing("alert"), 30)

    @staticmethod
    def checked(node):
        import pyatspi
        return node.getState().contains(pyatspi.STATE_CHECKED)

    @staticmethod
    def value(node):
        return node.queryValue().currentValue

    # ---- input ------------------------------------------------------------

    def xdotool(self, *arguments):
        subprocess.run(["/usr/bin/xdotool", *arguments], env=self.env, check=True, timeout=20)

    def click(self, target, fraction=0.5):
        """A pointer click on the item, at `fraction` of its width (its middle by default).
        target: an item, or (role, name) to find it afresh at each look, as a page
        rebuilt by an update replaces its items. Scrolls the page to it first."""
        import pyatspi
        frame = self.find("frame").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        seen = []

        def ready():
            node = self.find(*target) if isinstance(target, tuple) else target
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if box.width <= 0 or box.height <= 0:
                return None
            middle = box.y + box.height // 2
            if middle < frame.y + 8 or middle > frame.y + frame.height - 8:
                # Off the window: the wheel over the page's middle brings it in.
                seen.clear()
                self.xdotool("mousemove", str(frame.x + frame.width * 2 // 3), str(frame.y + frame.height // 2),
                             "click", "5" if middle > frame.y else "4")
                return None
            # Pages slide in (after a moment): click once the item has stayed
            # where it is for a third of a second.
            seen.append((time.monotonic(), (box.x, box.y, box.width, box.height)))
            while seen and seen[0][1] != seen[-1][1]:
                seen.pop(0)
            return box if seen[-1][0] - seen[0][0] >= 0.35 else None
        name = target[1] if isinstance(target, tuple) else target.name
        box = wait_for(f"{name!r} still on the screen", ready, 15, interval=0.05)
        x = box.x + max(1, min(box.width - 1, int(box.width * fraction)))
        y = box.y + box.height // 2
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def keys(self, *names):
        self.xdotool("key", "--delay", "40", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    # ---- the simulated world ----------------------------------------------

    def sim(self, *words):
        result = subprocess.run([self.options.sim, *words], env=self.app_env, capture_output=True, text=True,
                                timeout=20)
        if result.returncode != 0:
            raise Failed(f"qelmor-sim {' '.join(words)}: {result.stdout}{result.stderr}")
        return result.stdout.strip()

    def vcp(self, code, monitor=COMPANION):
        """The VCP value the monitor holds now."""
        return int(self.sim("get", monitor, hex(code)).split()[1])


def texts(options, locale="en"):
    with open(options.catalogue, encoding="utf-8") as catalogue:
        data = json.load(catalogue)
    return {key: values[locale] for key, values in data["texts"].items() if locale in values}


def open_page(desktop, text):
    """The left navigation's tile of that page, clicked."""
    tile = desktop.find("page tab", text)
    desktop.click(tile)
    return tile


def slider_moved_into(desktop, name, low, high):
    """The slider's value once it lies in low…high (where a click put it)."""
    def value():
        current = desktop.value(desktop.find("slider", name))
        return current if low <= current <= high else None
    return wait_for(f"the {name!r} slider between {low} and {high}", value)


# ---- the cases --------------------------------------------------------------

def case_monitor_osd(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        open_page(desktop, t["monitor_settings"])
        slider = desktop.find("slider", t["brightness"])
        # The monitor's own value shows once the page has read it.
        wait_for("the brightness the monitor holds (80)", lambda: desktop.value(slider) == 80, 20)
        # The sliders take changes only with HDR off (it starts on auto).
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

        # The reset has no DDC/CI code: it is logged and the settings read
        # again, so what the monitor holds now shows on the page.
        desktop.sim("vcp", COMPANION, "0x62", "12")
        desktop.click(("push button", t["factory_reset"]))
        desktop.find("dialog", t["factory_reset"])
        desktop.click(("push button", t["sure"]))
        desktop.gone("dialog", t["factory_reset"])
        desktop.expect_log("恢复OSD出厂设置")
        desktop.expect_log("Windows DDC/CI暂未映射OSD命令: 0x0d")
        wait_for("the page re-reads the monitor after the reset (volume 12)",
                 lambda: desktop.value(desktop.find("slider", t["volume"])) == 12, 20)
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


def find_key(data, key):
    """The value of key anywhere in a JSON document."""
    if isinstance(data, dict):
        if key in data:
            return data[key]
        data = list(data.values())
    if isinstance(data, list):
        for item in data:
            found = find_key(item, key)
            if found is not None:
                return found
    return None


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


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


def main():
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
