"""scripts/exit-code-meaning.sh, which scripts/demo.sh uses to say what the
setup's exit code tells: the setup's own codes by name, a crash's NTSTATUS as
a crash, and every other code as the script's."""
import os
import subprocess
import unittest

MEANING = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "exit-code-meaning.sh")


def meaning(code):
    result = subprocess.run(["sh", "-c", '. "$0" && exit_code_meaning "$1"', MEANING, code], capture_output=True,
                            text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


class ExitCodeMeaningTest(unittest.TestCase):
    def test_each_code_is_told_as_what_set_it(self):
        cases = [
            ("0", "a normal end"),
            ("11", "an error raised during start-up or the script run"),
            ("1602", "the wizard was cancelled"),
            # The script's own codes, whatever their size.
            ("1", "set by the script"),
            ("1603", "set by the script"),
            ("3010", "set by the script"),
            ("2147483647", "set by the script"),
            # An NTSTATUS warning, not an error: no crash ends with it.
            ("2147483651", "set by the script"),
            # NTSTATUS errors: the process ended by an exception.
            ("3221225477", "a crash (NTSTATUS 0xC0000005)"),
            ("3221225725", "a crash (NTSTATUS 0xC00000FD)"),
            ("3221225472", "a crash (NTSTATUS 0xC0000000)"),
            ("4294967295", "a crash (NTSTATUS 0xFFFFFFFF)"),
            # What wine-run could not read whole.
            ("", "set by the script"),
        ]
        for code, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(meaning(code), (0, expected + "\n", ""))


if __name__ == "__main__":
    unittest.main()
