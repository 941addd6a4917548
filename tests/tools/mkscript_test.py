"""Source errors of the compiled-script writer and the layout of includes.
The format itself is checked by the engine's round trip (tests/engine)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import mkscript  # noqa: E402


class MkscriptTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def chunks(self, source):
        """The compiled lines cut at each list end: chunk k is list k+1 with
        the single lines that stand before it."""
        data, _ = mkscript.compile_source(self.write("main.kfs", source))
        chunks = [[]]
        for line in data.decode("utf-8-sig").split("\r\n"):
            if line == "$":
                chunks.append([])
            else:
                chunks[-1].append(line)
        return chunks

    def test_source_errors_name_file_and_line(self):
        cases = [
            ("[script]\nSet Variable: A | b\n[bogus]\n", "main.kfs:3: unknown section [bogus]"),
            ("Set Variable\n", "main.kfs:1: text before the first [section]"),
            ("[product]\nbuild-mode = two\n", "main.kfs:2: 'two' is not a 32-bit decimal integer"),
            ("[product]\nprogress-total = 9223372036854775808\n", "main.kfs:2: "),
            ("[script]\n| orphan\n", "main.kfs:2: a parameter line needs a command before it"),
            ("[plugins]\n$\n", 'main.kfs:2: a list cannot hold a line "$" here'),
            ("[script]\nLabel: x\n  @colour red\n", "main.kfs:3: unknown attribute @colour red"),
            ("[script]\nInstall Files\n  @header 12\n", "main.kfs:3: a header id is eight hexadecimal digits"),
            ("[payload-headers]\n0000000A\n", "main.kfs:2: [payload-headers] rows have 2 cells"),
            ("[script]\ninclude missing.kfs\n", "missing.kfs: "),
            ("[script]\ninclude self.kfs\n", "self.kfs: included from itself"),
        ]
        self.write("self.kfs", "Label: loop\ninclude self.kfs\n")
        for source, message in cases:
            with self.subTest(source=source):
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(self.write("main.kfs", source))
                self.assertIn(message, str(caught.exception))

    def test_failed_run_writes_no_output(self):
        source = self.write("main.kfs", "[product]\nbuild-mode = x\n")
        output = os.path.join(self.folder.name, "out.kfc")
        self.assertEqual(mkscript.main([source, "-o", output]), 1)
        self.assertFalse(os.path.exists(output))

    def test_nested_includes_and_default_headers(self):
        self.write("inner.kfs", "Install Files: a | b\n  @header\n")
        self.write("outer.kfs", "Label: outer\ninclude inner.kfs into INNER\n")
        chunks = self.chunks("[script]\nLabel: main\ninclude outer.kfs\nLabel: end\n")
        self.assertEqual(chunks[13], ["0*0", "*1", "INNER*2", "0*0"])
        self.assertEqual(chunks[9][2:], ["00000002", "2"])


if __name__ == "__main__":
    unittest.main()
