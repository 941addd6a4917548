"""examples/web as its README builds and runs it, its blocks served by
Debian's nginx (tests/workers/nginx/nginx_server.py starts it with its own
configuration on a free port): 2.0 installed silently into a folder of the
user's choice with the optional block left out (never requested), upgraded
there by a 2.1 build and removed; then installed through wizard_driver with
both blocks and removed. Every installed file is compared byte for byte.

    nginx_server.py python3 web_setup_test.py SOURCE_FOLDER BUILD_FOLDER upgrade|wizard

Each part runs in a Wine prefix of its own, a copy of the build's.

Ends with 77 (skipped) when nginx is not installed."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from own_setup_test import copy_as_it_stands  # noqa: E402

SKIPPED = 77
APP = "Heron Notes"
BLOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "web", "blocks")
DEFAULT = "C:\\Program Files\\" + APP
CORE = ["readme.txt", "settings.ini"]
HELP = os.path.join("help", "manual.html")
CUSTOM = "C:\\Apps\\Heron Notes"


def holds_product(prefix):
    for name in ("system.reg", "user.reg"):
        with open(os.path.join(prefix, name), encoding="utf-8", errors="replace") as f:
            if APP in f.read():
                return True
    return False


def windows(path):
    """A path of the host as a Windows program of the prefix reads it."""
    return "Z:" + path.replace("/", "\\")


class WebSetup:
    def __init__(self, source, build, folder):
        self.source, self.build, self.folder = source, build, folder
        self.html = os.path.join(os.environ["KF_NGINX_DIR"], "html")
        self.origin = "http://127.0.0.1:%s/" % os.environ["KF_NGINX_PORT"]
        # A copy of the build's prefix, or one made by the first run where
        # that holds the product (an earlier run by hand): an install would
        # be a maintenance run there.
        self.prefix = os.path.join(folder, "wineprefix")
        shared = os.path.join(source, "build", "wineprefix")
        if os.path.isfile(os.path.join(shared, ".ready")) and not holds_product(shared):
            copy_as_it_stands(shared, self.prefix)
        self.drive_c = os.path.join(self.prefix, "drive_c")
        self.failures = []

    def package(self, name, change=None):
        """examples/web built into FOLDER/NAME, its blocks on the mirror
        under /NAME/; Change edits a copy of the source first."""
        source = os.path.join(self.source, "examples", "web")
        if change:
            copy = os.path.join(self.folder, name + "-source")
            shutil.copytree(source, copy)
            change(copy)
            source = copy
        out = os.path.join(self.folder, name)
        subprocess.run([sys.executable, os.path.join(self.source, "tools", "mkpackage"), source, out,
                        "--build", self.build], check=True)
        shutil.copytree(os.path.join(out, "blocks"), os.path.join(self.html, name))
        return out

    def run(self, program, *arguments):
        environment = dict(os.environ, WINEPREFIX=self.prefix)
        result = subprocess.run([os.path.join(self.source, "scripts", "wine-run"), program] + list(arguments),
                                env=environment, capture_output=True, text=True, timeout=900)
        print("$ %s %s (exit %d)\n%s%s" % (os.path.basename(program), " ".join(arguments), result.returncode,
                                          result.stdout, result.stderr))
        return result

    def requested(self):
        with open(os.path.join(os.environ["KF_NGINX_DIR"], "access.log")) as log:
            return re.findall(r'"GET (\S+)', log.read())

    def folder_of(self, windows_path):
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)

    def expect_installed(self, target, blocks, with_help, when):
        """Each file of the blocks in Target, byte for byte; the manual only
        With_help."""
        for name in CORE + [HELP]:
            installed = os.path.join(target, name)
            block = "help" if name == HELP else "core"
            if name == HELP and not with_help:
                self.expect(not os.path.exists(installed), "%s: %s installed, though left out" % (when, name))
                continue
            with open(os.path.join(blocks, block, os.path.basename(name)), "rb") as f:
                expected = f.read()
            actual = open(installed, "rb").read() if os.path.isfile(installed) else None
            self.expect(actual == expected, "%s: %s is not the block's file" % (when, name))

    def expect_removed(self, target, when):
        self.expect(not os.path.exists(target), "%s: %s stays" % (when, target))



def version_2_1(copy):
    """2.1: a new revision code (its own cache folder), a changed readme."""
    script = os.path.join(copy, "setup.kfs")
    with open(script, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("000000000002}", "000000000021}").replace("display-version = 2.0", "display-version = 2.1")
    with open(script, "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(copy, "blocks", "core", "readme.txt"), "a") as f:
        f.write("Version 2.1\n")


def upgrade_part(web, setup):
    """2.0 silently into the user's folder without the manual, 2.1 over it."""
    custom = web.folder_of(CUSTOM)
    upgrade = os.path.join(web.package("heron-notes-21", version_2_1), "setup.exe")
    result = web.run(setup, "/s", "HELP=FALSE", "MIRROR=" + web.origin + "heron-notes/", "TARGETDIR=" + CUSTOM)
    web.expect(result.returncode == 0, "silent install: exit code %d" % result.returncode)
    web.expect_installed(custom, BLOCKS, False, "silent install")
    asked = web.requested()
    web.expect("/heron-notes/core.7zip" in asked and "/heron-notes/help.7zip" not in asked,
               "silent install: the mirror was asked for %s" % asked)
    result = web.run(upgrade, "/s", "HELP=FALSE", "MIRROR=" + web.origin + "heron-notes-21/")
    web.expect(result.returncode == 0, "upgrade: exit code %d" % result.returncode)
    web.expect_installed(custom, os.path.join(web.folder, "heron-notes-21-source", "blocks"), False, "upgrade")
    web.expect(not os.path.exists(web.folder_of(DEFAULT)), "upgrade: installed into the default folder, not 2.0's")
    web.run(upgrade, "/s", "REMOVE=TRUE")
    web.expect_removed(custom, "removal after the upgrade")


def wizard_part(web, setup):
    """Both blocks through the wizard, as wizard_driver walks it."""
    driver = os.path.join(web.build, "tests", "dialogs", "wizard_driver.exe")
    result = web.run(driver, windows(os.path.join(web.folder, "shots")), windows(setup),
                     "MIRROR:" + web.origin + "heron-notes/")
    web.expect(result.returncode == 0, "wizard: exit code %d" % result.returncode)
    for page in ("Welcome", "Components", "Destination folder", "Installing", "Finished"):
        web.expect(": %s" % page in result.stdout, "wizard: the driver did not see the page %s" % page)
    default = web.folder_of(DEFAULT)
    web.expect_installed(default, BLOCKS, True, "wizard")
    web.expect("/heron-notes/help.7zip" in web.requested(), "wizard: the manual was not downloaded")
    web.run(setup, "/s", "REMOVE=TRUE")
    web.expect_removed(default, "removal after the wizard")


PARTS = {"upgrade": upgrade_part, "wizard": wizard_part}


def main(source, build, part):
    if os.environ.get("KF_NGINX_MISSING"):
        print("skipped: " + os.environ["KF_NGINX_MISSING"])
        return SKIPPED
    with tempfile.TemporaryDirectory() as folder:
        web = WebSetup(source, build, folder)
        PARTS[part](web, os.path.join(web.package("heron-notes"), "setup.exe"))
        # The prefix is deleted with the folder: its server ends first.
        subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=dict(os.environ, WINEPREFIX=web.prefix))
    for failure in web.failures:
        print("FAILED: " + failure)
    return 1 if web.failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
