"""The command reference that mkscript checks scripts against: its own
examples pass the checks, and docs/commands.md is generated from it."""
import os
import re
import sys
import tempfile
import types
import unittest

TOOLS = os.path.join(os.path.dirname(__file__), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import commandref  # noqa: E402
import mkcommands  # noqa: E402
import mkscript  # noqa: E402
import scriptcheck  # noqa: E402


def example_script(command, commands):
    """The example line, in the block it opens or closes, after lines that
    set the variables its conditions read (as the setup requires), on the
    native engine's road, where an install command needs no header."""
    if command.name in scriptcheck.BLOCKS:
        lines = [command.example, commands[scriptcheck.BLOCKS[command.name]].example]
    elif command.name in scriptcheck.CLOSERS:
        opener = next(name for name, closer in scriptcheck.BLOCKS.items() if closer == command.name)
        lines = [commands[opener].example, command.example]
    else:
        lines = [command.example]
    read = set()
    for text in lines:
        name, _, params = text.partition(":")
        line = types.SimpleNamespace(command=name, params=[p.strip() for p in params.split("|")] if params else [])
        read |= {scriptcheck.variable_name(value) for _, value in scriptcheck.validation_reads(line)}
    return (["Set Variable: NATIVE_ENGINE | TRUE"] + ["Set Variable: %s | 1" % name for name in sorted(read)] +
            lines)


class CommandReferenceTest(unittest.TestCase):
    def test_every_example_line_passes_the_checks(self):
        commands = commandref.load()
        with tempfile.TemporaryDirectory() as folder:
            for command in commands.values():
                with self.subTest(command=command.name):
                    source = os.path.join(folder, "example.kfs")
                    with open(source, "w", encoding="utf-8") as f:
                        f.write("[script]\n" + "\n".join(example_script(command, commands)) + "\n")
                    mkscript.compile_source(source)

    def test_the_reference_document_is_up_to_date(self):
        self.assertEqual(mkcommands.main(["--check"]), 0, "run tools/mkcommands.py")

    def test_every_archive_error_code_is_explained(self):
        header = os.path.join(TOOLS, "..", "archive", "ZovLib.h")
        with open(header, encoding="utf-8") as f:
            codes = re.findall(r"kArchiveError\w+ = (\d+)", f.read())
        with open(mkcommands.DEFAULT_OUTPUT, encoding="utf-8") as f:
            document = f.read()
        self.assertTrue(codes)
        for code in codes:
            if code != "0":
                self.assertTrue("| #%s |" % code in document, "archive error #%s is not explained" % code)

    def test_malformed_entries_are_named_by_line(self):
        cases = [
            ("[A]\ndoes = x\nexample = A\n2 = b | text | c\n", ":4: parameter 2 of [A] is out of order"),
            ("[A]\ndoes = x\nexample = A\n1 = b | colour | c\n", ":4: unknown kind 'colour'"),
            ("[A]\ndoes = x\nexample = A\nresult = 2 | it\n1 = b | text | c\n", "[A] names a result parameter"),
            ("does = x\n", ":1: expected KEY = VALUE inside a [command]"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "ref.txt")
            for text, message in cases:
                with self.subTest(text=text):
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                    with self.assertRaises(commandref.ReferenceError) as caught:
                        commandref.load(path)
                    self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
