"""Drops through the real window: a text drop made from the add menu keeps its title and
formatting across a restart, is found by a search of two words, moves to a new area, gets a tag,
goes to the trash and back and is then deleted for ever; the list in the dark theme; the reading
list beside the editor on a wide window with two panels; the read-only view."""

from zorvapp_e2e import (Scenario, activate, attributes_at, find_now, is_gone,
                         resize_window, set_text, text_of, texts, type_keys, wait_for)

TITLE = "Первая капля alpha"
SECOND_TITLE = "Вторая капля beta"


def body(s):
    app_t, doc_t, drop_t = texts("en", "app"), texts("en", "doc"), texts("en", "drop")
    no_records = doc_t["list.noRecords"]
    hidden = doc_t["list.filterHidesAll"]

    def area_button(app, area=None):
        """The list bar's area filter; any area when none is given."""
        pattern = doc_t["list.area"]
        if area is not None:
            return app.find("push button", pattern.replace("{area}", area))
        prefix = pattern.split("{area}")[0]
        return app.find_matching(
            lambda n: n.roleName == "push button" and n.name.startswith(prefix), "the area filter")

    def item(app, title=TITLE):
        return app.find("push button", title)

    def actions(app, entry_key):
        """Opens the item's actions sheet with the secondary button and picks an entry."""
        item(app).click(button=3)
        activate(app.find("push button", doc_t[entry_key]))

    def new_text_drop(app, title):
        activate(app.find("toggle button", drop_t["add.label"]))
        activate(app.find("push button", drop_t["type.text"]))
        set_text(app.find("text", doc_t["title.placeholder"]), title)
        return app.find("text", drop_t["editor.label"])

    def back(app):
        activate(app.find("push button", app_t["ux.back"]))

    # 1-2. A text drop from the add menu: title, bold by Ctrl+B, a check-list line.
    app = s.start()
    app.find("label", no_records)
    editor = new_text_drop(app, TITLE)
    editor.click()
    app.press_keys("<Control>b")
    type_keys("bold")
    app.press_keys("<Control>b")
    type_keys(" words\n")
    activate(app.find("toggle button", drop_t["editor.checkList"]))
    type_keys("task one")
    # The editor capitalises the first letter of each line.
    wait_for(lambda: text_of(editor).startswith("Bold words\nTask one"),
             "the typed text in the editor")
    s.screenshot("drop-editor.png")

    # 3. Back in the list, and after a restart the drop is still there, text and formatting
    # too: bold up to the space, plain after it. (A list item shows its preview on screen only;
    # the accessibility tree has just the title, so the text is read in the editor.)
    back(app)
    item(app)
    app.wait_gone("label", no_records)
    app.stop()
    app = s.start()
    activate(item(app))
    editor = app.find("text", drop_t["editor.label"])
    wait_for(lambda: text_of(editor).startswith("Bold words\nTask one"), "the saved text")
    assert attributes_at(editor, 1).get("weight") == "700", attributes_at(editor, 1)
    assert attributes_at(editor, 7).get("weight") != "700", attributes_at(editor, 7)
    assert text_of(app.find("text", doc_t["title.placeholder"])) == TITLE
    app.press_keys("<Alt>Left")
    item(app)

    # 4. Search ignores case and spaces, in the title and in the text; no match says that the
    # filter hides the drops.
    app.press_keys("<Control>f")
    search = app.find("text", app_t["search.query"])
    for query, found in (("КАПЛЯ alpha", True), ("bold WORDS", True), ("nomatch zzz", False)):
        set_text(search, query)
        if found:
            item(app)
            app.wait_gone("label", no_records)
        else:
            app.find("label", hidden)
            app.wait_gone("push button", TITLE)
    set_text(search, "")
    item(app)
    s.screenshot("drop-list-light.png")

    # 5. A new area from the actions sheet: the drop leaves the list of the current area, the
    # area filter counts it under the new one, and choosing that area lists it again.
    start_area = area_button(app).name
    actions(app, "settings.changeArea")
    set_text(app.find("text", app_t["area.new"]), "work")
    activate(app.find("push button", app_t["area.add"]))
    app.wait_gone("push button", TITLE)
    app.find("label", hidden)
    activate(app.find("push button", start_area))
    activate(app.find("push button", "work: 1"))
    area_button(app, "work")

    # A new tag from the actions sheet; the sheet shows it chosen when opened again.
    row = item(app)
    actions(app, "settings.editTags")
    set_text(app.find("text", app_t["tags.new"]), "urgent")
    activate(app.find("push button", app_t["tags.add"]))
    app.wait_gone("text", app_t["tags.new"])
    # The changed drop gets a new row: the old one would open a sheet of the old drop.
    wait_for(lambda: is_gone(row), "the row of the tagged drop")
    actions(app, "settings.editTags")
    assert app.find("toggle button", "urgent").checked, "the tag was not saved"
    app.press_keys("Escape")
    app.wait_gone("text", app_t["tags.new"])

    # 6. Trash, restore, trash again and delete for ever behind its switch.
    actions(app, "settings.moveToTrash")
    app.find("label", no_records)
    app.open_drawer_entry(app_t["drawer.toTrash"])
    activate(item(app))
    activate(app.find("push button", doc_t["trash.restore"]))
    app.wait_gone("push button", TITLE)
    app.open_drawer_entry(app_t["drawer.fromTrash"])
    item(app)

    actions(app, "settings.moveToTrash")
    app.open_drawer_entry(app_t["drawer.toTrash"])
    activate(item(app))
    delete = app.find("push button", doc_t["list.deleteForever"])
    assert not delete.sensitive, "deleting for ever must wait for the switch"
    app.find("toggle button", doc_t["list.forever"]).click()
    wait_for(lambda: delete.sensitive, "the delete button to be enabled")
    activate(delete)
    app.find("label", doc_t["trash.empty"])
    app.wait_gone("push button", TITLE)
    app.open_drawer_entry(app_t["drawer.fromTrash"])

    # 7. The dark list, with a second drop in it.
    new_text_drop(app, SECOND_TITLE).click()
    type_keys("second drop text")
    back(app)
    item(app, SECOND_TITLE)
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["settings.isDark"]))
    # The theme rebuilds every page and closes the drawer.
    app.wait_gone("push button", app_t["drawer.dropHelper"])
    item(app, SECOND_TITLE)
    s.screenshot("drop-list-dark.png")

    # 8. Two panels on a wide window: the reading list beside the editor.
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["settings.title"]))
    assert app.find("toggle button", app_t["settings.isDark"]).checked, "the drawer's theme was lost"
    activate(app.find("toggle button", app_t["settings.twoPanelEnabled"]))
    wait_for(lambda: app.find("toggle button", app_t["settings.twoPanelEnabled"]).checked,
             "two panels switched on")
    back(app)
    # Below 1200 the editor stays alone; the reading list joins it once the window is wider.
    resize_window(app, 1100, 720)
    activate(item(app, SECOND_TITLE))
    app.find("text", drop_t["editor.label"])
    assert find_now(app.frame, "icon", drop_t["helper.help"]) is None, "a side panel at 1100"
    resize_window(app, 1300, 720)
    app.find("icon", drop_t["helper.help"])
    app.find("text", app_t["search.query"])
    s.screenshot("drop-two-panel.png")

    activate(app.find("push button", drop_t["edit.readonlySwitch"]))
    view = app.find("text", drop_t["view.name"])
    wait_for(lambda: "Second drop text" in text_of(view), "the text in the read-only view")
    assert find_now(app.frame, "text", drop_t["editor.label"]) is None, "the editor stayed"
    s.screenshot("drop-read-view.png")


Scenario().run(body)
