"""Shared harness of the end-to-end scenarios: starts the real zorvapp in a fresh data folder,
finds its controls through the accessibility tree (dogtail), takes screenshots and stops every
process it started.

A scenario is run as: test-session.sh python3 SCENARIO.py PATH_TO_ZORVAPP SCREENSHOT_DIR
"""

import json
import os
import secrets
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

import yaml
from dogtail.config import config

# The test session has no desktop settings to say accessibility is on; the toolkit bridge talks
# to the session's accessibility bus anyway.
config.checkForA11y = False
config.logDebugToFile = False
config.actionDelay = 0.2
from dogtail import rawinput, tree  # noqa: E402  (needs the configuration above)
from gi.repository import GLib  # noqa: E402

SOURCE_DIR = Path(__file__).resolve().parents[2]
# No scenario may hang: a stuck wait ends the run, and the clean-up still stops the app.
SCENARIO_LIMIT_S = 240
DEFAULT_WAIT_S = 20


class Scenario:
    """The command-line arguments and the temporary folder of one scenario run."""

    def __init__(self):
        if len(sys.argv) != 3:
            sys.exit(f"usage: {sys.argv[0]} PATH_TO_ZORVAPP SCREENSHOT_DIR")
        self.binary = Path(sys.argv[1]).resolve()
        self.screenshots = Path(sys.argv[2])
        self.screenshots.mkdir(parents=True, exist_ok=True)
        self._tmp = tempfile.TemporaryDirectory(prefix="zorv-e2e-данные-")
        self.tmp = Path(self._tmp.name)
        self.apps = []
        # Letters and digits only: the identifier is also the link scheme and a bus name.
        self.app_id = "app.zorvapp.E2e" + secrets.token_hex(4)
        self.dev_app_id = "app.zorvapp.E2eDev" + secrets.token_hex(4)

    def environment(self):
        env = dict(os.environ)
        env.pop("NO_AT_BRIDGE", None)
        env.update({
            "ZORVAPP_DATA_DIR": str(self.tmp / "data"),
            "ZORVAPP_SECRET_STORE": f"file:{self.tmp / 'secrets.json'}",
            "ZORVAPP_APP_ID": self.app_id,
            "ZORVAPP_DEV_APP_ID": self.dev_app_id,
        })
        return env

    def start(self, *args):
        """Starts zorvapp and waits for its window."""
        app = RunningApp(self, list(args), f"zorvapp-{len(self.apps)}")
        self.apps.append(app)
        app.wait_for_window()
        return app

    def run_once(self, *args, timeout=DEFAULT_WAIT_S):
        """Runs zorvapp to its end (a second instance); returns (exit status, output)."""
        result = subprocess.run([str(self.binary), *args], env=self.environment(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=timeout)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def stored_records(self, store):
        """Every record of a store as zorvctl reads it from the data folder (built beside
        zorvapp)."""
        zorvctl = self.binary.parent.parent / "src" / "cli" / "zorvctl"
        result = subprocess.run(
            [str(zorvctl), "--data-dir", str(self.tmp / "data"),
             "--secret-store", f"file:{self.tmp / 'secrets.json'}", "db", "list", store],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
        return [json.loads(line) for line in result.stdout.decode("utf-8").splitlines() if line]

    def screenshot(self, name):
        path = self.screenshots / name
        subprocess.run(["import", "-window", "root", str(path)], check=True, timeout=30)
        print(f"screenshot: {path}", flush=True)
        return path

    def run(self, body):
        """Runs the scenario body; stops every started app whatever happens."""
        def expired(_signum, _frame):
            raise TimeoutError(f"scenario still running after {SCENARIO_LIMIT_S} s")

        signal.signal(signal.SIGALRM, expired)
        signal.alarm(SCENARIO_LIMIT_S)
        status = 0
        try:
            body(self)
            print("scenario passed", flush=True)
        except Exception:  # the report of any failure, then a failing exit status
            traceback.print_exc()
            status = 1
        finally:
            signal.alarm(0)
            for app in self.apps:
                app.stop()
                if status != 0:
                    print(f"--- output of {app.log_path.name}:\n{app.output()}", flush=True)
            self._tmp.cleanup()
        sys.exit(status)


class RunningApp:
    """One zorvapp process with its output in a file."""

    def __init__(self, scenario, args, name):
        self.log_path = scenario.tmp / f"{name}.log"
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([str(scenario.binary), *args],
                                            env=scenario.environment(),
                                            stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        self.frame = None

    def output(self):
        return self.log_path.read_text("utf-8", "replace")

    def wait_for_window(self, timeout=DEFAULT_WAIT_S):
        def frame():
            if self.process.poll() is not None:
                raise AssertionError(f"zorvapp exited with {self.process.returncode}:\n"
                                     + self.output())
            for app in tree.root.applications():
                if app.name == "zorvapp" and app.get_process_id() == self.process.pid:
                    return find_now(app, "frame", "zorvapp")
            return None

        self.frame = wait_for(frame, "the zorvapp window", timeout)
        return self.frame

    def find(self, role, name, timeout=DEFAULT_WAIT_S):
        """The showing control of the role and accessible name, waiting for it to appear."""
        return wait_for(lambda: find_now(self.frame, role, name), f"{role} '{name}'", timeout)

    def find_matching(self, predicate, what, timeout=DEFAULT_WAIT_S):
        """The first showing control the predicate accepts, waiting for it to appear."""
        def probe():
            try:
                return self.frame.findChild(lambda n: n.showing and predicate(n), retry=False,
                                            requireResult=False)
            except LookupError:
                return None

        return wait_for(probe, what, timeout)

    def wait_gone(self, role, name, timeout=DEFAULT_WAIT_S):
        wait_for(lambda: find_now(self.frame, role, name) is None, f"{role} '{name}' to go",
                 timeout)

    def press_keys(self, combo):
        """Types a key combination into the window (the pointer over it keeps the focus there
        without a window manager)."""
        (x, y), (width, height) = self.frame.position, self.frame.size
        rawinput.absoluteMotion(x + width // 2, y + height // 2)
        rawinput.keyCombo(combo)

    def wait_exit(self, timeout=DEFAULT_WAIT_S):
        return self.process.wait(timeout=timeout)

    def stop(self):
        """Stops the process by its id: politely first, then for sure."""
        if self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)


def find_now(parent, role, name):
    """The first showing descendant of the role and name, or None; a tree that changes under
    the search (a page being rebuilt) counts as not found yet."""
    try:
        return parent.findChild(
            lambda n: n.roleName == role and n.name == name and n.showing,
            retry=False, requireResult=False)
    except (GLib.GError, LookupError):
        return None


def wait_for(probe, what, timeout=DEFAULT_WAIT_S):
    """Polls until the probe gives a true value and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except GLib.GError:
            # A control that went away under the probe (a rebuilt page): look again.
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.2)


def activate(node):
    """Presses a button, a check box or a switch as a screen reader would: no pointer involved."""
    node.doActionNamed("click" if "click" in node.actions else "toggle")


def texts(lang, namespace="app"):
    """The flattened translation texts of assets/i18n/LANG/NAMESPACE.yaml ("settings.isDark")."""
    with open(SOURCE_DIR / "assets" / "i18n" / lang / f"{namespace}.yaml", encoding="utf-8") as f:
        data = yaml.safe_load(f) or {}
    flat = {}

    def walk(prefix, value):
        if isinstance(value, dict):
            for key, child in value.items():
                walk(f"{prefix}{key}.", child)
        else:
            flat[prefix[:-1]] = str(value)

    walk("", data)
    return flat


def find_in(parent, role, name, timeout=DEFAULT_WAIT_S):
    """Like RunningApp.find, below a given control: for names that repeat elsewhere."""
    return wait_for(lambda: find_now(parent, role, name), f"{role} '{name}'", timeout)


def is_gone(node):
    """Whether a control has left the screen or been destroyed (a list row built anew)."""
    try:
        return node.dead or not node.showing
    except GLib.GError:
        return True


def text_of(node):
    """The whole text of a label, an entry or a text view."""
    text = node.queryText()
    return text.getText(0, text.characterCount)


def set_text(node, value):
    """Replaces an entry's text as a screen reader would: the toolkit sees an edit, so every
    change handler runs, and text of any script needs no keyboard layout."""
    node.queryEditableText().setTextContents(value)


def type_keys(text):
    """Types plain ASCII text with the keyboard into the focused control; a line break is the
    Return key."""
    for number, line in enumerate(text.split("\n")):
        if number:
            rawinput.pressKey("Return")
        rawinput.typeText(line)


def attributes_at(node, offset):
    """The text attributes in effect at an offset, as {"weight": "700", ...}."""
    pairs = node.queryText().getAttributeRun(offset, False)[0]
    return dict(pair.split(":", 1) for pair in pairs)


def window_ids(app):
    """The X window ids of the app's visible windows."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                             str(app.process.pid)], stdout=subprocess.PIPE, timeout=10)
    return result.stdout.decode().split()


def resize_window(app, width, height):
    """Resizes the main window directly: the test session has no window manager to ask."""
    ids = wait_for(lambda: window_ids(app), "the app's X window")
    for wid in ids:
        subprocess.run(["xdotool", "windowsize", wid, str(width), str(height)], check=True,
                       timeout=10)
    wait_for(lambda: tuple(app.frame.size) == (width, height), f"a {width}x{height} window")
