#!/usr/bin/python3
"""One data folder on two devices, kept in step by two real Syncthing
instances (sync_pair.py, loopback only), with the program open on both.

As two people (or one with two machines) would: log in on device A and on
device B, then add items in turn, A, B, A, B, without waiting for the sync
tool. When Syncthing has settled, every typed item is in Info.cfb on both
devices and shown in both windows, no message box interrupted the adds, and
a second start on either device, after Syncthing has carried the other
device's files over, brings the running copy forward instead of opening a
second one.

Syncthing missing: skipped (exit code 77), but under CI=true a failure.
Syncthing present but not syncing: a failure that says so, before the
program is started.

Usage: mainwindow_sync_two_devices.py PATH_TO_QUILLOCK (runs in the harness
of e2e_session.py).
"""

import ctypes
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
import sync_pair  # noqa: E402
from e2e_session import Failure, Skip, check, wait_for  # noqa: E402
from info_file import write_info_file  # noqa: E402
from items_e2e import X11, items_in_info_file  # noqa: E402

PASSWORD = "two-devices-1"
GROUP = "Shared"
FIRST_ITEMS = [(b"Mail", b"mail-user", b"pw-mail", b"https://mail.example/")]
# What is typed, and where: in turn, with no pause but the typing.
TYPED = [("A", "Typed in A 1"), ("B", "Typed in B 1"), ("A", "Typed in A 2"), ("B", "Typed in B 2")]


class Desktop(X11):
    """Places the windows as a window manager would: the harness runs none,
    and two main windows on one spot would take each other's clicks."""

    def window_of(self, pid, name):
        atom = self.x.XInternAtom(self.display, b"_NET_WM_PID", 0)
        found = None
        for window, title in self.top_windows():
            if title == name and self._cardinal(window, atom) == pid:
                found = window
        return found

    def _cardinal(self, window, atom):
        x, ul = self.x, ctypes.c_ulong
        kind, fmt, count, rest = ul(), ctypes.c_int(), ul(), ul()
        data = ctypes.POINTER(ul)()
        if x.XGetWindowProperty(self.display, window, atom, 0, 1, 0, 6, ctypes.byref(kind),  # XA_CARDINAL
                                ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(rest),
                                ctypes.byref(data)) != 0 or not data:
            return None
        value = data[0] if count.value else None
        x.XFree(data)
        return value

    def move(self, window, left, top):
        self.x.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
        self.x.XMoveWindow(self.display, window, left, top)
        self.x.XFlush(self.display)


class Device:
    """The program running in one device's copy of the data folder."""

    def __init__(self, name, folder):
        self.name = name
        self.folder = folder
        self.process = self.app = self.main = None


def in_folder(s, folder, action):
    """Runs action() with the session's program starts going to `folder`."""
    home = s.folder
    s.folder = folder
    try:
        return action()
    finally:
        s.folder = home


def dismiss_alerts(s, device, seen):
    """Closes every message box the device's window shows with its first
    button (OK, or Yes); notes the texts in `seen`."""
    for _ in range(5):
        if s.no_alert(device.app):
            return
        caption, texts, box = s.alert(device.app, timeout=2)
        seen.append("%s: %s" % (device.name, " / ".join(texts)))
        buttons = [b for b in box.findChildren(s._predicate(roleName="push button")) if b.showing]
        (buttons[0] if buttons else box).click()
        time.sleep(0.3)
    check(s.no_alert(device.app), "the message boxes on %s do not close: %r" % (device.name, seen))


def add_item(s, device, title, alerts):
    """Group, Add Entry, the fields typed, OK: what a person does."""
    s.tree_node(device.main, GROUP).click()
    s.press(device.main, "Add Entry")
    dialog = s.window(device.app, "Add Item")
    tag = title.split()[-2] + title.split()[-1]
    s.type_into(dialog.child(name="Title", roleName="text"), title)
    s.type_into(dialog.child(name="Login Name", roleName="text"), "login-" + tag)
    s.type_into(dialog.child(name="Password", roleName="text"), "pw-" + tag)
    s.press(dialog, "OK")
    # The add ends with the new node selected, or with a message box.
    wait_for("the add of %r on %s to end" % (title, device.name),
             lambda: not s.no_alert(device.app) or title in s.tree_nodes(device.main), timeout=15)
    dismiss_alerts(s, device, alerts)


def shown_titles(s, device, expected, timeout):
    """The item titles the device's window shows, once it shows all of
    `expected` or after `timeout`; the group is opened if it is closed."""
    def names():
        return set(s.tree_nodes_or_none(device.main))
    try:
        return wait_for("the items in the window", lambda: expected <= names() and names(), timeout=timeout)
    except Failure:
        pass
    if not (names() & expected):  # the group is closed: open it as a person would
        s.tree_node(device.main, GROUP).click()
        s.key("Right")
    try:
        return wait_for("the items in the window", lambda: expected <= names() and names(), timeout=3)
    except Failure:
        return names()


def lock_writer(folder):
    """The process id the folder's lock file names (its first line), if any."""
    try:
        with open(os.path.join(folder, "quillock.lock"), "rb") as f:
            return int(f.read().split(b"\n")[0])
    except (OSError, ValueError):
        return None


def later_start(s, device):
    """The program started again in the device's folder, as a desktop entry
    does. Returns None when it ended at once with status 0 (the running copy
    was asked to show itself), or what went wrong; a second copy that opened
    is closed again."""
    log = open(os.path.join(os.path.dirname(device.folder), "later-%s.log" % device.name), "wb")
    process = subprocess.Popen([s.program], cwd=device.folder, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    s.processes.append(process)

    def second_window():
        for app in s._root.applications():
            if app.get_process_id() == process.pid:
                for child in app.children:
                    if child.showing and child.name in ("Quillock Login", "Quillock"):
                        return app, child
        return None

    deadline = time.monotonic() + 25
    while time.monotonic() < deadline:
        if process.poll() is not None:
            if process.returncode == 0:
                return None
            return "the later start on %s ended with exit code %d" % (device.name, process.returncode)
        try:
            found = second_window()
        except Exception:  # the accessibility tree changes under our feet
            found = None
        if found:
            app, window = found
            name = window.name
            if name == "Quillock Login":
                s.press(window, "Cancel")
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                e2e_session._stop(process)
            return "a second start on %s opened a second copy (its window %r)" % (device.name, name)
        time.sleep(0.3)
    e2e_session._stop(process)
    return "the later start on %s neither ended nor showed a window" % device.name


def test(s):
    if not sync_pair.available():
        raise Skip("needs Syncthing (the syncthing package; make deps installs it)")

    a = Device("A", s.folder)
    b = Device("B", os.path.join(os.path.dirname(s.folder), "folder-b"))
    os.mkdir(b.folder)
    shutil.copy(s.path("cofrIcon.ico"), os.path.join(b.folder, "cofrIcon.ico"))

    # The sync tool first, seen working both ways, before the program runs.
    pair = sync_pair.SyncPair(os.path.dirname(s.folder), a.folder, b.folder)
    s.cleanups.append(pair.stop)
    try:
        pair.start()
    except sync_pair.SyncthingError as error:
        raise Failure("Syncthing does not sync the two folders, so the program was not tried:\n%s" % error)

    # The data folder, made on A, carried to B.
    write_info_file(s.path("Info.cfb"), [(GROUP.encode(), FIRST_ITEMS), (b"Other", [])])
    s.exit(*s.first_run(PASSWORD))
    try:
        pair.wait_in_sync(timeout=30)
    except sync_pair.SyncthingError as error:
        raise Failure("Syncthing did not carry the new data folder to B:\n%s" % error)
    check(os.path.exists(os.path.join(b.folder, "user.dat")), "Syncthing did not carry user.dat to B")

    # Both windows open, side by side.
    desktop = Desktop()
    s.cleanups.append(desktop.close)
    for device, left in ((a, 20), (b, 650)):
        device.process, device.app, device.main = in_folder(s, device.folder, lambda: s.log_in(PASSWORD))
        window = wait_for("the main window of %s on the X server" % device.name,
                          lambda: desktop.window_of(device.process.pid, "Quillock"))
        desktop.move(window, left, 40)
        wait_for("the window of %s in its place" % device.name,
                 lambda: abs(device.main.position[0] - left) < 40, timeout=10)
    devices = {"A": a, "B": b}

    # The adds, in turn, without waiting for the sync tool.
    alerts = []
    began = time.monotonic()
    for where, title in TYPED:
        add_item(s, devices[where], title, alerts)
    typing = time.monotonic() - began

    try:
        pair.wait_in_sync(timeout=60)
    except sync_pair.SyncthingError as error:
        # Syncthing was seen working: a folder that never settles may as
        # well be two windows that rewrite the file in turn.
        raise Failure("the two folders did not settle within 60 s after the adds (files that differ: %r):\n%s"
                      % (pair.differences(), error))

    # What the devices hold and show. Every check is made, then all are told.
    problems = []
    typed = {title for _, title in TYPED}
    expected = typed | {item[0].decode("latin-1") for item in FIRST_ITEMS}
    counts = []
    for device in (a, b):
        stored = set(items_in_info_file(os.path.join(device.folder, "Info.cfb")))
        typed_there = len(typed & stored)
        counts.append("%s: %d of %d typed items in Info.cfb" % (device.name, typed_there, len(TYPED)))
        missing = sorted(expected - stored)
        if missing:
            problems.append("Info.cfb on %s lacks %r" % (device.name, missing))
    for device in (a, b):
        shown = shown_titles(s, device, expected, timeout=15)
        missing = sorted(expected - shown)
        if missing:
            problems.append("the window on %s does not show %r" % (device.name, missing))
        dismiss_alerts(s, device, alerts)
    if alerts:
        problems.append("message boxes came up: %r" % alerts)
    print("adds typed in %.1f s; %s" % (typing, "; ".join(counts)))
    print("files in A: %r" % sorted(os.listdir(a.folder)))

    # A second start on each device, once the sync tool has carried the
    # other device's files over; first where the lock file was replaced by
    # the other device's (a second copy that opens and ends there takes the
    # file away on both).
    order = sorted((a, b), key=lambda d: lock_writer(d.folder) in (None, d.process.pid))
    for device in order:
        try:
            wait_for("the folders to settle", pair.settled, timeout=20)
        except Failure:
            pass
        lock = "no quillock.lock there"
        if os.path.exists(os.path.join(device.folder, "quillock.lock")):
            lock = "quillock.lock there names process %s, the running copy is %d" % (
                lock_writer(device.folder), device.process.pid)
        problem = later_start(s, device)
        if problem:
            problems.append("%s (%s)" % (problem, lock))
        check(device.process.poll() is None, "the running copy on %s ended" % device.name)

    for device in (a, b):
        dismiss_alerts(s, device, [])
        s.exit(device.process, device.app, device.main)

    check(not problems, "with both windows open on one synced folder:\n  " + "\n  ".join(problems))


if __name__ == "__main__":
    e2e_session.main(test)
