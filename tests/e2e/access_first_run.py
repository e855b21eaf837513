#!/usr/bin/python3
"""A first run: the setup window refuses two different passwords, then sets
the entry password; the main window opens with the three starting groups and
a tray icon; both files are the owner's only; "Exit" ends the program and
takes the icon away."""

import os

import e2e_session
from e2e_session import Failure, check, wait_for


def test(s):
    process, app = s.start()
    setup = s.window(app, "QuillockInitial Setup")

    # The first field has the focus from the start.
    s.type_text("alpha-1")
    s.type_into(s.field(setup, "Re-type Entry Password"), "alpha-2")
    s.press(setup, "OK")
    caption, texts, box = s.alert(app)
    check(texts == ["The two passwords are different!"], "refusal: %r" % texts)
    # No login has happened: the caption is the program file's name.
    check(caption == "quillock", "caption before the login: %r" % caption)
    s.press(box, "OK")
    for name in ("user.dat", "Info.cfb"):
        check(not os.path.exists(s.path(name)), name + " written after a refusal")

    s.type_into(s.field(setup, "Re-type Entry Password"), "alpha-1")
    s.press(setup, "OK")
    main = s.window(app, "Quillock")
    if not s.no_alert(app):
        raise Failure("a message box at start: %r" % (s.alert(app)[1],))
    groups = wait_for("the three groups", lambda: s.tree_nodes(main) or None)
    check(groups == ["Web Mail", "eShop", "Forum"], "groups shown: %r" % groups)
    for name in ("user.dat", "Info.cfb"):
        check(s.mode(name) == 0o600, "%s has mode %o" % (name, s.mode(name)))

    items = wait_for("the tray icon", s.tray_items)
    check(len(items) == 1 and s.tray_tip(items[0]) == "Cofferly", "tray: %r" % items)

    s.menu(app, main, "File", "Exit")
    s.wait_exit(process)
    wait_for("the tray icon to go", lambda: not s.tray_items(), timeout=5)


if __name__ == "__main__":
    e2e_session.main(test)
