"""The host tools started as an author starts them, from a folder of their
own, with arguments missing, wrong or naming what cannot be used: each says
what is wrong and ends non-zero, with no Python traceback and nothing
written, not even a temporary file."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "tools"))

SCRIPT = "[script]\nSet Variable: A | 1\nSet Variabel: B | 2\n"
PAGE = "object Welcome: TPoolTemplate\n  Caption = 'Welcome'\nend\n"
FAKES = ["--stub", "stub.exe", "--library", "zov.lib"]

# Tool, arguments, what its error output holds, exit code.
CASES = [
    ("mkbmp.py", [], "usage: mkbmp.py", 2),
    ("mkpng.py", [], "usage: mkpng.py", 2),
    ("scriptcheck.py", [], "usage: scriptcheck.py", 2),
    ("scriptcheck.py", ["typo.kfs"],
     'scriptcheck: typo.kfs:3: unknown command "Set Variabel" (did you mean "Set Variable"?)', 1),
    ("scriptcheck.py", ["missing.kfs"], "scriptcheck: missing.kfs: No such file or directory", 1),
    ("mkscript.py", ["good.kfs", "-o", "folder"], "mkscript: folder: Is a directory", 1),
    ("mkscript.py", ["good.kfs", "-o", "good.kfs/out.kfc"], "good.kfs: not a folder", 1),
    ("mkcommands.py", ["-o", "folder"], "mkcommands: folder: Is a directory", 1),
    ("mkcommands.py", ["--check", "-o", "missing.md"], "mkcommands: missing.md: No such file or directory", 1),
    ("mkform.py", ["page.txt", "-o", "folder"], "mkform: folder: Is a directory", 1),
    ("mkform.py", ["latin1.txt", "-o", "page.dfm"], "mkform: latin1.txt: not UTF-8 text", 1),
    ("mkpackage", ["source", "good.kfs"] + FAKES, "mkpackage: the package folder good.kfs is a file", 1),
    ("mkpackage", ["good.kfs", "out"] + FAKES, "mkpackage: the package source folder good.kfs is a file", 1),
    ("mkpackage", ["no-section", "out"] + FAKES,
     "mkpackage: %s: a line before the first [section]" % os.path.join("no-section", "package.ini:1"), 1),
    ("mkpackage", ["latin1-page", "out"] + FAKES,
     "mkpackage: %s: not UTF-8 text" % os.path.join("latin1-page", "forms", "welcome.txt"), 1),
]


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.work = folder.name
        files = {"typo.kfs": SCRIPT, "good.kfs": SCRIPT.replace("Variabel", "Variable"), "page.txt": PAGE,
                 "latin1.txt": PAGE.replace("Welcome'", "Bienvenue \xe0 vous'").encode("latin-1"),
                 "stub.exe": "MZ", "zov.lib": "MZ", "source/setup.kfs": "[script]\n", "no-section/package.ini":
                 "name = demo\n", "latin1-page/forms/welcome.txt": PAGE.replace("Welcome'", "\xe9t\xe9'").encode("latin-1"),
                 "latin1-page/forms/welcome.dfm.zovf": "", "folder/kept.txt": "kept"}
        for name, data in files.items():
            path = os.path.join(self.work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data.encode("utf-8") if isinstance(data, str) else data)

    def files(self):
        return sorted(os.path.relpath(os.path.join(d, f), self.work) for d, _, names in os.walk(self.work)
                      for f in names)

    def test_wrong_arguments_are_named_without_a_traceback_or_a_written_file(self):
        before = self.files()
        for tool, arguments, message, code in CASES:
            with self.subTest(tool=tool, arguments=arguments):
                result = subprocess.run([sys.executable, os.path.join(TOOLS, tool)] + arguments, cwd=self.work,
                                        capture_output=True, text=True)
                self.assertNotIn("Traceback", result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertEqual(self.files(), before)


if __name__ == "__main__":
    unittest.main()
