"""scripts/wine-run: the program's whole exit code, which Wine's loader cuts
to 8 bits, is printed, and the exit status never reads a failure as success."""
import os
import subprocess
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


if __name__ == "__main__":
    unittest.main()
