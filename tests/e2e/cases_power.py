"""Sleep, wake and the displays' power in the real QELMOR on the simulated
Windows: no DDC/CI while the machine sleeps, the user's last value after the
wake, and a monitor that forgets its settings in sleep given them back."""

import time

from e2e_desktop import COMPANION, Desktop, Failed, open_page, slider_moved_into, wait_for

# The inventory's log line when it sees the display list change.
DISPLAY_CHANGE_SEEN = "检测到显示器配置变化，自动刷新界面"


def brightness(desktop, t):
    return desktop.value(desktop.find("slider", t["brightness"]))


def calls(desktop, operation):
    return int(desktop.sim("calls", operation).split()[1])


def _companion_read(desktop, t):
    open_page(desktop, t["monitor_settings"])
    wait_for("the companion's brightness (80)", lambda: brightness(desktop, t) == 80, 20)
    desktop.expect_log("✅ 批量查询完成")


def case_power_writes_wait_while_asleep(options, t):
    """Asleep, the user drags brightness twice: nothing reaches the monitor
    (no VCP call at all) until the wake, then the last value lands."""
    with Desktop(options) as desktop:
        desktop.start_app()
        _companion_read(desktop, t)
        desktop.sim("sleep")
        desktop.expect_log("power: suspend")
        writes, reads = calls(desktop, "SetVCPFeature"), calls(desktop, "GetVCPFeatureAndVCPFeatureReply")
        desktop.click(("slider", t["brightness"]), 0.25)
        slider_moved_into(desktop, t["brightness"], 10, 40)
        desktop.click(("slider", t["brightness"]), 0.6)
        last = slider_moved_into(desktop, t["brightness"], 50, 70)
        time.sleep(4)  # a 3-second display check and the queue's gaps have passed
        sent = calls(desktop, "SetVCPFeature") - writes, calls(desktop, "GetVCPFeatureAndVCPFeatureReply") - reads
        if sent != (0, 0):
            raise Failed(f"asleep, the app sent {sent[0]} VCP writes and {sent[1]} reads")
        desktop.sim("wake")
        wait_for(f"the monitor holds {last:.0f} after the wake", lambda: desktop.vcp(0x10) == last, 20)
        time.sleep(1)
        if desktop.vcp(0x10) != last:
            raise Failed(f"after the wake the monitor holds {desktop.vcp(0x10)}, the user's last was {last:.0f}")
        print(f"ok: nothing sent while asleep; {last:.0f} landed after the wake")


def _reset_on_wake(options, t, restore):
    with Desktop(options) as desktop:
        desktop.start_app()
        if not restore:
            desktop.click(("push button", t["settings_title"]))
            switch = lambda: desktop.find("check box", t["reapply_after_wake"])  # noqa: E731
            wait_for("restoring after sleep on by default", lambda: desktop.checked(switch()), 15)
            time.sleep(1)  # the page has slid in
            desktop.click(switch())
            wait_for("the switch off", lambda: not desktop.checked(switch()))
            desktop.click(("push button", t["back"]))
        _companion_read(desktop, t)
        desktop.click(("slider", t["brightness"]), 0.25)
        chosen = slider_moved_into(desktop, t["brightness"], 10, 40)
        wait_for(f"the monitor holds {chosen:.0f}", lambda: desktop.vcp(0x10) == chosen, 20)
        desktop.sim("reset-on-wake", COMPANION, "on")
        desktop.sim("sleep")
        desktop.expect_log("power: suspend")
        desktop.sim("wake")
        if desktop.vcp(0x10) != 80:
            raise Failed("the simulated monitor did not go back to its factory brightness on wake")
        if restore:
            desktop.find("alert", t["osd_values_restored_message"], seconds=30)
            wait_for(f"the monitor holds {chosen:.0f} again", lambda: desktop.vcp(0x10) == chosen, 30)
            wait_for("the slider on the user's value", lambda: brightness(desktop, t) == chosen, 20)
            print(f"ok: the companion woke on 80, got {chosen:.0f} back, and a toast said so")
        else:
            desktop.expect_log("✅ 批量查询完成", count=2, seconds=60)
            wait_for("the slider on the monitor's 80", lambda: brightness(desktop, t) == 80, 20)
            time.sleep(2)
            if desktop.vcp(0x10) != 80 or desktop.showing("alert", t["osd_values_restored_message"]):
                raise Failed("with restoring off the app still restored the user's brightness")
            print("ok: restoring off: the companion keeps its factory 80 and the page shows it")


def case_power_monitor_reset_on_wake_gets_the_users_values(options, t):
    """The companion forgets its settings in sleep: after the wake it is given
    the brightness the user set, with a toast saying so."""
    _reset_on_wake(options, t, restore=True)


def case_power_reset_on_wake_left_alone_when_restoring_is_off(options, t):
    """The same with the setting switched off: the monitor's own values stay
    and the page shows them."""
    _reset_on_wake(options, t, restore=False)


def case_power_values_follow_a_monitor_moved_to_another_port(options, t):
    """The user's values are the monitor's, not its port's: re-plugged into
    another output before the sleep, the companion that forgets its settings
    is given the brightness the user set on its old port."""
    with Desktop(options) as desktop:
        desktop.start_app()
        _companion_read(desktop, t)
        desktop.click(("slider", t["brightness"]), 0.25)
        chosen = slider_moved_into(desktop, t["brightness"], 10, 40)
        wait_for(f"the monitor holds {chosen:.0f}", lambda: desktop.vcp(0x10) == chosen, 20)
        changes = desktop.log_text().count(DISPLAY_CHANGE_SEEN)
        desktop.sim("move", COMPANION, "4")
        desktop.expect_log(DISPLAY_CHANGE_SEEN, count=changes + 1, seconds=20)
        desktop.sim("reset-on-wake", COMPANION, "on")
        desktop.sim("sleep")
        desktop.expect_log("power: suspend")
        desktop.sim("wake")
        if desktop.vcp(0x10) != 80:
            raise Failed("the simulated monitor did not go back to its factory brightness on wake")
        desktop.find("alert", t["osd_values_restored_message"], seconds=30)
        wait_for(f"the moved monitor holds {chosen:.0f} again", lambda: desktop.vcp(0x10) == chosen, 30)
        print(f"ok: moved to another port, the companion woke on 80 and got {chosen:.0f} back")
