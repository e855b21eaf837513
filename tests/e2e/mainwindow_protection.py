#!/usr/bin/python3
"""Protected files in the real window.

A folder with an earlier version is protected from the File menu; after a
restart the login opens it, and no file in the folder or its versions
holds a stored password, in clear or scrambled. Removing the protection
brings back Info.cfb in the plain format, and the next login reads it.
"""

import os

import e2e_session
from e2e_session import check, wait_for
from info_file import plain_lines, scramble, write_info_file

PASSWORD = "Protect-Pass.7"
SECRETS = [b"pw-alpha-77", b"pw-bravo-88", b"pw-charlie-99"]
GROUPS = [(b"Web Mail", [(b"Mail A", b"alice", SECRETS[0], b"https://a.example"),
                         (b"Mail B", b"bob", SECRETS[1], b"https://b.example")]),
          (b"eShop", [(b"Shop C", b"carol", SECRETS[2], b"https://c.example")])]


def files_of(folder):
    for root, _, names in os.walk(folder):
        for name in names:
            yield os.path.join(root, name)


def holds_a_secret(path):
    with open(path, "rb") as f:
        data = f.read()
    # Scrambled as a whole line (the info file) or as a value (the settings).
    texts = [data] + plain_lines(data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
    secrets = SECRETS + [PASSWORD.encode()]
    return (any(secret in text for secret in secrets for text in texts)
            or any(scramble(secret) in data for secret in secrets))


def ok(s, app, expected):
    caption, texts, box = s.alert(app)
    check(any(expected in t for t in texts), "the message: %r" % texts)
    s.press(box, "OK")
    wait_for("the message to close", lambda: s.no_alert(app))


def switch(s, app, main, entry, button, expected):
    s.menu(app, main, "File", entry)
    window = s.window(app, button)
    s.type_into(s.field(window, "Entry Password"), PASSWORD)
    s.press(window, button)
    ok(s, app, expected)
    wait_for("the window to close", lambda: button not in s.windows(app))


def protect(s):
    write_info_file(s.path("Info.cfb"), GROUPS)
    process, app, main = s.first_run(PASSWORD)
    # A change, so that the versions folder keeps the plain file it replaced.
    s.tree_node(main, "Mail B").click()
    s.press(main, "Delete Entry")
    caption, texts, box = s.alert(app)
    s.press(box, "Yes")
    wait_for("Mail B to leave the tree", lambda: "Mail B" not in s.tree_nodes_or_none(main))
    check(os.listdir(s.path("versions")), "a version was kept")

    switch(s, app, main, "Protect Files...", "Protect Files", "protected now")
    s.exit(process, app, main)

    check(not os.path.exists(s.path("Info.cfb")), "the plain info file is gone")
    check(s.read("Info.qlock").startswith(b"QLCKPROT"), "the protected file")
    leaking = [p for p in files_of(s.folder) if holds_a_secret(p)]
    check(not leaking, "files that hold a password: %r" % leaking)


def log_in_and_remove(s):
    process, app, main = s.log_in(PASSWORD)
    s.tree_node(main, "Mail A")
    s.tree_node(main, "Shop C")
    switch(s, app, main, "Remove Protection...", "Remove Protection", "plain again")
    s.exit(process, app, main)

    check(not os.path.exists(s.path("Info.qlock")), "the protected file is gone")
    lines = plain_lines(s.read("Info.cfb"))
    check(lines[0] == b"Cofferly Info File" and b"<Password=" + SECRETS[2] + b">" in lines,
          "Info.cfb in the plain format: %r" % lines[:4])

    process, app, main = s.log_in(PASSWORD)
    s.tree_node(main, "Shop C")
    s.exit(process, app, main)


def test(s):
    protect(s)
    log_in_and_remove(s)


if __name__ == "__main__":
    e2e_session.main(test)
