"""What QELMOR learns about a monitor's DDC/CI, in the real program on the
simulated companion: a control the monitor keeps refusing is retired (no
longer sent, shown as unavailable with a retry) and stays so across a
restart; a first read of the monitor that took the program down is not
repeated at the next start, which names the monitor and offers to try again."""

import signal
import time

from e2e_desktop import *  # noqa: F401,F403

# Failures of one code in a row count once per episode (the ledger's
# thresholds): the writes here are that far apart.
EPISODE = 5.5
FAILED_WRITES_TO_RETIRE = 3
# The companion's first full read takes the program down at its brightness
# read (nothing else reads 0x10 at start).
CRASH_AT_FIRST_READ = "GetVCPFeatureAndVCPFeatureReply always vcp 0x10 crash"
COMPANION_NAME = "QELMOR Companion"


def set_vcp_calls(desktop):
    return int(desktop.sim("calls", "SetVCPFeature").split()[1])


def failed_contrast_writes(desktop):
    return desktop.log_text().count("Windows DDC/CI设置失败: vcp=0x12")


def retired_notice(desktop, t):
    return desktop.showing("label", t["osd_control_retired"])


def open_monitor_page(desktop, t):
    """The monitor page, once the read that opening it starts has ended (the controls wait for it)."""
    before = desktop.log_text().count("批量查询完成")
    open_page(desktop, t["monitor_settings"])
    wait_for("the monitor page's read of the monitor", lambda: desktop.log_text().count("批量查询完成") > before, 30)


def case_ddc_refused_control_is_retired_and_stays_retired(options, t):
    """Every contrast write refused: after three failed writes, each in an
    episode of its own, contrast shows as unavailable and is no longer sent;
    after a restart it still is, and "Try again" brings the slider back."""
    with Desktop(options) as desktop:
        desktop.start_app()
        desktop.expect_log("批量查询完成")  # the start-up read
        open_monitor_page(desktop, t)
        wait_for("contrast as the monitor holds it (50)",
                 lambda: desktop.value(desktop.find("slider", t["contrast"])) == 50, 30)
        desktop.sim("fail", "SetVCPFeature", "always", "vcp", "0x12", "monitor", COMPANION)
        for attempt in range(FAILED_WRITES_TO_RETIRE):
            if attempt:
                time.sleep(EPISODE)
            desktop.click(("slider", t["contrast"]), 0.2 + 0.25 * attempt)
            desktop.expect_log("Windows DDC/CI设置失败: vcp=0x12", count=attempt + 1, seconds=20)
        wait_for("contrast shown as unavailable", lambda: retired_notice(desktop, t), 20)
        desktop.expect_log("DDC/CI控制多次失败，已停止发送: vcp=0x12")
        if desktop.showing("slider", t["contrast"]):
            raise Failed("the contrast slider still shows after the monitor refused it three times")
        sent = set_vcp_calls(desktop)
        # Brightness still works and contrast goes with nothing sent for it.
        desktop.click(("slider", t["brightness"]), 0.3)
        clicked = slider_moved_into(desktop, t["brightness"], 10, 50)
        wait_for(f"brightness {clicked:.0f} on the monitor", lambda: desktop.vcp(0x10) == clicked, 20)
        time.sleep(2)
        if failed_contrast_writes(desktop) != FAILED_WRITES_TO_RETIRE:
            raise Failed("contrast was written again after it was retired")
        if set_vcp_calls(desktop) != sent + 1:
            raise Failed(f"{set_vcp_calls(desktop) - sent} writes for one brightness change")

        desktop.stop_app()
        desktop.start_app(name="qelmor-restarted")
        desktop.expect_log("批量查询完成")  # the start-up read
        open_monitor_page(desktop, t)
        wait_for("contrast still unavailable after the restart", lambda: retired_notice(desktop, t), 30)
        desktop.expect_log("DDC/CI控制已停用(已记录): vcp=0x12")
        desktop.sim("clear-failures")
        retry = next(node for node in desktop.showing("push button", t["osd_retry"])
                     if node.description == t["contrast"])
        desktop.click(retry)
        desktop.find("slider", t["contrast"], seconds=20)
        wait_for("no unavailable contrast", lambda: not retired_notice(desktop, t), 20)
        desktop.click(("slider", t["contrast"]), 0.8)
        clicked = slider_moved_into(desktop, t["contrast"], 60, 95)
        wait_for(f"contrast {clicked:.0f} on the monitor", lambda: desktop.vcp(0x12) == clicked, 20)
        print(f"ok: retired after {FAILED_WRITES_TO_RETIRE} refused writes, not sent since, still retired "
              f"after a restart; tried again, {clicked:.0f} reached the monitor")


def case_ddc_first_probe_that_crashed_is_not_repeated(options, t):
    """The companion's first full read takes QELMOR down. The next start,
    with the same monitor still crashing, does not read it: the page names
    the monitor and offers to try again, which reads it once it behaves."""
    held = t["osd_probe_held"].replace("{0}", COMPANION_NAME)
    with Desktop(options) as desktop:
        crash = {"QELMOR_SIM_FAILURES": CRASH_AT_FIRST_READ}
        ended = desktop.run_app_to_its_end(crash, seconds=60, name="qelmor-crashing")
        if ended != -signal.SIGABRT:
            raise Failed(f"QELMOR ended with {ended}, not in the simulated crash")
        if "GetVCPFeatureAndVCPFeatureReply crashed the process" not in desktop.log_text():
            raise Failed("QELMOR ended, but not in the crashing read")

        desktop.start_app(crash, name="qelmor-after-crash")
        desktop.expect_log("首次探测已暂停(上次未完成)", seconds=30)
        open_page(desktop, t["monitor_settings"])
        desktop.find("panel", held, seconds=20)
        time.sleep(3)  # the page-open refresh is due by now
        if desktop.app.poll() is not None:
            raise Failed("the crashing read was repeated at the next start")
        if desktop.showing("slider", t["brightness"]):
            raise Failed("controls show for a monitor that was never read")

        desktop.sim("clear-failures")
        before = desktop.log_text().count("批量查询完成")
        desktop.click(("push button", t["osd_retry"]))
        desktop.expect_log("批量查询完成", count=before + 1, seconds=30)
        desktop.gone("panel", held, seconds=20)
        wait_for("brightness as the monitor holds it (80)",
                 lambda: desktop.value(desktop.find("slider", t["brightness"])) == 80, 20)

        desktop.stop_app()
        desktop.start_app(name="qelmor-third-start")
        open_page(desktop, t["monitor_settings"])
        wait_for("the monitor read at the third start",
                 lambda: desktop.value(desktop.find("slider", t["brightness"])) == 80, 30)
        if desktop.find_all("panel", held) or "首次探测已暂停" in desktop.log_text():
            raise Failed("the monitor is still held after a read that came back")
        print("ok: crashed in the first read; not read at the next start, the monitor named; "
              "tried again, read, and read as usual after that")
