"""The real zorvapp starts and shows its window; a link among its own arguments and a link from a
second start each reach the link handler exactly once; the second start exits at once; Ctrl+Q
quits."""

import secrets
import time

from zorvapp_e2e import Scenario, wait_for


def link_lines(app):
    return [line for line in app.output().splitlines() if "uriLinkListener" in line]


def body(s):
    first = s.start(f"{s.app_id}://auth?first=1")
    wait_for(lambda: link_lines(first), "the first instance's own link")

    token = secrets.token_hex(8)
    link = f"{s.app_id}://auth?type=x&token={token}"
    started = time.monotonic()
    status, output = s.run_once(link, "not-a-link", timeout=15)
    assert status == 0, f"the second start exited with {status}:\n{output}"
    assert time.monotonic() - started < 10, "the second start took too long"

    wait_for(lambda: len(link_lines(first)) >= 2, "the link in the first instance")
    # A copy arriving through another path would show up by now.
    time.sleep(2)
    lines = link_lines(first)
    assert len(lines) == 2, f"a link arrived more than once:\n{first.output()}"
    assert "first" in lines[0], lines
    assert "type" in lines[1] and "token" in lines[1], lines
    # Parameter values are never logged: the token stays a secret.
    assert token not in first.output() and token not in output, "the token was logged"
    assert first.process.poll() is None, "the first instance stopped"

    first.press_keys("<Control>q")
    assert first.wait_exit() == 0


Scenario().run(body)
