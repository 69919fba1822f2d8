"""The preference store as the real QELMOR keeps it on disk: a damaged file
costs only what does not read, and a writer beside QELMOR keeps its
changes."""

from e2e_desktop import *  # noqa: F401,F403


def store_file(desktop):
    """The preference file under the scratch HOME, once there is one."""
    for folder, _, files in os.walk(os.path.join(desktop.home, ".local", "share")):
        if "preferences.json" in files:
            return os.path.join(folder, "preferences.json")
    return None


def stored_values(path):
    """The file's entries, or None while it does not read as JSON."""
    try:
        with open(path, encoding="utf-8") as store:
            return json.load(store)["values"]
    except (OSError, ValueError, KeyError):
        return None


def stored(path, key, entry):
    values = stored_values(path)
    return values is not None and values.get(key) == entry


def auto_start_entries(desktop):
    folder = os.path.join(desktop.home, ".config", "autostart")
    return [name for name in os.listdir(folder) if name.endswith(".desktop")] if os.path.isdir(folder) else []


def first_launch(desktop):
    """The first start: the store written, auto start switched on once."""
    desktop.start_app(name="first-launch")
    path = wait_for("the store written", lambda: store_file(desktop), 30)
    wait_for("the first launch recorded", lambda: stored(path, "is_first_launch", {"bool": False}), 30)
    wait_for("the first launch's auto-start entry", lambda: auto_start_entries(desktop), 30)
    return path


def case_damaged_store(options, t):
    """The user chose "Minimize to System Tray" and switched auto start off;
    then one entry went bad, or the file was cut short. The choice stays, auto
    start stays off, and a copy of the damaged file is kept beside it."""
    damaged = {
        "an integer out of range": b'{"format": 1, "values": {"display_volume": {"int": "99999999999999999999"}, '
                                   b'"exit_action": {"int": "1"}, "is_first_launch": {"bool": false}}}',
        "an integer with a fraction": b'{"format": 1, "values": {"display_volume": {"int": "1.5"}, '
                                      b'"exit_action": {"int": "1"}, "is_first_launch": {"bool": false}}}',
        "cut short, the first-launch entry with it": b'{"format": 1, "values": {"exit_action": {"int": "1"}, '
                                                     b'"is_first_launch": {"bo',
    }
    with Desktop(options) as desktop:
        path = first_launch(desktop)
        desktop.stop_app()
        folder = os.path.dirname(path)
        for run, (what, content) in enumerate(damaged.items()):
            for name in auto_start_entries(desktop):  # auto start switched off
                os.remove(os.path.join(desktop.home, ".config", "autostart", name))
            for name in os.listdir(folder):
                if ".corrupt-" in name:
                    os.remove(os.path.join(folder, name))
            with open(path, "wb") as store:
                store.write(content)

            desktop.start_app(name=f"damaged-{run}")
            desktop.click(("push button", t["settings_title"]))
            wait_for(f"{what}: the exit action kept",
                     lambda: desktop.find("combo box", t["exit_behavior_prompt"]).description
                     == t["exit_action_minimize_to_tray"], 20)
            wait_for(f"{what}: auto start shown off",
                     lambda: not desktop.checked(desktop.find("check box", t["auto_start"])), 20)
            wait_for(f"{what}: the file rewritten whole with what read",
                     lambda: stored(path, "exit_action", {"int": "1"})
                     and stored(path, "is_first_launch", {"bool": False}), 20)
            if auto_start_entries(desktop):
                raise Failed(f"{what}: the auto-start entry was written again: {auto_start_entries(desktop)}")
            copies = [name for name in os.listdir(folder) if ".corrupt-" in name]
            if len(copies) != 1:
                raise Failed(f"{what}: one copy set aside expected, found {copies}")
            with open(os.path.join(folder, copies[0]), "rb") as copy:
                if copy.read() != content:
                    raise Failed(f"{what}: the copy set aside is not the damaged file")
            desktop.stop_app()
            print(f"ok: {what}: exit action and auto start kept, {copies[0]} set aside")


def write_beside(path, key, entry):
    """Another writer of the store, as the store writes: under the file's
    writing lock, read, change one entry, replace the file in one rename."""
    import fcntl
    with open(path + ".lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        with open(path, encoding="utf-8") as store:
            data = json.load(store)
        data["values"][key] = entry
        with open(path + ".beside", "w", encoding="utf-8") as store:
            json.dump(data, store)
        os.replace(path + ".beside", path)


def case_two_processes_share_the_store(options, t):
    """Auto start plus a manual start: the second start hands over to the
    first and ends, so one QELMOR writes the file. A writer beside it (the
    store's own protocol) stores the exit action, then QELMOR saves a
    brightness it cached before; the file keeps both."""
    with Desktop(options) as desktop:
        path = first_launch(desktop)

        again = subprocess.run([options.qelmor], env=desktop.app_env, capture_output=True, text=True, timeout=30)
        if again.returncode != 0 or "already running" not in again.stdout:
            raise Failed(f"the second start ended with {again.returncode}: {again.stdout}{again.stderr}")
        print("ok: the second QELMOR handed over and ended with 0")

        write_beside(path, "exit_action", {"int": "1"})
        print("ok: a writer beside QELMOR stored the exit action")

        open_page(desktop, t["monitor_settings"])
        slider = desktop.find("slider", t["brightness"])
        wait_for("the brightness the monitor holds (80)", lambda: desktop.value(slider) == 80, 20)
        hdr = desktop.find("panel", t["hdr"])
        off = next(node for node in desktop.find_all("radio button", within=hdr) if node.name == t["off"])
        desktop.click(off)
        wait_for("HDR off", lambda: desktop.checked(off))
        desktop.click(("slider", t["brightness"]), 0.25)
        clicked = slider_moved_into(desktop, t["brightness"], 10, 40)
        wait_for(f"QELMOR's brightness {clicked:.0f} stored",
                 lambda: stored(path, "display_brightness", {"int": str(int(clicked))}), 20)
        if not stored(path, "exit_action", {"int": "1"}):
            raise Failed("QELMOR's save dropped the exit action written beside it: "
                         + json.dumps(stored_values(path)))
        print(f"ok: the file holds the exit action written beside and QELMOR's brightness {clicked:.0f}")
