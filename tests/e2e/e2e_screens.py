"""Screenshots of the main screens at 360, 800 and 1300 px wide, in the light and the dark theme
and in Russian. Each width must take: a screen whose content is wider than the window keeps the
window from shrinking to it, and the scenario fails there."""

from zorvapp_e2e import Scenario, activate, resize_window, texts

WIDTHS = (360, 800, 1300)


def body(s):
    app_t, drop_t = texts("en", "app"), texts("en", "drop")
    ru_t = texts("ru", "app")
    app = s.start()

    def shoot(name):
        for width in WIDTHS:
            resize_window(app, width, 720)
            s.screenshot(f"screens-{name}-{width}.png")
        resize_window(app, 800, 720)

    def open_settings(t):
        activate(app.find("push button", t["drawer.open"]))
        activate(app.find("push button", t["settings.title"]))

    def back(t):
        activate(app.find("push button", t["ux.back"]))

    shoot("list-light")
    activate(app.find("toggle button", drop_t["add.label"]))
    activate(app.find("push button", drop_t["type.text"]))
    app.find("text", drop_t["editor.label"])
    shoot("editor-light")
    back(app_t)

    open_settings(app_t)
    shoot("settings-light")
    activate(app.find("toggle button", app_t["settings.isDark"]))
    app.find("toggle button", app_t["settings.isDark"])
    shoot("settings-dark")
    back(app_t)
    shoot("list-dark")

    open_settings(app_t)
    activate(app.find("push button", app_t["settings.lang"].replace("{lang}", "en")))
    activate(app.find("push button", "ru"))
    app.find("push button", ru_t["settings.lang"].replace("{lang}", "ru"))
    shoot("settings-ru-dark")


Scenario().run(body)
