#!/usr/bin/python3
"""The program on a Wayland compositor (weston, drawn into the harness's own
X server): the setup and login windows show, a password copied from the
main window is what another Wayland program pastes until the window locks,
and a second start brings the running copy forward with the activation
token it was given.

Driven through the accessibility interface only: on Wayland no program may
type into another's windows.
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import Failure, Skip, check, wait_for  # noqa: E402
from info_file import write_info_file  # noqa: E402

PASSWORD = "wayland-pw-1"
ITEM_PASSWORD = "s3cret on wayland"
OTHER_PASSWORD = "tray-copied"
WESTON_SIZE = (1024, 768)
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
         "--width=%d" % WESTON_SIZE[0], "--height=%d" % WESTON_SIZE[1]], stdout=log, stderr=subprocess.STDOUT)
    log.close()
    s.cleanups.append(lambda: e2e_session._stop(weston))
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], socket)
    wait_for("weston to listen", lambda: weston.poll() is None and os.path.exists(path), timeout=30)

    env = dict(os.environ, WAYLAND_DISPLAY=socket)
    info = wait_for("weston to answer", lambda: subprocess.run(
        ["weston-info"], env=env, capture_output=True, text=True, timeout=20).stdout, timeout=30)
    return socket, set(re.findall(r"interface: '([^']+)'", info))


def at_westons_seat(click=None, keys=()):
    """Clicks at `click` (a point of weston's output) and then presses the
    keysyms `keys` together, at weston's own mouse and keyboard as a person
    would: X input into weston's window, which weston hands on to the
    Wayland window there with a new input serial."""
    import ctypes
    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] \
        + [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 \
        + [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    check(display, "no X display for weston's seat")
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        # Weston's is the window of its output's size (no window manager
        # here names or frames it).
        weston = None
        for i in range(count.value):
            at, size, other = [ctypes.c_int() for _ in range(2)], [ctypes.c_uint() for _ in range(2)], ctypes.c_uint()
            if x11.XGetGeometry(display, children[i], ctypes.byref(root), ctypes.byref(at[0]), ctypes.byref(at[1]),
                                ctypes.byref(size[0]), ctypes.byref(size[1]), ctypes.byref(other),
                                ctypes.byref(other)) and (size[0].value, size[1].value) == WESTON_SIZE:
                weston = children[i]
        check(weston, "weston's window was not found")
        x11.XSetInputFocus(display, weston, 2, 0)  # RevertToParent, CurrentTime
        if click:
            x11.XWarpPointer(display, 0, weston, 0, 0, 0, 0, click[0], click[1])
            x11.XSync(display, 0)
            time.sleep(0.3)
            xtst.XTestFakeButtonEvent(display, 1, 1, 0)
            xtst.XTestFakeButtonEvent(display, 1, 0, 0)
            x11.XSync(display, 0)
            time.sleep(0.5)
        codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(k.encode())) for k in keys]
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


def wayland_env(socket):
    return dict(os.environ, WAYLAND_DISPLAY=socket)


def press(node, caption, role="push button"):
    node.child(name=caption, roleName=role).doActionNamed("Press")


def set_text(window, name, text, role="password text"):
    window.child(name=name, roleName=role).text = text


def pasted(socket, primary=False):
    """What another Wayland program pastes (with a middle click: primary)."""
    done = subprocess.run(["wl-paste", "--no-newline"] + (["--primary"] if primary else []),
                          env=wayland_env(socket), capture_output=True, timeout=20)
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
    primary = "zwp_primary_selection_device_manager_v1" in interfaces
    if primary:
        check(pasted(socket, primary=True) != ITEM_PASSWORD, "the password is in the primary selection")

    # The lock takes it off again, long before its delay. A click into the
    # window and Ctrl+L, at weston's own mouse and keyboard as a person would:
    # a compositor takes a new clipboard only with the serial of an input
    # event newer than the copy's. Weston places a new window at random, but
    # one this large always covers the middle of its output.
    at_westons_seat(click=(WESTON_SIZE[0] // 2, WESTON_SIZE[1] // 2), keys=("Control_L", "l"))
    prompt = main.child(name="Enter Entry Password", roleName="password text")
    wait_for("the entry-password prompt", lambda: prompt.showing)  # there, hidden, from the start
    wait_for("the Wayland clipboard cleared by the lock", lambda: pasted(socket) != ITEM_PASSWORD, timeout=10)
    if primary:
        check(pasted(socket, primary=True) != ITEM_PASSWORD, "the password is in the primary selection")
    prompt.text = PASSWORD
    press(main, "Unlock")
    wait_for("the window open again", lambda: not prompt.showing)
    check(pasted(socket) != ITEM_PASSWORD, "the password came back with the unlock")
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
    # The tray copies another item's password than any before.
    check(pasted(socket) != OTHER_PASSWORD, "the clipboard holds %r" % pasted(socket))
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
