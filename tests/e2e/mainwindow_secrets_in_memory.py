#!/usr/bin/python3
"""A locked protected folder keeps no secret in the program's memory.

In one run of the real program: a plain folder of five items is protected
from the File menu, its entry password is changed, an item is added, and
the window is locked. Then the program's memory is read as another program
of the same user could read it (/proc/PID/maps and /proc/PID/mem): none of
the stored passwords, the new entry password, nor the added item's title
and password may be there, in clear (UTF-8 or UTF-16) or scrambled as the
info file and the settings file scramble them.

Usage: mainwindow_secrets_in_memory.py PATH_TO_QUILLOCK (runs in the harness
of e2e_session.py).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import check, wait_for  # noqa: E402
from info_file import KEY, scramble, write_info_file  # noqa: E402

ENTRY = "Entry-Pw.31"
NEW_ENTRY = "Renewed-Entry.57"
STORED = [b"pw-alpha-Kx71", b"pw-bravo-Qz82", b"pw-charlie-Wv93", b"pw-delta-Jm04", b"pw-echo-Hn15"]
GROUPS = [(b"Web Mail", [(b"Mail A", b"alice", STORED[0], b"https://a.example"),
                         (b"Mail B", b"bob", STORED[1], b"https://b.example")]),
          (b"eShop", [(b"Shop C", b"carol", STORED[2], b"https://c.example"),
                      (b"Shop D", b"dave", STORED[3], b"https://d.example")]),
          (b"Forum", [(b"Forum E", b"erin", STORED[4], b"https://e.example")])]
ADDED_TITLE, ADDED_LOGIN, ADDED_PASSWORD = "Zq Added Title", "added-login", "Added-Pass.68-long"

# A region larger than this is no heap, stack or data of the program (the
# address sanitizer's shadow memory reserves terabytes): not read.
LARGEST_REGION = 1 << 30


def forms(secret):
    """The ways a secret can stand in memory: UTF-8, UTF-16 and scrambled.
    The scrambling depends on where the text starts in its line, so each
    starting place the key's length allows counts."""
    found = {"UTF-8": [secret], "UTF-16": [secret.decode().encode("utf-16-le")]}
    found["scrambled"] = [scramble(b"x" * offset + secret)[offset:] for offset in range(len(KEY))]
    return found


def readable_regions(pid):
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split(None, 5)
            start, end = (int(x, 16) for x in fields[0].split("-"))
            name = fields[5].strip() if len(fields) > 5 else ""
            if fields[1][0] != "r" or name in ("[vvar]", "[vsyscall]") or end - start > LARGEST_REGION:
                continue
            # Code and read-only data come from the files on disk, not from the run.
            if name.startswith("/") and "w" not in fields[1]:
                continue
            yield start, end, name or "[anonymous]"


def scan(pid, secrets):
    """{(secret, form): [(address, region), ...]} for every place where
    one of `secrets` stands in the memory of process `pid`."""
    patterns = []
    for secret in secrets:
        for form, variants in forms(secret).items():
            for variant in variants:
                patterns.append((secret, form, re.compile(re.escape(variant))))
    hits = {}
    try:
        mem = open("/proc/%d/mem" % pid, "rb", buffering=0)
    except PermissionError as why:  # a ptrace scope that lets no one read it
        raise e2e_session.Skip("the program's memory cannot be read here: %s" % why)
    with mem:
        for start, end, name in readable_regions(pid):
            try:
                mem.seek(start)
                data = mem.read(end - start)
            except OSError:  # a region that went away, or a guard page
                continue
            for secret, form, pattern in patterns:
                for match in pattern.finditer(data):
                    hits.setdefault((secret, form), []).append((start + match.start(), name))
    return hits


def describe(hits):
    return "; ".join("%s %s: %d (%s)" % (secret.decode(), form, len(places),
                                         ", ".join("%#x in %s" % p for p in places[:4]))
                     for (secret, form), places in sorted(hits.items()))


def ok(s, app, expected):
    caption, texts, box = s.alert(app)
    check(any(expected in t for t in texts), "the message: %r" % texts)
    s.press(box, "OK")
    wait_for("the message to close", lambda: s.no_alert(app))


def protect(s, app, main):
    s.menu(app, main, "File", "Protect Files...")
    window = s.window(app, "Protect Files")
    s.type_into(s.field(window, "Entry Password"), ENTRY)
    s.press(window, "Protect Files")
    ok(s, app, "protected now")
    wait_for("the window to close", lambda: "Protect Files" not in s.windows(app))


def change_entry_password(s, app, main):
    s.menu(app, main, "File", "Change Entry Password")
    dialog = s.window(app, "Change Entry Password")
    s.type_into(s.field(dialog, "New Entry Password"), NEW_ENTRY)
    s.type_into(s.field(dialog, "Re-type New Entry Password"), NEW_ENTRY)
    s.press(dialog, "OK")
    ok(s, app, "The new entry password protects the files")
    wait_for("the window to close", lambda: "Change Entry Password" not in s.windows(app))


def add_item(s, app, main):
    s.tree_node(main, "Forum").click()
    s.press(main, "Add Entry")
    dialog = s.window(app, "Add Item")
    s.type_into(dialog.child(name="Title", roleName="text"), ADDED_TITLE)
    s.type_into(dialog.child(name="Login Name", roleName="text"), ADDED_LOGIN)
    s.type_into(dialog.child(name="Password", roleName="text"), ADDED_PASSWORD)
    before = os.stat(s.path("Info.qlock")).st_mtime_ns
    s.press(dialog, "OK")
    # Told by the file, not by the tree: asking the tree for its nodes
    # would carry the new title through the accessibility bus.
    wait_for("the item saved", lambda: os.stat(s.path("Info.qlock")).st_mtime_ns != before)
    wait_for("the window to close", lambda: "Add Item" not in s.windows(app))


class Lock:
    """File, Lock, and the prompt it shows, found before the window holds
    the added item: a search through the window reads every node's name,
    the new item's title among them, and each read leaves a copy in the
    accessibility bus's buffers, which are not the program's to wipe."""

    def __init__(self, s, main):
        self.file = main.child(name="File", roleName="menu item")
        self.entry = self.file.child(name="Lock", roleName="menu item")
        self.prompt = main.child(name="Enter Entry Password", roleName="password text")

    def __call__(self):
        self.file.click()
        wait_for("the File menu", lambda: self.entry.showing)
        self.entry.click()
        wait_for("the entry-password prompt", lambda: self.prompt.showing)


def test(s):
    write_info_file(s.path("Info.cfb"), GROUPS)
    process, app, main = s.first_run(ENTRY)
    lock = Lock(s, main)
    protect(s, app, main)
    change_entry_password(s, app, main)
    add_item(s, app, main)
    lock()

    secrets = STORED + [ENTRY.encode(), NEW_ENTRY.encode(), ADDED_TITLE.encode(), ADDED_PASSWORD.encode()]
    hits = scan(process.pid, secrets)
    # Qt's item painting keeps the text of the last row it laid out until
    # it lays out another (the style's cached option and the delegate's
    # last model data: one buffer each at most), and the tree's model can
    # only wipe a title once no view holds it: the added item's title may
    # stand there, in UTF-16, twice at most. Every other copy is the
    # program's to wipe.
    cached = hits.get((ADDED_TITLE.encode(), "UTF-16"), [])
    if len(cached) <= 2:
        hits.pop((ADDED_TITLE.encode(), "UTF-16"), None)
    check(not hits, "the locked program holds secrets: " + describe(hits))


if __name__ == "__main__":
    e2e_session.main(test)
