"""Two Syncthing devices on this machine that keep two folders in step, for
the end-to-end tests: Debian's `syncthing` (1.19), on loopback only.

Each device gets a home of its own (keys, config, database), a REST API on
127.0.0.1 with a key made here, and a sync listener on 127.0.0.1. Everything
that would reach beyond this machine is off: relays, global and local
discovery, NAT traversal (and with it STUN), usage and crash reporting,
upgrades, the browser. The config is written before the first start, from
the one `syncthing generate` makes, so that every setting this version does
not name here keeps its own default.

    pair = SyncPair(work, folder_a, folder_b)
    pair.start()               # both running, connected, sync seen working
    ...
    pair.wait_in_sync()        # both idle, nothing needed, same bytes
    pair.stop()

Every wait is bounded; a failure raises SyncthingError with the devices'
state and the tail of their logs.
"""

import copy
import ctypes
import http.client
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import time
import urllib.parse
import xml.etree.ElementTree as ElementTree

SYNCTHING = "syncthing"
FOLDER_ID = "quillock-data"
LOOPBACK = "127.0.0.1"


class SyncthingError(Exception):
    """Syncthing did not do its part (so the program under test was not to blame)."""


def available():
    return shutil.which(SYNCTHING) is not None


def _free_ports(count):
    """`count` different ports on loopback that nothing listens on now (all
    held open together, so that the system cannot hand out one twice)."""
    sockets = []
    try:
        for _ in range(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            sockets.append(s)
            s.bind((LOOPBACK, 0))
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


def _end_with_parent():
    """In the child before it runs Syncthing: a SIGTERM when the test's
    process ends in any way. Syncthing puts itself in a process group of its
    own, so a test killed at its time limit would otherwise leave it running
    on a folder that is gone."""
    _prctl(1, signal.SIGTERM, 0, 0, 0)  # PR_SET_PDEATHSIG


# Looked up before any fork: the child calls it and nothing else.
_prctl = ctypes.CDLL(None).prctl


def _set(parent, tag, value):
    node = parent.find(tag)
    if node is None:
        raise SyncthingError("this Syncthing's config has no <%s>" % tag)
    node.text = value


class Device:
    """One Syncthing instance: its home, its ports, its process."""

    def __init__(self, name, home, folder, gui_port, sync_port):
        self.name = name
        self.home = home
        self.folder = folder
        self.api_key = secrets.token_urlsafe(24)
        self.gui_port = gui_port
        self.sync_port = sync_port
        self.process = None
        self.log = os.path.join(os.path.dirname(home), "syncthing-%s.log" % name)
        self.id = None

    @property
    def address(self):
        return "tcp://%s:%d" % (LOOPBACK, self.sync_port)

    def generate(self):
        """Keys, certificate and a config of this version's defaults."""
        done = subprocess.run([SYNCTHING, "generate", "--home=" + self.home, "--no-default-folder",
                               "--skip-port-probing"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        if done.returncode != 0:
            raise SyncthingError("syncthing generate failed: %s" % done.stdout.decode(errors="replace"))
        root = ElementTree.parse(self.config_path).getroot()
        self.id = root.find("device").get("id")
        if not self.id:
            raise SyncthingError("syncthing generate wrote no device ID")

    @property
    def config_path(self):
        return os.path.join(self.home, "config.xml")

    def configure(self, other, rescan_s, watcher_delay_s):
        """Rewrites the generated config: loopback only, the other device
        known by its ID and address, one shared folder."""
        tree = ElementTree.parse(self.config_path)
        root = tree.getroot()

        me = root.find("device")
        me.set("name", self.name)
        _set(me, "address", self.address)

        peer = copy.deepcopy(root.find("defaults/device"))
        peer.set("id", other.id)
        peer.set("name", other.name)
        _set(peer, "address", other.address)
        root.insert(list(root).index(me) + 1, peer)

        folder = copy.deepcopy(root.find("defaults/folder"))
        folder.set("id", FOLDER_ID)
        folder.set("label", FOLDER_ID)
        folder.set("path", self.folder)
        folder.set("type", "sendreceive")
        folder.set("rescanIntervalS", str(rescan_s))
        folder.set("fsWatcherEnabled", "true")
        folder.set("fsWatcherDelayS", str(watcher_delay_s))
        for node in folder.findall("device"):
            folder.remove(node)
        for device in (self, other):
            shared = ElementTree.Element("device", id=device.id, introducedBy="")
            ElementTree.SubElement(shared, "encryptionPassword").text = ""
            folder.insert(1, shared)  # after <filesystemType>, where this version puts them
        root.insert(list(root).index(peer) + 1, folder)

        gui = root.find("gui")
        gui.set("tls", "false")
        _set(gui, "address", "%s:%d" % (LOOPBACK, self.gui_port))
        _set(gui, "apikey", self.api_key)

        options = root.find("options")
        for tag, value in (("listenAddress", self.address),
                           ("globalAnnounceEnabled", "false"),
                           ("localAnnounceEnabled", "false"),
                           ("relaysEnabled", "false"),
                           ("natEnabled", "false"),
                           ("startBrowser", "false"),
                           ("urAccepted", "-1"),
                           ("autoUpgradeIntervalH", "0"),
                           ("crashReportingEnabled", "false"),
                           ("announceLANAddresses", "false"),
                           ("reconnectionIntervalS", "5")):  # its least
            _set(options, tag, value)
        # No announce server at all, not even when something turns announcing on.
        for node in options.findall("globalAnnounceServer"):
            node.text = ""
        tree.write(self.config_path)
        os.chmod(self.config_path, 0o600)

    def start(self):
        # The folder marker Syncthing looks for before it touches a folder.
        os.makedirs(os.path.join(self.folder, ".stfolder"), exist_ok=True)
        # STMONITORED: Syncthing runs as the process it would otherwise
        # start under a monitor of its own: one process to stop by its id.
        env = dict(os.environ, STNORESTART="1", STNOUPGRADE="1", STNODEFAULTFOLDER="1", STMONITORED="1")
        for name in ("http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(name, None)
        env["GOMAXPROCS"] = "1"  # a shared machine: the program under test needs the cores
        log = open(self.log, "ab")
        self.process = subprocess.Popen(
            [SYNCTHING, "serve", "--home=" + self.home, "--no-browser", "--no-restart", "--no-upgrade",
             "--no-default-folder", "--logflags=3"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
            preexec_fn=_end_with_parent)
        log.close()

    def stop(self, timeout=15):
        if self.process is None or self.process.poll() is not None:
            return
        self.process.terminate()
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def running(self):
        return self.process is not None and self.process.poll() is None

    # -- the REST API (loopback, never through a proxy) --

    def rest(self, path, method="GET", query=None, timeout=10):
        if query:
            path += "?" + urllib.parse.urlencode(query)
        connection = http.client.HTTPConnection(LOOPBACK, self.gui_port, timeout=timeout)
        try:
            connection.request(method, path, headers={"X-API-Key": self.api_key})
            response = connection.getresponse()
            body = response.read()
        finally:
            connection.close()
        if response.status != 200:
            raise SyncthingError("%s %s on %s: HTTP %d %s" % (method, path, self.name, response.status,
                                                               body[:200].decode(errors="replace")))
        return json.loads(body) if body.strip() else None

    def folder_status(self):
        return self.rest("/rest/db/status", query={"folder": FOLDER_ID})

    def log_tail(self, size=3000):
        try:
            with open(self.log, "rb") as f:
                return f.read()[-size:].decode(errors="replace")
        except OSError:
            return ""


def _wait(what, probe, timeout, interval=0.25):
    """Calls probe() until it returns something true; raises SyncthingError after timeout."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            result = probe()
        except (OSError, ValueError, SyncthingError, http.client.HTTPException) as error:
            result, last = None, error
        if result:
            return result
        if time.monotonic() > deadline:
            raise SyncthingError("timed out after %.0f s waiting for %s%s"
                                 % (timeout, what, " (last error: %s)" % last if last else ""))
        time.sleep(interval)


def _snapshot(folder, skip):
    """Relative path -> bytes of every regular file below `folder`, but for
    Syncthing's own (`.stfolder`, temporary files) and the names in `skip`."""
    out = {}
    for base, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in (".stfolder", ".stversions")]
        for name in files:
            if name.startswith(".syncthing.") or name.startswith("~syncthing~"):
                continue
            path = os.path.join(base, name)
            relative = os.path.relpath(path, folder)
            if relative in skip or not os.path.isfile(path):
                continue
            try:
                with open(path, "rb") as f:
                    out[relative] = f.read()
            except OSError:
                continue  # gone between the listing and the read
    return out


class SyncPair:
    """Two devices, A and B, that keep folder_a and folder_b in step."""

    def __init__(self, work, folder_a, folder_b, rescan_s=10, watcher_delay_s=1):
        self.work = os.path.join(work, "syncthing")
        os.makedirs(self.work, exist_ok=True)
        ports = _free_ports(4)
        self.a = Device("device-a", os.path.join(self.work, "home-a"), folder_a, *ports[:2])
        self.b = Device("device-b", os.path.join(self.work, "home-b"), folder_b, *ports[2:])
        self.rescan_s = rescan_s
        self.watcher_delay_s = watcher_delay_s

    @property
    def devices(self):
        return (self.a, self.b)

    def other(self, device):
        return self.b if device is self.a else self.a

    def start(self, timeout=90):
        """Starts both devices, waits until they are connected and have seen
        one file go each way; raises SyncthingError otherwise."""
        try:
            for device in self.devices:
                device.generate()
            for device in self.devices:
                device.configure(self.other(device), self.rescan_s, self.watcher_delay_s)
            for device in self.devices:
                device.start()
            deadline = time.monotonic() + timeout
            for device in self.devices:
                self._wait_up(device, deadline - time.monotonic())
                self._check_config(device)
            self.wait_connected(max(5.0, deadline - time.monotonic()))
            self.check_sync_works(max(10.0, deadline - time.monotonic()))
        except SyncthingError as error:
            raise SyncthingError("%s\n%s" % (error, self.report()))

    def _wait_up(self, device, timeout):
        def up():
            if not device.running():
                raise SyncthingError("syncthing on %s ended at start (exit code %s)"
                                     % (device.name, device.process.returncode))
            status = device.rest("/rest/system/status")
            if status.get("myID") != device.id:
                raise SyncthingError("%s answers as device %s" % (device.name, status.get("myID")))
            listener = (status.get("connectionServiceStatus") or {}).get(device.address)
            if listener is None:
                return False
            if listener.get("error"):
                raise SyncthingError("%s cannot listen on %s: %s" % (device.name, device.address,
                                                                     listener["error"]))
            return device.folder_status().get("state") == "idle"
        try:
            _wait("syncthing on %s to answer on its REST API" % device.name, up, timeout)
        except SyncthingError:
            if not device.running():
                raise SyncthingError("syncthing on %s ended at start (exit code %s)"
                                     % (device.name, device.process.returncode))
            raise

    def _check_config(self, device):
        """What the running device says of the settings that keep it on this
        machine: a setting this version read otherwise fails here."""
        options = device.rest("/rest/config/options")
        wanted = {"listenAddresses": [device.address], "relaysEnabled": False, "natEnabled": False,
                  "globalAnnounceEnabled": False, "localAnnounceEnabled": False, "urAccepted": -1,
                  "crashReportingEnabled": False, "autoUpgradeIntervalH": 0, "startBrowser": False}
        wrong = {key: options.get(key) for key, value in wanted.items() if options.get(key) != value}
        if wrong:
            raise SyncthingError("%s runs with %r" % (device.name, wrong))
        folders = device.rest("/rest/config/folders")
        shared = [f for f in folders if f.get("id") == FOLDER_ID and f.get("path") == device.folder
                  and f.get("fsWatcherEnabled")
                  and {d["deviceID"] for d in f.get("devices", [])} == {self.a.id, self.b.id}]
        if len(folders) != 1 or not shared:
            raise SyncthingError("%s runs with the folders %r" % (device.name, folders))

    def wait_connected(self, timeout=30):
        def connected():
            return all(device.rest("/rest/system/connections")["connections"]
                       .get(self.other(device).id, {}).get("connected")
                       for device in self.devices)
        _wait("the two Syncthing devices to connect over loopback", connected, timeout)

    def check_sync_works(self, timeout=40):
        """A file written in A appears in B, its removal in B reaches A."""
        name = ".sync-probe-%s" % secrets.token_hex(4)
        payload = secrets.token_bytes(64)
        in_a = os.path.join(self.a.folder, name)
        in_b = os.path.join(self.b.folder, name)
        with open(in_a, "wb") as f:
            f.write(payload)

        def arrived():
            with open(in_b, "rb") as f:
                return f.read() == payload
        started = time.monotonic()
        _wait("a file written in %s to appear in %s" % (self.a.folder, self.b.folder), arrived, timeout)
        # Removed only once B has taken the file into its index: a file
        # removed while it is being placed is a race of the test's making.
        _wait("%s to take in the file it received" % self.b.name,
              lambda: self._indexed(self.b, name), max(5.0, timeout - (time.monotonic() - started)))
        os.remove(in_b)
        _wait("a file removed in %s to go from %s" % (self.b.folder, self.a.folder),
              lambda: not os.path.exists(in_a), max(5.0, timeout - (time.monotonic() - started)))
        return time.monotonic() - started

    def _indexed(self, device, name):
        """Whether the device's index has the file as it is on its disk, and
        the device is done with its folder."""
        entry = device.rest("/rest/db/file", query={"folder": FOLDER_ID, "file": name}) or {}
        local, best = entry.get("local") or {}, entry.get("global") or {}
        # A file not yet taken in has an empty local record: sequence 0.
        if not local.get("sequence") or local.get("deleted") or local.get("version") != best.get("version"):
            return False
        status = device.folder_status()
        return status.get("state") == "idle" and status.get("needTotalItems") == 0

    def scan(self):
        """Asks both devices to look at their folder now, as their watchers would."""
        for device in self.devices:
            device.rest("/rest/db/scan", method="POST", query={"folder": FOLDER_ID})

    def settled(self, skip=()):
        """Both devices idle, neither needs anything, each sees the other at
        100 %, and the two folders hold the same bytes (but for `skip`)."""
        for device in self.devices:
            status = device.folder_status()
            if status.get("state") != "idle" or status.get("needTotalItems", 1) != 0:
                return False
            if status.get("pullErrors"):
                return False
            completion = device.rest("/rest/db/completion",
                                     query={"folder": FOLDER_ID, "device": self.other(device).id})
            if completion.get("completion") != 100 or completion.get("needBytes") != 0:
                return False
        return _snapshot(self.a.folder, skip) == _snapshot(self.b.folder, skip)

    def wait_in_sync(self, timeout=60, skip=(), quiet=2.0):
        """Waits until settled() holds, and still holds `quiet` seconds later
        (a watcher may not have reported the last write yet)."""
        deadline = time.monotonic() + timeout
        while True:
            self.scan()
            _wait("the two Syncthing devices to settle",
                  lambda: self.settled(skip), max(1.0, deadline - time.monotonic()), interval=0.5)
            time.sleep(quiet)
            self.scan()
            time.sleep(0.5)
            if self.settled(skip):
                return
            if time.monotonic() > deadline:
                raise SyncthingError("the two Syncthing devices did not stay settled\n" + self.report())

    def differences(self, skip=()):
        """The files that differ between the two folders: {path: (in A?, in B?)}."""
        a = _snapshot(self.a.folder, skip)
        b = _snapshot(self.b.folder, skip)
        return {path: (path in a, path in b) for path in sorted(set(a) | set(b))
                if a.get(path) != b.get(path)}

    def report(self):
        """The devices' state and the tails of their logs, for a failure message."""
        out = []
        for device in self.devices:
            out.append("---- syncthing %s (%s, pid %s, %s)" % (
                device.name, device.id, device.process.pid if device.process else "-",
                "running" if device.running() else "ended"))
            if device.running():
                try:
                    status = device.folder_status()
                    out.append("folder: state %s, need %s items, pull errors %s" % (
                        status.get("state"), status.get("needTotalItems"), status.get("pullErrors")))
                    errors = device.rest("/rest/folder/errors", query={"folder": FOLDER_ID})
                    if errors and errors.get("errors"):
                        out.append("errors: %r" % errors["errors"])
                except Exception as error:  # a report must never hide the failure it reports
                    out.append("(no status: %s)" % error)
            out.append(device.log_tail())
        return "\n".join(out)

    def stop(self):
        for device in self.devices:
            device.stop()
