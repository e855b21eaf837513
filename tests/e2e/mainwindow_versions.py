#!/usr/bin/python3
"""Nothing lost, and everything found again, in the real window.

First run: an item is deleted by mistake (Delete Entry, Yes); File, "Earlier
Versions and Copies" shows the version the delete replaced, the item is
ticked and taken back; after the exit it is in the info file again.

Second run: while the program runs, a sync tool leaves a conflict file with
one extra item beside Info.cfb. The status bar names it; the window takes
the item over and removes the copy (asked first), which then lies in the
versions folder and no longer beside the info file.
"""

import os

import e2e_session
from e2e_session import check, wait_for
from info_file import plain_lines, write_info_file

PASSWORD = "Versions-Pass.5"
WINDOW = "Earlier Versions and Copies"
CONFLICT = "Info.sync-conflict-20261217-101500-ABCDEF7.cfb"

MAIL = (b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b"https://a.example"),
                      (b"Mail B", b"bob", b"pw-b", b"https://b.example")])


def titles_in_info_file(data):
    """Group -> titles of the items of an info file's bytes."""
    groups, group = {}, None
    for line in plain_lines(data):
        low = line.lower()
        if low.startswith(b"<group="):
            group = line[7:-1].decode()
            groups[group] = []
        elif low.startswith(b"<title=") and group is not None:
            groups[group].append(line[7:-1].decode())
    return groups


def node_named(s, parent, name, role):
    return wait_for('"%s" (%s)' % (name, role),
                    lambda: [n for n in parent.findChildren(s._predicate(roleName=role)) if n.name == name][0])


def difference_row(s, window, title):
    """The title cell of an item in the window's differences."""
    tree = window.child(name="Differences")

    def find():
        for role in ("tree item", "table cell"):
            for node in tree.findChildren(s._predicate(roleName=role), recursive=True):
                if node.name == title:
                    return node
        return None
    return wait_for('the difference row "%s"' % title, find)


def difference_of(s, window, title):
    """The "Difference" column's text in the row of `title`."""
    row = difference_row(s, window, title)
    return row.parent.getChildAtIndex(row.indexInParent + 1).name


def choose_copy(s, window, contains):
    """Clicks the entry of the list of versions and copies whose text holds `contains`."""
    listing = window.child(name="Versions and copies")
    entry = wait_for('the list entry with "%s"' % contains,
                     lambda: [n for n in listing.findChildren(s._predicate(roleName="list item"))
                              if contains in n.name][0])
    entry.click()
    return entry


def tick(s, window, title):
    """Ticks an item of the differences as a person does from the keyboard:
    the row made current, then Space."""
    row = difference_row(s, window, title)
    row.click()
    s.key("space")
    wait_for('"%s" to be ticked' % title, lambda: difference_row(s, window, title).checked)


def yes(s, app, expected):
    caption, texts, box = s.alert(app)
    check(any(expected in t for t in texts), "the question: %r" % texts)
    s.press(box, "Yes")
    wait_for("the question to close", lambda: s.no_alert(app))


def take_back_a_deleted_item(s):
    write_info_file(s.path("Info.cfb"), [MAIL, (b"eShop", [])])
    process, app, main = s.first_run(PASSWORD)

    s.tree_node(main, "Mail B").click()
    s.press(main, "Delete Entry")
    yes(s, app, "")
    wait_for("Mail B to leave the tree", lambda: "Mail B" not in s.tree_nodes_or_none(main))
    check(titles_in_info_file(s.read("Info.cfb")).get("Web Mail") == ["Mail A"], "the delete was saved")

    s.menu(app, main, "File", WINDOW)
    window = s.window(app, WINDOW)
    # The newest saved version is the one the delete replaced.
    choose_copy(s, window, "saved version")
    check(difference_of(s, window, "Mail B") == "only in the copy",
          "Mail B in the differences: %r" % difference_of(s, window, "Mail B"))
    tick(s, window, "Mail B")
    s.press(window, "Take Over Ticked Items")
    check(s.no_alert(app), "a message box after taking the item back")
    s.press(window, "Close")
    wait_for("the window to close", lambda: WINDOW not in s.windows(app))

    s.tree_node(main, "Mail B")
    s.exit(process, app, main)
    stored = titles_in_info_file(s.read("Info.cfb"))
    check(sorted(stored.get("Web Mail", [])) == ["Mail A", "Mail B"], "info file after taking back: %r" % stored)
    versions = os.listdir(s.path("versions"))
    check(versions and all(name.startswith("Info-") for name in versions), "the versions kept: %r" % versions)


def take_over_from_a_sync_conflict(s):
    process, app, main = s.log_in(PASSWORD)

    # The sync tool writes its file aside and renames it into place.
    write_info_file(s.path("incoming.tmp"),
                    [MAIL, (b"eShop", [(b"Shop Z", b"zed", b"pw-z", b"https://z.example")])])
    os.rename(s.path("incoming.tmp"), s.path(CONFLICT))

    def notice():
        for label in main.findChildren(s._predicate(roleName="label")):
            if label.showing and CONFLICT in label.name:
                return label.name
        return None
    text = wait_for("the notice of the copy", notice)
    check("Syncthing conflict copy" in text and "1 item differs" in text, "the notice: %r" % text)
    check(s.no_alert(app), "a message box for the copy")

    s.menu(app, main, "File", WINDOW)
    window = s.window(app, WINDOW)
    choose_copy(s, window, CONFLICT)
    check(difference_of(s, window, "Shop Z") == "only in the copy",
          "Shop Z in the differences: %r" % difference_of(s, window, "Shop Z"))
    tick(s, window, "Shop Z")
    s.press(window, "Take Over Ticked Items")
    check(s.no_alert(app), "a message box after the take-over")

    # Still chosen: the copy now holds nothing the data lacks, and goes.
    s.press(window, "Remove Copy")
    yes(s, app, CONFLICT)
    wait_for("the copy to leave the folder", lambda: not os.path.exists(s.path(CONFLICT)))
    check(os.path.isfile(os.path.join(s.path("versions"), CONFLICT)), "the copy is in the versions folder")
    choose_copy(s, window, "removed copy")
    s.press(window, "Close")
    wait_for("the window to close", lambda: WINDOW not in s.windows(app))

    s.tree_node(main, "Shop Z")
    s.exit(process, app, main)
    stored = titles_in_info_file(s.read("Info.cfb"))
    check(stored.get("eShop") == ["Shop Z"] and sorted(stored.get("Web Mail", [])) == ["Mail A", "Mail B"],
          "info file after the take-over: %r" % stored)


def test(s):
    take_back_a_deleted_item(s)
    take_over_from_a_sync_conflict(s)


if __name__ == "__main__":
    e2e_session.main(test)
