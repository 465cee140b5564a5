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
import urllib.error
import urllib.parse
import urllib.request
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
        # Helper processes (fake servers) with a stop(), ended after the apps.
        self.helpers = []
        # Letters and digits only: the identifier is also the link scheme and a bus name.
        self.app_id = "app.zorvapp.E2e" + secrets.token_hex(4)
        self.dev_app_id = "app.zorvapp.E2eDev" + secrets.token_hex(4)

    def data_dir(self, device=""):
        """The data folder of a device: each device is a separate install of the app."""
        return self.tmp / f"data{device}"

    def secret_store(self, device=""):
        return f"file:{self.tmp / f'secrets{device}.json'}"

    def environment(self, device=""):
        env = dict(os.environ)
        env.pop("NO_AT_BRIDGE", None)
        env.update({
            "ZORVAPP_DATA_DIR": str(self.data_dir(device)),
            "ZORVAPP_SECRET_STORE": self.secret_store(device),
            # A device of its own is another single-instance application.
            "ZORVAPP_APP_ID": self.app_id + device,
            "ZORVAPP_DEV_APP_ID": self.dev_app_id + device,
        })
        return env

    def start(self, *args, device=""):
        """Starts zorvapp and waits for its window. `device` (letters and digits) names a second
        data folder, secret store and application id."""
        app = RunningApp(self, list(args), f"zorvapp-{len(self.apps)}", device)
        self.apps.append(app)
        app.wait_for_window()
        return app

    def run_once(self, *args, timeout=DEFAULT_WAIT_S):
        """Runs zorvapp to its end (a second instance); returns (exit status, output)."""
        result = subprocess.run([str(self.binary), *args], env=self.environment(),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=timeout)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def ctl(self, *args, stdin="", device=""):
        """Runs zorvctl (built beside zorvapp) on a device's data folder and secret store; returns
        its output. A failing command fails the scenario."""
        zorvctl = self.binary.parent.parent / "src" / "cli" / "zorvctl"
        result = subprocess.run(
            [str(zorvctl), "--data-dir", str(self.data_dir(device)),
             "--secret-store", self.secret_store(device), *args],
            input=stdin.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=30)
        assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
        return result.stdout.decode("utf-8")

    def stored_records(self, store, device=""):
        """Every record of a store as zorvctl reads it from the data folder."""
        lines = self.ctl("db", "list", store, device=device).splitlines()
        return [json.loads(line) for line in lines if line]

    def downloads(self):
        """Points GLib's downloads folder at "Загрузки" in the temporary folder; returns it."""
        downloads = self.tmp / "Загрузки"
        config = Path(os.environ["XDG_CONFIG_HOME"])
        config.mkdir(parents=True, exist_ok=True)
        (config / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{downloads}"\n',
                                               encoding="utf-8")
        return downloads

    def screenshot(self, name, app=None):
        """The whole screen, or only the app's window when one is given."""
        path = self.screenshots / name
        crop = []
        if app is not None:
            (x, y), (width, height) = app.frame.position, app.frame.size
            crop = ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        subprocess.run(["import", "-window", "root", *crop, str(path)], check=True, timeout=30)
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
            for helper in self.helpers:
                helper.stop()
            self._tmp.cleanup()
        sys.exit(status)


class RunningApp:
    """One zorvapp process with its output in a file."""

    def __init__(self, scenario, args, name, device=""):
        self.log_path = scenario.tmp / f"{name}.log"
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([str(scenario.binary), *args],
                                            env=scenario.environment(device),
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

    def open_drawer_entry(self, name):
        """Opens the drawer and presses the entry of that name (the list bar has buttons of the
        same names)."""
        app_t = texts("en", "app")
        activate(self.find("push button", app_t["drawer.open"]))
        entries = self.find("push button", app_t["drawer.dropHelper"]).parent
        activate(find_in(entries, "push button", name))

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


class FakeYandexDisk:
    """zorv-fake-disk (named by ZORV_FAKE_DISK) serving a Yandex Disk on loopback; its addresses go
    into this process's environment, so every app started afterwards talks to it."""

    def __init__(self, scenario):
        program = os.environ["ZORV_FAKE_DISK"]
        self.process = subprocess.Popen([program, "--yandex"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        self.env = {}
        for line in self.process.stdout:
            if line.startswith("export "):
                name, value = line[len("export "):].strip().split("=", 1)
                self.env[name] = value
            elif line.startswith("# access token: "):
                self.token = line[len("# access token: "):].strip()
                break
        scenario.helpers.append(self)
        assert "ZORVAPP_YANDEX_DISK_URL" in self.env, "the fake disk did not start"
        os.environ.update(self.env)
        # Straight to loopback, whatever proxy the machine names.
        self._http = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def _get(self, endpoint, **params):
        url = (self.env["ZORVAPP_YANDEX_DISK_URL"] + endpoint + "?"
               + urllib.parse.urlencode(params))
        request = urllib.request.Request(url, headers={"Authorization": f"OAuth {self.token}"})
        with self._http.open(request, timeout=10) as answer:
            return answer.read()

    def files(self, folder):
        """The names of the files in a folder of the app's disk folder; none when it is
        missing."""
        try:
            listing = json.loads(self._get("/v1/disk/resources", path=f"app:/{folder}",
                                           limit=1000))
        except urllib.error.HTTPError as error:
            if error.code == 404:
                return []
            raise
        return [item["name"] for item in listing["_embedded"]["items"] if item["type"] == "file"]

    def content(self, folder, name):
        link = json.loads(self._get("/v1/disk/resources/download", path=f"app:/{folder}/{name}"))
        with self._http.open(link["href"], timeout=10) as answer:
            return answer.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process.stdout.close()


def open_links_with_fetcher():
    """Makes the desktop open web addresses with curl, as a browser would fetch them: the
    loopback sign-in (the fake authorize page redirects at once) then completes without a
    browser. The app keeps its own opener; only this session's default handler changes."""
    data = Path(os.environ["XDG_DATA_HOME"])
    config = Path(os.environ["XDG_CONFIG_HOME"])
    (data / "applications").mkdir(parents=True, exist_ok=True)
    config.mkdir(parents=True, exist_ok=True)
    (data / "applications" / "zorv-e2e-fetch.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Loopback fetch\nNoDisplay=true\n"
        "Exec=curl --silent --location --max-time 30 --noproxy 127.0.0.1,localhost"
        " --output /dev/null %u\n"
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n", encoding="utf-8")
    (config / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/http=zorv-e2e-fetch.desktop\n"
        "x-scheme-handler/https=zorv-e2e-fetch.desktop\n", encoding="utf-8")


def choose_file(app, title, path, accept):
    """Answers the app's file chooser with a full path, as a person would: the session has no
    portal, so the chooser is GTK's own dialog; Ctrl+L opens its location field (in a save
    dialog the name field, which takes a full path too), the path goes in and the accept button
    (its accessible name `accept`) takes it."""
    dialog = wait_for(lambda: find_now(app.frame.parent, "file chooser", title),
                      f"the file chooser '{title}'")
    # Keys go to the window under the pointer: the session has no window manager.
    (x, y), (width, height) = dialog.position, dialog.size
    rawinput.absoluteMotion(x + width // 2, y + height // 2)
    rawinput.keyCombo("<Control>l")
    location = wait_for(lambda: dialog.findChild(
        lambda n: n.roleName == "text" and n.showing and n.focused, retry=False,
        requireResult=False), "the chooser's location field")
    set_text(location, str(path))
    wait_for(lambda: text_of(location) == str(path), "the path in the location field")
    # The accept button stays insensitive until the chooser has taken in the typed path.
    button = wait_for(lambda: (lambda b: b if b is not None and b.sensitive else None)(
        find_now(dialog, "push button", accept)), f"'{accept}' to become sensitive")
    activate(button)
    wait_for(lambda: is_gone(dialog), f"the file chooser '{title}' to close")
