#!/usr/bin/python3
"""A copy of the program that is killed leaves its socket and its private
folders in the temporary folder; the next start on the same data folder
removes them, and leaves alone what belongs to a copy running on another
folder, and what a link there points at.

Usage: killed_copy_leftovers.py PATH_TO_PROGRAM
"""

import os
import signal
import subprocess
import sys
import tempfile
import time


def wait_for(what, condition, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def main(program):
    faults = []
    copies = []
    with tempfile.TemporaryDirectory(prefix="quillock-killed-") as root:
        tmp = os.path.join(root, "tmp")
        home = os.path.join(root, "home")
        for name in ("tmp", "home", "first", "second", "elsewhere"):
            os.mkdir(os.path.join(root, name), 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0",
                   TMPDIR=tmp, HOME=home, XDG_RUNTIME_DIR=home)
        for variable in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "QUILLOCK_CODEPAGE"):
            env.pop(variable, None)

        def sockets():
            # The inode alone is no identity: a new socket may reuse the
            # number of the one it replaced.
            return {n: (os.stat(os.path.join(tmp, n)).st_ino, os.stat(os.path.join(tmp, n)).st_ctime_ns)
                    for n in os.listdir(tmp)
                    if n.startswith("quillock-") and os.path.exists(os.path.join(tmp, n))
                    and not os.path.isdir(os.path.join(tmp, n))}

        def start(folder, known):
            """Starts a copy on `folder` (it stops at its first window) and
            returns it with its socket's name, once it listens."""
            copy = subprocess.Popen([program], cwd=os.path.join(root, folder), env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            copies.append(copy)
            new = wait_for(folder + " to listen",
                           lambda: [n for n, ino in sockets().items() if known.get(n) != ino])
            return copy, new[0]

        try:
            first, first_socket = start("first", {})
            second, second_socket = start("second", sockets())
            # As a killed copy of each leaves them: a private folder with a
            # file in it, beside its socket.
            def private_folder(socket, suffix):
                path = os.path.join(tmp, socket + "-" + suffix)
                os.mkdir(path, 0o700)
                with open(os.path.join(path, "QtProject.conf"), "w") as f:
                    f.write("[FileDialog]\n")
                return path
            first_left = private_folder(first_socket, "Ab12Cd")
            second_own = private_folder(second_socket, "Ef34Gh")
            # A link of the first copy's name to a folder that is not its own.
            target = os.path.join(root, "elsewhere")
            with open(os.path.join(target, "keep"), "w") as f:
                f.write("keep")
            link = os.path.join(tmp, first_socket + "-Link00")
            os.symlink(target, link)

            first.send_signal(signal.SIGKILL)
            first.wait(timeout=30)
            if first_socket not in sockets():
                faults.append("the killed copy's socket is gone before any start: nothing to show")

            before = sockets()
            again, again_socket = start("first", before)
            if again_socket != first_socket:
                faults.append("the next start listens on %s, not %s" % (again_socket, first_socket))
            if os.path.exists(first_left):
                faults.append("the killed copy's private folder is still there")
            if not os.path.isdir(second_own):
                faults.append("the private folder of the copy on another folder went")
            if second_socket not in sockets() or sockets()[second_socket] != before[second_socket]:
                faults.append("the socket of the copy on another folder changed")
            if not os.path.exists(os.path.join(target, "keep")):
                faults.append("what a link in the temporary folder points at went")
            if second.poll() is not None:
                faults.append("the copy on another folder ended")
        finally:
            for copy in copies:
                if copy.poll() is None:
                    copy.kill()
                copy.wait(timeout=30)

    for fault in faults:
        print("FAULT:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
