"""The feedback page against the feedback test server taught the answers of a
broken or hostile service, and the signed re-send on a build with a test key."""

import argparse
import os
import re
import subprocess
import threading

from e2e_desktop import *  # noqa: F401,F403
from e2e_desktop import Failed, SKIPPED


def _server(options, desktop, *arguments):
    """The feedback test server on a free port: the process, its /prod-api address
    and the lines it prints, one per request, as they come."""
    server = start([options.feedback_server, "--port", "0", *arguments], desktop.env,
                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    desktop.processes.append(server)
    line = server.stdout.readline()
    match = re.search(r"(http://127\.0\.0\.1:\d+/prod-api)", line)
    if not match:
        raise Failed("the feedback test server did not start: " + line)
    server.received = []
    threading.Thread(target=lambda: server.received.extend(server.stdout), daemon=True).start()
    return server, match.group(1)


def _type(desktop, text):
    # xdotool reads its text in the locale's encoding: UTF-8 for any script.
    subprocess.run(["/usr/bin/xdotool", "type", "--delay", "20", text], env={**desktop.env, "LC_ALL": "C.UTF-8"},
                   check=True, timeout=30)


def _open_form(desktop, t, content, contact):
    desktop.click(("push button", t["settings_title"]))
    desktop.click(("push button", t["feedback_title"]))
    desktop.click(("text", t["feedback_description"]))
    _type(desktop, content)
    desktop.click(("text", t["contact_input_hint"]))
    _type(desktop, contact)
    # The button says why it cannot send in its description; empty: it can.
    wait_for(f"the submit button ready for {content!r} / {contact!r}",
             lambda: not desktop.find("push button", t["submit_feedback"]).description, 20)


def _send(desktop, t, server, seen):
    """Submits and waits for the server to log the request; None when this
    machine reports no network to the app (the page then says so)."""
    desktop.click(("push button", t["submit_feedback"]))
    network_error = t["feedback_network_error_message"]
    wait_for("the request at the server, or the page refusing for want of a network",
             lambda: len(server.received) > seen or desktop.showing("alert", network_error), 20)
    return server.received[seen] if len(server.received) > seen else None


def case_feedback_hostile_service(options, t):
    """One request per attempt and an honest message for each failure; Cancel for a hung service;
    the form takes another script and an international contact."""
    with Desktop(options) as desktop:
        desktop.start_network()
        elsewhere, elsewhere_url = _server(options, desktop)
        script = ["drop", "redirect-307", "redirect-303", "endless-header", "silent"]
        server, url = _server(options, desktop, "--answers", ",".join(script), "--redirect-to",
                              elsewhere_url + "/device/sendProblem")
        desktop.start_app({"QELMOR_FEEDBACK_BASE_URL": url}, name="qelmor-hostile")
        _open_form(desktop, t, "Экран мерцает, ちらつき", "+49 170 1234567")
        outcomes = {
            "drop": "feedback_network_error_message",
            "redirect-307": "feedback_redirect_error_message",
            "redirect-303": "feedback_redirect_error_message",
            "endless-header": "feedback_server_error_message",
        }
        for index, answer in enumerate(script):
            line = _send(desktop, t, server, index)
            if line is None:
                print("skipped: this machine reports no network to the app")
                return SKIPPED
            if not line.startswith("POST /prod-api/device/sendProblem") or "contact, content," not in line:
                raise Failed(f"{answer}: the server received: {line}")
            if answer == "silent":
                # A hung service: the page offers Cancel, which ends the send at once.
                cancel = desktop.find("push button", t["cancel"], seconds=10)
                if cancel.description != t["feedback_sending_hint"]:
                    raise Failed(f"Cancel does not say what leaving does: {cancel.description!r}")
                desktop.click(("push button", t["cancel"]))
                desktop.find("alert", t["feedback_submit_cancelled_message"], seconds=10)
                desktop.find("push button", t["submit_feedback"], seconds=10)
                print("ok: silent service: Cancel ended the send; the page says "
                      f"{t['feedback_submit_cancelled_message']!r}")
            else:
                desktop.find("alert", t[outcomes[answer]], seconds=20)
                print(f"ok: {answer}: one request ({line.split(' -> ')[1].strip()}); "
                      f"the page says {t[outcomes[answer]]!r}")
            # No request again on its own: one per attempt.
            if len(server.received) != index + 1:
                raise Failed(f"{answer}: the server saw {len(server.received) - index} requests: {server.received[index:]}")
            if elsewhere.received:
                raise Failed(f"{answer}: the other origin received: {elsewhere.received}")
            wait_for("the form still there for another try",
                     lambda: desktop.showing("heading", t["feedback_title"]), 10)
            desktop.dismiss_toast()
        print("ok: the other origin saw no request")
    return 0


def case_feedback_signed_resend(options, t):
    """A 6005 answer (the clock is off) is re-sent once, signed with the build's key, and the
    signed re-send is what the service accepts."""
    program = os.environ.get("QELMOR_E2E_WITH_TEST_KEY")
    private_key = os.environ.get("QELMOR_E2E_TEST_PRIVATE_KEY")
    if not program or not private_key or not os.access(program, os.X_OK):
        print("skipped: no build with a test key (openssl was not found at configure time)")
        return SKIPPED
    with_key = argparse.Namespace(**{**vars(options), "qelmor": program})
    with Desktop(with_key) as desktop:
        desktop.start_network()
        server, url = _server(options, desktop, "--answers", "skew", "--private-key", private_key)
        desktop.start_app({"QELMOR_FEEDBACK_BASE_URL": url}, name="qelmor-signed")
        _open_form(desktop, t, "The brightness slider works well", "first.last+tag@example.co.uk")
        if _send(desktop, t, server, 0) is None:
            print("skipped: this machine reports no network to the app")
            return SKIPPED
        wait_for("the signed re-send at the server", lambda: len(server.received) >= 2, 20)
        first, second = server.received[:2]
        if "sign: absent -> 200, code 6005" not in first:
            raise Failed("the first request: " + first)
        if "sign: verified -> 200, code 200" not in second:
            raise Failed("the re-send was not signed with the build's key: " + second)
        desktop.find("alert", t["feedback_submit_success_message"], seconds=20)
        wait_for("back on the settings page", lambda: desktop.showing("heading", t["settings_title"]))
        if len(server.received) != 2:
            raise Failed(f"{len(server.received)} requests: {server.received}")
        print("ok: 6005 answered, the re-send carried a sign that opens with the test key, "
              f"the page says {t['feedback_submit_success_message']!r}")
    return 0
