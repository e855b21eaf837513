#!/usr/bin/python3
"""`cmake --install` into prefixes that hold blanks and other characters a
desktop entry must quote, then the desktop entry's Exec line run as a
desktop runs it; and the command line options that answer without a window.

Usage: install_test.py BUILD_DIR PATH_TO_QUILLOCK
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_entry import exec_argv, read_entry, validate  # noqa: E402

BUILD_DIR = None
PROGRAM = None
VERSION = None


def no_display_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    env.update(extra)
    return env


class CommandLine(unittest.TestCase):
    """Answers on the terminal and ends, with no display to open a window on."""

    def run_program(self, *args):
        return subprocess.run([PROGRAM] + list(args), env=no_display_env(), cwd=tempfile.gettempdir(),
                              capture_output=True, text=True, timeout=60)

    def test_options(self):
        cases = [
            # arguments, exit code, text on stdout, text on stderr
            (["--version"], 0, "quillock %s\n" % VERSION, None),
            (["-v"], 0, "quillock %s\n" % VERSION, None),
            (["--help"], 0, "--version", None),
            (["-h"], 0, "Usage:", None),
            (["--help-all"], 0, "Usage:", None),
            (["-style", "Fusion", "--version"], 0, "quillock %s\n" % VERSION, None),
            (["-vh"], 2, "", "vh"),  # one word, not two options
            (["--no-such-option"], 2, "", "no-such-option"),
            (["stray"], 2, "", "stray"),
        ]
        for args, code, out, err in cases:
            with self.subTest(args=args):
                done = self.run_program(*args)
                self.assertEqual(done.returncode, code, done.stderr)
                if out == "" or out.endswith("\n"):
                    self.assertEqual(done.stdout, out)
                else:
                    self.assertIn(out, done.stdout)
                if err:
                    self.assertIn(err, done.stderr)


class InstallWithOddPrefix(unittest.TestCase):
    # CMake's own install rules refuse a backslash in the prefix.
    PREFIXES = ["my apps", 'it\'s "odd" $HOME `x` 100% here']

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quillock install ")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def install(self, name):
        prefix = os.path.join(self.root, name)
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        return prefix

    def test_desktop_entry_starts_the_launcher_in_the_data_folder(self):
        for name in self.PREFIXES:
            with self.subTest(prefix=name):
                prefix = self.install(name)
                entry_path = os.path.join(prefix, "share", "applications", "quillock.desktop")
                if shutil.which("desktop-file-validate"):
                    self.assertEqual(validate(entry_path), [])
                entry = read_entry(entry_path)
                argv = exec_argv(entry["Exec"])
                self.assertEqual(argv, [os.path.join(prefix, "bin", "quillock-launcher")])
                # The desktop hides the entry when TryExec names no program.
                self.assertEqual(entry["TryExec"], argv[0])
                self.assertEqual((entry["Categories"], entry["StartupNotify"]),
                                 ("Utility;Security;Qt;", "false"))

                home = os.path.join(self.root, "home")
                env = no_display_env(HOME=home)
                env.pop("XDG_DATA_HOME", None)
                shutil.rmtree(home, ignore_errors=True)
                done = subprocess.run(argv + ["--version"], env=env, capture_output=True, text=True,
                                      timeout=60)
                self.assertEqual((done.returncode, done.stdout), (0, "quillock %s\n" % VERSION),
                                 done.stderr)
                self.assertFalse(os.path.exists(os.path.join(home, ".local")),
                                 "--version made the data folder")

                # In the program's place, one that tells where it was started
                # and with what.
                program = os.path.join(prefix, "bin", "quillock")
                with open(program, "w") as f:
                    f.write('#!/bin/sh\npwd\nprintf "%s\\n" "$@"\n')
                default = os.path.join(home, ".local", "share", "quillock")
                # XDG_DATA_HOME, and the folder the launcher must start in.
                for xdg, data in ((os.path.join(self.root, "xdg data"),
                                   os.path.join(self.root, "xdg data", "quillock")),
                                  (None, default),
                                  ("relative/data", default)):
                    env = no_display_env(HOME=home)
                    env.pop("XDG_DATA_HOME", None)
                    if xdg:
                        env["XDG_DATA_HOME"] = xdg
                    if os.path.exists(data):
                        shutil.rmtree(data)
                    done = subprocess.run(argv + ["an argument", ""], env=env, capture_output=True,
                                          text=True, timeout=60, cwd=self.root)
                    self.assertEqual((done.returncode, done.stdout.split("\n")),
                                     (0, [data, "an argument", "", ""]), done.stderr)
                    self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), 0o700)
                    for copied in ("cofrIcon.ico", "Manual.htm", "faq.htm"):
                        self.assertTrue(os.path.isfile(os.path.join(data, copied)), copied)

    def test_icon_and_documents_are_where_the_desktop_looks(self):
        prefix = self.install(self.PREFIXES[0])
        share = os.path.join(prefix, "share")
        entry = read_entry(os.path.join(share, "applications", "quillock.desktop"))
        self.assertEqual(entry["Icon"], "quillock")
        theme = os.path.join(share, "icons", "hicolor")
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            with self.subTest(size=size):
                with open(os.path.join(theme, "%dx%d" % (size, size), "apps", "quillock.png"), "rb") as f:
                    head = f.read(24)
                self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual((int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")),
                                 (size, size))
        self.assertTrue(os.path.isfile(os.path.join(theme, "scalable", "apps", "quillock.svg")))
        # Links that must resolve inside the prefix.
        for path in ("doc/quillock/Manual.htm", "doc/quillock/faq.htm",
                     "man/man1/quillock-launcher.1.gz", "man/man1/quillock.1.gz"):
            with self.subTest(path=path):
                self.assertTrue(os.path.isfile(os.path.join(share, path)), path)


if __name__ == "__main__":
    BUILD_DIR, PROGRAM, VERSION = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], "-v"])
