"""Data archives through the real window: an area with two of its flows chosen is exported into
the downloads folder, its drops are deleted, the archive is imported again from the downloads
screen and the drops of those flows are back; the import screen and its three imports; a Google
Keep Takeout picked in the real file chooser brings its notes into the "keep" area."""

import json
import zipfile

from zorvapp_e2e import Scenario, activate, choose_file, texts, wait_for


def write_takeout(path):
    """A Takeout laid out as Google writes it: Keep notes beside their HTML copies, an
    attachment and another service's folder, whose JSON is no note."""
    notes = {
        "Покупки.json": {"title": "Покупки", "textContent": "", "isTrashed": False,
                         "isArchived": False, "isPinned": True, "color": "DEFAULT",
                         "listContent": [{"text": "Хлеб", "isChecked": True},
                                         {"text": "Milk", "isChecked": False}],
                         "labels": [{"name": "дом"}],
                         "createdTimestampUsec": 1700000000000000,
                         "userEditedTimestampUsec": 1700000100000000},
        "Idea.json": {"title": "Idea", "textContent": "Plant a tree 🌳", "isTrashed": False,
                      "isArchived": False, "isPinned": False, "color": "BLUE",
                      "createdTimestampUsec": 1700000200000000,
                      "userEditedTimestampUsec": 1700000300000000,
                      "attachments": [{"filePath": "tree.png", "mimetype": "image/png"}]},
    }
    with zipfile.ZipFile(path, "w") as archive:
        for name, note in notes.items():
            archive.writestr(f"Takeout/Keep/{name}", json.dumps(note, ensure_ascii=False))
            archive.writestr(f"Takeout/Keep/{name[:-5]}.html", f"<p>{note['title']}</p>")
        archive.writestr("Takeout/Keep/tree.png", b"\x89PNG\r\n\x1a\n")
        archive.writestr("Takeout/Profile/Profile.json", json.dumps({"name": "Ivan"}))
    return len(notes)


def keep_row_in_area_sheet(app, doc_t, count):
    """The "keep" row of the list bar's area sheet. The app takes in an import's changes a
    moment after writing them, and an open sheet keeps the areas it opened with: like a person,
    close it and look again."""
    area_button = app.find_matching(
        lambda n: n.roleName == "push button" and n.name.startswith(
            doc_t["list.area"].split("{area}")[0]), "the area filter")
    name = f"keep: {count}"

    def look():
        activate(area_button)
        app.find("text", texts("en", "app")["area.new"])
        try:
            return app.find("push button", name, timeout=2)
        except AssertionError:
            app.press_keys("Escape")
            app.wait_gone("text", texts("en", "app")["area.new"])
            return None

    return wait_for(look, f"'{name}' in the area sheet")


def body(s):
    app_t, data_t, doc_t = texts("en", "app"), texts("en", "data"), texts("en", "doc")
    exports = s.downloads() / "ZorvApp" / "exports"

    # An area with three flows; each drop is in one of them.
    def record(i, kind):
        return {"id": f"{kind}{i}", "area": "work", "title": f"Работа {kind} {i}",
                "createdAt": f"2025-01-0{i} 10:00:00.000Z",
                "updatedAt": f"2025-01-0{i} 10:00:00.000Z"}
    for i in (1, 2, 3):
        s.ctl("db", "put", "flows", stdin=json.dumps(record(i, "flow")))
        drop = record(i, "drop")
        drop["flows"] = {f"flow{i}": drop["createdAt"]}
        s.ctl("db", "put", "drops", stdin=json.dumps(drop))

    def message(app, text):
        app.find("label", text)

    # 1. Export the area with the first two flows chosen, zipped, into the downloads folder.
    app = s.start()
    app.open_drawer_entry(app_t["drawer.dataExport"])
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
        s.ctl("db", "delete", "drops", f"drop{i}")
    assert not s.stored_records("drops")
    app = s.start()
    app.open_drawer_entry(app_t["drawer.dataDownloads"])
    s.screenshot("data-downloads.png")
    activate(app.find("push button", archive.name))
    activate(app.find("push button", data_t["importData"]))
    message(app, data_t["importedWith"].replace("{drops}", "2").replace("{flows}", "0"))
    app.stop()
    assert sorted(r["id"] for r in s.stored_records("drops")) == ["drop1", "drop2"]

    # 3. The import screen offers the archive and the two Keep imports; the Takeout is picked
    # in the file chooser and its notes make the "keep" area of the list bar's area sheet.
    takeout = s.tmp / "Takeout архив.zip"
    note_count = write_takeout(takeout)
    app = s.start()
    app.open_drawer_entry(app_t["drawer.dataImport"])
    for key in ("importFiles", "importGoogleKeep", "importGoogleKeepZip"):
        app.find("push button", data_t[key])
    s.screenshot("data-import.png")
    takeout_button = app.find("push button", data_t["importGoogleKeepZip"])
    activate(takeout_button)
    choose_file(app, data_t["importGoogleKeepZip"], takeout, app_t["ux.openLabel"])
    # The button is busy from the pick to the end of the import.
    wait_for(lambda: takeout_button.sensitive, "the end of the Keep import")
    activate(app.find("push button", app_t["ux.back"]))
    activate(keep_row_in_area_sheet(app, doc_t, note_count))
    app.find("push button", doc_t["list.area"].replace("{area}", "keep"))
    for title in ("Покупки", "Idea"):
        app.find("push button", title)
    s.screenshot("data-keep-area.png")
    app.stop()
    keep = [r for r in s.stored_records("drops") if r.get("area") == "keep"]
    assert sorted(r["title"] for r in keep) == ["Idea", "Покупки"], keep

Scenario().run(body)
