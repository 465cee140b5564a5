"""After the first start the user's desktop knows the application: its desktop entry registers
the link scheme and its icon is in the user's icon theme."""

import os
from pathlib import Path

from zorvapp_e2e import SOURCE_DIR, Scenario, wait_for

# Characters that make the desktop-entry format quote an Exec argument.
RESERVED_IN_EXEC = set(" \t\n\"'\\><~|&;$*?#()`")


def exec_argument(path):
    out = path.replace("%", "%%")
    if any(c in RESERVED_IN_EXEC for c in path):
        out = '"' + "".join("\\" + c if c in '"`$\\' else c for c in out) + '"'
    return out.replace("\\", "\\\\")


def body(s):
    s.start()
    executable = str(s.binary)
    developer = "zorvapp-dev" in executable
    name = "zorvapp-dev" if developer else "zorvapp"
    home = Path(os.environ["HOME"])

    entry = home / ".local/share/applications" / f"{name}.desktop"
    wait_for(entry.exists, entry)
    expected = [
        "[Desktop Entry]",
        "Name=Zorvapp (dev)" if developer else "Name=Zorvapp",
        f"Exec={exec_argument(executable)} %u",
        "TryExec=" + executable.replace("\\", "\\\\"),
        f"Icon={name}",
        f"StartupWMClass={name}",
        "Type=Application",
        f"MimeType=x-scheme-handler/{s.dev_app_id if developer else s.app_id};",
        "Comment=New era of notes",
        "Terminal=false",
        "Categories=Application;Utility;",
        "Keywords=zorvapp;text;editor;desktop;",
        "DBusActivatable=true",
        "SingleMainWindow=true",
        "X-GNOME-UsesNotifications=true",
        "X-GNOME-SingleWindow=true",
    ]
    text = entry.read_text("utf-8")
    assert text == "\n".join(expected) + "\n", text

    data_home = Path(os.environ.get("XDG_DATA_HOME") or home / ".local/share")
    icon = data_home / "icons/hicolor/scalable/apps" / f"{name}.svg"
    wait_for(icon.exists, icon)
    assert icon.read_bytes() == (SOURCE_DIR / "assets/icons" / f"{name}.svg").read_bytes()


Scenario().run(body)
