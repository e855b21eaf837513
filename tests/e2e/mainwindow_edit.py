#!/usr/bin/python3
"""An edit in modify mode survives a restart.

In the real window: select an item, tick "Modify mode", change the login
name, select another item, close the program, start it again, log in and
find the change, in the window and in the info file.

Usage: mainwindow_edit.py PATH_TO_QUILLOCK

The test starts its own X server (Xvfb, on a display number it asks the
server to choose) and its own D-Bus session, works in a fresh temporary
folder, and stops what it started by process id. The scrambler key comes
from QUILLOCK_SCRAMBLER_KEY (the build's default when unset).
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


def logins_in_info_file(path):
    """Title -> login of every item in the file."""
    with open(path, "rb") as f:
        lines = [unscramble(l) for l in f.read().split(b"\r\n") if l]
    logins, title = {}, None
    for line in lines:
        if line.lower().startswith(b"<title="):
            title = line[7:-1]
        elif line.lower().startswith(b"<login=") and title is not None:
            logins[title.decode()] = line[7:-1].decode()
    return logins


# ---- Outside: an X server and a bus of our own -------------------------------

def outer(program):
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
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.call(["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                                "--inside", program], env=env, timeout=300)
    finally:
        xvfb.send_signal(signal.SIGTERM)
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()


# ---- Inside: drive the program as a person would ------------------------------

def inside(program):
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    folder = tempfile.mkdtemp(prefix="quillock-e2e-")
    try:
        return drive(program, folder)
    finally:
        bus.send_signal(signal.SIGTERM)
        bus.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)


def drive(program, folder):
    from dogtail.config import config
    config.searchCutoffCount = 30
    config.searchBackoffDuration = 0.3
    config.defaultDelay = 0.3
    config.logDebugToFile = False
    config.logDebugToStdOut = False
    from dogtail import rawinput
    from dogtail.predicate import GenericPredicate
    from dogtail.tree import root

    info = os.path.join(folder, "Info.cfb")
    write_info_file(info, [(b"Web Mail", [(b"Mail A", b"alice", b"pw-a", b"https://a.example"),
                                          (b"Mail B", b"bob", b"pw-b", b"https://b.example")]),
                           (b"eShop", [])])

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

    def dismiss_alerts(app):
        # Without a notification area the program says so once at start.
        for alert in app.findChildren(GenericPredicate(roleName="alert"), recursive=False):
            press(alert, "OK")

    def type_into(field, text):
        field.click()
        rawinput.keyCombo("<Control>a")
        rawinput.typeText(text)

    def main_window(app):
        for _ in range(30):
            dismiss_alerts(app)
            frames = [f for f in app.findChildren(GenericPredicate(roleName="frame"), recursive=False)
                      if f.name == "Quillock"]
            if frames:
                return frames[0]
            time.sleep(0.5)
        raise RuntimeError("the main window did not open")

    def item(window, group, title):
        tree = window.child(name="Groups and items")
        found = tree.findChildren(GenericPredicate(name=title))
        if not found:
            tree.child(name=group).click()
            rawinput.pressKey("Right")  # opens the group
            found = [tree.child(name=title)]
        return found[0]

    def exit_program(app, window, process):
        window.child(name="File", roleName="menu item").click()
        app.child(name="Exit", roleName="menu item").click()
        process.wait(timeout=30)

    # First start: the setup window takes the entry password and keeps the
    # info file that is there.
    process, app = start()
    setup = app.child(name="QuillockInitial Setup")
    type_into(setup.child(name="Entry Password", roleName="password text"), PASSWORD)
    type_into(setup.child(name="Re-type Entry Password", roleName="password text"), PASSWORD)
    press(setup, "OK")
    window = main_window(app)

    item(window, "Web Mail", "Mail A").click()
    window.child(name="Modify mode", roleName="check box").click()
    type_into(window.child(name="Username", roleName="text"), "alice.changed")
    item(window, "Web Mail", "Mail B").click()
    exit_program(app, window, process)

    stored = logins_in_info_file(info)
    if stored != {"Mail A": "alice.changed", "Mail B": "bob"}:
        print("info file after the edit:", stored, file=sys.stderr)
        return 1

    # Second start: log in and find the change in the window.
    process, app = start()
    login = app.child(name="Quillock Login")
    type_into(login.child(roleName="password text"), PASSWORD)
    press(login, "Login")
    window = main_window(app)
    item(window, "Web Mail", "Mail A").click()
    shown = [label.name for label in window.findChildren(GenericPredicate(roleName="label"))]
    exit_program(app, window, process)
    if "alice.changed" not in shown:
        print("labels shown after the restart:", shown, file=sys.stderr)
        return 1
    print("PASS: the changed login was stored and shown after a restart")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(outer(os.path.abspath(sys.argv[1])))
