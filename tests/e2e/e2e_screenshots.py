"""Screenshots of the main screens at a phone's, a laptop's and a wide window's width, in both
themes and in Russian: the drop list, a rich drop in the editor with its settings sheet, a list
drop and the settings screen. At each width the window really takes that width and every screen's
main controls show whole inside it."""

import json

from zorvapp_e2e import Scenario, activate, find_now, resize_window, texts, wait_for

WIDTHS = (360, 800, 1300)
HEIGHT = 720
# Every width in both themes in English; Russian, the longer texts, in the light theme.
LOOKS = (("en", "light"), ("en", "dark"), ("ru", "light"))

RICH = "Планы на неделю и длинный заголовок, который не помещается в одну строку"
LIST = "Покупки"
AT = "2025-03-01 10:00:00.000Z"


def seed_drops(s):
    def put(drop):
        drop.update({"area": "area", "createdAt": AT, "updatedAt": AT})
        s.ctl("db", "put", "drops", stdin=json.dumps(drop))

    put({"id": "rich", "title": RICH, "type": "text", "body": [
        {"insert": "Неделя"}, {"insert": "\n", "attributes": {"header": 2}},
        {"insert": "Выручка "}, {"insert": "выросла", "attributes": {"bold": True}},
        {"insert": ", а расходы "}, {"insert": "нет", "attributes": {"italic": True}},
        {"insert": ". A long line of text that wraps at narrow widths of the window.\n"},
        {"insert": "первый пункт"}, {"insert": "\n", "attributes": {"list": "bullet"}},
        {"insert": "второй пункт"}, {"insert": "\n", "attributes": {"list": "bullet"}},
        {"insert": "сделано"}, {"insert": "\n", "attributes": {"list": "checked"}},
        {"insert": "Цитата дня"}, {"insert": "\n", "attributes": {"blockquote": True}},
        {"insert": "example.org", "attributes": {"link": "https://example.org"}},
        {"insert": "\n"}]})
    put({"id": "list", "title": LIST, "type": "list", "body": [
        {"check": True, "title": True},
        {"id": "e1", "title": "Яблоки", "check": True},
        {"id": "e2", "title": "Хлеб и молоко на завтрак всей семье", "check": False},
        {"id": "e3", "title": "Coffee", "check": False}]})
    put({"id": "note1", "title": "Short note", "type": "text",
         "body": [{"insert": "Just a few words.\n"}]})
    put({"id": "note2", "title": "", "type": "text",
         "body": [{"insert": "A drop without a title shows its text instead.\n"}]})


def body(s):
    seed_drops(s)
    for lang, theme in LOOKS:
        app_t, doc_t, drop_t = texts(lang, "app"), texts(lang, "doc"), texts(lang, "drop")
        s.ctl("box", "put", "app", "app_settings",
                  stdin=json.dumps({"lang": lang, "isDark": theme == "dark"}))
        app = s.start()

        def all_inside(find, what, count=None):
            """The controls `find` gives show whole inside the window. They are looked up
            anew until they do: a resize builds list rows anew, and a control just shown may
            not have its place yet."""
            seen = [f"no {what}"]

            def fits():
                (fx, fy), (fw, fh) = app.frame.position, app.frame.size
                nodes = [n for n in find() if n is not None]
                if not nodes or (count is not None and len(nodes) != count):
                    seen[0] = f"{len(nodes)} of {what}"
                    return False
                for node in nodes:
                    (x, y), (w, h) = node.position, node.size
                    if not (w > 0 and h > 0 and fx <= x and x + w <= fx + fw and fy <= y
                            and y + h <= fy + fh):
                        seen[0] = (f"{what} '{node.name}' at {x - fx},{y - fy} {w}x{h} in a "
                                   f"{fw}x{fh} window")
                        return False
                return True

            try:
                wait_for(fits, what, timeout=10)
            except AssertionError:
                raise AssertionError(seen[0]) from None

        def inside(role, name):
            all_inside(lambda: [find_now(app.frame, role, name)], f"{role} '{name}'")

        def bar_inside():
            """Every button of the screen's top bar, beside the back button."""
            def buttons():
                back = find_now(app.frame, "push button", app_t["ux.back"])
                return [] if back is None else back.parent.findChildren(
                    lambda n: n.roleName in ("push button", "toggle button") and n.showing,
                    recursive=False)
            all_inside(buttons, "the bar's buttons")

        def shot(screen, width):
            s.screenshot(f"shot-{screen}-{width}-{theme}-{lang}.png", app)

        def back():
            activate(app.find("push button", app_t["ux.back"]))
            app.find("push button", LIST)

        for width in WIDTHS:
            # Waits for the window to take the width: content wider than it would keep it wider.
            resize_window(app, width, HEIGHT)
            inside("push button", app_t["drawer.open"])
            inside("toggle button", drop_t["add.label"])
            for title in (RICH, LIST, "Short note"):
                inside("push button", title)
            shot("list", width)

            activate(app.find("push button", RICH))
            inside("text", doc_t["title.placeholder"])
            inside("text", drop_t["editor.label"])
            inside("toggle button", drop_t["editor.bold"])
            bar_inside()
            shot("rich", width)

            activate(app.find("push button", drop_t["edit.settings"]))
            inside("push button", doc_t["settings.moveToTrash"])
            shot("sheet", width)
            app.press_keys("Escape")
            app.wait_gone("push button", doc_t["settings.moveToTrash"])
            back()

            activate(app.find("push button", LIST))
            inside("text", doc_t["searchHint"])

            def entries():
                """The list editor's filled entries: it holds its toolbar's search field, the
                drop's title of the same name is outside it."""
                search = find_now(app.frame, "text", doc_t["searchHint"])
                return [] if search is None else [n for n in search.parent.parent.findChildren(
                    lambda n: n.roleName == "text" and n.name == doc_t["indexList.title"]
                    and n.showing) if n.queryText().characterCount > 0]
            all_inside(entries, "the list's entries", count=3)
            bar_inside()
            shot("list-drop", width)
            back()

            activate(app.find("push button", app_t["drawer.open"]))
            activate(app.find("push button", app_t["settings.title"]))
            dark = app.find("toggle button", app_t["settings.isDark"])
            assert dark.checked == (theme == "dark"), f"the {theme} theme is not on"
            inside("toggle button", app_t["settings.isDark"])
            inside("push button", app_t["settings.lang"].replace("{lang}", lang))
            shot("settings", width)
            back()
        assert "--- Missing Key" not in app.output(), app.output()
        app.stop()


Scenario().run(body)
