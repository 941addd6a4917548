"""examples/web as its README builds and runs it, its blocks served by
Debian's nginx (tests/workers/nginx/nginx_server.py starts it with its own
configuration on a free port): 2.0 installed silently into a folder of the
user's choice with the optional block left out (never requested), upgraded
there by a 2.1 build and removed; then, after a run whose blocks are not on
the mirror, installed through wizard_driver with both blocks and removed.
Every installed file is compared byte for byte. The product cache folder
(%ProgramData%\\{revision code}) is there while a build is installed and
gone after its removal or a run that installed nothing, and no empty
staging root (%ProgramData%\\vryn) stays.

    nginx_server.py python3 web_setup_test.py SOURCE_FOLDER BUILD_FOLDER upgrade|wizard

Each part runs in a Wine prefix of its own, a copy of the build's.

Ends with 77 (skipped) when nginx is not installed."""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from own_setup_test import copy_as_it_stands, report  # noqa: E402

SKIPPED = 77
APP = "Heron Notes"
BLOCKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "web", "blocks")
REVISION_20 = "{6B657374-5745-4200-0000-000000000002}"
REVISION_21 = "{6B657374-5745-4200-0000-000000000021}"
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


@contextlib.contextmanager
def shared_display():
    """One virtual display for every program of the part, unless one is set:
    the prefix's desktop and system processes then carry over from one run
    to the next instead of starting again with a display of each run's own
    (wine-run's). Xvfb writes the number it took once it accepts clients."""
    if os.environ.get("DISPLAY") or not shutil.which("Xvfb"):
        yield
        return
    ready, told = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(told), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(told,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(told)
    with os.fdopen(ready) as f:
        number = f.readline().strip()
    if number:
        os.environ["DISPLAY"] = ":" + number
    try:
        yield
    finally:
        os.environ.pop("DISPLAY", None)
        server.terminate()
        server.wait()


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
        if not os.path.isfile(os.path.join(shared, ".ready")):
            # Made once for every test that uses it: wine-run makes it under
            # its lock, or waits there while another test makes it.
            subprocess.run([os.path.join(source, "scripts", "wine-run"), "hostname"], capture_output=True,
                           env=dict(os.environ, WINEPREFIX=shared))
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

    def expect_cache(self, kept, gone, when):
        """The product cache folders of the revisions Kept, none of Gone,
        and no staging root."""
        data = self.folder_of("C:\\ProgramData")
        for revision in kept:
            self.expect(os.path.isdir(os.path.join(data, revision)), "%s: no cache folder %s" % (when, revision))
        for name in gone + ["vryn"]:
            self.expect(not os.path.exists(os.path.join(data, name)), "%s: %s stays" % (when, name))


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
    trace = os.path.join(web.folder, "install-trace.log")
    result = web.run(setup, "/s", "HELP=FALSE", "MIRROR=" + web.origin + "heron-notes/", "TARGETDIR=" + CUSTOM,
                     "/l=Z:" + trace.replace("/", "\\"))
    web.expect(result.returncode == 0, "silent install: exit code %d" % result.returncode)
    # Every page loads whole: a property its control does not have is
    # left out of the page, and the trace says so.
    with open(trace, "rb") as f:
        unread = [line for line in f.read().decode("utf-16-le").splitlines() if "Error reading" in line]
    web.expect(not unread, "silent install: the pages hold what their controls do not read: %s" % unread)
    web.expect_installed(custom, BLOCKS, False, "silent install")
    web.expect_cache([REVISION_20], [], "silent install")
    asked = web.requested()
    web.expect("/heron-notes/core.7zip" in asked and "/heron-notes/help.7zip" not in asked,
               "silent install: the mirror was asked for %s" % asked)
    result = web.run(upgrade, "/s", "HELP=FALSE", "MIRROR=" + web.origin + "heron-notes-21/")
    web.expect(result.returncode == 0, "upgrade: exit code %d" % result.returncode)
    web.expect_installed(custom, os.path.join(web.folder, "heron-notes-21-source", "blocks"), False, "upgrade")
    web.expect(not os.path.exists(web.folder_of(DEFAULT)), "upgrade: installed into the default folder, not 2.0's")
    web.expect_cache([REVISION_21], [REVISION_20], "upgrade")
    web.run(upgrade, "/s", "REMOVE=TRUE")
    web.expect_removed(custom, "removal after the upgrade")
    web.expect_cache([], [REVISION_21], "removal after the upgrade")


def wizard_part(web, setup):
    """A run whose blocks are not on the mirror, then both blocks through
    the wizard, as wizard_driver walks it."""
    result = web.run(setup, "/s", "MIRROR=" + web.origin + "missing/")
    # 11, the code of a run an error ended: a crash ends with another.
    web.expect(result.returncode == 11, "a run without its blocks: exit code %d" % result.returncode)
    web.expect_removed(web.folder_of(DEFAULT), "a run without its blocks")
    web.expect_cache([], [REVISION_20], "a run without its blocks")
    driver = os.path.join(web.build, "tests", "dialogs", "wizard_driver.exe")
    result = web.run(driver, windows(os.path.join(web.folder, "shots")), windows(setup),
                     "MIRROR:" + web.origin + "heron-notes/")
    web.expect(result.returncode == 0, "wizard: exit code %d" % result.returncode)
    for page in ("Welcome", "Components", "Destination folder", "Installing", "Finished"):
        web.expect(": %s" % page in result.stdout, "wizard: the driver did not see the page %s" % page)
    default = web.folder_of(DEFAULT)
    web.expect_installed(default, BLOCKS, True, "wizard")
    web.expect_cache([REVISION_20], [], "wizard")
    web.expect("/heron-notes/help.7zip" in web.requested(), "wizard: the manual was not downloaded")
    web.run(setup, "/s", "REMOVE=TRUE")
    web.expect_removed(default, "removal after the wizard")
    web.expect_cache([], [REVISION_20], "removal after the wizard")


PARTS = {"upgrade": upgrade_part, "wizard": wizard_part}


def main(source, build, part):
    if os.environ.get("KF_NGINX_MISSING"):
        print("skipped: " + os.environ["KF_NGINX_MISSING"])
        return SKIPPED
    with tempfile.TemporaryDirectory() as folder, shared_display():
        web = WebSetup(source, build, folder)
        PARTS[part](web, os.path.join(web.package("heron-notes"), "setup.exe"))
        # The prefix is deleted with the folder: its server ends first (the
        # runs ended, there is nothing to wait for).
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=dict(os.environ, WINEPREFIX=web.prefix))
    return report(web.failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
