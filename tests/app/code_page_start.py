#!/usr/bin/python3
"""A start with a code page nobody knows ends at once: a message naming the
name, a non-zero exit status, and the files of the folder left as they were.

Usage: code_page_start.py PATH_TO_QUILLOCK
"""

import os
import subprocess
import sys
import tempfile


def run(program, folder, arguments, variable=None):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    env.pop("QUILLOCK_CODEPAGE", None)
    if variable is not None:
        env["QUILLOCK_CODEPAGE"] = variable
    return subprocess.run([program] + arguments, cwd=folder, env=env, capture_output=True,
                          timeout=60)


def snapshot(folder):
    found = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            found[name] = (f.read(), os.stat(path).st_mtime_ns)
    return found


def main(program):
    program = os.path.abspath(program)
    failures = []
    cases = [
        (["--codepage", "Klingon-1"], None, "Klingon-1"),
        ([], "Klingon-2", "Klingon-2"),
        (["--codepage", "UTF-16"], "GBK", "UTF-16"),  # the option wins, and is refused
    ]
    for arguments, variable, name in cases:
        for prepared in ({}, {"Info.cfb": b"old info\r\n", "user.dat": b"old settings\r\n"}):
            with tempfile.TemporaryDirectory(prefix="quillock-codepage-") as folder:
                for file_name, data in prepared.items():
                    with open(os.path.join(folder, file_name), "wb") as f:
                        f.write(data)
                before = snapshot(folder)
                result = run(program, folder, arguments, variable)
                message = result.stderr.decode(errors="replace")
                what = "%r with QUILLOCK_CODEPAGE=%r" % (arguments, variable)
                if result.returncode == 0:
                    failures.append("%s: exit status 0" % what)
                if '"%s"' % name not in message:
                    failures.append("%s: the message does not name it: %r" % (what, message))
                if snapshot(folder) != before:
                    failures.append("%s: the folder changed: %r" % (what, sorted(os.listdir(folder))))
    for failure in failures:
        print(failure, file=sys.stderr)
    print("FAIL" if failures else "PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
