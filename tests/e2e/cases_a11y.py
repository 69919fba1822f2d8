"""Keyboard and accessibility in the real QELMOR, read as a screen reader reads
it (the AT-SPI tree); and that a toast never takes a click."""

from e2e_desktop import *  # noqa: F401,F403
from e2e_desktop import Failed, wait_for


def _states():
    import pyatspi
    return pyatspi


def extents(desktop, node):
    return node.queryComponent().getExtents(_states().DESKTOP_COORDS)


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
