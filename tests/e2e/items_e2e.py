#!/usr/bin/python3
"""Items in the real window, from a first start to the export file.

As a person would: set the entry password, add an item with a random
password from the "Add Item" window, end the program, start it again and log
in, find the item with the search box, minimize the window, copy the item's
password from the tray icon's menu and read the clipboard back, bring the
window back from the tray, export every item and compare the file byte for
byte.

Usage: items_e2e.py PATH_TO_QUILLOCK (runs in the harness of e2e_session.py).
"""

import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import check, wait_for  # noqa: E402
from info_file import plain_lines, write_info_file  # noqa: E402

PASSWORD = "e2e-entry"
NEW_TITLE = "Bank e2e"
NEW_LOGIN = "e2e-user"
NEW_URL = "https://bank.example/"


# ---- What the program stored ------------------------------------------------

def items_in_info_file(path):
    """Title -> (group, login, password, url) of every item in the file."""
    with open(path, "rb") as f:
        lines = [line.decode("latin-1") for line in plain_lines(f.read())]
    items, group, current = {}, None, {}
    for line in lines:
        low = line.lower()
        for tag in ("group", "title", "login", "password", "url"):
            if low.startswith("<" + tag + "=") and line.endswith(">"):
                value = line[len(tag) + 2:-1]
                if tag == "group":
                    group = value
                else:
                    current[tag] = value
                if tag == "url":
                    items[current["title"]] = (group, current["login"], current["password"], value)
                    current = {}
    return items


def export_text(items):
    """The export file for (group, title, login, password, url) items without descriptions."""
    out = []
    for group, title, login, password, url in items:
        out += ["Cofferly Info Entries", "=" * 36, "Group Name:" + group, "Title:" + title,
                "Login name:" + login, "Password:" + password, "URL:" + url, "Description:", "-" * 32]
    out += ["=" * 33, "Exported by Quillock"]
    return "".join(line + "\r\n" for line in out).encode("latin-1")


# ---- The desktop around the program ----------------------------------------

def clipboard():
    """The clipboard's text and its targets, as another program sees them."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk
    board = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    ok, targets = board.wait_for_targets()
    return board.wait_for_text(), [str(t) for t in targets] if ok else []


class X11:
    """The few X calls that stand in for a window manager's minimize button:
    the harness runs no window manager."""

    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        vp, ul = ctypes.c_void_p, ctypes.c_ulong
        x.XOpenDisplay.restype = vp
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ul
        x.XDefaultRootWindow.argtypes = [vp]
        x.XInternAtom.restype = ul
        x.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                                 ctypes.POINTER(ctypes.POINTER(ul)), ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [vp, ul, ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [vp]
        x.XUnmapWindow.argtypes = [vp, ul]
        x.XChangeProperty.argtypes = [vp, ul, ul, ul, ctypes.c_int, ctypes.c_int, vp, ctypes.c_int]
        x.XFlush.argtypes = [vp]
        x.XGetWindowProperty.argtypes = [vp, ul, ul, ctypes.c_long, ctypes.c_long, ctypes.c_int, ul,
                                         ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ul), ctypes.POINTER(ul),
                                         ctypes.POINTER(ctypes.POINTER(ul))]
        x.XGetAtomName.restype = ctypes.c_void_p
        x.XGetAtomName.argtypes = [vp, ul]
        x.XCloseDisplay.argtypes = [vp]
        self.x = x
        self.display = x.XOpenDisplay(None)
        check(self.display, "cannot open the X display")

    def close(self):
        self.x.XCloseDisplay(self.display)

    def top_windows(self):
        """(window, title) of each top-level window of the X server."""
        x, ul = self.x, ctypes.c_ulong
        root, parent, count = ul(), ul(), ctypes.c_uint()
        children = ctypes.POINTER(ul)()
        x.XQueryTree(self.display, x.XDefaultRootWindow(self.display), ctypes.byref(root),
                     ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
        windows = []
        for i in range(count.value):
            title = ctypes.c_char_p()
            if x.XFetchName(self.display, children[i], ctypes.byref(title)) and title.value:
                windows.append((children[i], title.value.decode(errors="replace")))
                x.XFree(title)
        if children:
            x.XFree(children)
        return windows

    def window_named(self, name):
        found = None
        for window, title in self.top_windows():
            if title == name:
                found = window
        return found

    def net_wm_state(self, window):
        """The names in the window's _NET_WM_STATE."""
        x, ul = self.x, ctypes.c_ulong
        kind, fmt, count, rest = ul(), ctypes.c_int(), ul(), ul()
        data = ctypes.POINTER(ul)()
        atom = x.XInternAtom(self.display, b"_NET_WM_STATE", 0)
        if x.XGetWindowProperty(self.display, window, atom, 0, 64, 0, 4, ctypes.byref(kind),  # XA_ATOM
                                ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(rest),
                                ctypes.byref(data)) != 0 or not data:
            return []
        names = []
        for i in range(count.value):
            name = x.XGetAtomName(self.display, data[i])
            names.append(ctypes.string_at(name).decode())
            x.XFree(name)
        x.XFree(data)
        return names

    def iconify(self, window):
        """What a window manager does on minimize: unmap the window and set
        its WM_STATE to IconicState."""
        x = self.x
        wm_state = x.XInternAtom(self.display, b"WM_STATE", 0)
        data = (ctypes.c_long * 2)(3, 0)  # IconicState, no icon window
        x.XUnmapWindow(self.display, window)
        x.XChangeProperty(self.display, window, wm_state, wm_state, 32, 0, data, 2)
        x.XFlush(self.display)


# ---- The test ------------------------------------------------------------------

def test(s):
    info = s.path("Info.cfb")
    write_info_file(info, [(b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b"https://a.example")]),
                           (b"eShop", [])])

    # First start: the entry password, then a new item with a random password.
    process, app, main = s.first_run(PASSWORD)
    s.tree_node(main, "eShop").click()
    s.press(main, "Add Entry")
    dialog = s.window(app, "Add Item")
    s.type_into(dialog.child(name="Title", roleName="text"), NEW_TITLE)
    s.type_into(dialog.child(name="Login Name", roleName="text"), NEW_LOGIN)
    s.press(dialog, "Random")
    generated = wait_for("a random password", lambda: dialog.child(name="Password", roleName="text").text)
    check(6 <= len(generated) <= 8 and generated.isascii() and generated.isalnum(),
          "Random gave %r" % generated)
    s.type_into(dialog.child(name="URL", roleName="text"), NEW_URL)
    s.press(dialog, "OK")
    s.tree_node(main, NEW_TITLE)
    s.exit(process, app, main)

    stored = items_in_info_file(info)
    check(stored.get(NEW_TITLE) == ("eShop", NEW_LOGIN, generated, NEW_URL),
          "info file after the add: %r" % stored)

    # Second start: log in and find the item with the search box.
    process, app, main = s.log_in(PASSWORD)
    s.type_into(main.child(name="Keyword", roleName="text"), "e2e")
    s.press(main, "Search")

    def labels():
        return [n.name for n in main.findChildren(s._predicate(roleName="label"))]
    wait_for("the search result 1/1", lambda: "1/1" in labels())
    check(NEW_LOGIN in labels(), "the hit is not shown: %r" % labels())

    # Minimized, the program is reached through its tray icon only.
    x11 = X11()
    try:
        window = wait_for("the main window on the X server", lambda: x11.window_named("Quillock"))
        x11.iconify(window)
    finally:
        x11.close()
    items = wait_for("the tray icon", s.tray_items)
    # The icon hands its menu to the tray, which shows it and reports the
    # click back over D-Bus.
    entries = wait_for("the tray menu", lambda: s.tray_menu(items[0]))
    check(["Show Application", "Copy Current Login", "Copy Current Password", "Go to Current URL",
           "Lock", "Exit Application"] == list(entries), "the tray menu: %r" % entries)
    s.tray_press(items[0], "right")  # a tray without menus of its own asks; nothing opens
    s.tray_menu_click(items[0], "Copy Current Password")
    text, targets = wait_for("the password on the clipboard",
                             lambda: (lambda c: c if c[0] == generated else None)(clipboard()))
    check("x-kde-passwordManagerHint" in targets, "the copy carries no password-manager hint: %r" % targets)

    # Back from the tray, now with a taskbar button; then export everything.
    s.tray_press(items[0], "left")
    x11 = X11()
    try:
        wait_for("the taskbar button", lambda: "_NET_WM_STATE_SKIP_TASKBAR" not in x11.net_wm_state(window))
    finally:
        x11.close()
    wait_for("the window to come back", lambda: main.showing and s.no_alert(app))
    s.menu(app, main, "File", "Export Passwords")
    save = wait_for("the save dialog", lambda: [d for d in app.children
                                                if d.roleName == "dialog" and d.showing])[0]
    target = s.path("export")
    # Set at once and Save pressed through its action: typed key by key, the
    # name field's completer takes over the keys and the clicks.
    save.child(name="File name:", roleName="text").text = target
    time.sleep(0.5)
    save.child(name="Save", roleName="push button").doActionNamed("Press")
    written = target + ".txt"
    wait_for("the export file", lambda: os.path.exists(written))
    expected = export_text([("Web Mail", "Mail A", "alice", "pw-a", "https://a.example"),
                            ("eShop", NEW_TITLE, NEW_LOGIN, generated, NEW_URL)])
    try:
        wait_for("the whole export file", lambda: s.read("export.txt") == expected, timeout=5)
    except Exception:
        print("export file:\n%r\nexpected:\n%r" % (s.read("export.txt"), expected), file=sys.stderr)
        raise
    check(s.mode("export.txt") & 0o077 == 0, "the export file is readable by others: %o" % s.mode("export.txt"))
    s.exit(process, app, main)


if __name__ == "__main__":
    e2e_session.main(test)
