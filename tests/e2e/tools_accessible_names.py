#!/usr/bin/python3
"""A screen reader can tell every control what it is: walking the
accessibility tree of each window finds no control that takes the focus or
a click without a name, and a message box is read with its text."""

import e2e_session
from e2e_session import check

PASSWORD = "names-1"

# Roles of the controls a person operates; a node of another role counts
# when it takes the focus.
OPERATED = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
            "password text", "spin button", "slider", "menu item", "check menu item", "page tab",
            "tree", "tree table", "table", "list", "link"}


def unnamed_controls(window):
    """'role at path' for each shown control in the window without a name."""
    found = []

    def walk(node, path):
        for index, child in enumerate(node.children):
            here = "%s/%s[%d]" % (path, child.roleName, index)
            if not child.showing:
                continue
            operated = child.roleName in OPERATED or child.focusable
            if operated and not (child.name or "").strip():
                found.append(here)
            walk(child, here)

    walk(window, window.name)
    return found


def test(s):
    def walk(caption, window):
        # Checked at once: a later step may need the names to find its controls.
        unnamed = unnamed_controls(window)
        check(not unnamed, "controls without a name in the %s:\n  %s" % (caption, "\n  ".join(unnamed)))

    # Setup, and a message box read with its text.
    process, app = s.start()
    setup = s.window(app, "QuillockInitial Setup")
    walk("setup", setup)
    s.type_into(s.field(setup, "Entry Password"), PASSWORD)
    s.type_into(s.field(setup, "Re-type Entry Password"), PASSWORD + "x")
    s.press(setup, "OK")
    _, texts, box = s.alert(app)
    check(any(t.strip() for t in texts), "the message box has no text to read: %r" % texts)
    walk("message box", box)
    s.press(box, "OK")
    s.type_into(s.field(setup, "Re-type Entry Password"), PASSWORD)
    s.press(setup, "OK")
    main = s.window(app, "Quillock")

    walk("main window", main)
    main.child(name="Modify mode", roleName="check box").click()
    walk("main window in modify mode", main)
    main.child(name="Modify mode", roleName="check box").click()

    s.tree_node(main, "Web Mail").click()
    s.press(main, "Add Entry")
    dialog = s.window(app, "Add Item")
    walk("add item", dialog)
    s.press(dialog, "Cancel")

    # The windows the menus open: menu, entry, window title, closing button.
    for menu, entry, title, close in (("File", "Password Generator", "Password Generator", "Exit"),
                                      ("File", "Change Entry Password", "Change Entry Password", "Cancel"),
                                      ("Help", "About", "About", "OK")):
        s.menu(app, main, menu, entry)
        window = s.window(app, title)
        walk(title.lower(), window)
        s.press(window, close)
    s.exit(process, app, main)

    process, app = s.start()
    login = s.window(app, "Quillock Login")
    walk("login", login)
    s.type_into(s.field(login, "Enter Entry Password"), PASSWORD)
    s.press(login, "Login")
    main = s.window(app, "Quillock")
    s.exit(process, app, main)


if __name__ == "__main__":
    e2e_session.main(test)
