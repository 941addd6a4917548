"""scripts/wine-run: the program's whole exit code, which Wine's loader cuts
to 8 bits, is printed, and the exit status never reads a failure as success."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

WINE_RUN = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "wine-run")


class WineRunTest(unittest.TestCase):
    def test_the_whole_exit_code_is_printed_and_the_status_stays_nonzero(self):
        cases = [
            (0, 0, None),
            (67, 67, "wine-run: cmd ended with exit code 67"),
            (1603, 255, "wine-run: cmd ended with exit code 1603"),
            (256, 255, "wine-run: cmd ended with exit code 256"),
        ]
        for code, status, message in cases:
            with self.subTest(code=code):
                result = subprocess.run([WINE_RUN, "cmd", "/c", "exit %d" % code], capture_output=True, text=True,
                                        timeout=300)
                self.assertEqual(result.returncode, status)
                lines = result.stderr.splitlines()
                if message:
                    self.assertIn(message, lines)
                else:
                    self.assertFalse([line for line in lines if line.startswith("wine-run:")], lines)

    def test_output_and_arguments_pass_through(self):
        result = subprocess.run([WINE_RUN, "cmd", "/c", "echo a  b & echo c 1>&2"], capture_output=True, text=True,
                                timeout=300)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.replace("\r", "").rstrip(" \n"), "a  b")
        self.assertIn("c ", result.stderr.splitlines())

    @unittest.skipUnless(subprocess.run(["setarch", os.uname().machine, "-R", "true"],
                                        capture_output=True).returncode == 0,
                         "this system does not let a program turn its address randomization off")
    def test_programs_and_the_programs_they_start_have_a_fixed_layout(self):
        # cmd is started by the launcher, so it reads the personality a
        # program's own children inherit: ADDR_NO_RANDOMIZE.
        result = subprocess.run([WINE_RUN, "cmd", "/c", "type Z:\\proc\\self\\personality"], capture_output=True,
                                text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(int(result.stdout.strip(), 16) & 0x0040000, result.stdout)


# Wine as the choice of prefix sees it: each program notes the prefix it ran
# in, under its last argument's name; one with the argument "hold" then
# waits for a line on the "release" pipe.
FAKE_WINE = """#!/bin/sh
mkdir -p "$WINEPREFIX"
case $1 in wineboot|reg) exit 0 ;; esac
for name; do :; done
echo "$WINEPREFIX" >"%(root)s/ran-$name.tmp" && mv "%(root)s/ran-$name.tmp" "%(root)s/ran-$name"
case " $* " in *" hold "*) read line <"%(root)s/release" ;; esac
"""


def ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


class WineRunSlotTest(unittest.TestCase):
    """Two ctest runs of one build at once each run their programs in
    prefixes of their own, on the road ctest takes here (no display, so
    through xvfb-run)."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = folder.name
        os.mkdir(os.path.join(self.root, "scripts"))
        script = open(WINE_RUN).read()
        self.assertIn("WINE64=/usr/lib/wine/wine64\n", script)
        self.wine_run = os.path.join(self.root, "scripts", "wine-run")
        with open(self.wine_run, "w") as out:
            out.write(script.replace("WINE64=/usr/lib/wine/wine64\n", "WINE64=%s/wine\n" % self.root))
        with open(os.path.join(self.root, "wine"), "w") as out:
            out.write(FAKE_WINE % {"root": self.root})
        for name in ("wine", os.path.join("scripts", "wine-run")):
            os.chmod(os.path.join(self.root, name), 0o755)
        os.mkfifo(os.path.join(self.root, "release"))
        # A process named ctest, as the runs' programs find theirs.
        self.ctest = os.path.join(self.root, "ctest")
        os.symlink(shutil.which("sh"), self.ctest)
        self.prefix = os.path.join(self.root, "build", "wineprefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix)
        self.env.pop("DISPLAY", None)

    def start_run(self, name, *args):
        return subprocess.Popen([self.ctest, "-c", '"$0" "$@"; true', self.wine_run, *args, name], env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def prefix_of(self, name):
        ran = os.path.join(self.root, "ran-" + name)
        deadline = time.monotonic() + 120
        while not os.path.exists(ran):
            self.assertLess(time.monotonic(), deadline, "%s never ran" % name)
            time.sleep(0.05)
        with open(ran) as text:
            return text.read().strip()

    def run_to_end(self, name, prefix=None):
        if prefix:
            self.env["WINEPREFIX"] = prefix
            self.addCleanup(self.env.__setitem__, "WINEPREFIX", self.prefix)
        run = self.start_run(name)
        self.assertEqual(run.wait(timeout=120), 0)
        return self.prefix_of(name)

    def release(self):
        """Ends the held program, if it still waits."""
        try:
            release = os.open(os.path.join(self.root, "release"), os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            return
        os.write(release, b"\n")
        os.close(release)

    def test_a_run_keeps_its_own_prefix_until_its_last_program_ends(self):
        first = self.start_run("first", "hold")
        self.addCleanup(first.kill)
        self.addCleanup(self.release)
        self.assertEqual(self.prefix_of("first"), self.prefix)
        with open("/proc/%d/task/%d/children" % (first.pid, first.pid)) as children:
            held = int(children.read().split()[0])
        # The run beside it, and after it a run that starts once the first
        # ctest was killed outright while its program runs on.
        self.assertEqual(self.run_to_end("beside"), self.prefix + "-slot1")
        # A prefix a test made for itself outside the build folder.
        own = os.path.join(self.root, "own-prefix")
        self.assertEqual(self.run_to_end("own", own), own)
        self.env["WINEPREFIX"] = self.prefix
        os.kill(first.pid, signal.SIGKILL)
        first.wait()
        self.assertEqual(self.run_to_end("after-kill"), self.prefix + "-slot1")
        self.release()
        deadline = time.monotonic() + 120
        while not ended(held):
            self.assertLess(time.monotonic(), deadline, "the held program never ended")
            time.sleep(0.05)
        self.assertEqual(self.run_to_end("last"), self.prefix)


if __name__ == "__main__":
    unittest.main()
