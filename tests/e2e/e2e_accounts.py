"""A link carrying a token opens the account screen with a confirmation naming the disk and the
login; nothing is stored until the person accepts; after accepting, the account's row appears.
The fake Yandex Disk answers on loopback. Screenshots of the dialog and the account screen."""

import os
import subprocess

from zorvapp_e2e import Scenario, find_in, find_now, texts


def start_fake_disk(s):
    """zorv-fake-disk (built beside zorvapp) and the environment it prints."""
    program = s.binary.parent.parent / "tests" / "support" / "fake_disk" / "zorv-fake-disk"
    fake = subprocess.Popen([str(program), "--yandex"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    env = {}
    for line in fake.stdout:
        if line.startswith("export "):
            name, value = line[len("export "):].strip().split("=", 1)
            env[name] = value
        elif line.startswith("#"):
            break
    return fake, env


def body(s):
    fake, env = start_fake_disk(s)
    try:
        os.environ.update(env)
        auth = texts("en", "auth")
        app = s.start(f"{s.app_id}://auth?type=yandex&token=yandex-token")
        # The dialog is a window of its own beside the main one.
        windows = app.frame.parent
        accept = find_in(windows, "push button", auth["linkConfirm.accept"])
        body_text = auth["linkConfirm.body"].replace("{disk}", "yandex").replace("{login}", "ivan")
        find_in(windows, "label", body_text)
        s.screenshot("auth_link_confirm.png")
        assert find_now(windows, "push button", "ivan@yandex") is None, \
            "the account was linked before the person accepted"

        accept.doActionNamed("click")
        app.find("push button", "ivan@yandex")
        s.screenshot("auth_screen.png")
        app.press_keys("<Control>q")
        assert app.wait_exit() == 0
    finally:
        fake.terminate()
        fake.wait(timeout=10)


Scenario().run(body)
