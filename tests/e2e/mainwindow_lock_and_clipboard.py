#!/usr/bin/python3
"""A copied password leaves the clipboard by itself, and the window locks
when the desktop session does.

With a clipboard delay of 3 seconds in this machine's preferences file: copy
an item's password, read it back with xclip as another program would, and
wait until the clipboard is empty. Then a test service that owns
org.freedesktop.ScreenSaver on the session bus sends ActiveChanged(true):
the window shows the entry-password prompt and no tree; the entry password
shows the item again.

Then, with a delay of 10 minutes, the lock itself takes a copied password
off the clipboard: File, Lock leaves xclip nothing to read at once. The
password never reaches the primary selection, and what another program
holds there stays.

Usage: mainwindow_lock_and_clipboard.py PATH_TO_QUILLOCK (runs in the harness
of e2e_session.py).
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import check, wait_for  # noqa: E402
from info_file import write_info_file  # noqa: E402

PASSWORD = "e2e-entry"
GROUP, TITLE, LOGIN, SECRET = b"Web", b"Mail e2e", b"e2e-login", b"e2e-secret-pw"


def clipboard_text(selection="clipboard"):
    """What xclip reads from the clipboard (or "primary"); None when it holds no text."""
    # Reading never owns the selection, so xclip ends by itself; its pipes
    # are its own all the same.
    result = subprocess.run(["xclip", "-o", "-selection", selection], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
    return result.stdout if result.returncode == 0 else None


def own_primary(s, text):
    """Another program takes the primary selection and holds `text` there."""
    # xclip stays until the selection is taken from it: it gets no pipe of
    # the test's, only a file to read, and is stopped by its id.
    source = os.path.join(os.path.dirname(s.folder), "primary.txt")
    with open(source, "wb") as f:
        f.write(text)
    owner = subprocess.Popen(["xclip", "-i", "-selection", "primary", "-quiet", source],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.cleanups.append(lambda: e2e_session._stop(owner))
    wait_for("the other program's primary selection", lambda: clipboard_text("primary") == text)


def write_preferences(config, seconds):
    os.makedirs(os.path.join(config, "quillock"), exist_ok=True)
    with open(os.path.join(config, "quillock", "quillock.conf"), "w") as f:
        f.write("[Clipboard]\nClearAfterSeconds=%d\n" % seconds)


def screen_saver_activates():
    """Owns org.freedesktop.ScreenSaver and says that it is active."""
    from gi.repository import GLib
    bus = e2e_session._session_bus()
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "RequestName", GLib.Variant("(su)", ("org.freedesktop.ScreenSaver", 4)),
                          None, 0, 5000, None)
    check(reply.unpack()[0] == 1, "the test could not own org.freedesktop.ScreenSaver")
    bus.emit_signal(None, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                    "ActiveChanged", GLib.Variant("(b)", (True,)))
    bus.flush_sync(None)


def test(s):
    config = os.path.join(os.path.dirname(s.folder), "config")
    write_preferences(config, 3)
    s.environment = {"XDG_CONFIG_HOME": config}
    write_info_file(s.path("Info.cfb"), [(GROUP, [(TITLE, LOGIN, SECRET, b"https://a.example")])])

    process, app, main = s.first_run(PASSWORD)
    s.tree_node(main, TITLE.decode()).click()

    def labels():
        return [n.name for n in main.findChildren(s._predicate(roleName="label"))]
    wait_for("the login name shown", lambda: LOGIN.decode() in labels())

    s.press(main, "Copy current password")
    wait_for("the password on the clipboard", lambda: clipboard_text() == SECRET, timeout=5)
    wait_for("the status bar's word on it", lambda: any("cleared in 3 seconds" in t for t in labels()), timeout=5)
    wait_for("the clipboard cleared", lambda: not clipboard_text(), timeout=15)

    screen_saver_activates()
    def shown_prompt():
        # The prompt is there, hidden, from the start: only its showing counts.
        field = main.child(name="Enter Entry Password", roleName="password text", retry=False)
        return field if field.showing else None
    prompt = wait_for("the entry-password prompt", shown_prompt)
    check(TITLE.decode() not in s.tree_nodes_or_none(main), "the tree still shows the item")
    check(LOGIN.decode() not in labels(), "the login name is still shown")

    s.type_into(prompt, PASSWORD)
    s.press(main, "Unlock")
    wait_for("the item shown again", lambda: LOGIN.decode() in labels())
    s.exit(process, app, main)

    # The lock does not wait for the delay.
    write_preferences(config, 600)
    process, app, main = s.log_in(PASSWORD)
    s.tree_node(main, TITLE.decode()).click()
    wait_for("the login name shown", lambda: LOGIN.decode() in labels())
    note = b"a note of another program"
    own_primary(s, note)
    s.press(main, "Copy current password")
    wait_for("the password on the clipboard", lambda: clipboard_text() == SECRET, timeout=5)
    check(clipboard_text("primary") == note, "the primary selection holds %r" % clipboard_text("primary"))
    s.menu(app, main, "File", "Lock")
    wait_for("the entry-password prompt", shown_prompt)
    wait_for("the clipboard cleared by the lock", lambda: not clipboard_text(), timeout=5)
    check(clipboard_text("primary") == note, "the lock took another program's primary selection")

    s.type_into(wait_for("the entry-password prompt", shown_prompt), PASSWORD)
    s.press(main, "Unlock")
    wait_for("the item shown again", lambda: LOGIN.decode() in labels())
    check(not clipboard_text(), "the password came back with the unlock")
    s.exit(process, app, main)


if __name__ == "__main__":
    e2e_session.main(test)
