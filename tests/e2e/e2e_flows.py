"""A flow through the real window: made from the flow list with a title and book settings
(title, authors, language), three drops put into it from their set-flows sheets, the last one
moved to the top on the sort screen and the flow exported as EPUB into the documents folder;
after a restart the stored order and book settings are read back with zorvctl, and epubcheck
finds nothing wrong with the book. Screenshots of the three flow screens in light and dark."""

import json
import subprocess

from zorvapp_e2e import (Scenario, activate, find_in, set_text, text_of, texts, wait_for)

FLOW_TITLE = "Journey"
BOOK_TITLE = "Дорога домой"
DROPS = ["Alpha", "Beta", "Gamma"]


def body(s):
    app_t, drop_t, flow_t = texts("en", "app"), texts("en", "drop"), texts("en", "flow")
    epub = s.downloads() / "ZorvApp" / "documents" / f"{FLOW_TITLE}.epub"

    # The app makes its keys and files on its first start.
    app = s.start()
    app.find("push button", app_t["drawer.open"])
    app.stop()
    for number, title in enumerate(DROPS):
        s.ctl("db", "put", "drops", stdin=json.dumps({
            "id": f"drop{number}", "title": title, "area": "",
            "createdAt": f"2025-01-0{number + 1} 10:00:00.000Z",
            "updatedAt": f"2025-01-0{number + 1} 10:00:00.000Z",
            "body": [{"insert": f"{title} text\n"}], "type": "text"}))

    app = s.start()
    # The drawer's edit button leads to the flow list, its add button to a new flow.
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["drawer.flowListEdit"]))
    activate(app.find("push button", flow_t["add.label"]))
    set_text(app.find("text", flow_t["edit.title"]), FLOW_TITLE)

    def add_field(name):
        activate(app.find("push button", flow_t["body.addFields"]))
        activate(app.find("push button", flow_t[name]))

    add_field("body.title")
    set_text(app.find("text", flow_t["body.title"]), BOOK_TITLE)
    add_field("body.authors")
    set_text(app.find("text", flow_t["body.authors"]), "Анна Петрова")
    # A second author goes into the empty row that follows.
    wait_for(lambda: len(app.frame.findChildren(
        lambda n: n.roleName == "text" and n.name == flow_t["body.authors"] and n.showing)) == 2,
        "an empty row after the first author")
    set_text(app.frame.findChildren(
        lambda n: n.roleName == "text" and n.name == flow_t["body.authors"] and n.showing)[1],
        "Bob")
    add_field("body.language")
    language = app.find("combo box", flow_t["body.language"])
    language.doActionNamed("press")
    activate(find_in(language, "menu item", "Russian"))
    s.screenshot("flow-edit-light.png")
    activate(app.find("push button", app_t["ux.back"]))
    app.find("push button", FLOW_TITLE)
    s.screenshot("flow-list-light.png")
    activate(app.find("push button", app_t["ux.back"]))

    # Each drop joins the flow from its own set-flows sheet, so each goes to the end.
    for title in DROPS:
        activate(app.find("push button", title))
        activate(app.find("push button", drop_t["edit.listMenu"]))
        activate(app.find("push button", drop_t["toggle.flows"]))
        switch = app.find("toggle button", FLOW_TITLE)
        switch.click()
        wait_for(lambda: switch.checked, f"{title} in the flow")
        app.press_keys("Escape")
        activate(app.find("push button", app_t["ux.back"]))

    # The drawer's flows entry opens the set-flows sheet; a flow there opens its sort screen.
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["drawer.flowList"]))
    app.find("toggle button", FLOW_TITLE).click()
    app.find("push button", app_t["ux.closeLabel"])

    def rows():
        """The drop tiles of the sort screen, top to bottom."""
        tiles = app.frame.findChildren(
            lambda n: n.roleName == "push button" and n.name in DROPS and n.showing)
        return sorted(tiles, key=lambda n: n.position[1])

    wait_for(lambda: [r.name for r in rows()] == DROPS, "the drops in flow order")
    # Gamma goes to the top with two presses of its move-up button.
    for _ in range(2):
        gamma = next(r for r in rows() if r.name == "Gamma")
        place = rows().index(gamma)
        activate(find_in(gamma.parent, "push button", flow_t["sort.moveUp"]))
        wait_for(lambda: [r.name for r in rows()].index("Gamma") == place - 1, "Gamma one up")
    wait_for(lambda: [r.name for r in rows()] == ["Gamma", "Alpha", "Beta"],
             f"Gamma on top (now {[r.name for r in rows()]})")
    s.screenshot("flow-sort-light.png")

    # The bar's export button opens the flow export sheet; the book goes to the documents folder.
    activate(app.find("push button", flow_t["export"]))
    activate(app.find("push button", "*.epub"))
    wait_for(epub.exists, "the exported book")
    app.find("label", str(epub))

    # The dark theme, for the screenshots of the three screens.
    activate(app.find("push button", app_t["ux.closeLabel"]))
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["settings.isDark"]))
    # A new theme builds the page again, without the drawer.
    app.wait_gone("push button", app_t["settings.isDark"])
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["drawer.flowListEdit"]))
    flow_tile = app.find("push button", FLOW_TITLE)
    s.screenshot("flow-list-dark.png")
    activate(flow_tile)
    app.find("text", flow_t["body.title"])
    s.screenshot("flow-edit-dark.png")
    activate(app.find("push button", flow_t["edit.sort"]))
    wait_for(lambda: [r.name for r in rows()] == ["Gamma", "Alpha", "Beta"], "the sort screen")
    s.screenshot("flow-sort-dark.png")
    app.stop()

    app = s.start()
    app.find("push button", app_t["drawer.open"])
    app.stop()
    flows = [json.loads(line) for line in s.ctl("db", "list", "flows").splitlines()]
    assert len(flows) == 1, flows
    flow_id = flows[0]["id"]
    listed = [d["title"] for d in map(json.loads, s.ctl("flows", "drops", flow_id).splitlines())]
    assert listed == ["Gamma", "Alpha", "Beta"], listed
    flow = json.loads(s.ctl("db", "get", "flows", flow_id))
    assert flow["title"] == FLOW_TITLE, flow
    book = flow["body"]
    assert json.loads(book["title"]) == BOOK_TITLE, book
    assert json.loads(book["authors"]) == ["Анна Петрова", "Bob"], book
    assert json.loads(book["language"]) == "ru", book

    check = subprocess.run(["java", "-jar", "/usr/share/java/epubcheck.jar", str(epub)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    report = check.stdout.decode("utf-8", "replace")
    assert check.returncode == 0 and "No errors or warnings detected" in report, report


Scenario().run(body)
