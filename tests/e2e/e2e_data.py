"""Data archives through the real window: an area with two of its flows chosen is exported into
the downloads folder, its drops are deleted, the archive is imported again from the downloads
screen and the drops of those flows are back; the import screen and its three imports."""

import json
import os
import subprocess
from pathlib import Path

from zorvapp_e2e import Scenario, activate, find_in, texts, wait_for


def body(s):
    app_t, data_t = texts("en", "app"), texts("en", "data")
    downloads = s.tmp / "Загрузки"
    config = Path(os.environ["XDG_CONFIG_HOME"])
    config.mkdir(parents=True, exist_ok=True)
    (config / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{downloads}"\n', encoding="utf-8")
    exports = downloads / "ZorvApp" / "exports"

    zorvctl = s.binary.parent.parent / "src" / "cli" / "zorvctl"

    def ctl(*args, stdin=""):
        result = subprocess.run(
            [str(zorvctl), "--data-dir", str(s.tmp / "data"),
             "--secret-store", f"file:{s.tmp / 'secrets.json'}", *args],
            input=stdin.encode("utf-8"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            timeout=30)
        assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
        return result.stdout.decode("utf-8")

    # An area with three flows; each drop is in one of them.
    def record(i, kind):
        return {"id": f"{kind}{i}", "area": "work", "title": f"Работа {kind} {i}",
                "createdAt": f"2025-01-0{i} 10:00:00.000Z",
                "updatedAt": f"2025-01-0{i} 10:00:00.000Z"}
    for i in (1, 2, 3):
        ctl("db", "put", "flows", stdin=json.dumps(record(i, "flow")))
        drop = record(i, "drop")
        drop["flows"] = {f"flow{i}": drop["createdAt"]}
        ctl("db", "put", "drops", stdin=json.dumps(drop))

    def drawer_entry(app, key):
        activate(app.find("push button", app_t["drawer.open"]))
        entries = app.find("push button", app_t["drawer.dropHelper"]).parent
        activate(find_in(entries, "push button", app_t[key]))

    def message(app, text):
        app.find("label", text)

    # 1. Export the area with the first two flows chosen, zipped, into the downloads folder.
    app = s.start()
    drawer_entry(app, "drawer.dataExport")
    activate(app.find("push button", "..  " + data_t["export.selectArea"]))
    activate(app.find("push button", "work"))
    activate(app.find("check box", "Работа flow 1"))
    activate(app.find("check box", "Работа flow 2"))
    s.screenshot("data-export.png")
    activate(app.find("push button", data_t["export.exportData"]))
    wait_for(lambda: list(exports.glob("*-work-2_flows.json.zip")), "the exported archive")
    archive = next(exports.glob("*-work-2_flows.json.zip"))
    app.stop()

    # 2. The drops go; the archive brings back those of the chosen flows.
    for i in (1, 2, 3):
        ctl("db", "delete", "drops", f"drop{i}")
    assert not s.stored_records("drops")
    app = s.start()
    drawer_entry(app, "drawer.dataDownloads")
    s.screenshot("data-downloads.png")
    activate(app.find("push button", archive.name))
    activate(app.find("push button", data_t["importData"]))
    message(app, data_t["importedWith"].replace("{drops}", "2").replace("{flows}", "0"))
    app.stop()
    assert sorted(r["id"] for r in s.stored_records("drops")) == ["drop1", "drop2"]

    # 3. The import screen offers the archive and the two Keep imports.
    app = s.start()
    drawer_entry(app, "drawer.dataImport")
    for key in ("importFiles", "importGoogleKeep", "importGoogleKeepZip"):
        app.find("push button", data_t[key])
    s.screenshot("data-import.png")
    app.stop()

Scenario().run(body)
