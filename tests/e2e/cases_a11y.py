"""Keyboard and accessibility in the real QELMOR, read as a screen reader reads
it (the AT-SPI tree): names, roles and the enabled state of the controls,
where focus is, what the keys do; and that a toast never takes a click."""

from e2e_desktop import *  # noqa: F401,F403
from e2e_desktop import Failed, wait_for


def _states():
    import pyatspi
    return pyatspi


def usable(node):
    """Enabled and sensitive, as assistive tools read "can be used"."""
    pyatspi = _states()
    states = node.getState()
    return states.contains(pyatspi.STATE_ENABLED) and states.contains(pyatspi.STATE_SENSITIVE)


def focused(desktop):
    pyatspi = _states()
    return [node for node in desktop.find_all() if node.getState().contains(pyatspi.STATE_FOCUSED)
            and node.getRoleName() not in ("frame", "dialog", "application")]


def focused_name(desktop):
    nodes = focused(desktop)
    return nodes[0].name if len(nodes) == 1 else None


def extents(desktop, node):
    return node.queryComponent().getExtents(_states().DESKTOP_COORDS)


def within_window(desktop, node):
    frame = extents(desktop, desktop.find("frame"))
    box = extents(desktop, node)
    return frame.y <= box.y and box.y + box.height <= frame.y + frame.height


def monitor_page_read(desktop, t):
    """The monitor page, once it shows what the simulated monitor holds (brightness 80, no HDR state)."""
    open_page(desktop, t["monitor_settings"])
    wait_for("the brightness the monitor holds (80)",
             lambda: desktop.value(desktop.find("slider", t["brightness"])) == 80, 20)


def expect_usable(desktop, rows, when):
    """rows: (role, name, usable) read from the tree; every mismatch in one failure."""
    def mismatches():
        wrong = []
        for role, name, expected in rows:
            found = desktop.find_all(role, name)
            if not found:
                wrong.append(f"no {role} {name!r}")
            elif usable(found[0]) != expected:
                wrong.append(f"{role} {name!r} reads {'enabled' if not expected else 'disabled'}")
        return wrong
    try:
        wait_for(when, lambda: not mismatches(), 15)
    except Failed:
        raise Failed(f"{when}: " + "; ".join(mismatches()))


def case_a11y_names_and_states(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        monitor_page_read(desktop, t)
        # The simulated monitor reports no HDR state, scene Standard, colour
        # Warm: only the RGB gains are disabled (they need the user preset).
        hdr_unknown = [
            ("combo box", t["monitor_selector"], True),
            ("radio button", t["standard"], True),
            ("radio button", t["game"], True),
            ("slider", t["brightness"], True),
            ("slider", t["contrast"], True),
            ("slider", t["sharpness"], True),
            ("slider", t["blue_light_filter"], True),
            ("radio button", "sRGB", True),
            ("radio button", t["warm_tone"], True),
            ("slider", t["red"], False),
            ("slider", t["blue"], False),
            ("radio button", t["widescreen"], True),
        ]
        expect_usable(desktop, hdr_unknown, "HDR unknown")
        print("ok: with the HDR state unknown nothing is locked, the RGB gains read disabled")
        hdr = desktop.find("panel", t["hdr"])
        desktop.click(next(node for node in desktop.find_all("radio button", within=hdr) if node.name == "2084"))
        # The change reaches the tree: HDR on disables the scene tiles and the HDR-bound sliders.
        hdr_bound = [("radio button", t["standard"]), ("radio button", t["game"]), ("slider", t["brightness"]),
                     ("slider", t["contrast"]), ("slider", t["sharpness"])]
        expect_usable(desktop, [(role, name, False) for role, name in hdr_bound], "HDR 2084")
        print("ok: with HDR on, the scene tiles and the HDR-bound sliders read disabled")
        desktop.click(next(node for node in desktop.find_all("radio button", within=hdr) if node.name == t["off"]))
        expect_usable(desktop, [(role, name, True) for role, name in hdr_bound] + [("slider", t["red"], False)],
                      "HDR off")
        print("ok: with HDR off they read enabled, the RGB gains still disabled")

        # The factory-reset dialog: its frame and the dialog both carry the name.
        open_page(desktop, t["other_settings"])
        desktop.find("combo box", t["monitor_selector"])
        desktop.click(("push button", t["factory_reset"]))
        desktop.find("dialog", t["factory_reset"])
        unnamed = [node for node in desktop.find_all("dialog") if not node.name]
        if unnamed:
            raise Failed(f"{len(unnamed)} dialog node(s) without a name")
        desktop.click(("push button", t["cancel"]))
        desktop.gone("dialog", t["factory_reset"])
        print("ok: the dialog and its frame are named")

        # The settings page's version line and the feedback page's counter are read as text.
        desktop.click(("push button", t["settings_title"]))
        version_prefix = t["software_version"].split("{0}")[0]
        wait_for("the version line as text",
                 lambda: any(node.name.startswith(version_prefix) for node in desktop.find_all("label")))
        desktop.click(("push button", t["feedback_title"]))

        def counter():
            found = [node.name for node in desktop.find_all("label") if re.fullmatch(r"\d+\s*/\s*\d+", node.name)]
            return found[0] if found else None
        empty = wait_for("the character counter as text", counter)
        submit = lambda: desktop.find("push button", t["submit_feedback"])  # noqa: E731
        if usable(submit()):
            raise Failed("the grey submit button of an empty form reads enabled")
        desktop.click(("text", t["feedback_description"]))
        desktop.type("The brightness slider works well")
        desktop.click(("text", t["contact_input_hint"]))
        desktop.type("tester@example.com")
        wait_for("the counter counts what was typed", lambda: counter() not in (None, empty))
        wait_for("the submit button reads enabled once the form is complete", lambda: usable(submit()))
        print(f"ok: version line and counter ({empty} -> {counter()}) are text; submit disabled, then enabled")


def case_a11y_keyboard(options, t):
    with Desktop(options) as desktop:
        desktop.start_app()
        # Focus is on the first control from the start.
        wait_for("focus on the first navigation tile",
                 lambda: focused_name(desktop) == t["system_display_settings"], 15)
        print("ok: the first control has focus at start")

        monitor_page_read(desktop, t)
        hdr = desktop.find("panel", t["hdr"])
        desktop.click(next(node for node in desktop.find_all("radio button", within=hdr) if node.name == t["off"]))
        wait_for("the brightness slider enabled", lambda: usable(desktop.find("slider", t["brightness"])))
        # A click gives the slider focus; then each key moves it as a drag
        # would, through to the monitor.
        desktop.click(("slider", t["brightness"]), 0.5)
        slider_moved_into(desktop, t["brightness"], 30, 70)
        for key, expected in (("End", 100), ("Page_Down", 90), ("Home", 0), ("Page_Up", 10)):
            desktop.keys(key)
            wait_for(f"{key}: brightness {expected} on the page and on the monitor",
                     lambda: desktop.value(desktop.find("slider", t["brightness"])) == expected
                     and desktop.vcp(0x10) == expected, 30)
        print("ok: End, Page Down, Home, Page Up move the slider and reach VCP 0x10")

        # Tab on through the page: a control below the window is scrolled into
        # it. The page back at its top first, the aspect-ratio choice below the window.
        aspect = [t["widescreen"], "4 : 3"]
        frame = extents(desktop, desktop.find("frame"))

        def page_at_top():
            if within_window(desktop, desktop.find("radio button", t["widescreen"])):
                desktop.xdotool("mousemove", str(frame.x + frame.width * 2 // 3), str(frame.y + frame.height // 2),
                                "click", "--repeat", "5", "4")
                return False
            return True
        wait_for("the aspect-ratio choice below the window", page_at_top, 15, interval=0.3)
        if focused_name(desktop) != t["brightness"]:
            raise Failed(f"the brightness slider lost focus to {focused_name(desktop)!r}")
        for _ in range(30):
            desktop.keys("Tab")
            name = wait_for("one focused control", lambda: focused_name(desktop))
            if name in aspect:
                break
        else:
            raise Failed("Tab never reached the aspect-ratio choice")
        node = next(node for node in focused(desktop))
        wait_for(f"the focused {name!r} inside the window", lambda: within_window(desktop, node), 10)
        print(f"ok: Tab reached {name!r} below the fold and scrolled it into the window")

        # A pushed page: its first control has focus when it opens.
        desktop.click(("push button", t["settings_title"]))
        wait_for("focus on the settings page's back button", lambda: focused_name(desktop) == t["back"], 15)
        print("ok: the opened page's first control has focus")


def case_toast_never_blocks_input(options, t):
    with Desktop(options) as desktop:
        folder = os.path.join(desktop.home, ".config", "autostart")

        def entry_written():
            return os.path.isdir(folder) and any(name.endswith(".desktop") for name in os.listdir(folder))
        desktop.start_app()
        desktop.click(("push button", t["settings_title"]))
        switch = lambda: desktop.find("check box", t["auto_start"])  # noqa: E731
        wait_for("auto start on after the first launch", lambda: desktop.checked(switch()) and entry_written())
        # Where the switch stays once the page has slid in.
        seen = []

        def settled():
            box = extents(desktop, switch())
            seen.append((box.x, box.y, box.width, box.height))
            return box if len(seen) > 3 and len(set(seen[-4:])) == 1 else None
        box = wait_for("the switch in place", settled, 10, interval=0.1)
        # Seven clicks, each while the toast of the one before shows (apart
        # enough not to make a double click): seven toggles, off at the end.
        desktop.xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "--repeat", "7", "--delay", "450", "1")
        time.sleep(1)  # the last click handled
        wait_for("a toast showing", lambda: desktop.showing("alert"), 5)
        wait_for("the switch off and the entry removed: seven toggles",
                 lambda: not desktop.checked(switch()) and not entry_written(), 15)
        print("ok: seven quick clicks on the switch made seven toggles while toasts showed")
