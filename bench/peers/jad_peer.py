#!/usr/bin/env python3
"""A peer for tarnex-cli in Python: for every archive below the given folders (a name holding
".jar" after its first character, hidden names skipped), the last manifest entry read with
zipfile, the descriptor written to a temporary sibling and renamed over the old one, one status
line a job."""
import os
import sys
import zipfile


def archives(folder):
    found = []
    for root, dirs, files in os.walk(os.path.abspath(folder)):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            at = name.lower().find(".jar")
            if at > 0 and not name.startswith("."):
                found.append(os.path.join(root, name))
    return found


def convert(path):
    manifest = None
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if "MANIFEST.MF" in info.filename.upper():
                manifest = archive.read(info)
    if manifest is None:
        return False
    folder, name = os.path.split(path)
    stem = name.split(".", 1)[0] if "." in name else ""
    temporary = os.path.join(folder, ".peer.tmp")
    with open(temporary, "wb") as out:
        out.write(b"MIDlet-Jar-Size: %d\r\nMIDlet-Jar-URL: " % os.path.getsize(path))
        out.write(os.fsencode(name) + b"\r\n" + manifest)
    os.replace(temporary, os.path.join(folder, stem + ".jad"))
    return True


def main():
    failed = 0
    for path in [p for folder in sys.argv[1:] for p in archives(folder)]:
        try:
            done = convert(path)
        except (OSError, zipfile.BadZipFile):
            done = False
        failed += 0 if done else 1
        sys.stdout.write(("done" if done else "failed") + "\t" + path + "\n")
        sys.stdout.flush()
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
