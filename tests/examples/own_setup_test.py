"""The steps for a setup of one's own (docs/authoring.md), run as they are written in a
clean clone of this repository, with this build's engine (the build step
itself is left out: the clone takes the build folder as its own): the
minimal package installs and uninstalls silently, and installs through the
wizard driver, which presses each page's default button.

    own_setup_test.py SOURCE_FOLDER BUILD_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

APP = "Minimal App"
FILES = ["readme.txt", "settings.ini", "licence.txt"]
# A 32-bit setup writes into the 32-bit view of the registry.
VALUE_KEYS = [r"HKLM\SOFTWARE\Kestrel Labs\Minimal App", r"HKLM\SOFTWARE\WOW6432Node\Kestrel Labs\Minimal App"]
# The run's mark of its executable as a host application goes with the product.
HOST_APP_KEYS = [root + r"\SOFTWARE\Classes\Applications\setup.exe" for root in ("HKLM", "HKCU")]
UNINSTALL_KEYS = [root + r"\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Minimal App" for root in ("HKLM", "HKCU")]


def authoring_steps(guide):
    with open(guide, encoding="utf-8") as f:
        section = f.read().split("## A setup of your own", 1)[1].split("\n## ", 1)[0]
    return [line[4:] for line in section.splitlines() if line.startswith("    ") and line[4:5] != " "]


def read_registry_file(path):
    """{key: value names} of one of Wine's registry files, in lower case."""
    keys, names = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("["):
                names = keys.setdefault(line[1:line.rindex("]")].replace("\\\\", "\\").lower(), set())
            elif names is not None and line.startswith('"'):
                names.add(line[1:line.index('"=')].lower())
            elif names is not None and line.startswith("@="):
                names.add("")
    return keys


def copy_as_it_stands(source, target):
    """Copies a folder that other test programs change meanwhile: what they
    remove while it is copied (the demo's install folder, say) is left out."""
    try:
        shutil.copytree(source, target, symlinks=True)
    except shutil.Error as error:
        others = [failure for failure in error.args[0] if "[Errno 2]" not in failure[2]]
        if others:
            raise shutil.Error(others) from error


def report(failures):
    """Prints each failure; the exit code a test program gives for them."""
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


class Clone:
    def __init__(self, source, build, folder):
        self.root = os.path.join(folder, "clone")
        subprocess.run(["git", "clone", "-q", source, self.root], check=True)
        os.makedirs(os.path.join(self.root, "build"))
        os.symlink(os.path.abspath(build), os.path.join(self.root, "build", "win64"))
        prefix = os.path.join(source, "build", "wineprefix")
        if os.path.isfile(os.path.join(prefix, ".ready")):
            copy_as_it_stands(prefix, os.path.join(self.root, "build", "wineprefix"))
        self.drive_c = os.path.join(self.root, "build", "wineprefix", "drive_c")

    def run(self, command):
        return subprocess.run(command, shell=True, cwd=self.root, capture_output=True, text=True, timeout=600)

    def wait_for_server(self):
        """Waits until the prefix's Wine server has ended, which saves its registry files."""
        self.run('WINEPREFIX="$PWD/build/wineprefix" /usr/lib/wine/wineserver -w')

    def registry(self):
        """The prefix's registry as Wine saved it when its server ended:
        {"HKLM" or "HKCU": {key: value names}}, names in lower case. Read from
        the files, it takes one wait instead of a Wine start per question."""
        self.wait_for_server()
        prefix = os.path.dirname(self.drive_c)
        return {hive: read_registry_file(os.path.join(prefix, name))
                for hive, name in (("HKLM", "system.reg"), ("HKCU", "user.reg"))}

    def shortcuts(self):
        return [os.path.join(d, f) for d, _, fs in os.walk(self.drive_c) for f in fs if f == APP + " readme.lnk"]

    def installed(self):
        """What of the product is there: files, value, shortcut, uninstall entry."""
        target = os.path.join(self.drive_c, "Program Files", APP)
        registry = self.registry()

        def has(key, value=None):
            hive, path = key.split("\\", 1)
            names = registry[hive].get(path.lower())
            return names is not None and (value is None or value.lower() in names)

        return {
            "files": all(os.path.isfile(os.path.join(target, name)) for name in FILES),
            "value": any(has(key, "InstallDir") for key in VALUE_KEYS),
            "shortcut": bool(self.shortcuts()),
            "uninstall entry": any(has(key) for key in UNINSTALL_KEYS),
            "host application mark": any(has(key, "IsHostApp") for key in HOST_APP_KEYS),
        }


def main(source, build):
    failures = []
    all_there = {"files": True, "value": True, "shortcut": True, "uninstall entry": True,
                 "host application mark": True}
    nothing = {name: False for name in all_there}
    with tempfile.TemporaryDirectory() as folder:
        clone = Clone(source, build, folder)
        steps = authoring_steps(os.path.join(clone.root, "docs", "authoring.md"))
        for step in steps:
            if step.startswith("cmake "):
                continue  # the clone uses this build
            result = clone.run(step)
            print("$ %s\n%s%s" % (step, result.stdout, result.stderr))
            if result.returncode != 0:
                failures.append("%s: exit code %d" % (step, result.returncode))
                break
            if "wizard_driver" in step:
                expected = all_there
                if "pages seen: 2" not in result.stdout:
                    failures.append("the driver did not see the two pages")
            elif "REMOVE=TRUE" in step:
                expected = nothing
            elif step.endswith(" /s"):
                expected = all_there
            else:
                continue
            state = clone.installed()
            if state != expected:
                failures.append("after %s: %s, expected %s" % (step, state, expected))
        if not any("wizard_driver" in step for step in steps):
            failures.append("the guide names no headless wizard run")
        # The clone's prefix is deleted with the folder: its server ends first.
        clone.wait_for_server()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
