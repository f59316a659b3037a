#!/usr/bin/env python3
"""What a Wine prefix holds, as sorted lines that diff well: every folder
and file under drive_c (a file with its SHA-256), and every registry key
and value of system.reg, user.reg and userdef.reg (the value as Wine writes
it, continuation lines joined). Wine's own bookkeeping, which changes with
every start of Wine whatever the program did, is left out (CHURN below).

    prefix_snapshot.py PREFIX > FILE    (with Wine ended: wineserver -w)
"""
import hashlib
import os
import re
import sys

# Written by Wine itself at each start, not by a program it runs: the
# devices it finds (display adapters and monitors, with the time their
# driver was set up; network cards). Matched against "file|key".
CHURN = [
    re.compile(p, re.IGNORECASE)
    for p in (
        r"^system\.reg\|System\\\\CurrentControlSet\\\\Control\\\\Class\\\\",
        r"^system\.reg\|Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards",
    )
]


def churn(name):
    return any(p.search(name) for p in CHURN)


def files(prefix):
    root = os.path.join(prefix, "drive_c")
    for folder, dirs, names in os.walk(root):
        dirs.sort()
        rel = os.path.relpath(folder, root)
        yield "dir  " + rel
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path):
                yield "link " + os.path.join(rel, name) + " -> " + os.readlink(path)
                continue
            with open(path, "rb") as data:
                digest = hashlib.sha256(data.read()).hexdigest()
            yield "file " + os.path.join(rel, name) + " " + digest


def registry(prefix, name):
    key = None
    pending = ""
    with open(os.path.join(prefix, name), encoding="utf-8", errors="replace") as reg:
        for raw in reg:
            line = pending + raw.rstrip("\n")
            pending = ""
            if line.endswith("\\") and not line.startswith("["):
                pending = line[:-1]
                continue
            if line.startswith("["):
                # [Key\\Path] 1700000000: the time stamp is the key's last write.
                key = line[1 : line.rindex("]")]
                if not churn(name + "|" + key):
                    yield name + "|" + key
            elif key is not None and line and not line.startswith("#"):
                if not churn(name + "|" + key):
                    yield name + "|" + key + "|" + line.strip()


def main():
    prefix = sys.argv[1]
    lines = list(files(prefix))
    for name in ("system.reg", "user.reg", "userdef.reg"):
        lines.extend(registry(prefix, name))
    sys.stdout.write("\n".join(sorted(lines)) + "\n")


if __name__ == "__main__":
    main()
