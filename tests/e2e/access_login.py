#!/usr/bin/python3
"""A later start: the login window refuses a wrong password with its message
(captioned with the program file's name, since nobody has logged in yet),
keeps what was typed, and lets the right password in; Cancel ends the
program without a main window."""

import e2e_session
from e2e_session import check

PASSWORD = "Right-Pass.1"


def test(s):
    s.exit(*s.first_run(PASSWORD))

    process, app = s.start()
    login = s.window(app, "Quillock Login")
    s.type_text("right-pass.1")  # the field has the focus; letter case counts
    s.key("Return")
    caption, texts, box = s.alert(app)
    check(texts == ["Entry Password Incorrect!"], "refusal: %r" % texts)
    check(caption == "quillock", "caption before the login: %r" % caption)
    s.press(box, "OK")
    # The typed text stays: a second press gives the same refusal, not the
    # one for an empty field.
    s.press(login, "Login")
    _, texts, box = s.alert(app)
    check(texts == ["Entry Password Incorrect!"], "second refusal: %r" % texts)
    s.press(box, "OK")

    field = s.field(login, "Enter Entry Password")
    s.type_into(field, "  " + PASSWORD + " ")  # blanks around it are trimmed
    s.press(login, "Login")
    main = s.window(app, "Quillock")
    check(s.windows(app) == ["Quillock"], "windows after the login: %r" % s.windows(app))
    s.exit(process, app, main)

    process, app = s.start()
    login = s.window(app, "Quillock Login")
    s.press(login, "Cancel")
    s.wait_exit(process)


if __name__ == "__main__":
    e2e_session.main(test)
