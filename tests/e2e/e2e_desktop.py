"""What every end-to-end case shares: a private desktop (X server, D-Bus session,
accessibility bus) in a scratch HOME, the real QELMOR in it, and the helpers
that find items by accessible role and name."""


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
        self.start_app_process(extra_env, name)
        self.expect_log("QELMOR: first frame ready", seconds=40)
        self.root = wait_for("QELMOR in the accessibility tree", self._find_app, seconds=30)
        return self

    def start_app_process(self, extra_env=None, name="qelmor"):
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

    def run_app_to_its_end(self, extra_env=None, seconds=60, name="qelmor"):
        """Starts QELMOR and waits for it to end by itself (a crash, for one);
        its exit status (negative: the signal that ended it). Its output goes
        to <name>.log, which log_text() reads until the next start."""
        self.start_app_process(extra_env, name)
        try:
            ended = self.app.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failed(f"QELMOR still runs after {seconds:.0f}s")
        self.app = None
        self.log.close()
        return ended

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
        """A tap on the toast hides it, as a person would tap it away (the page keeps its own clicks)."""
        if self.showing("alert"):
            self.click(("alert", self.showing("alert")[0].name))
            wait_for("the toast gone", lambda: not self.showing("alert"), 30)

    @staticmethod
    def checked(node):
        import pyatspi
        return node.getState().contains(pyatspi.STATE_CHECKED)

    @staticmethod
    def value(node):
        return node.queryValue().currentValue

    @staticmethod
    def usable(node):
        """Enabled and sensitive, as assistive tools read "can be used"."""
        import pyatspi
        states = node.getState()
        return states.contains(pyatspi.STATE_ENABLED) and states.contains(pyatspi.STATE_SENSITIVE)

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
