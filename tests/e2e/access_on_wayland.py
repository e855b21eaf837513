#!/usr/bin/python3
"""The program on a Wayland compositor (weston, drawn into the harness's own
X server): the setup and login windows show, a password copied from the
main window is what another Wayland program pastes, and a second start
brings the running copy forward with the activation token it was given.

Driven through the accessibility interface only: on Wayland no program may
type into another's windows.
"""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import Failure, Skip, check, wait_for  # noqa: E402
from info_file import write_info_file  # noqa: E402

PASSWORD = "wayland-pw-1"
ITEM_PASSWORD = "s3cret on wayland"
OTHER_PASSWORD = "tray-copied"
QT_WAYLAND_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"


def start_weston(s):
    """Starts weston inside the harness's X server; returns (socket name, its globals)."""
    missing = [tool for tool in ("weston", "wl-paste", "weston-info") if not shutil.which(tool)]
    if missing or not os.path.exists(QT_WAYLAND_PLUGIN):
        raise Skip("needs weston, wl-clipboard and qt6-wayland (make deps installs them); missing: %s"
                   % ", ".join(missing + ([] if os.path.exists(QT_WAYLAND_PLUGIN) else ["qt6-wayland"])))
    socket = "quillock-wayland-%d" % os.getpid()
    log = open(os.path.join(os.path.dirname(s.folder), "weston.log"), "wb")
    weston = subprocess.Popen(
        ["weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket, "--idle-time=0",
         "--width=1024", "--height=768"], stdout=log, stderr=subprocess.STDOUT)
    log.close()
    s.cleanups.append(lambda: e2e_session._stop(weston))
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], socket)
    wait_for("weston to listen", lambda: weston.poll() is None and os.path.exists(path), timeout=30)

    env = dict(os.environ, WAYLAND_DISPLAY=socket)
    info = wait_for("weston to answer", lambda: subprocess.run(
        ["weston-info"], env=env, capture_output=True, text=True, timeout=20).stdout, timeout=30)
    return socket, set(re.findall(r"interface: '([^']+)'", info))


def wayland_env(socket):
    return dict(os.environ, WAYLAND_DISPLAY=socket)


def press(node, caption, role="push button"):
    node.child(name=caption, roleName=role).doActionNamed("Press")


def set_text(window, name, text, role="password text"):
    window.child(name=name, roleName=role).text = text


def pasted(socket):
    """What another Wayland program pastes."""
    done = subprocess.run(["wl-paste", "--no-newline"], env=wayland_env(socket), capture_output=True,
                          timeout=20)
    return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else None


def exit_program(s, app, process):
    """File, Exit, through its accessible action."""
    app.child(name="Exit", roleName="menu item").doActionNamed("Press")
    s.wait_exit(process)


def on_wayland(process):
    """The program draws through Qt's Wayland plug-in, not through X."""
    with open("/proc/%d/maps" % process.pid) as f:
        maps = f.read()
    return "libqwayland" in maps and "libqxcb" not in maps


def test(s):
    socket, interfaces = start_weston(s)
    s.environment.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket, DISPLAY=None)
    write_info_file(s.path("Info.cfb"), [
        (b"Web Mail", [(b"Wayland Mail", b"wayla", ITEM_PASSWORD.encode(), b"https://w.example"),
                       (b"Wayland Shop", b"waylb", OTHER_PASSWORD.encode(), b"https://s.example")])])

    # First start: the setup window, then the main window.
    process, app = s.start()
    setup = s.window(app, "QuillockInitial Setup", timeout=60)
    check(on_wayland(process), "the program is not on Wayland")
    set_text(setup, "Entry Password", PASSWORD)
    set_text(setup, "Re-type Entry Password", PASSWORD)
    press(setup, "OK")
    main = s.window(app, "Quillock")

    # A password copied from the main window is what another program pastes.
    set_text(main, "Keyword", "Wayland Mail", role="text")
    press(main, "Search")
    wait_for("the search result 1/1",
             lambda: "1/1" in [n.name for n in main.findChildren(s._predicate(roleName="label"))])
    press(main, "Copy current password")

    wait_for("the password on the Wayland clipboard", lambda: pasted(socket) == ITEM_PASSWORD)
    exit_program(s, app, process)

    # Second start: the login window, then the main window.
    process, app = s.start()
    login = s.window(app, "Quillock Login", timeout=60)
    set_text(login, "Enter Entry Password", PASSWORD)
    press(login, "Login")
    main = s.window(app, "Quillock")

    # The tray menu on Wayland: handed to the tray over D-Bus, and its copy
    # reaches the Wayland clipboard.
    set_text(main, "Keyword", "Wayland Shop", role="text")
    press(main, "Search")
    wait_for("the search result 1/1",
             lambda: "1/1" in [n.name for n in main.findChildren(s._predicate(roleName="label"))])
    items = wait_for("the tray icon", s.tray_items)
    # Weston keeps what the first copy put there; the tray copies another item's.
    check(pasted(socket) == ITEM_PASSWORD, "the clipboard holds %r" % pasted(socket))
    wait_for("the tray menu", lambda: s.tray_menu(items[0]))
    s.tray_menu_click(items[0], "Copy Current Password")
    wait_for("the password from the tray on the Wayland clipboard", lambda: pasted(socket) == OTHER_PASSWORD)

    # A start while it runs hands over its token and ends; the running copy
    # shows its window.
    later = subprocess.Popen([s.program], cwd=s.folder, env=dict(
        {k: v for k, v in os.environ.items() if k != "DISPLAY"}, QT_QPA_PLATFORM="wayland",
        WAYLAND_DISPLAY=socket, XDG_ACTIVATION_TOKEN="e2e-activation-token"),
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        out, _ = later.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        later.kill()
        raise Failure("the second start did not end")
    check(later.returncode == 0, "the second start ended with %d: %s" % (later.returncode, out[-2000:]))
    check(process.poll() is None, "the running copy ended")
    check(main.showing and s.windows(app).count("Quillock") == 1, "windows: %r" % s.windows(app))
    if "xdg_activation_v1" in interfaces:
        import pyatspi
        wait_for("the main window to be active", lambda: main.getState().contains(pyatspi.STATE_ACTIVE))
    else:
        # Weston takes no activation tokens: only the hand-over is seen.
        print("note: this compositor offers no xdg_activation_v1; the window's activation is not checked")
    exit_program(s, app, process)


if __name__ == "__main__":
    e2e_session.main(test)
