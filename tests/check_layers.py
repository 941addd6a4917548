#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder its layer may not
reach. Each folder names the project folders it may include (headers of
outside code bases, such as 7-Zip's, are not checked); the engine's layers
reach nothing above them, the engine and the workers nothing of the GUI,
and no GUI folder the interpreter. engine/ holds its layer folders only: a
file directly under it, or in a folder of it that is no layer, is a fault.

Usage: check_layers.py SOURCE_ROOT"""
import re
import sys

import fault_report

# The core and the platform services: what every folder above the engine may use.
ENGINE_SERVICES = {"engine/core", "engine/platform"}
# With the native engine's records and the main block.
ENGINE = ENGINE_SERVICES | {"engine/records", "engine/startup"}

MAY_INCLUDE = {
    "engine/core": {"engine/core"},
    "engine/platform": ENGINE_SERVICES,
    "services/admin": ENGINE_SERVICES | {"services/admin"},
    "engine/records": ENGINE_SERVICES | {"engine/records"},
    "engine/startup": ENGINE_SERVICES | {"engine/startup"},
    "archive": {"archive"},
    "xml": {"engine/core", "xml"},
    "ui": ENGINE_SERVICES | {"ui"},
    "services": ENGINE_SERVICES | {"services/admin", "ui", "services"},
    "net": ENGINE_SERVICES | {"net"},
    "html": ENGINE_SERVICES | {"ui", "html"},
    "controls": ENGINE_SERVICES | {"ui", "controls"},
    "designer": ENGINE_SERVICES | {"ui", "designer"},
    "startwindow": ENGINE_SERVICES | {"engine/startup", "ui", "controls", "startwindow"},
    "workers": ENGINE_SERVICES | {"engine/records", "services/admin", "archive", "services", "net", "workers"},
    "dialogs": ENGINE | {"services/admin", "ui", "services", "html", "controls", "designer", "workers", "dialogs"},
    "interpreter": ENGINE | {"services/admin", "xml", "services", "workers", "dialogs", "interpreter"},
    "stub": ENGINE | {"workers", "startwindow", "dialogs", "interpreter", "stub"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".cpp", ".c")


def layer_of(path):
    """The layer folder that holds Path (relative, with forward slashes): the
    longest one that is a prefix of it, None when it is in no layer."""
    found = [folder for folder in MAY_INCLUDE if path.startswith(folder + "/")]
    return max(found, key=len, default=None)


def faults(root):
    tops = sorted({folder.split("/")[0] for folder in MAY_INCLUDE})
    for path in sorted(path for top in tops for path in (root / top).rglob("*")):
        relative = path.relative_to(root).as_posix()
        if path.suffix not in SOURCES:
            continue
        folder = layer_of(relative)
        if folder is None:
            if relative.startswith("engine/"):
                yield f"{relative}: engine/ holds its layer folders only ({', '.join(sorted(ENGINE))})"
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = layer_of(match.group(1))
            if included is None and match.group(1).startswith("engine/"):
                yield f"{relative}:{number}: engine/ holds its layer folders only"
            elif included is not None and included not in MAY_INCLUDE[folder]:
                yield f"{relative}:{number}: {folder}/ may not include {included}/"


if __name__ == "__main__":
    sys.exit(fault_report.run(faults))
