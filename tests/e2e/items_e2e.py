#!/usr/bin/python3
"""Items in the real window, from a first start to the export file.

As a person would: set the entry password, add an item with a random
password from the "Add Item" window, end the program, start it again and log
in, find the item with the search box, minimize the window, copy the item's
password from the tray icon's menu and read the clipboard back, then export
every item and compare the file byte for byte.

Usage: items_e2e.py PATH_TO_QUILLOCK

The test starts its own X server (Xvfb, on a display number the server
chooses), a window manager with a notification area (icewm) so that the
window can be minimized and the tray icon clicked, and its own D-Bus
session; it works in a fresh temporary folder and stops what it started by
process id. The scrambler key comes from QUILLOCK_SCRAMBLER_KEY (the build's
default when unset). Needs: xvfb, x11-utils, dbus-x11, at-spi2-core,
python3-dogtail, icewm, xdotool.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PASSWORD = "e2e-entry"
KEY = os.environ.get("QUILLOCK_SCRAMBLER_KEY", "qd5182").encode("latin-1")
HERE = os.path.dirname(os.path.abspath(__file__))
ICON = os.path.join(HERE, "..", "..", "resources", "cofrIcon.ico")

NEW_TITLE = "Bank e2e"
NEW_LOGIN = "e2e-user"
NEW_URL = "https://bank.example/"


# ---- The info file, scrambled as the program writes it ----------------------

def scramble(line: bytes) -> bytes:
    out = bytearray()
    for i, c in enumerate(line):
        if c >= 128:
            out += bytes([7, c])
        else:
            x = c ^ KEY[i % len(KEY)]
            out.append(x if x >= 32 else c + 127)
    return bytes(out)


def unscramble(line: bytes) -> bytes:
    out = bytearray()
    i = p = 0
    while i < len(line):
        c = line[i]
        if c == 7:
            if i + 1 >= len(line):
                break
            out.append(line[i + 1])
            i += 2
        elif c >= 128:
            out.append(c - 127)
            i += 1
        else:
            out.append(KEY[p % len(KEY)] ^ c)
            i += 1
        p += 1
    return bytes(out)


def write_info_file(path, groups):
    lines = [b"Cofferly Info File", b"100"]
    for name, items in groups:
        lines.append(b"<Group=" + name + b">")
        for title, login, password, url in items:
            lines += [b"<Title=" + title + b">", b"<Login=" + login + b">",
                      b"<Password=" + password + b">", b"<URL=" + url + b">",
                      b"<Dscp>", b"</Dscp>"]
        lines.append(b"</Group>")
    with open(path, "wb") as f:
        f.write(b"".join(scramble(l) + b"\r\n" for l in lines))


def items_in_info_file(path):
    """Title -> (group, login, password, url) of every item in the file."""
    with open(path, "rb") as f:
        lines = [unscramble(l).decode("latin-1") for l in f.read().split(b"\r\n") if l]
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


# ---- Outside: an X server and a bus of our own -------------------------------

def outer(program):
    for tool in ("Xvfb", "dbus-run-session", "icewm", "xdotool", "xprop"):
        if shutil.which(tool) is None:
            print("missing tool:", tool, file=sys.stderr)
            return 1
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as f:
            display = f.readline().strip()
        if not display:
            print("Xvfb did not start", file=sys.stderr)
            return 1
        env = dict(os.environ, DISPLAY=":" + display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   GTK_MODULES="gail:atk-bridge", QT_QPA_PLATFORM="xcb",
                   ASAN_OPTIONS="detect_leaks=0")
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP"):
            env.pop(name, None)
        return subprocess.call(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                                "--inside", program], env=env, timeout=400)
    finally:
        xvfb.send_signal(signal.SIGTERM)
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()


# ---- Inside: drive the program as a person would ------------------------------

def inside(program):
    started = []
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(bus)
    home = tempfile.mkdtemp(prefix="quillock-e2e-home-")
    folder = tempfile.mkdtemp(prefix="quillock-e2e-")
    try:
        # A window manager whose task bar holds a notification area.
        for _ in range(5):
            wm = subprocess.Popen(["icewm"], env=dict(os.environ, HOME=home),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started.append(wm)
            for _ in range(50):
                if tray_available() or wm.poll() is not None:
                    break
                time.sleep(0.3)
            if tray_available():
                break
        else:
            raise RuntimeError("no notification area came up")
        return drive(program, folder)
    finally:
        for process in reversed(started):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


def tray_available():
    """Whether a notification area has taken the system tray selection."""
    import ctypes
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)) != 0
    finally:
        x11.XCloseDisplay(display)


def clipboard():
    """The clipboard's text and its targets, as another program sees them."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gdk, Gtk
    board = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    ok, targets = board.wait_for_targets()
    names = [str(t) for t in targets] if ok else []
    return board.wait_for_text(), names


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def wm_state(window_id):
    """The window manager's state of an X window: Normal, Iconic or Withdrawn."""
    out = subprocess.run(["xprop", "-id", window_id, "WM_STATE"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "window state:" in line:
            return line.split(":", 1)[1].strip()
    return ""


def wait_for(condition, what, seconds=15):
    for _ in range(int(seconds / 0.3)):
        value = condition()
        if value:
            return value
        time.sleep(0.3)
    raise RuntimeError("timed out waiting for " + what)


def drive(program, folder):
    from dogtail.config import config
    config.searchCutoffCount = 30
    config.searchBackoffDuration = 0.3
    config.defaultDelay = 0.3
    config.logDebugToFile = False
    from dogtail import rawinput
    from dogtail.predicate import GenericPredicate
    from dogtail.tree import root

    info = os.path.join(folder, "Info.cfb")
    write_info_file(info, [(b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b"https://a.example")]),
                           (b"eShop", [])])
    shutil.copy(ICON, os.path.join(folder, "cofrIcon.ico"))

    def start():
        process = subprocess.Popen([program], cwd=folder)
        for _ in range(60):
            try:
                return process, root.application(os.path.basename(program))
            except Exception:
                time.sleep(0.5)
        raise RuntimeError("the program did not appear on the accessibility bus")

    def press(node, name):
        node.child(name=name, roleName="push button").click()

    def type_into(field, text):
        field.click()
        rawinput.keyCombo("<Control>a")
        rawinput.typeText(text)

    def alerts(app):
        return [a for a in app.findChildren(GenericPredicate(roleName="alert"), recursive=False)]

    def main_window(app):
        def find():
            if alerts(app):
                texts = [l.name for a in alerts(app) for l in a.findChildren(GenericPredicate(roleName="label"))]
                raise RuntimeError("unexpected message: %s" % texts)
            frames = [f for f in app.findChildren(GenericPredicate(roleName="frame"), recursive=False)
                      if f.name == "Quillock"]
            return frames[0] if frames else None
        return wait_for(find, "the main window")

    def labels(window):
        return [label.name for label in window.findChildren(GenericPredicate(roleName="label"))]

    def exit_program(app, window, process):
        window.child(name="File", roleName="menu item").click()
        app.child(name="Exit", roleName="menu item").click()
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
            raise

    def fail(message):
        print("FAIL:", message, file=sys.stderr)
        return 1

    # First start: the entry password, then a new item with a random password.
    process, app = start()
    setup = app.child(name="QuillockInitial Setup")
    type_into(setup.child(name="Entry Password", roleName="password text"), PASSWORD)
    type_into(setup.child(name="Re-type Entry Password", roleName="password text"), PASSWORD)
    press(setup, "OK")
    window = main_window(app)

    window.child(name="Groups and items").child(name="eShop").click()
    press(window, "Add Entry")
    dialog = app.child(name="Add Item")
    type_into(dialog.child(name="Title", roleName="text"), NEW_TITLE)
    type_into(dialog.child(name="Login Name", roleName="text"), NEW_LOGIN)
    press(dialog, "Random")
    generated = dialog.child(name="Password", roleName="text").text
    if not (6 <= len(generated) <= 8 and generated.isalnum()):
        return fail("Random gave %r" % generated)
    type_into(dialog.child(name="URL", roleName="text"), NEW_URL)
    press(dialog, "OK")
    wait_for(lambda: window.child(name="Groups and items").findChildren(
        GenericPredicate(name=NEW_TITLE)), "the new node")
    exit_program(app, window, process)

    stored = items_in_info_file(info)
    if stored.get(NEW_TITLE) != ("eShop", NEW_LOGIN, generated, NEW_URL):
        return fail("info file after the add: %r" % stored)

    # Second start: log in and find the item with the search box.
    process, app = start()
    login = app.child(name="Quillock Login")
    type_into(login.child(roleName="password text"), PASSWORD)
    press(login, "Login")
    window = main_window(app)
    type_into(window.child(name="Keyword", roleName="text"), "e2e")
    press(window, "Search")
    wait_for(lambda: "1/1" in labels(window), "the search result 1/1")
    if NEW_LOGIN not in labels(window):
        return fail("the hit is not shown: %r" % labels(window))

    # Minimized, the program is reached through its tray icon only.
    ids = xdotool("search", "--onlyvisible", "--name", "^Quillock$")
    if not ids:
        return fail("no X window named Quillock")
    xdotool("windowminimize", ids[0])
    wait_for(lambda: wm_state(ids[0]) == "Iconic", "the window to be minimized")
    icons = [w for w in xdotool("search", "--class", "quillock")
             if w not in ids and xdotool("getwindowgeometry", w)[-1:] and
             int(xdotool("getwindowgeometry", w)[-1].split("x")[0]) <= 64]
    if not icons:
        return fail("no tray icon window")
    # The menu is not on the accessibility bus: choose its third entry with
    # the keyboard, as the menu is open under the mouse.
    def menu_open():
        if len(xdotool("search", "--onlyvisible", "--class", "quillock")) > 1:
            return True
        xdotool("mousemove", "--window", icons[-1], "5", "5", "click", "3")
        time.sleep(1)
        return len(xdotool("search", "--onlyvisible", "--class", "quillock")) > 1
    wait_for(menu_open, "the tray menu")
    time.sleep(0.5)
    xdotool("key", "Down", "Down", "Down", "Return")
    text, targets = wait_for(lambda: (lambda c: c if c[0] == generated else None)(clipboard()),
                             "the password on the clipboard")
    if "x-kde-passwordManagerHint" not in targets:
        return fail("the copy carries no password-manager hint: %r" % targets)

    # Back from the tray, then export everything.
    xdotool("mousemove", "--window", icons[-1], "5", "5", "click", "1")
    wait_for(lambda: wm_state(ids[0]) == "Normal", "the window to come back")
    window.child(name="File", roleName="menu item").click()
    app.child(name="Export Passwords", roleName="menu item").click()
    save = wait_for(lambda: [d for d in app.findChildren(GenericPredicate(roleName="dialog"), recursive=False)
                             if d.showing], "the save dialog")[0]
    target = os.path.join(folder, "export")
    # Set at once and Save pressed through its action: typed key by key, the
    # name field's completer takes over the keys and the clicks.
    name_field = save.child(name="File name:", roleName="text")
    name_field.text = target
    time.sleep(0.5)
    save.child(name="Save", roleName="push button").doActionNamed("Press")
    written = target + ".txt"
    time.sleep(2)
    wait_for(lambda: os.path.exists(written), "the export file")
    time.sleep(0.5)
    with open(written, "rb") as f:
        exported = f.read()
    expected = export_text([("Web Mail", "Mail A", "alice", "pw-a", "https://a.example"),
                            ("eShop", NEW_TITLE, NEW_LOGIN, generated, NEW_URL)])
    if exported != expected:
        return fail("export file:\n%r\nexpected:\n%r" % (exported, expected))
    if os.stat(written).st_mode & 0o077:
        return fail("the export file is readable by others: %o" % os.stat(written).st_mode)
    exit_program(app, window, process)

    print("PASS: added with a random password, found after a restart, copied from the tray, exported")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1])))
