#!/usr/bin/python3
"""The desktop menu's launcher hands its arguments (--codepage NAME) and the
environment (QUILLOCK_CODEPAGE) to the program unchanged, blanks included,
and starts it in the user's private folder; the options that only print
make no folder.

Usage: launcher_arguments.py PATH_TO_LAUNCHER
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

# Stands in for the program: writes what it got.
FAKE_PROGRAM = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["RECORD"], "w") as f:
    json.dump({"argv": sys.argv[1:], "cwd": os.getcwd(),
               "codepage": os.environ.get("QUILLOCK_CODEPAGE")}, f)
"""


def main(launcher):
    faults = []
    with tempfile.TemporaryDirectory(prefix="quillock-launcher-") as root:
        bin_dir = os.path.join(root, "bin")
        os.mkdir(bin_dir)
        shutil.copy(launcher, os.path.join(bin_dir, "quillock-launcher"))
        with open(os.path.join(bin_dir, "quillock"), "w") as f:
            f.write(FAKE_PROGRAM)
        os.chmod(os.path.join(bin_dir, "quillock"), 0o755)
        record = os.path.join(root, "record.json")
        data = os.path.join(root, "home", ".local", "share", "quillock")
        started_in = os.path.join(root, "started here")
        os.mkdir(started_in)
        cases = [
            # arguments, the folder the program runs in, the data folder made
            (["--codepage", "GBK", "two words", "*", "$HOME", ""], data, True),
            (["--version"], started_in, False),
            (["-v"], started_in, False),
            (["--codepage", "GBK", "--help"], started_in, False),
            (["-h"], started_in, False),
            (["--help-all"], started_in, False),
            (["-vh"], data, True),  # one word the program refuses, not two options
        ]
        for arguments, cwd, made in cases:
            shutil.rmtree(os.path.join(root, "home"), ignore_errors=True)
            env = dict(os.environ, HOME=os.path.join(root, "home"), RECORD=record,
                       QUILLOCK_CODEPAGE="windows-1252")
            env.pop("XDG_DATA_HOME", None)
            subprocess.run([os.path.join(bin_dir, "quillock-launcher")] + arguments, env=env,
                           check=True, timeout=60, cwd=started_in)
            with open(record) as f:
                got = json.load(f)
            expected = {"argv": arguments, "codepage": "windows-1252", "cwd": cwd}
            if got != expected:
                faults.append("%r: the launcher gave %r, not %r" % (arguments, got, expected))
            if os.path.isdir(data) != made:
                faults.append("%r: the data folder was %s" % (arguments, "not made" if made else "made"))
    if faults:
        print("\n".join(faults), file=sys.stderr)
        print("FAIL")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
