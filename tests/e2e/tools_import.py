#!/usr/bin/python3
"""An import from another keeper, through the real window.

File, "Import..." reads a KeePassXC CSV export chosen in the open dialog.
The import window shows one item only in the import (ticked already), one
changed (ticked by hand), one the same, and lists the refused and left-out
parts; one take-in stores both with one save, one version kept first.
Importing the same file again finds nothing new to take in.
"""

import os

import e2e_session
from e2e_session import check, wait_for
from info_file import plain_lines, write_info_file

PASSWORD = "Import-Pass.7"
WINDOW = "Import"

MAIL = (b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b"https://a.example"),
                      (b"Mail B", b"bob", b"pw-b", b"https://b.example")])

CSV = (
    '"Group","Title","Username","Password","URL","Notes","TOTP","Icon","Last Modified","Created"\n'
    '"Passwords/Web Mail","Mail A","alice","pw-a-new","https://a.example","","","0","",""\n'
    '"Passwords/Web Mail","Mail B","bob","pw-b","https://b.example","","","0","",""\n'
    '"Passwords/Internet/Forum","Forum","carol","pw-f","https://f.example","first\nsecond",'
    '"otpauth://totp/x?secret=JBSWY3DP","0","",""\n'
    '"Passwords/Internet","No User","","pw-n","","","","0","",""\n'
)


def items_in_info_file(data):
    """Group -> [(title, login, password)] of an info file's bytes."""
    groups, group, item = {}, None, None
    for line in plain_lines(data):
        low = line.lower()
        if low.startswith(b"<group="):
            group = line[7:-1].decode()
            groups[group] = []
        elif low.startswith(b"<title="):
            item = [line[7:-1].decode()]
        elif low.startswith(b"<login=") and item is not None:
            item.append(line[7:-1].decode())
        elif low.startswith(b"<password=") and item is not None:
            item.append(line[10:-1].decode())
            groups[group].append(tuple(item))
            item = None
    return groups


def difference_row(s, window, title):
    tree = window.child(name="Differences")

    def find():
        for role in ("tree item", "table cell"):
            for node in tree.findChildren(s._predicate(roleName=role), recursive=True):
                if node.name == title:
                    return node
        return None
    return wait_for('the difference row "%s"' % title, find)


def difference_of(s, window, title):
    row = difference_row(s, window, title)
    return row.parent.getChildAtIndex(row.indexInParent + 1).name


def ok(s, app, expected):
    caption, texts, box = s.alert(app)
    check(any(expected in t for t in texts), "the message: %r" % texts)
    s.press(box, "OK")
    wait_for("the message to close", lambda: s.no_alert(app))


def open_import(s, app, main, path):
    s.menu(app, main, "File", "Import...")
    dialog = wait_for("the open dialog", lambda: [d for d in app.children
                                                  if d.roleName == "dialog" and d.showing])[0]
    dialog.child(name="File name:", roleName="text").text = path
    import time
    time.sleep(0.5)
    dialog.child(name="Open", roleName="push button").doActionNamed("Press")
    return s.window(app, WINDOW)


def test(s):
    write_info_file(s.path("Info.cfb"), [MAIL, (b"eShop", [])])
    export = os.path.join(os.path.dirname(s.path("Info.cfb")), "..", "keepassxc.csv")
    with open(export, "w", encoding="utf-8") as f:
        f.write(CSV)
    process, app, main = s.first_run(PASSWORD)

    window = open_import(s, app, main, os.path.abspath(export))
    check(difference_of(s, window, "Forum") == "only in the import",
          "Forum: %r" % difference_of(s, window, "Forum"))
    check(difference_of(s, window, "Mail A") == "changed: password",
          "Mail A: %r" % difference_of(s, window, "Mail A"))
    check(difference_of(s, window, "Mail B") == "the same", "Mail B: %r" % difference_of(s, window, "Mail B"))
    check(difference_row(s, window, "Forum").checked, "what is only in the import comes ticked")
    check(not difference_row(s, window, "Mail A").checked, "a change waits for a tick")
    report = window.child(name="Left out and refused").text
    check("no user name" in report and "Internet / No User" in report, "the report: %r" % report)
    check("TOTP secret" in report and "Internet / Forum" in report, "the report: %r" % report)

    # Ticked as a person does from the keyboard: the row made current, Space.
    difference_row(s, window, "Mail A").click()
    s.key("space")
    wait_for("Mail A to be ticked", lambda: difference_row(s, window, "Mail A").checked)
    versions_before = os.listdir(s.path("versions")) if os.path.isdir(s.path("versions")) else []
    s.press(window, "Take In Ticked Items")
    ok(s, app, "2 items were taken in.")
    versions_after = os.listdir(s.path("versions"))
    check(len(versions_after) == len(versions_before) + 1, "one version kept: %r" % versions_after)
    check(difference_of(s, window, "Forum") == "the same", "after the take-in Forum is the same")
    s.press(window, "Close")
    wait_for("the window to close", lambda: WINDOW not in s.windows(app))
    s.tree_node(main, "Forum")

    # The same file again: nothing to take in.
    window = open_import(s, app, main, os.path.abspath(export))
    for title in ("Forum", "Mail A", "Mail B"):
        check(difference_of(s, window, title) == "the same", "%s again: %r" % (title, difference_of(s, window, title)))
    s.press(window, "Take In Ticked Items")
    ok(s, app, "Tick the items to take in first.")
    s.press(window, "Close")
    wait_for("the window to close", lambda: WINDOW not in s.windows(app))

    s.exit(process, app, main)
    stored = items_in_info_file(s.read("Info.cfb"))
    check(stored.get("Internet / Forum") == [("Forum", "carol", "pw-f")], "Internet / Forum: %r" % stored)
    check(stored.get("Web Mail") == [("Mail A", "alice", "pw-a-new"), ("Mail B", "bob", "pw-b")],
          "Web Mail: %r" % stored)


if __name__ == "__main__":
    e2e_session.main(test)
