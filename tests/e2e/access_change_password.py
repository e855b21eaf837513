#!/usr/bin/python3
"""Changing the entry password: File, "Change Entry Password" takes the new
password twice (Enter moves from the first field to the second and submits
from there); the next start refuses the old password and accepts the new."""

import e2e_session
from e2e_session import check

OLD, NEW = "old-pass-1", "new-pass-2"


def test(s):
    info_before = None
    process, app, main = s.first_run(OLD)
    info_before = s.read("Info.cfb")
    s.menu(app, main, "File", "Change Entry Password")
    dialog = s.window(app, "Change Entry Password")
    s.type_text(NEW)  # the first field has the focus when the window opens
    s.key("Return")
    s.type_text(NEW)
    s.key("Return")
    e2e_session.wait_for("the window to close", lambda: "Change Entry Password" not in s.windows(app))
    check(s.read("Info.cfb") == info_before, "the info file changed with the password")
    s.exit(process, app, main)

    process, app = s.start()
    login = s.window(app, "Quillock Login")
    s.type_into(s.field(login, "Enter Entry Password"), OLD)
    s.press(login, "Login")
    _, texts, box = s.alert(app)
    check(texts == ["Entry Password Incorrect!"], "the old password: %r" % texts)
    s.press(box, "OK")
    s.type_into(s.field(login, "Enter Entry Password"), NEW)
    s.press(login, "Login")
    main = s.window(app, "Quillock")
    s.exit(process, app, main)


if __name__ == "__main__":
    e2e_session.main(test)
