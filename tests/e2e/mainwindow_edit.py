#!/usr/bin/python3
"""An edit in modify mode survives a restart: select an item, tick "Modify
mode", change the login name, select another item (which commits the edit
into the item that was being edited), end the program, start it again, log
in and find the change, in the info file and in the window."""

import e2e_session
from e2e_session import check
from info_file import plain_lines, write_info_file

PASSWORD = "Edit-Pass.7"


def logins_in_info_file(data):
    """Title -> login of every item in the file's bytes."""
    logins, title = {}, None
    for line in plain_lines(data):
        if line.lower().startswith(b"<title="):
            title = line[7:-1].decode()
        elif line.lower().startswith(b"<login=") and title is not None:
            logins[title] = line[7:-1].decode()
    return logins


def test(s):
    # The setup of a first run keeps an info file that is already there.
    write_info_file(s.path("Info.cfb"), [
        (b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b"https://a.example"),
                       (b"Mail B", b"bob", b"pw-b", b"https://b.example")]),
        (b"eShop", []),
    ])
    process, app, main = s.first_run(PASSWORD)

    s.tree_node(main, "Mail A").click()
    main.child(name="Modify mode", roleName="check box").click()
    s.type_into(main.child(name="Username", roleName="text"), "alice.changed")
    s.tree_node(main, "Mail B").click()
    check(s.no_alert(app), "a message box after the edit")
    s.exit(process, app, main)

    stored = logins_in_info_file(s.read("Info.cfb"))
    check(stored == {"Mail A": "alice.changed", "Mail B": "bob"}, "info file after the edit: %r" % stored)

    process, app, main = s.log_in(PASSWORD)
    s.tree_node(main, "Mail A").click()
    from dogtail.predicate import GenericPredicate
    shown = [n.name for n in main.findChildren(GenericPredicate(roleName="label")) if n.showing]
    check("alice.changed" in shown and "alice" not in shown, "labels after the restart: %r" % shown)
    s.exit(process, app, main)


if __name__ == "__main__":
    e2e_session.main(test)
