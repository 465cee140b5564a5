"""A list drop through the real window: entries added from the toolbar, one ticked, sorted by
title, filtered to the ticked ones, an entry imported from pasted JSON; after a restart the
stored body keeps the sorted order, the import at the end, the tick and an id per entry."""

import json

from zorvapp_e2e import (Scenario, activate, find_in, set_text, text_of, texts, wait_for)

TITLE = "Shopping"
IMPORTED = '[{"title":"cherry","check":false}]'


def body(s):
    app_t, doc_t, drop_t = texts("en", "app"), texts("en", "doc"), texts("en", "drop")
    entry_title = doc_t["indexList.title"]

    def editor(app):
        """The list editor: the toolbar's search field sits in it, the drop's title outside."""
        return app.find("text", doc_t["searchHint"]).parent.parent

    def toolbar_button(app, name):
        return find_in(app.find("text", doc_t["searchHint"]).parent, "push button", name)

    def entries(app):
        """The title fields of the shown entries, top to bottom."""
        return editor(app).findChildren(
            lambda n: n.roleName == "text" and n.name == entry_title and n.showing)

    def titles(app):
        return [text_of(n) for n in entries(app)]

    def wait_titles(app, expected):
        wait_for(lambda: titles(app) == expected, f"the entries {expected} (now {titles(app)})")

    def menu_entry(app, key):
        activate(toolbar_button(app, app_t["drawer.open"]))
        activate(app.find("push button", doc_t[key]))

    app = s.start()
    activate(app.find("toggle button", drop_t["add.label"]))
    activate(app.find("push button", drop_t["type.list"]))
    # The drop's title field comes before the editor's entries of the same name.
    set_text(app.find("text", doc_t["title.placeholder"]), TITLE)
    wait_titles(app, [])

    # The add button puts each new entry on top.
    for number, title in enumerate(("pear", "apple", "Banana")):
        activate(toolbar_button(app, app_t["area.add"]))
        wait_for(lambda: len(entries(app)) == number + 1 and titles(app)[0] == "",
                 "a new empty entry on top")
        set_text(entries(app)[0], title)
    wait_titles(app, ["Banana", "apple", "pear"])

    pear = entries(app)[2]
    check = find_in(pear.parent, "check box", doc_t["indexList.check"])
    activate(check)
    wait_for(lambda: check.checked, "pear ticked")

    # Ascending by title ignores case.
    menu_entry(app, "sortByTitle")
    wait_titles(app, ["apple", "Banana", "pear"])
    pear = entries(app)[2]
    assert find_in(pear.parent, "check box", doc_t["indexList.check"]).checked, "tick lost"

    # The check filter goes from all to ticked only; the clear button brings all back.
    activate(toolbar_button(app, doc_t["checkFilter"]))
    wait_titles(app, ["pear"])
    activate(toolbar_button(app, app_t["search.clear"]))
    wait_titles(app, ["apple", "Banana", "pear"])

    # The import dialog is a window of its own.
    menu_entry(app, "importData")
    dialog = wait_for(
        lambda: app.frame.parent.findChild(
            lambda n: n.roleName == "dialog" and n.name == doc_t["importFileDialog.title"]
            and n.showing, retry=False, requireResult=False),
        "the import dialog")
    set_text(find_in(dialog, "text", doc_t["importFileDialog.label"]), IMPORTED)
    activate(find_in(dialog, "push button", doc_t["importData"]))
    wait_titles(app, ["apple", "Banana", "pear", "cherry"])
    s.screenshot("list-editor.png")

    activate(app.find("push button", app_t["ux.back"]))
    app.find("push button", TITLE)
    app.stop()
    app = s.start()
    app.find("push button", TITLE)
    # The database is locked while the app runs.
    app.stop()

    stored = s.stored_records("drops")
    assert len(stored) == 1, stored
    drop = stored[0]
    items = drop["body"] if isinstance(drop["body"], list) else json.loads(drop["body"])
    assert drop["title"] == TITLE, drop
    settings, rows = items[0], items[1:]
    assert settings.get("check") is True and settings.get("title") is True, settings
    assert [r["title"] for r in rows] == ["apple", "Banana", "pear", "cherry"], rows
    assert [bool(r.get("check")) for r in rows] == [False, False, True, False], rows
    assert all(isinstance(r.get("id"), str) and r["id"] for r in rows), rows


Scenario().run(body)
