"""Pasting what a browser copied: the clipboard holds Firefox-like HTML (headings, marks, a
link, a nested list, a script) and its plain text. Ctrl+V in a text drop keeps the formatting,
which the stored drop then holds; Ctrl+Shift+V pastes the plain text."""

import json
import os
import subprocess

from zorvapp_e2e import Scenario, activate, set_text, text_of, texts, type_keys, wait_for

TITLE = "Вставка из браузера"
HTML = ("<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
        "</head><body>\n<!--StartFragment--><h3>Заголовок</h3>\n"
        "<p>Some <b>bold</b> and <a href=\"https://example.org/\">a&nbsp;link</a>"
        "<script>document.write('evil')</script></p>\n"
        "<ul><li>one<ul><li>nested</li></ul></li></ul><!--EndFragment-->\n</body></html>")
PLAIN = "plain words"


def body(s):
    doc_t, drop_t = texts("en", "doc"), texts("en", "drop")
    (s.tmp / "clip.html").write_text(HTML, encoding="utf-8")
    (s.tmp / "clip.txt").write_text(PLAIN, encoding="utf-8")
    owner = subprocess.Popen([os.environ["ZORV_CLIPBOARD_OWNER"], str(s.tmp / "clip.html"),
                              str(s.tmp / "clip.txt")], stdout=subprocess.PIPE)
    try:
        assert owner.stdout.readline().strip() == b"ready", "the clipboard was not taken"
        app = s.start()
        activate(app.find("toggle button", drop_t["add.label"]))
        activate(app.find("push button", drop_t["type.text"]))
        set_text(app.find("text", doc_t["title.placeholder"]), TITLE)
        editor = app.find("text", drop_t["editor.label"])
        editor.click()
        app.press_keys("<Control>v")
        wait_for(lambda: text_of(editor).startswith("Заголовок\nSome bold and a link"),
                 "the pasted HTML in the editor")
        assert "evil" not in text_of(editor), text_of(editor)
        s.screenshot("drop-pasted-html.png")
        type_keys(" ")
        app.press_keys("<Control><Shift>v")
        wait_for(lambda: PLAIN in text_of(editor), "the pasted plain text")
        app.press_keys("<Alt>Left")
        app.find("push button", TITLE)
        app.stop()
    finally:
        owner.terminate()
        owner.wait(timeout=10)

    stored = [d for d in s.stored_records("drops") if d["title"] == TITLE]
    assert len(stored) == 1, stored
    body_ = stored[0]["body"]
    ops = body_ if isinstance(body_, list) else json.loads(body_)
    expected = [
        {"insert": "Заголовок"},
        {"insert": "\n", "attributes": {"header": 3}},
        {"insert": "Some "},
        {"insert": "bold", "attributes": {"bold": True}},
        {"insert": " and "},
        {"insert": "a link", "attributes": {"link": "https://example.org/"}},
        {"insert": "\none"},
        {"insert": "\n", "attributes": {"list": "bullet"}},
        {"insert": "nested"},
        {"insert": "\n", "attributes": {"indent": 1, "list": "bullet"}},
        {"insert": " " + PLAIN + "\n"},
    ]
    assert ops == expected, ops


Scenario().run(body)
