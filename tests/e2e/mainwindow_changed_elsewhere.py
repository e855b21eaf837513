#!/usr/bin/python3
"""A file replaced behind the program's back, as a sync tool does it: the
open window shows the other version as it lands, without a message box,
and the next change in the window is made on it, so nothing of it is
pushed out. A file that cannot be read in full still survives beside the
program's save as Info.cfb.changed, named in a message."""

import os

import e2e_session
from e2e_session import check, wait_for
from info_file import plain_lines, write_info_file

PASSWORD = "Sync-Pass.3"


def test(s):
    write_info_file(s.path("Info.cfb"), [
        (b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b""), (b"Mail B", b"bob", b"pw-b", b"")]),
    ])
    process, app, main = s.first_run(PASSWORD)
    s.tree_node(main, "Mail B").click()

    # The sync tool brings another machine's file, by rename as such tools
    # do: there, Mail A was deleted and Theirs added.
    write_info_file(s.path("incoming"), [
        (b"Web Mail", [(b"Mail B", b"bob", b"pw-b", b""), (b"Theirs", b"carol", b"pw-c", b"")]),
    ])
    theirs = s.read("incoming")
    os.rename(s.path("incoming"), s.path("Info.cfb"))

    def labels():
        return [n.name for n in main.findChildren(s._predicate(roleName="label"))]
    wait_for("the status bar's word on what came in",
             lambda: any("Info.cfb was changed by another program: 1 item added, 1 removed." in t
                         for t in labels()), timeout=10)
    s.tree_node(main, "Theirs")
    check("Mail A" not in s.tree_nodes(main), "the deleted item is still shown")
    check(s.no_alert(app), "a message box for what a sync tool brought")
    check(s.read("Info.cfb") == theirs, "taking the file in wrote it")

    s.tree_node(main, "Mail B").click()
    main.child(name="Modify mode", roleName="check box").click()
    s.type_into(main.child(name="Username", roleName="text"), "bob.changed")
    s.tree_node(main, "Theirs").click()
    check(s.no_alert(app), "a message box at the save")
    ours = plain_lines(s.read("Info.cfb"))
    check(b"<Login=bob.changed>" in ours and b"<Title=Theirs>" in ours and b"<Title=Mail A>" not in ours,
          "the save did not keep the other version's items: %r" % ours)
    check(not os.path.exists(s.path("Info.cfb.changed")), "a file read in full was kept aside")

    # Half a file: it cannot be taken in, and the next save keeps it aside.
    half = s.read("Info.cfb")[:40]
    with open(s.path("incoming"), "wb") as f:
        f.write(half)
    os.rename(s.path("incoming"), s.path("Info.cfb"))
    s.tree_node(main, "Mail B").click()
    main.child(name="Modify mode", roleName="check box").click()
    s.type_into(main.child(name="Username", roleName="text"), "bob.again")
    s.tree_node(main, "Theirs").click()
    caption, texts, box = s.alert(app)
    check(any('"Info.cfb.changed"' in t for t in texts), "the message names the kept file: %r" % texts)
    s.press(box, "OK")
    s.exit(process, app, main)

    check(s.read("Info.cfb.changed") == half, "the unreadable version is kept byte for byte")
    check(b"<Login=bob.again>" in plain_lines(s.read("Info.cfb")), "the window's data is saved")


if __name__ == "__main__":
    e2e_session.main(test)
