#!/usr/bin/python3
"""The desktop menu's launcher hands its arguments (--codepage NAME) and the
environment (QUILLOCK_CODEPAGE) to the program unchanged, blanks included,
and starts it in the user's private folder.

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
    with tempfile.TemporaryDirectory(prefix="quillock-launcher-") as root:
        bin_dir = os.path.join(root, "bin")
        os.mkdir(bin_dir)
        shutil.copy(launcher, os.path.join(bin_dir, "quillock-launcher"))
        with open(os.path.join(bin_dir, "quillock"), "w") as f:
            f.write(FAKE_PROGRAM)
        os.chmod(os.path.join(bin_dir, "quillock"), 0o755)
        record = os.path.join(root, "record.json")
        env = dict(os.environ, HOME=os.path.join(root, "home"), RECORD=record,
                   QUILLOCK_CODEPAGE="windows-1252")
        env.pop("XDG_DATA_HOME", None)
        arguments = ["--codepage", "GBK", "two words", "*", "$HOME", ""]
        subprocess.run([os.path.join(bin_dir, "quillock-launcher")] + arguments, env=env,
                       check=True, timeout=60)
        with open(record) as f:
            got = json.load(f)
        expected = {"argv": arguments, "codepage": "windows-1252",
                    "cwd": os.path.join(root, "home", ".local", "share", "quillock")}
        if got != expected:
            print("the launcher gave %r, not %r" % (got, expected), file=sys.stderr)
            print("FAIL")
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
