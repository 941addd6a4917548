"""Source errors of the compiled-script writer and the layout of includes.
The format itself is checked by the engine's round trip (tests/engine)."""
import base64
import contextlib
import hashlib
import io
import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import commandref  # noqa: E402
import mkcommands  # noqa: E402
import mkform  # noqa: E402
import mkscript  # noqa: E402
import scriptcheck  # noqa: E402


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

    def test_an_output_that_is_one_of_the_tools_inputs_is_refused_before_anything_is_written(self):
        source = self.write("main.kfs", "[script]\ninclude inner.kfs\n")
        inner = self.write("inner.kfs", "Set Variable: A | 1\n")
        form = self.write("page.txt", "object Page: TPage\nend\n")
        reference = self.write("CommandReference.txt", mkscript.read_text(commandref.DEFAULT_PATH))
        os.mkdir(os.path.join(self.folder.name, "forms"))
        page = self.write("forms/Welcome.txt", "object Welcome: TPoolTemplate\nend\n")
        link = os.path.join(self.folder.name, "link.kfs")
        os.symlink(source, link)
        # Another name of an engine table the check reads; a write to it
        # would go into the engine's source.
        table = scriptcheck.predefined_tables()[-1]
        table_link = os.path.join(self.folder.name, "tables.cpp")
        os.link(table, table_link)
        new = os.path.join(self.folder.name, "new.kfc")
        # Each tool's main with the arguments that name an input as an output.
        cases = [
            ("the source", mkscript.main, [source, "-o", source]),
            ("the source by another spelling", mkscript.main,
             [source, "-o", os.path.join(self.folder.name, ".", "main.kfs")]),
            ("an included file", mkscript.main, [source, "-o", inner]),
            ("the command reference the commands are checked against", mkscript.main, [source, "-o", reference]),
            ("a page beside the source, whose fields the check reads", mkscript.main, [source, "-o", page]),
            ("an engine table of predefined variables", mkscript.main, [source, "-o", table_link]),
            ("a link to the source", mkscript.main, [source, "-o", link]),
            ("the depfile as the source", mkscript.main, [source, "-o", new, "--depfile", source]),
            ("the depfile as the output", mkscript.main, [source, "-o", new, "--depfile", new]),
            ("a form's text form", mkform.main, [form, "-o", form]),
            ("the command reference", mkcommands.main, ["-o", reference]),
        ]
        before = {path: mkscript.read_text(path) for path in (source, inner, form, reference, page)}
        load = commandref.load
        with mock.patch.object(commandref, "DEFAULT_PATH", reference), \
                mock.patch.object(commandref, "load", lambda path=reference: load(path)):
            for name, main, args in cases:
                with self.subTest(name), contextlib.redirect_stderr(io.StringIO()) as errors:
                    for path, text in before.items():
                        self.write(path, text)
                    self.assertEqual(main(args), 1)
                    self.assertIn("which the tool reads", errors.getvalue())
                    self.assertEqual({path: mkscript.read_text(path) for path in before}, before)
                    self.assertTrue(os.path.islink(link))
                    self.assertTrue(os.path.samefile(table_link, table))
                    self.assertFalse(os.path.exists(new))

    def test_an_output_leaves_every_other_file_of_its_folder_as_it_was(self):
        """The writer's temporary file is no name an author's file may hold."""
        source = self.write("main.kfs", "[script]\nSet Variable: A | 1\n")
        output = os.path.join(self.folder.name, "out.kfc")
        kept = self.write("out.kfc.tmp", "the author's own notes")
        before = sorted(os.listdir(self.folder.name))
        self.assertEqual(mkscript.main([source, "-o", output]), 0)
        self.assertEqual(mkscript.read_text(kept), "the author's own notes")
        self.assertEqual(sorted(os.listdir(self.folder.name)), sorted(before + ["out.kfc"]))
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(os.stat(output).st_mode & 0o777, 0o666 & ~mask)

    def test_a_block_digest_takes_the_place_of_the_sources_own(self):
        archive = self.write("Block1.7zip", "block bytes")
        source = self.write("main.kfs", "[values]\nsha256:Block1 = %s\noffline = pw\n" % ("0" * 64))
        output = os.path.join(self.folder.name, "out.kfc")
        self.assertEqual(mkscript.main([source, "-o", output, "--block", "Block1=" + archive]), 0)
        with open(output, "rb") as f:
            lines = f.read().decode("utf-8-sig").split("\r\n")
        recorded = [lines[i + 1] for i, line in enumerate(lines) if line == "sha256:Block1"]
        self.assertEqual(recorded, [mkscript.scramble(mkscript.file_sha256(archive))])
        self.assertIn("offline", lines)
        for wrong in ["Block1", "Block1=" + archive + ".missing"]:
            with self.subTest(block=wrong):
                self.assertEqual(mkscript.main([source, "-o", output + "2", "--block", wrong]), 1)

    def test_the_signer_is_pinned_by_its_certificates_thumbprint_never_by_name(self):
        der = bytes.fromhex("3003020101")  # any DER sequence stands for a certificate here
        pin = hashlib.sha256(der).hexdigest()
        pem = "-----BEGIN CERTIFICATE-----\n%s\n-----END CERTIFICATE-----\n" % base64.b64encode(der).decode()
        source = self.write("main.kfs", "[values]\nvryntfx = %s\n" % ("AB:" * 31 + "CD"))
        output = os.path.join(self.folder.name, "out.kfc")
        for certificate in [self.write("signer.pem", pem), self.write("signer.txt", "")]:
            with open(certificate, "ab") as f:
                f.write(der if certificate.endswith(".txt") else b"")
            self.assertEqual(mkscript.main([source, "-o", output, "--signer", certificate]), 0)
            with open(output, "rb") as f:
                lines = f.read().decode("utf-8-sig").split("\r\n")
            self.assertEqual([lines[i + 1] for i, line in enumerate(lines) if line == "vryntfx"],
                             [mkscript.scramble(pin)])
        self.assertEqual(mkscript.main([source, "-o", output, "--signer", source]), 1)
        for named in ["CN=Kestrel Labs", "Kestrel Labs", "0" * 63]:
            with self.subTest(named=named):
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(self.write("main.kfs", "[values]\nvryntfx = %s\n" % named))
                self.assertIn("main.kfs:2: vryntfx pins the signer by the SHA-256 thumbprint", str(caught.exception))

    def test_nested_includes_and_default_headers(self):
        self.write("inner.kfs", "Install Files: a | b\n  @header\n  @unchecked\n")
        self.write("outer.kfs", "Label: outer\ninclude inner.kfs into INNER\n")
        chunks = self.chunks("[script]\nLabel: main\ninclude outer.kfs\nLabel: end\n")
        self.assertEqual(chunks[13], ["0*0", "*1", "INNER*2", "0*0"])
        self.assertEqual(chunks[9][2:], ["00000002", "2"])

    def test_lines_are_checked_against_the_engines_commands(self):
        cases = [
            ("Instal Files: a\n", 'main.kfs:2: unknown command "Instal Files" (did you mean "Install Files"?)'),
            ("set variable: A | 1\n", 'main.kfs:2: unknown command "set variable" (did you mean "Set Variable"?)'),
            ("Frobnicate\n", 'main.kfs:2: unknown command "Frobnicate"'),
            ("Create Shortcut: App | | $STARTMENU$ | app.exe\nSet Variable: X | TRUE\n",
             'main.kfs:2: "Create Shortcut" takes 9 parameters, this line has 4 (parameter 5 is "arguments")'),
            ("Set Variable: A | 1 | 2\n", 'main.kfs:2: "Set Variable" takes 2 parameters, this line has 3'),
            ("Sleep\n", 'main.kfs:2: "Sleep" takes 1 parameter, this line has 0 (parameter 1 is "milliseconds")'),
            ("End: x\n", 'main.kfs:2: "End" takes 0 parameters, this line has 1'),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(self.write("main.kfs", "[script]\n" + script))
                self.assertEqual(str(caught.exception), os.path.join(self.folder.name, message))

    def test_every_wrong_line_is_reported_with_its_own_file(self):
        self.write("inner.kfs", "Sleep: 1 | 2\n")
        main = self.write("main.kfs", "[script]\nBogus\ninclude inner.kfs\nSleep: 1\n")
        output = os.path.join(self.folder.name, "out.kfc")
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.assertEqual(mkscript.main([main, "-o", output]), 1)
        self.assertEqual(stderr.getvalue().splitlines(), [
            "mkscript: %s:2: unknown command \"Bogus\"" % main,
            "mkscript: %s:1: \"Sleep\" takes 1 parameter, this line has 2" % os.path.join(self.folder.name, "inner.kfs"),
        ])
        self.assertFalse(os.path.exists(output))

    def test_blocks_and_numbers_the_setup_would_refuse(self):
        cases = [
            ("If: A | 0 | 1 | FALSE\nSet Variable: A | 2\n", 'main.kfs:2: "If" has no "End"'),
            ("Set Variable: A | 1\nEnd\n", 'main.kfs:3: "End" closes no block'),
            ("While: A | 0 | 1 | FALSE\nIf: A | 0 | 1 | FALSE\nWend\nEnd\n",
             'main.kfs:4: "Wend" cannot close the "If" of %s:3, which needs "End"'),
            ("Wizard Loop\nDisplay Dialog: a | ACTION | TRUE | | | FALSE\n", 'main.kfs:2: "Wizard Loop" has no "End"'),
            ("If: A | x | 1 | FALSE\nEnd\n", 'main.kfs:2: parameter 2 of "If" ("operator") is a number, not \'x\''),
            ("Sleep: soon\n", 'main.kfs:2: parameter 1 of "Sleep" ("milliseconds") is a number, not \'soon\''),
            ("Sleep:\n", 'main.kfs:2: parameter 1 of "Sleep" ("milliseconds") is a number, not \'\''),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(self.write("main.kfs", "[script]\n" + script))
                main = os.path.join(self.folder.name, "main.kfs")
                self.assertEqual(str(caught.exception), os.path.join(self.folder.name, message.replace("%s", main)))
        fine = ("Set Variable: A | 1\nSet Variable: B | 1\nSet Variable: OP | 1\n"
                "If: A | | 1 | FALSE\nWhile: B | 0 | $OP$ | FALSE\nWend\nElse\nSleep: +20\nEnd\n"
                "Set Variable: A | 1\n  @commented\nEnd\n  @commented\n"
                # An unchecked line opens and closes blocks as the engine reads it.
                "If: A | 0 | 1 | FALSE\n  @unchecked\nEnd\nEnd\n  @unchecked\n")
        mkscript.compile_source(self.write("main.kfs", "[script]\n" + fine))

    def test_a_web_builds_block_line_needs_its_own_block_declared_last(self):
        install = ("Install Files: core\\*.* | | C:\\App | FALSE | FALSE | FALSE | TRUE | | FALSE | FALSE | FALSE | FALSE\n"
                   "  @header\n")
        core, help_ = "Web Media Block: core | http://m/\n", "Web Media Block: help | http://m/\n"
        other = '"Install Files" takes its files from the web media block "core", but the block declared last is "help"'
        cases = [
            (core + help_ + "media core\n" + install + "end media\n", "main.kfs:7: " + other + " (%s:5)"),
            ("media core\n" + install + "end media\n" + core,
             'main.kfs:5: "Install Files" takes its files from the web media block "core", but no "Web Media Block" '
             'line before it declares a block'),
            (help_ + "[plugins]\nKF Plugin\n[script]\nKF Plugin: a\n  @media core\n",
             'main.kfs:8: "KF Plugin" takes its files from the web media block "core", but the block declared last '
             'is "help" (%s:4)'),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(self.write("main.kfs", "[product]\nbuild-mode = 2\n[script]\n" + script))
                main = os.path.join(self.folder.name, "main.kfs")
                self.assertTrue(str(caught.exception).startswith(os.path.join(self.folder.name, message.replace("%s", main))),
                                str(caught.exception))
        fine = [
            help_ + core + "media core\n" + install + "Apply Changes: TRUE | R | FALSE | FALSE\nend media\n",
            "Web Media Block: CORE | http://m/\nmedia core\n" + install + "end media\n",
            # A name the run expands is not judged; the offline block lies beside the setup.
            "Web Media Block: $BLOCK$ | http://m/\nmedia core\n" + install + "end media\nmedia OFFLINE\n" + install,
            help_ + "media core\n" + install + "  @unchecked\n" + install + "  @commented\nend media\n",
        ]
        for script in fine:
            with self.subTest(script=script):
                mkscript.compile_source(self.write("main.kfs", "[product]\nbuild-mode = 2\n[script]\n"
                                                   "Set Variable: BLOCK | core\n" + script))
        # Only a web build downloads its blocks.
        mkscript.compile_source(self.write("main.kfs", "[script]\n" + help_ + "media core\n" + install))

    def test_an_install_command_without_its_header_is_refused_on_the_windows_installer_road(self):
        """The setup records such a line for Windows Installer by its header
        and ends with 11 without one; the native engine needs none."""
        registry = "Write Registry: | 2 | Software\\Osprey | Folder | $TARGETDIR$ | TRUE | FALSE\n"
        refused = ('main.kfs:%d: "%s" runs on the Windows Installer road (nothing sets NATIVE_ENGINE to '
                   'TRUE), where it needs a header: the setup would end with exit code 11')
        cases = [
            ("", registry, (2, "Write Registry")),
            ("Set Variable: NATIVE_ENGINE | FALSE\n", registry, (3, "Write Registry")),
            ("Set Variable: NATIVE_ENGINE | true\n", registry, None),
            ("Set Variable: MODE | TRUE\nSet Variable: NATIVE_ENGINE | $MODE$\n", registry, None),
            ("Set Variable: NATIVE_ENGINE | TRUE\nSet Variable: NATIVE_ENGINE | FALSE\n", registry, None),
            ("", registry + "  @header\n", None),
            ("", "Advertised Shortcut: App | | $STARTMENU$ | app.exe | | | | 0 | 0 | Menu\n", (2, "Advertised Shortcut")),
        ]
        for head, line, refused_at in cases:
            with self.subTest(head=head, line=line):
                path = self.write("main.kfs", "[script]\n" + head + line)
                if refused_at is None:
                    mkscript.compile_source(path)
                    continue
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(path)
                self.assertTrue(str(caught.exception).startswith(
                    os.path.join(self.folder.name, refused % refused_at)), str(caught.exception))

    def test_variables_that_nothing_sets_are_warned_at_their_line(self):
        os.makedirs(os.path.join(self.folder.name, "forms"))
        self.write("forms/folder.txt", "object F: TPoolTemplate\n  object E: TEdit\n    Hint = 'PAGEDIR'\n  end\nend\n")
        self.write("inner.kfs", "Return from Include Script: done\n")
        source = ("[command-line]\nFROMCMD\n[script]\n"
                  "Install Files: | | $TARGETDIRR$\\docs | FALSE | FALSE | FALSE | TRUE | | FALSE | FALSE | FALSE | FALSE\n"
                  "  @header\n"
                  "Set Variable: MINE$VRYN$VRYN$TRUE | $TEMPDIR$\n"
                  "Get Folder Location: PROGS | 14 | FALSE\n"
                  "include inner.kfs into INNER\n"
                  "Write to Text File: $MINE$$PROGS$$PAGEDIR$$FROMCMD$$INNER$.txt | $NOPE$ and $NOPE$, 5$ | FALSE\n"
                  "If: $LIMIT$ > 1 | 5 | | FALSE\nEnd\n")
        warnings = []
        mkscript.compile_source(self.write("main.kfs", source), warnings=warnings)
        main = os.path.join(self.folder.name, "main.kfs")
        self.assertEqual(warnings, [
            "%s:4: warning: $TARGETDIRR$ names a variable that nothing sets (did you mean $TARGETDIR$?)" % main,
            "%s:9: warning: $NOPE$ names a variable that nothing sets" % main,
            "%s:10: warning: $LIMIT$ names a variable that nothing sets" % main,
        ])
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.assertEqual(mkscript.main([main, "-o", os.path.join(self.folder.name, "out.kfc")]), 0)
        self.assertEqual(stderr.getvalue().splitlines(), ["mkscript: " + warning for warning in warnings])

    def test_a_condition_on_a_variable_no_earlier_line_sets_is_refused(self):
        """The setup's validation runs before the command line and the pages
        set anything: a condition needs a line that sets its variable first,
        whatever the command line or a page would give it."""
        os.makedirs(os.path.join(self.folder.name, "forms"))
        self.write("forms/folder.txt", "object F: TPoolTemplate\n  object E: TEdit\n    Hint = 'PAGEDIR'\n  end\nend\n")
        head = "[command-line]\nOPT\n[script]\n"
        refused = 'parameter %d of "%s" reads %s, which no line before it sets: the setup ends with 314 ' \
                  '("Variable not defined: %s"); a value from the command line or a page needs a line that sets ' \
                  'the variable first (Set Variable: %s | default)'
        cases = [
            ("If: OPT | 0 | yes | FALSE\nEnd\n", "main.kfs:4: " + refused % (1, "If", "OPT", "OPT", "OPT")),
            ("Display Dialog: folder | ACTION | TRUE | | | FALSE\nIf: $PAGEDIR$ | 0 | x | FALSE\nEnd\n",
             "main.kfs:5: " + refused % (1, "If", "$PAGEDIR$", "$PAGEDIR$", "PAGEDIR")),
            ("Set Variable: A | 1\nIf: A | 0 | $B$ | FALSE\nEnd\n", "main.kfs:5: " + refused % (3, "If", "$B$", "$B$", "B")),
            ("Set Variable: A | 1\nWhile: B | 0 | 1 | FALSE\nSet Variable: B | 2\nWend\n",
             "main.kfs:5: " + refused % (1, "While", "B", "B", "B")),
            ("Convert Case: NAME | TRUE\n", "main.kfs:4: " + refused % (1, "Convert Case", "NAME", "NAME", "NAME")),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                with self.assertRaises(mkscript.SourceError) as caught:
                    mkscript.compile_source(self.write("main.kfs", head + script))
                self.assertEqual(str(caught.exception), os.path.join(self.folder.name, message))
        # A default set first lets a value from the command line through; a
        # kept variable counts as set from the first line on.
        mkscript.compile_source(self.write("main.kfs", head + "Set Variable: OPT | no\nIf: OPT | 0 | yes | FALSE\n"
                                           "End\nIf: KEPT | 0 | 1 | FALSE\nEnd\n"
                                           "Set Variable: KEPT$VRYN$VRYN$TRUE | 1\n"))

    def test_a_script_line_number_maps_to_its_source_line(self):
        self.write("inner.kfs", "; inner\nLabel: inner\n")
        main = self.write("main.kfs", "[script]\n; first\nLabel: one\ninclude inner.kfs\n\nLabel: three\n")
        for number, where in [(1, "main.kfs:3: Label"), (2, "inner.kfs:2: Label"), (3, "main.kfs:6: Label")]:
            with self.subTest(number=number):
                stdout = io.StringIO()
                with contextlib.redirect_stdout(stdout):
                    self.assertEqual(mkscript.main([main, "--line", str(number)]), 0)
                self.assertEqual(stdout.getvalue(), os.path.join(self.folder.name, where) + "\n")
        with contextlib.redirect_stderr(io.StringIO()):
            self.assertEqual(mkscript.main([main, "--line", "4"]), 1)

    def test_plugin_commands_and_unchecked_lines_pass(self):
        source = ("[plugins]\nMy Plugin Command\n[script]\nmy plugin command: a | b | c\n"
                  "Display Dialog: page\n  @unchecked\nBreak\n")
        chunks = self.chunks(source)
        self.assertEqual(chunks[0], ["my plugin command", "Display Dialog", "Break"])


if __name__ == "__main__":
    unittest.main()
