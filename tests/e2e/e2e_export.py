"""Document export through the real window: a drop opened from the list is exported from the
edit screen's bar as DOCX and as EPUB into the documents folder; the message bar shows each path,
epubcheck finds nothing wrong with the book and LibreOffice reads the Word document's text."""

import json
import subprocess
import tempfile
from pathlib import Path

from zorvapp_e2e import Scenario, activate, texts, wait_for

TITLE = "Отчёт за март: итоги"
FILE_TITLE = "Отчёт за март_ итоги"


def body(s):
    drop_t = texts("en", "drop")
    documents = s.downloads() / "ZorvApp" / "documents"

    drop = {"id": "drop1", "area": "area", "title": TITLE, "type": "text",
            "createdAt": "2025-03-01 10:00:00.000Z", "updatedAt": "2025-03-01 10:00:00.000Z",
            "body": [{"insert": "Выручка "}, {"insert": "выросла", "attributes": {"bold": True}},
                     {"insert": "\nпервый пункт"}, {"insert": "\n", "attributes": {"list": "bullet"}},
                     {"insert": "второй пункт"}, {"insert": "\n", "attributes": {"list": "bullet"}}]}
    s.ctl("db", "put", "drops", stdin=json.dumps(drop))

    def export_as(app, entry):
        activate(app.find("push button", drop_t["edit.export"]))
        sheet_entry = app.find("push button", entry)
        if entry == "*.docx":
            s.screenshot("export-sheet.png")
        activate(sheet_entry)
        path = documents / (FILE_TITLE + entry[1:])
        wait_for(path.exists, f"the exported {entry}")
        # The message bar says where the file went.
        app.find("label", str(path))
        return path

    app = s.start()
    activate(app.find("push button", TITLE))
    docx = export_as(app, "*.docx")
    epub = export_as(app, "*.epub")
    app.stop()

    check = subprocess.run(["java", "-jar", "/usr/share/java/epubcheck.jar", str(epub)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    report = check.stdout.decode("utf-8", "replace")
    assert check.returncode == 0 and "No errors or warnings detected" in report, report

    with tempfile.TemporaryDirectory(prefix="zorv-soffice-") as profile:
        out = Path(profile) / "out"
        converted = subprocess.run(
            ["timeout", "120", "soffice", "--headless", f"-env:UserInstallation=file://{profile}",
             "--convert-to", "txt:Text (encoded):UTF8", "--outdir", str(out), str(docx)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=150)
        assert converted.returncode == 0, converted.stdout.decode("utf-8", "replace")
        text = (out / (FILE_TITLE + ".txt")).read_text(encoding="utf-8-sig")
    for part in (TITLE, "Выручка выросла", "первый пункт", "второй пункт"):
        assert part in text, f"{part!r} not in the converted text:\n{text}"


Scenario().run(body)
