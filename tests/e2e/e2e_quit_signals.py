"""A session that ends by a signal keeps what was typed last: SIGTERM (logout, `kill`), SIGINT
(Ctrl+C in a terminal) and SIGHUP (a closed terminal) each arrive while the title and the text
of a new drop still wait for their delayed save, and zorvapp still quits cleanly and stores both."""

import json
import signal

from zorvapp_e2e import Scenario, activate, set_text, text_of, texts, type_keys, wait_for

SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def body(s):
    doc_t, drop_t = texts("en", "doc"), texts("en", "drop")

    def text_entry(app):
        """The add menu's entry for a text drop; the menu is opened again when a rebuilt list
        took the first one away."""
        activate(app.find("toggle button", drop_t["add.label"]))
        try:
            return app.find("push button", drop_t["type.text"], timeout=5)
        except AssertionError:
            return None

    for sig in SIGNALS:
        app = s.start()
        activate(wait_for(lambda: text_entry(app), "the add menu"))
        editor = app.find("text", drop_t["editor.label"])
        title = app.find("text", doc_t["title.placeholder"])
        editor.click()
        type_keys(f"text before {sig.name.lower()}")
        wait_for(lambda: sig.name.lower() in text_of(editor), "the typed text")
        # The title edit returns once the app has taken it, and the signal follows at once:
        # well within the delay of the save, which then holds the text too.
        set_text(title, f"Title before {sig.name}")
        app.process.send_signal(sig)
        assert app.wait_exit() == 0, f"{sig.name}: exit status {app.process.returncode}"

    stored = {drop["title"]: drop for drop in s.stored_records("drops")}
    for sig in SIGNALS:
        drop = stored.get(f"Title before {sig.name}")
        assert drop is not None, f"{sig.name}: the title was lost: {sorted(stored)}"
        ops = drop["body"] if isinstance(drop["body"], list) else json.loads(drop["body"])
        text = "".join(op.get("insert", "") for op in ops if isinstance(op.get("insert"), str))
        assert text.lower().startswith(f"text before {sig.name.lower()}"), f"{sig.name}: {text!r}"


Scenario().run(body)
