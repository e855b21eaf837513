#!/usr/bin/python3
"""A file replaced behind the program's back survives next to the program's
save: another program (a sync tool) replaces Info.cfb while Quillock runs;
the next change in the window keeps that version as Info.cfb.changed, saves
the window's data as Info.cfb and says so in a message."""

import os

import e2e_session
from e2e_session import check
from info_file import plain_lines, write_info_file

PASSWORD = "Sync-Pass.3"


def test(s):
    write_info_file(s.path("Info.cfb"), [
        (b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b""), (b"Mail B", b"bob", b"pw-b", b"")]),
    ])
    process, app, main = s.first_run(PASSWORD)

    # The sync tool brings another machine's file, by rename as such tools do.
    write_info_file(s.path("incoming"), [(b"Web Mail", [(b"Theirs", b"carol", b"pw-c", b"")])])
    theirs = s.read("incoming")
    os.rename(s.path("incoming"), s.path("Info.cfb"))

    s.tree_node(main, "Mail A").click()
    main.child(name="Modify mode", roleName="check box").click()
    s.type_into(main.child(name="Username", roleName="text"), "alice.changed")
    s.tree_node(main, "Mail B").click()
    caption, texts, box = s.alert(app)
    check(any('"Info.cfb.changed"' in t for t in texts), "the message names the kept file: %r" % texts)
    s.press(box, "OK")
    s.exit(process, app, main)

    check(s.read("Info.cfb.changed") == theirs, "the other version is kept byte for byte")
    ours = plain_lines(s.read("Info.cfb"))
    check(b"<Login=alice.changed>" in ours and b"<Title=Theirs>" not in ours,
          "the window's data is saved: %r" % ours)


if __name__ == "__main__":
    e2e_session.main(test)
