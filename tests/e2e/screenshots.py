#!/usr/bin/python3
"""Pictures of the setup, login and main windows for the documentation.

Usage: screenshots.py PATH_TO_QUILLOCK OUTPUT_FOLDER
Runs the program as the end-to-end tests do, in an X server of its own,
adds a few made-up items, and saves setup.png, login.png and main.png.
"""

import os

import e2e_session
from e2e_session import wait_for

PASSWORD = "Picture-1"
ITEMS = [
    ("Web Mail", "Personal mail", "jane.doe", "https://mail.example.com"),
    ("Web Mail", "Work mail", "jdoe", "https://webmail.example.org"),
    ("eShop", "Book shop", "janedoe42", "https://books.example.net"),
]


def add_item(s, app, main, group, title, login, url):
    s.tree_node(main, group).click()
    main.child(name="Add Entry", roleName="push button").click()
    dialog = s.window(app, "Add Item")
    s.type_text(title)  # the title field has the focus when the dialog opens
    for text in (login, "", url):
        s.key("Tab")
        if text:
            s.type_text(text)
    dialog.child(name="Random", roleName="push button").click()
    s.press(dialog, "OK")
    wait_for("the dialog to close", lambda: "Add Item" not in s.windows(app))


def test(s):
    out = os.path.abspath(s.args[0])
    os.makedirs(out, exist_ok=True)

    process, app = s.start()
    setup = s.window(app, "QuillockInitial Setup")
    s.type_into(s.field(setup, "Entry Password"), PASSWORD)
    s.type_into(s.field(setup, "Re-type Entry Password"), PASSWORD)
    s.field(setup, "Entry Password").click()
    s.screenshot(setup, os.path.join(out, "setup.png"))
    s.press(setup, "OK")
    main = s.window(app, "Quillock")
    for group, title, login, url in ITEMS:
        add_item(s, app, main, group, title, login, url)
    s.exit(process, app, main)

    process, app = s.start()
    login = s.window(app, "Quillock Login")
    s.type_text(PASSWORD)
    s.screenshot(login, os.path.join(out, "login.png"))
    s.press(login, "Login")
    main = s.window(app, "Quillock")
    s.tree_node(main, "Personal mail").click()
    wait_for("the item's details", lambda: main.findChild(
        lambda n: n.name == "jane.doe" and n.roleName == "label", retry=False))
    s.screenshot(main, os.path.join(out, "main.png"))
    s.exit(process, app, main)


if __name__ == "__main__":
    e2e_session.main(test)
