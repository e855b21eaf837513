#!/usr/bin/python3
"""One running copy per data folder, as a person meets it: the program runs
minimized in the tray, and the desktop entry is clicked again. The new start
brings the running window back and ends at once, with status 0, without
reading or writing the data files; a start on another folder opens as usual.

Usage: access_one_copy.py PATH_TO_QUILLOCK (runs in the harness of e2e_session.py).
"""

import fcntl
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import check, wait_for  # noqa: E402
from items_e2e import X11  # noqa: E402

PASSWORD = "one-copy"
DATA = ("user.dat", "Info.cfb")


def snapshot(s):
    """Bytes, modification time and inode of each data file."""
    out = {}
    for name in DATA:
        st = os.stat(s.path(name))
        out[name] = (s.read(name), st.st_mtime_ns, st.st_ino)
    return out


def mapped(window):
    """Whether the X window is on the screen (the accessibility tree does not
    follow a window manager's minimizing)."""
    out = subprocess.run(["xwininfo", "-id", str(window)], stdout=subprocess.PIPE, check=True).stdout
    return b"Map State: IsViewable" in out


def later_start(s, folder):
    """The program started again in `folder`, as a desktop entry does;
    returns (exit code, seconds it ran, what it printed)."""
    began = time.monotonic()
    try:
        done = subprocess.run([s.program], cwd=folder, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=20)
    except subprocess.TimeoutExpired:
        raise e2e_session.Failure("the later start did not end")
    return done.returncode, time.monotonic() - began, done.stdout.decode(errors="replace")


def folder_locked(folder):
    """Whether a running copy holds the folder: its flock on the folder itself."""
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return False
    except BlockingIOError:
        return True
    finally:
        os.close(fd)


def test(s):
    s.exit(*s.first_run(PASSWORD))
    process, app, main = s.log_in(PASSWORD)
    check(folder_locked(s.folder), "the running copy holds no lock")
    check(not os.path.exists(s.path("quillock.lock")), "a lock file a sync tool would carry away")

    # Minimized: only the tray icon is left.
    x11 = X11()
    try:
        window = wait_for("the main window on the X server", lambda: x11.window_named("Quillock"))
        x11.iconify(window)
        wait_for("the main window to go to the tray",
                 lambda: "_NET_WM_STATE_SKIP_TASKBAR" in x11.net_wm_state(window) and not mapped(window))
        before = snapshot(s)
        files_before = sorted(os.listdir(s.folder))

        code, seconds, output = later_start(s, s.folder)
        check(code == 0, "the later start ended with %d:\n%s" % (code, output))
        check(seconds < 5, "the later start took %.1f s" % seconds)
        wait_for("the running window to come back", lambda: mapped(window) and main.showing)
        wait_for("its taskbar button", lambda: "_NET_WM_STATE_SKIP_TASKBAR" not in x11.net_wm_state(window))
    finally:
        x11.close()
    check(process.poll() is None, "the running copy ended")
    check(s.windows(app) == ["Quillock"], "windows of the running copy: %r" % s.windows(app))
    check(snapshot(s) == before, "the later start touched the data files")
    check(sorted(os.listdir(s.folder)) == files_before,
          "files before %r, after %r" % (files_before, sorted(os.listdir(s.folder))))

    # Another folder is another copy's: it starts as usual, at its login.
    other = os.path.join(os.path.dirname(s.folder), "other")
    os.mkdir(other)
    for name in DATA + ("cofrIcon.ico",):
        shutil.copy(s.path(name), os.path.join(other, name))
    home = s.folder
    s.folder = other
    try:
        second, second_app = s.start()
    finally:
        s.folder = home
    login = s.window(second_app, "Quillock Login")
    check(folder_locked(other), "the other folder's copy holds no lock")
    s.press(login, "Cancel")
    s.wait_exit(second)
    check(not folder_locked(other), "the lock outlived its copy")

    s.exit(process, app, main)
    check(not folder_locked(s.folder), "the lock outlived the running copy")
    check(snapshot(s) == before, "the data files changed though nothing was edited")


if __name__ == "__main__":
    e2e_session.main(test)
