"""The keyboard alone, no pointer clicks: a new drop that is left blank leaves no tile; Ctrl+N,
the title, Enter into the text; Escape back to the list with the drop's row focused; Return
opens it again for more text; Ctrl+F finds it, Escape clears and closes the search; Delete moves
it to the trash and Ctrl+Z (the message bar's "Undo") brings it back."""

import time

from dogtail import rawinput

from zorvapp_e2e import Scenario, find_now, text_of, texts, type_keys, wait_for

TITLE = "Keyboard drop"


def body(s):
    app_t, doc_t, drop_t = texts("en", "app"), texts("en", "doc"), texts("en", "drop")
    no_records = doc_t["list.noRecords"]

    def focused(node, what):
        wait_for(lambda: node.focused, f"the focus on {what}")
        return node

    def row(app):
        return app.find("push button", TITLE)

    def focused_row(app):
        """The drop's row with the focus; a changed drop gets a new row, so each look is new."""
        def probe():
            node = find_now(app.frame, "push button", TITLE)
            return node if node is not None and node.focused else None

        return wait_for(probe, "the focus on the drop's row")

    app = s.start()
    app.find("label", no_records)

    # A new drop left without anything in it is not kept.
    app.press_keys("<Control>n")
    focused(app.find("text", doc_t["title.placeholder"]), "the title")
    rawinput.pressKey("Escape")
    app.find("label", no_records)
    time.sleep(1.5)  # the list follows the store about a second later
    assert find_now(app.frame, "push button", drop_t["untitled"]) is None, "a blank tile stayed"

    # Create: the cursor starts in the title, Enter moves into the text.
    app.press_keys("<Control>n")
    focused(app.find("text", doc_t["title.placeholder"]), "the title")
    type_keys(TITLE)
    rawinput.pressKey("Return")
    editor = focused(app.find("text", drop_t["editor.label"]), "the text")
    type_keys("written without a mouse")
    wait_for(lambda: text_of(editor) == "Written without a mouse\n", "the typed text")
    rawinput.pressKey("Escape")
    focused_row(app)

    # Edit: Return opens the focused drop with the cursor in its text.
    rawinput.pressKey("Return")
    editor = focused(app.find("text", drop_t["editor.label"]), "the text")
    app.press_keys("<Control>End")
    type_keys(" and edited")
    wait_for(lambda: "and edited" in text_of(editor), "the added text")
    s.screenshot("keyboard-editor.png")
    rawinput.pressKey("Escape")
    focused_row(app)

    # Find: the text matches, a miss says the filter hides everything; Escape clears, then
    # closes the search and the keys are back in the list.
    app.press_keys("<Control>f")
    search = focused(app.find("text", app_t["search.query"]), "the search field")
    type_keys("edited")
    row(app)
    type_keys("zzz")
    app.find("label", doc_t["list.filterHidesAll"])
    app.wait_gone("push button", TITLE)
    rawinput.pressKey("Escape")
    wait_for(lambda: text_of(search) == "", "the cleared search")
    row(app)
    rawinput.pressKey("Escape")
    focused_row(app)

    # Trash and restore.
    rawinput.pressKey("Delete")
    app.find("label", doc_t["list.movedToTrash"])
    app.find("push button", app_t["ux.undo"])
    app.wait_gone("push button", TITLE)
    app.find("label", no_records)
    s.screenshot("keyboard-undo.png")
    app.press_keys("<Control>z")
    row(app)
    app.wait_gone("label", doc_t["list.movedToTrash"])


Scenario().run(body)
