#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder its layer may not
reach. Each folder names the project folders it may include (headers of
outside code bases, such as 7-Zip's, are not checked); the engine core and
the workers reach nothing of the GUI, and no GUI folder reaches the
interpreter.

Usage: check_layers.py SOURCE_ROOT"""
import pathlib
import re
import sys

MAY_INCLUDE = {
    "engine": {"engine"},
    "archive": {"archive"},
    "xml": {"engine", "xml"},
    "ui": {"engine", "ui"},
    "services": {"engine", "ui", "services"},
    "net": {"engine", "net"},
    "html": {"engine", "ui", "html"},
    "controls": {"engine", "ui", "controls"},
    "designer": {"engine", "ui", "designer"},
    "startwindow": {"engine", "ui", "controls", "startwindow"},
    "workers": {"engine", "archive", "services", "net", "workers"},
    "dialogs": {"engine", "ui", "services", "html", "controls", "designer", "workers", "dialogs"},
    "interpreter": {"engine", "xml", "services", "workers", "dialogs", "interpreter"},
    "stub": {"engine", "workers", "startwindow", "dialogs", "interpreter", "stub"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def faults(root):
    for folder, allowed in MAY_INCLUDE.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c"):
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in MAY_INCLUDE and match.group(1) not in allowed:
                    yield f"{path.relative_to(root)}:{number}: {folder}/ may not include {match.group(1)}/"


def main(argv):
    found = list(faults(pathlib.Path(argv[1])))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
