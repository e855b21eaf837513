#!/usr/bin/python3
"""Files written on Windows in GBK, opened with QUILLOCK_CODEPAGE=GBK: the
tree shows the Chinese group and title, a copy puts the Chinese password on
the clipboard, a search for "@" does not find the title whose second byte is
0x40, and the info file keeps its bytes.

Usage: mainwindow_code_page.py PATH_TO_QUILLOCK (runs in the harness of
e2e_session.py).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_session  # noqa: E402
from e2e_session import check, wait_for  # noqa: E402
from info_file import write_info_file  # noqa: E402
from items_e2e import clipboard  # noqa: E402

PASSWORD = "e2e-entry"
GROUP, TITLE, LOGIN, SECRET = "网站", "中文", "王", "密码"
TRAP = "\u4e02"  # GBK 81 40: its second byte is "@"


def test(s):
    s.environment = {"QUILLOCK_CODEPAGE": "GBK"}
    info = s.path("Info.cfb")
    write_info_file(info, [(GROUP.encode("gbk"), [
        (TITLE.encode("gbk"), LOGIN.encode("gbk"), SECRET.encode("gbk"), b"https://a.example"),
        (TRAP.encode("gbk"), b"l", b"p", b"https://b.example")])])
    check(TRAP.encode("gbk") == b"\x81\x40", "the fixture's trap is not 81 40")
    before = s.read("Info.cfb")

    process, app, main = s.first_run(PASSWORD)
    check(GROUP in s.tree_nodes(main), "the tree: %r" % s.tree_nodes(main))
    s.tree_node(main, TITLE).click()

    def labels():
        return [n.name for n in main.findChildren(s._predicate(roleName="label"))]
    wait_for("the login name shown", lambda: LOGIN in labels())
    s.press(main, "Copy current password")
    wait_for("the password on the clipboard", lambda: clipboard()[0] == SECRET)

    s.type_into(main.child(name="Keyword", roleName="text"), "@")
    s.press(main, "Search")
    wait_for("the search result 0/0", lambda: "0/0" in labels())
    s.exit(process, app, main)
    check(s.read("Info.cfb") == before, "the info file changed")


if __name__ == "__main__":
    e2e_session.main(test)
