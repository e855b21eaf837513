#!/usr/bin/python3
"""Checks a built Debian package: what it holds, what it depends on, and
what desktop-file-validate, appstreamcli and lintian say of it.

Usage: check_deb.py quillock_VERSION_ARCH.deb
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_entry import exec_argv, read_entry, validate  # noqa: E402

EXPECTED = [
    "usr/bin/quillock",
    "usr/bin/quillock-launcher",
    "usr/share/applications/quillock.desktop",
    "usr/share/icons/hicolor/scalable/apps/quillock.svg",
    "usr/share/metainfo/invalid.quillock.quillock.metainfo.xml",
    "usr/share/man/man1/quillock.1.gz",
    "usr/share/man/man1/quillock-launcher.1.gz",
    "usr/share/doc/quillock/Manual.htm",
    "usr/share/doc/quillock/faq.htm",
    "usr/share/doc/quillock/copyright",
    "usr/share/doc/quillock/changelog.gz",
    "usr/share/quillock/cofrIcon.ico",
    "usr/share/quillock/Manual.htm",
    "usr/share/quillock/faq.htm",
] + ["usr/share/icons/hicolor/%dx%d/apps/quillock.png" % (s, s) for s in (16, 22, 24, 32, 48, 64, 128, 256)]


def run(*command):
    done = subprocess.run(list(command), capture_output=True, text=True)
    return done.returncode, (done.stdout + done.stderr).strip()


def main(deb):
    faults = []
    code, listing = run("dpkg-deb", "--contents", deb)
    print(listing)
    listed = {line.split()[5].lstrip("./") for line in listing.splitlines() if len(line.split()) >= 6}
    faults += ["missing from the package: " + p for p in EXPECTED if p not in listed]

    _, depends = run("dpkg-deb", "--field", deb, "Depends")
    print("Depends:", depends)
    for needed in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6", "qt6-qpa-plugins", "libsodium"):
        if needed not in depends:
            faults.append("Depends does not name " + needed)
    # Without qt6-wayland a Wayland session gets no window at all.
    _, recommends = run("dpkg-deb", "--field", deb, "Recommends")
    print("Recommends:", recommends)
    named = {r.strip().split()[0] for r in recommends.split(",") if r.strip()}
    for wanted in ("qt6-wayland", "hicolor-icon-theme", "xdg-utils"):
        if wanted not in named:
            faults.append("Recommends does not name " + wanted)

    root = tempfile.mkdtemp(prefix="quillock-deb-")
    try:
        subprocess.run(["dpkg-deb", "--extract", deb, root], check=True)
        entry = os.path.join(root, "usr/share/applications/quillock.desktop")
        said = validate(entry)
        if said:
            faults.append("desktop-file-validate: " + "\n".join(said))
        values = read_entry(entry)
        if exec_argv(values["Exec"]) != ["/usr/bin/quillock-launcher"]:
            faults.append("the desktop entry does not run /usr/bin/quillock-launcher")
        if values.get("TryExec") != "/usr/bin/quillock-launcher":
            faults.append("the desktop entry's TryExec is %r" % values.get("TryExec"))
        # What the man page must tell of.
        page = subprocess.run(["gzip", "-dc", os.path.join(root, "usr/share/man/man1/quillock.1.gz")],
                              capture_output=True, check=True).stdout.decode()
        page = page.replace("\\-", "-").replace("\\", "")
        for word in ("--codepage", "QUILLOCK_CODEPAGE", "quillock.lock", "Info.cfb.damaged",
                     "Info.cfb.changed", "XDG_DATA_HOME"):
            if word not in page:
                faults.append("the man page does not mention " + word)
        for metainfo in glob.glob(os.path.join(root, "usr/share/metainfo/*.xml")):
            code, said = run("appstreamcli", "validate", "--no-net", metainfo)
            print(said)
            if code:
                faults.append("appstreamcli validate failed")
        for link in ("usr/share/doc/quillock/Manual.htm", "usr/share/doc/quillock/faq.htm",
                     "usr/share/man/man1/quillock-launcher.1.gz"):
            if not os.path.isfile(os.path.join(root, link)):
                faults.append("dangling in the package: " + link)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    code, said = run("lintian", "--fail-on", "error", "--allow-root", "--tag-display-limit", "0", deb)
    print("lintian:\n" + said)
    if code:
        faults.append("lintian found errors")

    if faults:
        print("\n".join(["FAIL"] + faults), file=sys.stderr)
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
