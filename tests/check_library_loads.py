#!/usr/bin/env python3
"""Fails when a source file of the engine loads a library by plain
LoadLibraryW or LoadLibraryA. Those search the setup's own folder and, on
systems without the hardened search order, the current folder: a library
planted there under a system library's name would run in the setup. The
engine loads by name through LoadSystemLibrary (the system folder only) and
by path through LoadLibraryAtPath.

Usage: check_library_loads.py SOURCE_ROOT"""
import pathlib
import re
import sys

FOLDERS = ("engine", "archive", "xml", "ui", "services", "net", "html", "controls", "designer", "startwindow",
           "workers", "dialogs", "interpreter", "stub")
PLAIN_LOAD = re.compile(r"\bLoadLibrary[AW]?\s*\(")


def faults(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c"):
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                if PLAIN_LOAD.search(line.split("//")[0]):
                    yield f"{path.relative_to(root)}:{number}: load the library with LoadSystemLibrary or LoadLibraryAtPath"


def main(argv):
    found = list(faults(pathlib.Path(argv[1])))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
