"""The shell of the real QELMOR as a desktop session meets it: auto start's
entry and the hidden start it asks for, a tray host that never answers, a
session that ends."""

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


def start_app_with(desktop, arguments, until, name):
    """QELMOR started with `arguments` (as a session would start it), up to its line `until`."""
    env = dict(desktop.env)
    env.update({
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_QUICK_BACKEND": "software",
        "QELMOR_SIM_SOCKET": os.path.join(desktop.env["XDG_RUNTIME_DIR"], "qelmor-sim.sock"),
        "LSAN_OPTIONS": "detect_leaks=0",
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""),
    })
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
