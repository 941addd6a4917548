"""examples/installer as its README builds and runs it, in a clean clone of
this repository with this build's engine (the build step itself is left
out): the package built from its WiX source by wixl, the setup package by
tools/mkpackage; then installed silently into a folder the test chooses
(in place of the README's), run again as the same build (maintenance) and
removed. The package's file must be in the chosen folder and nowhere else,
the second run must be maintenance, the package's own hidden uninstall
registration must name a source that outlives the run, and the removal
must leave neither the file nor the product.

    installer_setup_test.py SOURCE_FOLDER BUILD_FOLDER
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from own_setup_test import Clone, report  # noqa: E402

README_FOLDER = "C:\\Apps\\Plover"
CHOSEN = "C:\\KfTests\\Plover Chosen"
PRODUCT = "{6B657374-504C-4F56-0000-000000000001}"
UNINSTALL = r"software\microsoft\windows\currentversion\uninstall" + "\\"
# The package is a 32-bit one: its own entry is in the 32-bit view.
PACKAGE_ENTRIES = [UNINSTALL + PRODUCT.lower(), r"software\wow6432node" + "\\" + UNINSTALL[9:] + PRODUCT.lower()]
SETUP_ENTRY = UNINSTALL + "plover tasks"


def readme_steps(readme):
    with open(readme, encoding="utf-8") as f:
        section = f.read().split("## Build it, install it, remove it", 1)[1]
    return [line[4:] for line in section.splitlines() if line.startswith("    ") and line[4:5] != " "]


def registry_value(path, key, name):
    """A string value of one of Wine's registry files, or None."""
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("["):
                current = line[1:line.rindex("]")].replace("\\\\", "\\").lower()
            elif current == key and line.lower().startswith('"%s"=' % name.lower()):
                value = line.split("=", 1)[1].strip()
                value = re.sub(r"^str\(\d\):", "", value)
                return value.strip('"').replace("\\\\", "\\")
    return None


def windows_path(clone, path):
    return os.path.join(clone.drive_c, *path[3:].split("\\"))


def main(source, build):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        clone = Clone(source, build, folder)
        steps = readme_steps(os.path.join(clone.root, "examples", "installer", "README.md"))
        if not any(README_FOLDER in step for step in steps):
            failures.append("the README installs into no folder of the user's")
        chosen_file = os.path.join(windows_path(clone, CHOSEN), "tasks.txt")
        default_file = os.path.join(clone.drive_c, "Program Files", "Plover Tasks", "tasks.txt")
        runs = 0
        for step in steps:
            if step.startswith("cmake "):
                continue  # the clone uses this build
            if "setup.exe" in step:
                runs += 1
                step = step.replace(README_FOLDER, CHOSEN) + " /l=build/plover-trace-%d.log" % runs
            result = clone.run(step)
            print("$ %s\n%s%s" % (step, result.stdout, result.stderr))
            if result.returncode != 0:
                failures.append("%s: exit code %d" % (step, result.returncode))
                break
            if "setup.exe" not in step:
                continue
            registry = clone.registry()
            system = os.path.join(os.path.dirname(clone.drive_c), "system.reg")
            installed = "REMOVE=TRUE" not in step
            if os.path.isfile(chosen_file) != installed:
                failures.append("after %s: the file is%s in the chosen folder" % (step, "" if not installed else " not"))
            if os.path.isfile(default_file):
                failures.append("after %s: the package installed into its own default folder" % step)
            for keys in (PACKAGE_ENTRIES, [SETUP_ENTRY]):
                if any(key in registry["HKLM"] for key in keys) != installed:
                    failures.append("after %s: the uninstall entry %s is%s there" % (step, keys[0], "" if not installed else " not"))
            if installed:
                source_folder = next(filter(None, (registry_value(system, key, "InstallSource")
                                                   for key in PACKAGE_ENTRIES)), "")
                if not source_folder or not os.path.isdir(windows_path(clone, source_folder)):
                    failures.append("after %s: the package's install source %r is no folder" % (step, source_folder))
            with open(os.path.join(clone.root, "build", "plover-trace-%d.log" % runs), "rb") as f:
                trace = f.read().decode("utf-16-le", errors="replace")
            if runs == 2 and not re.search(r'MAINTENANCE"?,"?TRUE', trace):
                failures.append("the second run of the same build is no maintenance run")
        if runs != 3:
            failures.append("the README runs the setup %d times, not 3" % runs)
        clone.wait_for_server()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
