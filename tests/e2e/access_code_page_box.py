#!/usr/bin/python3
"""A start from the desktop with a code page nobody knows: nobody reads
stderr there, so a message box names the code page; after OK the program
ends with status 2 and has made no file.

Usage: access_code_page_box.py PATH_TO_QUILLOCK (runs in the harness of e2e_session.py).
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import check  # noqa: E402


def test(s):
    s.environment = {"QUILLOCK_CODEPAGE": "NOPE-1"}
    before = sorted(os.listdir(s.folder))
    process, app = s.start()
    caption, texts, box = s.alert(app)
    check(caption == "quillock", "the caption: %r" % caption)
    check(any('"NOPE-1"' in text for text in texts), "the box does not name it: %r" % texts)
    s.press(box, "OK")
    try:
        code = process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        check(False, "the program did not end after OK")
    check(code == 2, "the exit status: %r" % code)
    check(sorted(os.listdir(s.folder)) == before, "files made: %r" % os.listdir(s.folder))


if __name__ == "__main__":
    e2e_session.main(test)
