"""Settings through the real window: the dark theme and the Russian language take effect at once
and survive a restart."""

from zorvapp_e2e import Scenario, activate, texts, wait_for


def lang_row(t, lang):
    return t["settings.lang"].replace("{lang}", lang)


def open_settings(app, t):
    """The application opens on the drop list; settings are reached through the drawer."""
    activate(app.find("push button", t["drawer.open"]))
    activate(app.find("push button", t["settings.title"]))


def body(s):
    en, ru = texts("en"), texts("ru")

    app = s.start()
    # The database key went to the file store the environment names, through the launcher's
    # secret-store plugin: the restart below needs it back.
    assert (s.tmp / "secrets.json").is_file(), "no key in the file secret store"
    open_settings(app, en)
    dark = app.find("toggle button", en["settings.isDark"])
    assert not dark.checked, "a fresh start is light"
    s.screenshot("settings-light.png")

    activate(dark)
    # The theme rebuilds the page: the new switch shows the saved value.
    wait_for(lambda: app.find("toggle button", en["settings.isDark"]).checked, "the dark theme")
    s.screenshot("settings-dark.png")

    activate(app.find("push button", lang_row(en, "en")))
    activate(app.find("push button", "ru"))
    # Every label follows at once.
    app.find("push button", lang_row(ru, "ru"))
    for key in ("settings.isDark", "settings.hideTags", "settings.readonly"):
        app.find("toggle button", ru[key])
    app.wait_gone("toggle button", en["settings.isDark"])
    app.wait_gone("push button", "ru")

    app.stop()
    again = s.start()
    open_settings(again, ru)
    assert again.find("toggle button", ru["settings.isDark"]).checked, "dark did not survive"
    again.find("push button", lang_row(ru, "ru"))


Scenario().run(body)
