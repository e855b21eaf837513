"""The info file as the program writes it: every line scrambled, CR LF.

Written from the file's rules, not from the program's code, so that an end-
to-end test can prepare a file and read back what the program stored.
"""

import os

KEY = os.environ.get("QUILLOCK_SCRAMBLER_KEY", "qd5182").encode("latin-1")


def scramble(line):
    out = bytearray()
    for i, c in enumerate(line):
        if c >= 128:
            out += bytes([7, c])
        else:
            x = c ^ KEY[i % len(KEY)]
            out.append(x if x >= 32 else c + 127)
    return bytes(out)


def unscramble(line):
    out = bytearray()
    i = p = 0
    while i < len(line):
        c = line[i]
        if c == 7:
            if i + 1 >= len(line):
                break
            out.append(line[i + 1])
            i += 2
        elif c >= 128:
            out.append(c - 127)
            i += 1
        else:
            out.append(KEY[p % len(KEY)] ^ c)
            i += 1
        p += 1
    return bytes(out)


def write_info_file(path, groups):
    """groups: [(name, [(title, login, password, url), ...]), ...], all bytes."""
    lines = [b"Cofferly Info File", b"100"]
    for name, items in groups:
        lines.append(b"<Group=" + name + b">")
        for title, login, password, url in items:
            lines += [b"<Title=" + title + b">", b"<Login=" + login + b">",
                      b"<Password=" + password + b">", b"<URL=" + url + b">",
                      b"<Dscp>", b"</Dscp>"]
        lines.append(b"</Group>")
    with open(path, "wb") as f:
        f.write(b"".join(scramble(line) + b"\r\n" for line in lines))


def plain_lines(data):
    """The unscrambled lines of an info file's bytes."""
    return [unscramble(line) for line in data.split(b"\r\n") if line]
