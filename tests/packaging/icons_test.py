#!/usr/bin/python3
"""The committed icons are what resources/make_cofr_icon.py draws today: a
change of the drawing that was not run again would leave the tray icon and
the desktop's icons showing different pictures."""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
SCRIPT = os.path.join(RESOURCES, "make_cofr_icon.py")


def main():
    out = tempfile.mkdtemp(prefix="quillock-icons-")
    try:
        subprocess.run([sys.executable, SCRIPT, os.path.join(out, "cofrIcon.ico")], check=True)
        subprocess.run([sys.executable, SCRIPT, "--theme", os.path.join(out, "icons")], check=True)
        drawn = ["cofrIcon.ico"]
        for folder, _, files in os.walk(os.path.join(out, "icons")):
            drawn += [os.path.relpath(os.path.join(folder, f), out) for f in files]
        committed = ["cofrIcon.ico"]
        for folder, _, files in os.walk(os.path.join(RESOURCES, "icons")):
            committed += [os.path.relpath(os.path.join(folder, f), RESOURCES) for f in files]
        faults = ["not committed: " + p for p in sorted(set(drawn) - set(committed))]
        faults += ["no longer drawn: " + p for p in sorted(set(committed) - set(drawn))]
        faults += ["differs from the drawing: " + p for p in sorted(set(drawn) & set(committed))
                   if not filecmp.cmp(os.path.join(out, p), os.path.join(RESOURCES, p), shallow=False)]
        if faults:
            print("\n".join(faults) + "\nRun resources/make_cofr_icon.py (and --theme resources/icons).")
            return 1
        print("PASS")
        return 0
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
