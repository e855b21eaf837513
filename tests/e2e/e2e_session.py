#!/usr/bin/python3
"""The harness of the end-to-end tests: the real program in an X server, a
D-Bus session and an accessibility bus of the test's own, driven through
AT-SPI (dogtail) as a person would drive it.

A test script defines `test(session)` and ends with `e2e_session.main(test)`;
it is run as `script.py PATH_TO_QUILLOCK`. Outside, the harness starts Xvfb
on a display number the server chooses itself and runs the script again
inside `dbus-run-session`; inside, it starts the accessibility bus and a
notification area (e2e_tray_host.py), makes a fresh working folder with the
tray icon in it, and calls the test. Everything is stopped by process id;
no display the harness did not start is ever used.

`e2e_session.py --run COMMAND...` runs any command in such an X server and
D-Bus session (used for widget tests that need a real X server).
"""

import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ICON = os.path.join(HERE, "..", "..", "resources", "cofrIcon.ico")
PYTHON = "/usr/bin/python3"  # Debian's, which has dogtail
TIMEOUT = 300


class Failure(Exception):
    """What the program did was not what the test expected."""


class Skip(Exception):
    """The test cannot run here (the reason says why). Under CI=true it
    fails instead: there every tool the tests need is installed."""


SKIPPED = 77  # the exit code ctest reads as a skip


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=20.0, interval=0.25):
    """Calls probe() until it returns something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except Exception:  # the accessibility tree changes under our feet
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


# ---- Outside: an X server of our own, then a D-Bus session ---------------

def _stop(process, how=signal.SIGTERM, timeout=10):
    if process.poll() is not None:
        return
    process.send_signal(how)
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _start_xvfb():
    """Starts Xvfb on a free display; returns (process, display number).

    The display is named explicitly so that the server takes the display's
    lock file (a server started with -displayfd alone takes none, and two
    such servers can end up on one number); numbers from 100 up stay clear
    of the ones other servers pick first. -displayfd tells when it is ready.
    """
    first = 100 + os.getpid() % 400
    numbers = list(range(first, 500)) + list(range(100, first))
    # QUILLOCK_E2E_DISPLAYS="63,64": only these, on a machine whose displays are shared out.
    if os.environ.get("QUILLOCK_E2E_DISPLAYS"):
        numbers = [int(n) for n in os.environ["QUILLOCK_E2E_DISPLAYS"].split(",")]
    for number in numbers:
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        answer = b""
        deadline = time.monotonic() + 30
        while not answer.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break  # the server ended
                answer += chunk
        if answer.strip() == str(number).encode():
            # Kept open: the server must never meet a closed pipe.
            xvfb.display_pipe = read_end
            return xvfb, number
        os.close(read_end)
        _stop(xvfb)  # the display is taken: try the next one
    raise RuntimeError("no free X display")


def _outer(command):
    runtime = tempfile.mkdtemp(prefix="quillock-e2e-runtime-")
    os.chmod(runtime, stat.S_IRWXU)
    xvfb = None
    try:
        xvfb, display = _start_xvfb()
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "NO_AT_BRIDGE", "XAUTHORITY", "SESSION_MANAGER"):
            env.pop(name, None)
        # XDG_CONFIG_HOME: this machine's preferences are never the tests' to read or change.
        env.update(DISPLAY=":%d" % display, XDG_RUNTIME_DIR=runtime, XDG_CACHE_HOME=runtime,
                   XDG_CONFIG_HOME=os.path.join(runtime, "config"),
                   QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   GTK_MODULES="gail:atk-bridge", ASAN_OPTIONS="detect_leaks=0")
        session = subprocess.Popen(["dbus-run-session", "--"] + command, env=env,
                                   start_new_session=True)
        try:
            return session.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            print("the test did not end within %d seconds" % TIMEOUT, file=sys.stderr)
            os.killpg(session.pid, signal.SIGKILL)  # its own process group
            session.wait()
            return 1
    finally:
        if xvfb:
            _stop(xvfb)
            os.close(xvfb.display_pipe)
        shutil.rmtree(runtime, ignore_errors=True)


# ---- Inside: the accessibility bus, the tray, the working folder ---------

def _session_bus():
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def _name_has_owner(bus, name):
    from gi.repository import GLib
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), None, 0, 5000, None)
    return reply.unpack()[0]


class Session:
    """One test's program runs and its working folder."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = folder
        self.processes = []
        self.logs = []
        # What every start of the program gets besides its folder (a
        # variable set to None is taken out of its environment).
        self.arguments = []
        self.environment = {}
        self.cleanups = []  # called at the end, last first
        from dogtail import rawinput
        from dogtail.predicate import GenericPredicate
        from dogtail.tree import root
        self._root, self._rawinput, self._predicate = root, rawinput, GenericPredicate

    # -- the program --

    def start(self):
        """Starts the program in the working folder; returns (process, application node)."""
        log = open(os.path.join(os.path.dirname(self.folder),
                                "quillock-%d.log" % (len(self.logs) + 1)), "wb")
        self.logs.append(log.name)
        env = dict(os.environ, **self.environment)
        for name in [n for n, v in self.environment.items() if v is None]:
            del env[name]  # None: not in the program's environment
        process = subprocess.Popen([self.program] + list(self.arguments), cwd=self.folder, env=env,
                                   stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.processes.append(process)

        def application():
            check(process.poll() is None, "the program ended at start (exit code %s)" % process.returncode)
            for app in self._root.applications():
                if app.get_process_id() == process.pid:
                    return app
            return None

        return process, wait_for("the program on the accessibility bus", application, timeout=60)

    def wait_exit(self, process, timeout=20):
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        check(code == 0, "the program ended with exit code %d" % code)

    def stop_all(self):
        for process in self.processes:
            _stop(process)

    # -- windows and controls --

    def window(self, app, name, timeout=20):
        """The program's top-level window (or box) with this caption, once it shows."""
        def find():
            for child in app.children:
                if child.name == name and child.showing:
                    return child
            return None
        return wait_for('the window "%s"' % name, find, timeout)

    def windows(self, app):
        return [child.name for child in app.children if child.showing]

    def alert(self, app, timeout=10):
        """The message box that is open: (caption, its texts, the node)."""
        def find():
            for child in app.children:
                if child.roleName == "alert" and child.showing:
                    return child
            return None
        box = wait_for("a message box", find, timeout)
        texts = [n.name for n in box.findChildren(self._predicate(roleName="label")) if n.name]
        return box.name, texts, box

    def no_alert(self, app):
        return not any(c.roleName == "alert" and c.showing for c in app.children)

    def field(self, window, name):
        return window.child(name=name, roleName="password text")

    def type_into(self, field, text):
        """Clicks into the field, selects what it holds and types over it."""
        field.click()
        self._rawinput.keyCombo("<Control>a")
        self._rawinput.typeText(text)

    def press(self, node, caption):
        node.child(name=caption, roleName="push button").click()

    def key(self, name):
        self._rawinput.pressKey(name)

    def type_text(self, text):
        self._rawinput.typeText(text)

    def menu(self, app, window, menu, entry):
        window.child(name=menu, roleName="menu item").click()
        wait_for('the menu entry "%s"' % entry,
                 lambda: app.child(name=entry, roleName="menu item", retry=False)).click()

    def tree_nodes(self, window):
        """The names of the top-level nodes of the main window's tree."""
        tree = window.child(name="Groups and items")
        nodes = tree.findChildren(self._predicate(roleName="tree item"), recursive=True)
        if not nodes:  # some toolkits report the nodes as table cells
            nodes = tree.findChildren(self._predicate(roleName="table cell"), recursive=True)
        return [n.name for n in nodes]

    # -- the usual ways in and out --

    def first_run(self, password):
        """Starts the program with no settings file and sets the entry
        password; returns (process, application, main window)."""
        process, app = self.start()
        setup = self.window(app, "QuillockInitial Setup")
        self.type_into(self.field(setup, "Entry Password"), password)
        self.type_into(self.field(setup, "Re-type Entry Password"), password)
        self.press(setup, "OK")
        return process, app, self.window(app, "Quillock")

    def log_in(self, password):
        """Starts the program and logs in; returns (process, application,
        main window)."""
        process, app = self.start()
        login = self.window(app, "Quillock Login")
        self.type_into(self.field(login, "Enter Entry Password"), password)
        self.press(login, "Login")
        return process, app, self.window(app, "Quillock")

    def exit(self, process, app, main):
        """File, Exit; waits for the program to end cleanly."""
        self.menu(app, main, "File", "Exit")
        self.wait_exit(process)

    def screenshot(self, node, target):
        """Saves the part of the screen that `node` covers as a PNG."""
        x, y = node.position
        width, height = node.size
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                        "+repage", target], check=True)

    def tree_nodes_or_none(self, window):
        """The tree's node names; none when the tree is not there to read."""
        try:
            return self.tree_nodes(window)
        except Exception:  # dogtail's search for the tree gave up
            return []

    def tree_node(self, window, name):
        """A node of the main window's tree, found by its text; the groups
        are opened as needed."""
        tree = window.child(name="Groups and items")

        def nodes():
            for role in ("tree item", "table cell"):
                found = tree.findChildren(self._predicate(roleName=role), recursive=True)
                if found:
                    return found
            return []

        def find():
            for node in nodes():
                if node.name == name:
                    return node
            return None

        if not wait_for("the tree", lambda: nodes() or None, timeout=10) or not find():
            for group in [n.name for n in nodes()]:  # open every group
                node = [n for n in nodes() if n.name == group][0]
                node.click()
                self.key("Right")
        return wait_for('the tree node "%s"' % name, find, timeout=10)

    # -- the working folder --

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def mode(self, name):
        return stat.S_IMODE(os.stat(self.path(name)).st_mode)

    # -- the notification area --

    def tray_items(self):
        from gi.repository import GLib
        reply = _session_bus().call_sync(
            "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
            "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")),
            None, 0, 5000, None)
        return list(reply.unpack()[0])

    def tray_tip(self, item):
        from gi.repository import GLib
        name, path = item.split("/", 1)
        reply = _session_bus().call_sync(
            name, "/" + path, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "ToolTip")), None, 0, 5000, None)
        return reply.unpack()[0][2]

    def tray_menu(self, item):
        """The menu the tray icon hands to the tray, as a tray reads it over
        D-Bus: {label: (entry id, enabled)} of the entries it shows, in
        order (empty when the icon has no menu)."""
        from gi.repository import GLib
        bus = _session_bus()
        name, path = item.split("/", 1)
        reply = bus.call_sync(
            name, "/" + path, "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), None, 0, 5000, None)
        menu = reply.unpack()[0]
        if menu in ("", "/", "/NO_DBUSMENU"):
            return {}
        # What a tray asks before it opens the menu, then the entries.
        bus.call_sync(name, menu, "com.canonical.dbusmenu", "AboutToShow", GLib.Variant("(i)", (0,)),
                      None, 0, 5000, None)
        reply = bus.call_sync(name, menu, "com.canonical.dbusmenu", "GetLayout",
                              GLib.Variant("(iias)", (0, -1, [])), None, 0, 5000, None)
        _, (_, _, children) = reply.unpack()
        self._tray_menu_path = (name, menu)
        return {props.get("label", "").replace("_", ""): (number, props.get("enabled", True))
                for number, props, _ in children
                if props.get("type") != "separator" and props.get("visible", True)}

    def tray_menu_click(self, item, label):
        """Clicks the entry `label` of the tray icon's menu, as a tray does."""
        from gi.repository import GLib
        entries = self.tray_menu(item)
        check(entries.get(label, (0, False))[1], "no enabled entry %r in the tray menu: %r" % (label, entries))
        name, menu = self._tray_menu_path
        _session_bus().call_sync(
            name, menu, "com.canonical.dbusmenu", "Event",
            GLib.Variant("(isvu)", (entries[label][0], "clicked", GLib.Variant("i", 0), 0)),
            None, 0, 5000, None)

    def tray_press(self, item, button):
        """A press on the tray icon: "left" or "right"."""
        from gi.repository import GLib
        name, path = item.split("/", 1)
        method = {"left": "Activate", "right": "ContextMenu"}[button]
        _session_bus().call_sync(name, "/" + path, "org.kde.StatusNotifierItem", method,
                                 GLib.Variant("(ii)", (400, 300)), None, 0, 5000, None)


def _inside(test, program, args):
    bus = _session_bus()
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tray = subprocess.Popen([PYTHON, os.path.join(HERE, "e2e_tray_host.py")],
                            stdout=subprocess.PIPE)
    work = tempfile.mkdtemp(prefix="quillock-e2e-")
    session = None
    try:
        wait_for("the accessibility bus", lambda: _name_has_owner(bus, "org.a11y.Bus"))
        ready, _, _ = select.select([tray.stdout], [], [], 20)
        check(ready and tray.stdout.readline().strip() == b"ready", "the notification area did not start")

        from dogtail.config import config
        config.searchCutoffCount = 20
        config.searchBackoffDuration = 0.25
        config.defaultDelay = 0.2
        config.actionDelay = 0.2
        config.typingDelay = 0.02
        config.logDebugToFile = False
        config.logDebugToStdOut = False

        folder = os.path.join(work, "folder")
        os.mkdir(folder)
        shutil.copy(ICON, os.path.join(folder, "cofrIcon.ico"))
        session = Session(program, folder)
        session.args = args
        test(session)
        print("PASS")
        return 0
    except Skip as why:
        if os.environ.get("CI") == "true":
            print("FAIL: cannot run, and CI must: %s" % why, file=sys.stderr)
            return 1
        print("SKIP: %s" % why)
        return SKIPPED
    except Exception:
        traceback.print_exc()
        if session:
            for log in session.logs:
                with open(log, "rb") as f:
                    tail = f.read()[-4000:].decode(errors="replace")
                print("---- %s\n%s" % (os.path.basename(log), tail), file=sys.stderr)
        return 1
    finally:
        if session:
            session.stop_all()
            for cleanup in reversed(session.cleanups):
                cleanup()
        _stop(tray)
        _stop(launcher)
        shutil.rmtree(work, ignore_errors=True)


def main(test):
    """The entry point of a test script: `script.py PATH_TO_QUILLOCK [ARGUMENT...]`;
    the further arguments reach the test as session.args."""
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--inside":
        sys.exit(_inside(test, args[1], args[2:]))
    if len(args) < 1:
        print("usage: %s PATH_TO_QUILLOCK [ARGUMENT...]" % sys.argv[0], file=sys.stderr)
        sys.exit(2)
    script = os.path.abspath(sys.argv[0])
    sys.exit(_outer([PYTHON, script, "--inside", os.path.abspath(args[0])] + args[1:]))


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--run":
        sys.exit(_outer(sys.argv[2:]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
