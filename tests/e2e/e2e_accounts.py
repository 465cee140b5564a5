"""Accounts and sync between two devices through the real window, against the fake Yandex Disk
on loopback.
Device one signs in through the browser flow (the desktop's opener fetches the address, the fake
authorize page redirects back at once), creates the account key, writes a drop and watches the
sync queue in the drawer drain to 0; the drop lies encrypted on the fake disk; the key goes to a
password-protected key file through the real file chooser.
Device two (another data folder and app instance) gets a link carrying a token: nothing is stored
until the person accepts the confirmation. It loads the key from the file with the password, in
the dark theme, and the drop arrives. Screenshots of the confirmation, the account screen, the
key screen and the QR dialog, light and dark."""

from zorvapp_e2e import (FakeYandexDisk, Scenario, activate, choose_file, find_in, find_now,
                         open_links_with_fetcher, set_text, texts, type_keys, wait_for)

TITLE = "Синхронная капля sync"
# Latin letters (the rules count only those), digits and a special character, twelve or more.
PASSWORD = "Ключ-Key-2026!"
ACCOUNT = "ivan@yandex"


def body(s):
    app_t, auth_t, doc_t, drop_t = (texts("en", ns) for ns in ("app", "auth", "doc", "drop"))
    fake = FakeYandexDisk(s)
    open_links_with_fetcher()
    key_file = s.tmp / "ключи" / "ivan.zorv.key"
    key_file.parent.mkdir()

    def windows(app):
        """The app's top-level windows: dialogs sit beside the main one."""
        return app.frame.parent

    def sync_queue(app, count):
        """Waits in the drawer until the sync queue shows the count; the drawer stays open."""
        activate(app.find("push button", app_t["drawer.open"]))
        app.find("push button", app_t["drawer.sync"].replace("{count}", str(count)), timeout=60)

    def use_account(app):
        """Makes the account current through its options sheet."""
        activate(app.find("push button", ACCOUNT))
        activate(app.find("push button", auth_t["set"]))
        app.wait_gone("push button", auth_t["set"])

    def key_screen(app, key_state):
        """Opens the key screen from the account's key button, named after the key's state."""
        activate(app.find("push button", auth_t[key_state]))
        app.find("push button", auth_t["createKey"])

    def qr_dialog(app):
        """The QR dialog of the current key with the password typed in; waits for the code."""
        activate(app.find("push button", auth_t["showKeyQr"]))
        dialog = find_in(windows(app), "dialog", app_t["crypt.encryptKeyTitle"])
        set_text(find_in(dialog, "password text", app_t["crypt.label"]), PASSWORD)
        find_in(dialog, "drawing area", app_t["crypt.qrCode"], timeout=60)
        return dialog

    def back(app):
        activate(app.find("push button", app_t["ux.back"]))

    # 1. Device one: the browser sign-in; the account's row appears. (Each step waits for what
    # stays on screen: the message bar's two seconds may pass unseen on a busy machine.)
    app = s.start()
    app.open_drawer_entry(app_t["drawer.auth"])
    activate(app.find("push button", auth_t["yandex"].replace("{domain}", "(ru)")))
    app.find("push button", ACCOUNT, timeout=60)

    # 2. Its key from the key screen, then the account is the one in use.
    key_screen(app, "noKey")
    app.find("label", auth_t["emptyKey"])
    activate(app.find("push button", auth_t["createKey"]))
    app.wait_gone("label", auth_t["emptyKey"])
    s.screenshot("auth_key.png")
    back(app)
    use_account(app)
    back(app)

    # 3. A drop goes to the fake disk, encrypted; the drawer's sync queue drains to 0.
    activate(app.find("toggle button", drop_t["add.label"]))
    activate(app.find("push button", drop_t["type.text"]))
    set_text(app.find("text", doc_t["title.placeholder"]), TITLE)
    app.find("text", drop_t["editor.label"]).click()
    type_keys("synced words")
    back(app)
    app.find("push button", TITLE)
    uploaded = wait_for(lambda: fake.files("-drops"), "the drop on the fake disk", timeout=60)
    sync_queue(app, 0)
    assert len(uploaded) == 1, uploaded
    stored = fake.content("-drops", uploaded[0])
    for plain in (TITLE.encode("utf-8"), b"synced words", b'"title"'):
        assert plain not in stored, "the disk holds the drop in clear"

    # 4. The key goes to a key file through the QR dialog and the file chooser. The drawer's
    # account tile names the account in use.
    activate(app.find("push button", ACCOUNT))
    key_screen(app, "hasKey")
    dialog = qr_dialog(app)
    s.screenshot("auth_key_qr.png")
    activate(find_in(dialog, "push button", app_t["crypt.downloadFile"]))
    # The key dialogs keep GTK's own button labels.
    choose_file(app, texts("en", "data")["saveFileDialog.title"], key_file, "Save")
    wait_for(key_file.exists, "the key file")
    assert PASSWORD.encode("utf-8") not in key_file.read_bytes()
    activate(find_in(dialog, "push button", app_t["ux.closeLabel"]))
    app.press_keys("<Control>q")
    assert app.wait_exit() == 0
    (drop,) = s.stored_records("drops")
    assert drop["title"] == TITLE and drop["id"] in uploaded[0], (drop["id"], uploaded)

    # 5. Device two: a link with a token stores nothing until the person accepts.
    app = s.start(f"{s.app_id}two://auth?type=yandex&token={fake.token}", device="two")
    accept = find_in(windows(app), "push button", auth_t["linkConfirm.accept"])
    find_in(windows(app), "label",
            auth_t["linkConfirm.body"].replace("{disk}", "yandex").replace("{login}", "ivan"))
    s.screenshot("auth_link_confirm.png")
    assert find_now(windows(app), "push button", ACCOUNT) is None, \
        "the account was linked before the person accepted"
    activate(accept)
    app.find("push button", ACCOUNT)
    s.screenshot("auth_screen.png")

    # 6. In the dark theme, the key comes from the file with the password.
    back(app)
    activate(app.find("push button", app_t["drawer.open"]))
    activate(app.find("push button", app_t["settings.isDark"]))
    app.wait_gone("push button", app_t["drawer.dropHelper"])
    app.open_drawer_entry(app_t["drawer.auth"])
    key_screen(app, "noKey")
    activate(app.find("push button", auth_t["loadExistKey"]))
    choose_file(app, auth_t["loadExistKey"], key_file, "Open")
    dialog = find_in(windows(app), "dialog", app_t["crypt.encryptKeyTitle"])
    set_text(find_in(dialog, "password text", app_t["crypt.label"]), PASSWORD)
    app.find("label", auth_t["emptyKey"])
    activate(find_in(dialog, "push button", app_t["crypt.applyKey"], timeout=60))
    app.wait_gone("label", auth_t["emptyKey"])
    s.screenshot("auth_key_dark.png")
    dialog = qr_dialog(app)
    s.screenshot("auth_key_qr_dark.png")
    activate(find_in(dialog, "push button", app_t["ux.closeLabel"]))

    # 7. The account in use brings the drop over.
    back(app)
    use_account(app)
    back(app)
    app.find("push button", TITLE, timeout=60)
    sync_queue(app, 0)
    app.press_keys("<Control>q")
    assert app.wait_exit() == 0
    (arrived,) = s.stored_records("drops", device="two")
    assert arrived["id"] == drop["id"] and arrived["title"] == TITLE


Scenario().run(body)
