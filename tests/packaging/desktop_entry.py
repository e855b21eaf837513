"""Reads a desktop entry's values and its Exec line the way a desktop does."""

import re
import subprocess


def read_entry(path):
    """The keys of the [Desktop Entry] group, values unescaped."""
    values = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line.strip("[]")
            elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                values[key.strip()] = _unescape_string(value.strip())
    return values


def _unescape_string(value):
    table = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: table.get(m.group(1), "\\" + m.group(1)), value)


def exec_argv(value):
    """The program's arguments from an Exec value: quoting, then %%."""
    argv, word, quoted, i, in_word = [], "", False, 0, False
    while i < len(value):
        c = value[i]
        if quoted:
            if c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
                word += value[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                word += c
        elif c == '"':
            quoted, in_word = True, True
        elif c == " ":
            if in_word:
                argv.append(word)
            word, in_word = "", False
        else:
            word += c
            in_word = True
        i += 1
    if quoted:
        raise ValueError("unterminated quote in Exec: %r" % value)
    if in_word:
        argv.append(word)
    if any(re.search(r"%[^%]", a.replace("%%", "")) for a in argv):
        raise ValueError("a field code in Exec: %r" % value)
    return [a.replace("%%", "%") for a in argv]


def validate(path):
    """What desktop-file-validate finds wrong: its errors and warnings. Its
    hints are suggestions only (Security, which the entry names, is
    "related" to System and Settings; the program belongs to neither)."""
    done = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    said = [line for line in (done.stdout + done.stderr).splitlines() if ": hint: " not in line]
    if done.returncode and not said:
        said = ["exit code %d" % done.returncode]
    return said
