"""The shell of the real QELMOR as a desktop session meets it: auto start's
entry and the hidden start it asks for, a tray host that never answers, a
session that ends."""

import json
import re
import os
import shlex
import signal
import subprocess
import time

from e2e_desktop import Desktop, Failed, start, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


def start_tray_host(desktop, silent=False):
    """A stand-in tray host on the desktop's session bus; its output lines as they come."""
    host = start(["/usr/bin/python3", os.path.join(HERE, "fake_tray_host.py")] + (["--silent"] if silent else []),
                 desktop.env, stdout=subprocess.PIPE, text=True)
    desktop.processes.append(host)
    if host.stdout.readline().strip() != "ready":
        raise Failed("the stand-in tray host did not start")
    return host


def start_app_with(desktop, arguments, until, name, extra_env=None):
    """QELMOR started with `arguments` (as a session would start it), up to its line `until`."""
    env = dict(desktop.env)
    env.update({
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_QUICK_BACKEND": "software",
        "QELMOR_SIM_SOCKET": os.path.join(desktop.env["XDG_RUNTIME_DIR"], "qelmor-sim.sock"),
        "LSAN_OPTIONS": "detect_leaks=0",
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""),
    })
    env.update(extra_env or {})
    desktop.app_env = env
    os.makedirs(desktop.options.out, exist_ok=True)
    desktop.log_path = os.path.join(desktop.options.out, name + ".log")
    desktop.log = open(desktop.log_path, "wb")
    desktop.app = start(arguments, env, stdout=desktop.log, stderr=subprocess.STDOUT)
    desktop.expect_log(until, seconds=40)


def visible_windows(desktop):
    found = subprocess.run(["/usr/bin/xdotool", "search", "--onlyvisible", "--pid", str(desktop.app.pid), "--name",
                            "^Qelmor$"], env=desktop.env, capture_output=True, text=True, timeout=20)
    return found.stdout.split()


def case_auto_start_hidden(options, t):
    """The entry the first launch writes runs exactly this program, quoted, with
    the auto-start argument; started from it, the app waits hidden in the
    tray until its icon is clicked."""
    with Desktop(options) as desktop:
        folder = os.path.join(desktop.home, ".config", "autostart")
        desktop.start_app()
        entry = os.path.join(folder, "QELMOR.desktop")
        wait_for("the first launch's autostart entry", lambda: os.path.exists(entry), 30)
        with open(entry, encoding="utf-8") as text:
            execs = [line[len("Exec="):].rstrip("\n") for line in text if line.startswith("Exec=")]
        expected = f'"{options.qelmor}" --autostart'
        if execs != [expected]:
            raise Failed(f"Exec is {execs}, not [{expected!r}]")
        print(f"ok: Exec={execs[0]}")
        desktop.stop_app()

        host = start_tray_host(desktop)
        start_app_with(desktop, shlex.split(execs[0]), "QELMOR: started hidden in the tray", "qelmor-autostarted")
        item = host.stdout.readline().split()
        if len(item) != 2 or item[0] != "item":
            raise Failed(f"no tray item registered: {item}")
        time.sleep(1)
        if "first frame ready" in desktop.log_text() or visible_windows(desktop):
            raise Failed("the window showed although started by auto start")
        print(f"ok: started hidden, its tray icon {item[1]} registered")
        # A click on the icon, as the tray host sends it.
        subprocess.run(["/usr/bin/dbus-send", "--session", "--print-reply", f"--dest={item[1]}", "/StatusNotifierItem",
                        "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"], env=desktop.env, check=True,
                       stdout=subprocess.DEVNULL, timeout=20)
        desktop.expect_log("QELMOR: first frame ready")
        wait_for("the window on the screen", lambda: visible_windows(desktop), 15)
        print("ok: the icon's click showed the window")


def case_tray_host_silent(options, t):
    """A tray host that owns its name and never answers holds up nothing: the
    first frame comes at once, not after D-Bus's 25 s."""
    with Desktop(options) as desktop:
        start_tray_host(desktop, silent=True)
        began = time.monotonic()
        desktop.start_app()
        took = time.monotonic() - began
        if took > 12:
            raise Failed(f"the first frame took {took:.1f} s")
        desktop.find("page tab")
        print(f"ok: first frame and accessibility tree after {took:.1f} s with a silent tray host")


def stored_value(desktop, key):
    """The value of `key` in the preference file, wherever the store keeps it."""
    def find(data):
        if isinstance(data, dict):
            if key in data:
                return data[key]
            data = list(data.values())
        if isinstance(data, list):
            for item in data:
                found = find(item)
                if found is not None:
                    return found
        return None
    for folder, _, files in os.walk(os.path.join(desktop.home, ".local", "share")):
        if "preferences.json" in files:
            with open(os.path.join(folder, "preferences.json"), encoding="utf-8") as store:
                return find(json.load(store))
    return None


def session_end_by(options, t, number, name, action):
    """A session end by signal runs the exit sequence: exit code 0, and a
    choice made just before is in the file. (One desktop per case: the
    accessibility bus is bound at the first look.)"""
    with Desktop(options) as desktop:
        desktop.start_app(name=f"qelmor-{name}")
        desktop.click(("push button", t["settings_title"]))
        desktop.click(("combo box", t["exit_behavior_prompt"]))
        desktop.click(("list item", t[action]))
        # At once, as a session end would come: no waiting for the store.
        desktop.app.send_signal(number)
        try:
            code = desktop.app.wait(15)
        except subprocess.TimeoutExpired:
            raise Failed(f"still running 15 s after {name}")
        if code != 0:
            raise Failed(f"{name} ended the program with {code}, not 0 through the exit sequence")
        log = desktop.log_text()
        for line in (f"QELMOR: session ending ({name}): running the exit sequence", "开始执行 Windows 快速退出流程"):
            if line not in log:
                raise Failed(f"no {line!r} in the output after {name}")
        expected = {"int": "1" if action == "exit_action_minimize_to_tray" else "2"}
        if stored_value(desktop, "exit_action") != expected:
            raise Failed(f"exit_action is {stored_value(desktop, 'exit_action')} after {name}, not {expected}")
        desktop.app = None
        desktop.log.close()
        print(f"ok: {name}: exit code 0, the exit sequence ran, the choice just made is stored")


def case_session_end_sigterm(options, t):
    session_end_by(options, t, signal.SIGTERM, "SIGTERM", "exit_action_minimize_to_tray")


def case_session_end_sigint(options, t):
    session_end_by(options, t, signal.SIGINT, "SIGINT", "exit_action_exit_app")


class FramedDesktop(Desktop):
    """A desktop of a given screen size with a window manager that frames
    windows (title bar and borders, announced as _NET_FRAME_EXTENTS)."""

    def __init__(self, options, width, height):
        super().__init__(options)
        self.size = (width, height)

    def _start_x(self):
        read_end, write_end = os.pipe()
        x = start(["/usr/bin/Xvfb", "-displayfd", str(write_end), "-screen", "0",
                   f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"], self.env,
                  pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(x)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().decode().strip()
        if not number:
            raise Failed("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        manager = start(["/usr/bin/openbox", "--sm-disable"], self.env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL)
        self.processes.append(manager)
        wait_for("openbox managing the screen", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
            text=True, timeout=10).stdout, 20)

    def _start_bus(self):
        # No accessibility bus needed: the window is read off the X server.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus()


def frame_of(desktop):
    """The app window's frame on the screen: (left, top, right, bottom), once framed."""
    windows = visible_windows(desktop)
    if not windows:
        return None
    info = subprocess.run(["/usr/bin/xwininfo", "-id", windows[0]], env=desktop.env, capture_output=True,
                          text=True, timeout=10).stdout
    extents = subprocess.run(["/usr/bin/xprop", "-id", windows[0], "_NET_FRAME_EXTENTS"], env=desktop.env,
                             capture_output=True, text=True, timeout=10).stdout
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))

    def field(name):
        return int(re.search(name + r":\s+(-?\d+)", info).group(1))
    x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
    return (x - left, y - top, x + field("Width") + right, y + field("Height") + bottom), top


def case_window_frame_on_small_screens(options, t):
    """On small screens and at high scale the whole frame, title bar and its
    buttons included, lies on the screen (the frame is known only once the
    window manager has framed the window)."""
    setups = [(1366, 768, "1"), (1280, 720, "1"), (1920, 1080, "1.5"), (1920, 1080, "2")]
    if not os.access("/usr/bin/openbox", os.X_OK) or not os.access("/usr/bin/xwininfo", os.X_OK):
        print("skipped: openbox or xwininfo missing")
        return 77
    for width, height, scale in setups:
        with FramedDesktop(options, width, height) as desktop:
            start_app_with(desktop, [options.qelmor], "QELMOR: first frame ready", f"qelmor-{width}x{height}@{scale}",
                           {"QT_SCALE_FACTOR": scale})
            frame = None

            def settled():
                nonlocal frame
                now = frame_of(desktop)
                stable = now is not None and now == frame
                frame = now
                return stable
            # Read twice in a row alike: after any correction has been made.
            wait_for("the window framed and still", settled, 20, interval=0.5)
            (left, top, right, bottom), title = frame
            where = f"{width}x{height} at {scale}: frame {left},{top} to {right},{bottom} (title bar {title} px)"
            if title <= 0 or left < 0 or top < 0 or right > width or bottom > height:
                raise Failed("the frame runs off the screen: " + where)
            print("ok: " + where)


def run_again(desktop, arguments, seconds=30):
    """QELMOR started once more beside the running one, as the user would: its exit code and output."""
    again = subprocess.run([desktop.options.qelmor] + arguments, env=desktop.app_env, capture_output=True, text=True,
                           timeout=seconds)
    return again.returncode, again.stdout + again.stderr


def case_second_start_brings_the_first_forward(options, t):
    """A second start hands its arguments to the running QELMOR, whose window
    comes forward, and ends with 0: one tray icon, one writer of the
    preferences. Started by auto start it leaves the window as it is; the
    command-line tool keeps working beside it."""
    with Desktop(options) as desktop:
        host = start_tray_host(desktop)
        start_app_with(desktop, [options.qelmor, "--autostart"], "QELMOR: started hidden in the tray",
                       "qelmor-first")
        if len(host.stdout.readline().split()) != 2:
            raise Failed("no tray item registered")
        time.sleep(1)
        if visible_windows(desktop):
            raise Failed("the window showed although started by auto start")

        code, output = run_again(desktop, ["--autostart"])
        if code != 0 or "already running" not in output:
            raise Failed(f"a second auto start ended with {code}: {output}")
        desktop.expect_log("QELMOR: started again (--autostart)")
        time.sleep(1)
        if visible_windows(desktop):
            raise Failed("a second auto start showed the window")
        print("ok: a second auto start ended with 0 and left the window in the tray")

        code, output = run_again(desktop, [])
        if code != 0 or "already running" not in output:
            raise Failed(f"a second start ended with {code}: {output}")
        desktop.expect_log("QELMOR: started again ()")
        wait_for("the first window on the screen", lambda: visible_windows(desktop), 15)
        if desktop.app.poll() is not None:
            raise Failed("the first QELMOR ended")
        print("ok: a second start ended with 0 and brought the first window forward")

        control = os.path.join(os.path.dirname(os.path.dirname(options.qelmor)), "tools", "qelmorctl", "qelmorctl")
        if os.path.exists(control):
            listed = subprocess.run([control, "--world", "running", "list"], env=desktop.app_env,
                                    capture_output=True, text=True, timeout=30)
            if listed.returncode != 0 or not listed.stdout.strip():
                raise Failed(f"qelmorctl beside QELMOR ended with {listed.returncode}: {listed.stderr}")
            print("ok: qelmorctl lists the running world beside QELMOR")
