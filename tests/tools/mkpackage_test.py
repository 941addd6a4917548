"""The package assembler: what each part of a package source becomes. The
packages themselves run under Wine in tests/engine (SetupRunTest)."""
import contextlib
import importlib.machinery
import io
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(__file__), "..", "..", "tools")
sys.path.insert(0, TOOLS)
loader = importlib.machinery.SourceFileLoader("mkpackage", os.path.join(TOOLS, "mkpackage"))
spec = importlib.util.spec_from_loader("mkpackage", loader)
mkpackage = importlib.util.module_from_spec(spec)
loader.exec_module(mkpackage)

FORM = "object Welcome: TPoolTemplate\n  Caption = 'Welcome'\nend\n"
# A Windows Installer package of one file, with further rows.
WIX_SOURCE = """<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{0B5E1D2A-7777-4A6B-9C3D-000000000001}" Name="Osprey" Language="1033" Version="1.0.0.0"
           Manufacturer="Kestrel Labs" UpgradeCode="{0B5E1D2A-7777-4A6B-9C3D-000000000002}">
    <Package InstallerVersion="200" Compressed="yes"/>
    <Media Id="1" Cabinet="app.cab" EmbedCab="yes"/>
    %s
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Component Id="Readme" Guid="{0B5E1D2A-7777-4A6B-9C3D-000000000003}">
        <File Id="ReadmeFile" Name="readme.txt" Source="readme.txt" KeyPath="yes"/>
      </Component>
    </Directory>
    <Feature Id="All" Level="1"><ComponentRef Id="Readme"/></Feature>
  </Product>
</Wix>
"""


class MkpackageTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = folder.name
        self.stub = self.write("build/stub.exe", b"MZ stub bytes")
        self.library = self.write("build/zov.lib", b"MZ library bytes")

    def write(self, name, data):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)
        return path

    def read(self, name):
        with open(os.path.join(self.root, name), "rb") as f:
            return f.read()

    def assemble(self):
        mkpackage.assemble(os.path.join(self.root, "src"), os.path.join(self.root, "out"), self.stub, self.library)

    def members(self, name):
        listing = subprocess.run(["7zz", "l", "-ba", "-slt", os.path.join(self.root, "out", name)],
                                 capture_output=True, text=True, check=True).stdout
        return sorted(line[7:] for line in listing.splitlines() if line.startswith("Path = "))

    def test_every_part_of_the_source(self):
        self.write("src/package.ini", "[package]\nname = demo ; the base name\n")
        self.write("src/setup.kfs", "[product]\ntitle = Demo\n[script]\nSet Variable: A | 1\n")
        self.write("src/support/readme.txt", "read me")
        self.write("src/support/docs/.hidden", "hidden too")
        self.write("src/forms/welcome.txt", FORM)
        self.write("src/forms/welcome.dfm.zovf", "rules")
        self.write("src/lang.loc", "language file")
        self.write("src/installer.msi", "msi")
        self.write("src/installer.msp", "msp")
        self.write("src/data/media/block.7zip", "data")
        self.write("src/setup.bmp", "BM")
        self.assemble()

        exe = self.read("out/demo.exe")
        compiled, _ = mkpackage.mkscript.compile_source(os.path.join(self.root, "src", "setup.kfs"))
        self.assertEqual(exe, b"MZ stub bytes" + compiled)
        self.assertEqual(self.read("out/zov.lib"), b"MZ library bytes" + b"language file")
        self.assertEqual(self.members("demo.res"),
                         ["docs", "docs/.hidden", "readme.txt", "welcome.dfm", "welcome.dfm.zovf"])
        self.assertEqual(self.read("out/demo.msi"), b"msi")
        self.assertEqual(self.read("out/demo.msp"), b"msp")
        self.assertEqual(self.read("out/data/media/block.7zip"), b"data")
        self.assertEqual(self.read("out/setup.bmp"), b"BM")

    def test_an_empty_source_gives_the_bare_stub_and_an_empty_payload(self):
        os.makedirs(os.path.join(self.root, "src"))
        self.assemble()
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "out"))), ["setup.exe", "setup.res", "zov.lib"])
        self.assertEqual(self.read("out/setup.exe"), b"MZ stub bytes")
        self.assertEqual(self.members("setup.res"), [])

    def test_web_media_blocks_are_packed_and_their_digests_recorded(self):
        self.write("src/setup.kfs", "[product]\nbuild-mode = 2\n[values]\nsha256:Block1 = %s\n" % ("0" * 64))
        self.write("src/blocks/Block1/0000000A/1/a.txt", "web block file")
        self.write("src/blocks/Block2/b.txt", "second block")
        self.assemble()

        self.assertEqual(self.members("blocks/Block1.7zip"),
                         ["Block1", "Block1/0000000A", "Block1/0000000A/1", "Block1/0000000A/1/a.txt"])
        self.assertEqual(self.members("blocks/Block2.7zip"), ["Block2", "Block2/b.txt"])
        script = self.read("out/setup.exe")[len(b"MZ stub bytes"):].decode("utf-8-sig").split("\r\n")
        for block in ["Block1", "Block2"]:
            digest = mkpackage.mkscript.file_sha256(os.path.join(self.root, "out", "blocks", block + ".7zip"))
            recorded = [script[i + 1] for i, line in enumerate(script) if line == "sha256:" + block]
            self.assertEqual(recorded, [mkpackage.mkscript.scramble(digest)], block)

    def test_errors_are_reported_and_write_no_executable(self):
        cases = [
            ("src/package.ini", "[package]\nname = a/b\n", "invalid package name"),
            ("src/package.ini", "[package]\nname = a\n  b\n", "invalid package name 'a\\\\nb'"),
            ("src/package.ini", "[package]\nname\n", r"package.ini:2: not a NAME = VALUE line"),
            ("src/package.ini", "[package]\nname = a\nname = b\n", r"package.ini:3: name is given twice in \[package\]"),
            ("src/setup.kfs", "[bogus]\n", "unknown section"),
            ("src/forms/bad.txt", "object X\n", ""),
            ("src/forms/cut.txt", "object Page: TPoolTemplate\n  object B: TButton\n  end\n",
             r"cut.txt:3: the file ends without the 'end' of the object Page: TPoolTemplate of line 1"),
        ]
        for name, text, message in cases:
            with self.subTest(name=name):
                self.write(name, text)
                with self.assertRaisesRegex(Exception, message):
                    self.assemble()
                os.remove(os.path.join(self.root, name))
        self.assertFalse(os.path.exists(os.path.join(self.root, "out", "setup.exe")))
        os.remove(self.library)
        with self.assertRaisesRegex(mkpackage.PackageError, "not built"):
            self.assemble()

    def test_a_second_build_into_the_same_folder_keeps_nothing_the_source_dropped(self):
        optional = {"setup.bmp": "setup.bmp", "installer.msi": "setup.msi", "installer.msp": "setup.msp",
                    "data/app/a.txt": "data/app/a.txt", "blocks/core/a.txt": "blocks/core.7zip"}
        for name in optional:
            self.write("src/" + name, "first build")
        self.assemble()
        for built in optional.values():
            self.assertTrue(os.path.exists(os.path.join(self.root, "out", built)), built)
        for name in ["setup.bmp", "installer.msi", "installer.msp"]:
            os.remove(self.source(name))
        for folder in ["data", "blocks"]:
            shutil.rmtree(self.source(folder))
        self.write("src/data/app/b.txt", "second build")
        self.assemble()
        out = os.path.join(self.root, "out")
        self.assertEqual(sorted(os.path.relpath(os.path.join(d, f), out) for d, _, files in os.walk(out) for f in files),
                         [os.path.join("data", "app", "b.txt"), "setup.exe", "setup.res", "zov.lib"])

    def test_a_second_build_under_another_name_leaves_no_setup_of_the_first(self):
        self.write("src/installer.msi", "msi")
        self.write("out/notes.txt", "the author's")
        self.assemble()
        self.write("src/package.ini", "[package]\nname = osprey\n")
        self.assemble()
        out = os.path.join(self.root, "out")
        self.assertEqual(sorted(os.listdir(out)), ["notes.txt", "osprey.exe", "osprey.msi", "osprey.res", "zov.lib"])

    def test_a_package_folder_at_in_or_around_its_source_is_refused_before_anything_is_touched(self):
        self.write("src/setup.kfs", "[script]\nSet Variable: A | 1\n")
        self.write("src/data/app/a.txt", "payload")
        self.write("src/blocks/core/b.txt", "block")
        before = self.tree("src")
        for out, where in [("src", "is"), ("src/data", "lies in"), ("src/sub/out", "lies in"), (".", "holds"),
                           ("src/../src", "is")]:
            with self.subTest(out=out), contextlib.redirect_stderr(io.StringIO()) as errors:
                args = [self.source(""), os.path.join(self.root, out), "--stub", self.stub, "--library", self.library]
                self.assertEqual(mkpackage.main(args), 1)
                self.assertIn("%s the package source folder" % where, errors.getvalue())
                self.assertEqual(self.tree("src"), before)
                self.assertFalse(os.path.exists(self.source("sub")))

    def test_a_package_folders_links_into_the_source_are_replaced_never_written_through(self):
        self.write("src/installer.msi", "msi")
        self.write("src/data/app/a.txt", "payload")
        self.write("src/blocks/core/b.txt", "block")
        before = self.tree("src")
        os.makedirs(os.path.join(self.root, "out"))
        for entry, target in [("data", "src/data"), ("blocks", "src/blocks"), ("setup.msi", "src/data/app/a.txt"),
                              ("setup.res", "src/data/app")]:
            os.symlink(os.path.join(self.root, target), os.path.join(self.root, "out", entry))
        self.assemble()
        self.assertEqual(self.tree("src"), before)
        out = os.path.join(self.root, "out")
        self.assertFalse(any(os.path.islink(os.path.join(out, entry)) for entry in os.listdir(out)))
        self.assertEqual(self.read("out/setup.msi"), b"msi")
        self.assertEqual(self.read("out/data/app/a.txt"), b"payload")
        self.assertEqual(sorted(os.listdir(os.path.join(out, "blocks"))), ["core.7zip"])

    def test_what_the_build_reads_from_its_package_folder_is_refused_before_anything_is_touched(self):
        self.write("src/setup.kfs", "[script]\nSet Variable: A | 1\n")
        self.write("src/data/app/a.txt", "payload")
        self.assemble()
        os.rename(self.source("data"), os.path.join(self.root, "data"))
        before = self.tree("out")
        out = os.path.join(self.root, "out")
        for stub, library, link in [("out/setup.exe", "build/zov.lib", None), ("build/stub.exe", "out/zov.lib", None),
                                    ("build/stub.exe", "build/zov.lib", "out/data")]:
            with self.subTest(stub=stub, library=library, link=link), \
                    contextlib.redirect_stderr(io.StringIO()) as errors:
                if link:
                    os.symlink(os.path.join(self.root, link), self.source("data"))
                args = [self.source(""), out, "--stub", os.path.join(self.root, stub),
                        "--library", os.path.join(self.root, library)]
                self.assertEqual(mkpackage.main(args), 1)
                self.assertIn("lies in the package folder", errors.getvalue())
                self.assertEqual(self.tree("out"), before)
                if link:
                    os.remove(self.source("data"))

    def test_a_link_into_the_package_folder_at_any_depth_of_the_source_is_refused_before_anything_is_touched(self):
        self.write("src/setup.kfs", "[script]\nSet Variable: A | 1\n")
        self.write("src/data/Demo/small.txt", "small")
        self.write("src/support/readme.txt", "read me")
        self.write("elsewhere/deep/x.txt", "kept")
        self.assemble()
        self.write("out/data/Demo/Big", "the author's only copy")
        out = os.path.join(self.root, "out")
        before = self.tree("out")
        # A link into OUT straight below the source's parts, deeper, through
        # a folder that a link outside the source leads to; and a link back
        # up the source, which a copy would follow without end.
        into, back = "lies in the package folder %s" % out, "leads back to a folder it lies in"
        cases = [("src/data/Demo/Big", "out/data/Demo/Big", into), ("src/support/docs/big", "out/data/Demo/Big", into),
                 ("src/forms/deep/er/page", "out/data", into), ("elsewhere/deep/Big", "out/data/Demo/Big", into),
                 ("src/data/Demo/loop", "src/data", back), ("elsewhere/deep/up", "src", back)]
        os.symlink(os.path.join(self.root, "elsewhere"), self.source("data/outside"))
        for link, target, refusal in cases:
            with self.subTest(link=link), contextlib.redirect_stderr(io.StringIO()) as errors:
                os.makedirs(os.path.dirname(os.path.join(self.root, link)), exist_ok=True)
                os.symlink(os.path.join(self.root, target), os.path.join(self.root, link))
                args = [self.source(""), out, "--stub", self.stub, "--library", self.library]
                self.assertEqual(mkpackage.main(args), 1)
                self.assertIn(refusal, errors.getvalue())
                self.assertEqual(self.tree("out"), before)
                os.remove(os.path.join(self.root, link))
        # A link to a folder outside is read through.
        os.remove(os.path.join(self.root, "out/data/Demo/Big"))
        self.assemble()
        self.assertEqual(self.read("out/data/outside/deep/x.txt"), b"kept")

    def test_a_file_the_script_includes_from_the_package_folder_is_refused_before_anything_is_touched(self):
        self.write("src/setup.kfs", "[script]\nSet Variable: A | 1\n")
        self.write("src/data/Demo/small.txt", "small")
        self.assemble()
        self.write("out/data/lines.kfs", "Set Variable: B | 2\n")
        self.write("src/setup.kfs", "[script]\ninclude ../out/data/lines.kfs\n")
        out = os.path.join(self.root, "out")
        before = self.tree("out")
        with contextlib.redirect_stderr(io.StringIO()) as errors:
            args = [self.source(""), out, "--stub", self.stub, "--library", self.library]
            self.assertEqual(mkpackage.main(args), 1)
        self.assertIn("lies in the package folder %s" % out, errors.getvalue())
        self.assertEqual(self.tree("out"), before)

    def test_a_data_link_a_copy_cannot_follow_fails_the_build_and_leaves_the_last_package(self):
        self.write("src/setup.kfs", "[script]\nSet Variable: A | 1\n")
        self.write("src/data/Demo/small.txt", "small")
        self.assemble()
        out = os.path.join(self.root, "out")
        before = self.tree("out")
        self.write("src/setup.kfs", "[script]\nSet Variable: A | 2\n")
        # Two links that lead to each other, and one that leads nowhere.
        cases = [[("src/data/Demo/l1", "l2"), ("src/data/Demo/l2", "l1")], [("src/data/Demo/gone", "nothing")]]
        for links in cases:
            with self.subTest(links=links), contextlib.redirect_stderr(io.StringIO()):
                for link, target in links:
                    os.symlink(target, os.path.join(self.root, link))
                args = [self.source(""), out, "--stub", self.stub, "--library", self.library]
                self.assertEqual(mkpackage.main(args), 1)
                self.assertEqual(self.tree("out"), before)
                for link, _ in links:
                    os.remove(os.path.join(self.root, link))
        self.assemble()
        self.assertEqual(self.read("out/data/Demo/small.txt"), b"small")

    def tree(self, name):
        top = os.path.join(self.root, name)
        return {os.path.relpath(os.path.join(d, f), top): mkpackage.read_bytes(os.path.join(d, f))
                for d, _, files in os.walk(top) for f in files}

    def test_what_the_setup_would_refuse_is_named_by_file_and_line(self):
        self.write("src/setup.kfs", "[payload-headers]\n0000000A | App\\a.txt\n0000000A | App\\gone.txt\n[script]\n"
                   "Display Dialog: welcome | ACTION | TRUE | | | FALSE\nDisplay Dialog: finish | ACTION | TRUE | | | FALSE\n"
                   "Display Dialog: $PAGE$ | ACTION | TRUE | | | FALSE\n")
        self.write("src/data/app/A.TXT", "a")
        self.write("src/forms/welcome.txt", FORM)
        src = os.path.join(self.root, "src")
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.assertEqual(mkpackage.main([src, os.path.join(self.root, "out"), "--stub", self.stub,
                                             "--library", self.library]), 1)
        self.assertEqual(stderr.getvalue().splitlines(), [
            "mkpackage: %s:3: App\\gone.txt is in neither data/ nor blocks/ of the package source" % self.source("setup.kfs"),
            "mkpackage: %s: the page welcome has no rules file welcome.dfm.zovf in forms/" % self.source("forms/welcome.txt"),
            "mkpackage: %s:6: the page finish has no form forms/finish.txt" % self.source("setup.kfs"),
        ])
        self.assertFalse(os.path.exists(os.path.join(self.root, "out")))

        # A package broken on purpose, for a test of the setup's own errors.
        self.write("src/package.ini", "[package]\ncheck = false\n")
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.assemble()
        self.assertTrue(os.path.exists(os.path.join(self.root, "out", "setup.exe")))
        self.assertEqual(stderr.getvalue().splitlines(), [
            "mkpackage: %s:7: warning: $PAGE$ names a variable that nothing sets" % self.source("setup.kfs")])

    def test_a_web_build_that_declares_both_blocks_at_the_top_is_refused_at_the_line(self):
        self.write("src/setup.kfs", "[product]\nbuild-mode = 2\n[payload-headers]\n0000000A | core\\App.exe\n[script]\n"
                   "Web Media Block: core | http://mirror/\nWeb Media Block: help | http://mirror/\nmedia core\n"
                   "Install Files: core\\*.* | | C:\\App | FALSE | FALSE | FALSE | TRUE | | FALSE | FALSE | FALSE | FALSE\n"
                   "  @header 0000000A\nend media\n")
        self.write("src/blocks/core/App.exe", "core")
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.assertEqual(mkpackage.main([self.source(""), os.path.join(self.root, "out"), "--stub", self.stub,
                                             "--library", self.library]), 1)
        self.assertIn('mkpackage: %s:9: "Install Files" takes its files from the web media block "core", but the '
                      'block declared last is "help" (%s:7)' % (self.source("setup.kfs"), self.source("setup.kfs")),
                      stderr.getvalue())
        self.assertFalse(os.path.exists(os.path.join(self.root, "out")))

    def refusal(self):
        """What mkpackage says of the source, which it refuses."""
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            self.assertEqual(mkpackage.main([self.source(""), os.path.join(self.root, "out"), "--stub", self.stub,
                                             "--library", self.library]), 1)
        self.assertFalse(os.path.exists(os.path.join(self.root, "out")))
        return stderr.getvalue()

    def test_a_package_beside_a_native_engine_setup_is_refused_at_the_line_that_chooses_the_road(self):
        self.write("src/installer.msi", "msi")
        self.write("src/setup.kfs", "[script]\nSet Variable: NATIVE_ENGINE | TRUE\n")
        self.assertIn("mkpackage: %s:2: the native engine installs this setup (NATIVE_ENGINE is TRUE wherever it is "
                      "set), so %s would be copied beside it and never run" % (self.source("setup.kfs"),
                                                                                self.source("installer.msi")),
                      self.refusal())
        # "Remove Assemblies" reads the package's assemblies; a road the run
        # chooses is not judged.
        for script in ["Set Variable: NATIVE_ENGINE | TRUE\nRemove Assemblies\n",
                       "Set Variable: NATIVE_ENGINE | TRUE\nSet Variable: NATIVE_ENGINE | FALSE\n"]:
            with self.subTest(script=script):
                self.write("src/setup.kfs", "[script]\n" + script)
                self.assemble()

    @unittest.skipUnless(shutil.which("wixl") and shutil.which("msiinfo"), "needs Debian's msitools")
    def test_reading_the_package_leaves_nothing_in_the_current_folder(self):
        # msiinfo writes the streams of a table it exports (Binary, Icon)
        # into the folder it runs in.
        self.write("src/setup.kfs", "[script]\nSet Variable: TARGETDIR | C:\\Apps\nWrite Registry: | 2 | Software\\Osprey "
                   "| Folder | $TARGETDIR$ | TRUE | FALSE\n  @header 0000000A\n")
        self.write("pkg/readme.txt", "read me")
        self.write("pkg/package.wxs", WIX_SOURCE % '<Property Id="A0000000A" Value="FALSE"/>'
                   '<Binary Id="Picture" SourceFile="readme.txt"/>')
        subprocess.run(["wixl", "-o", self.source("installer.msi"), os.path.join(self.root, "pkg", "package.wxs")],
                       check=True)
        here = os.path.join(self.root, "here")
        os.mkdir(here)
        previous = os.getcwd()
        os.chdir(here)
        try:
            self.assemble()
        finally:
            os.chdir(previous)
        self.assertEqual(os.listdir(here), [])

    @unittest.skipUnless(shutil.which("wixl") and shutil.which("msiinfo"), "needs Debian's msitools")
    def test_an_install_command_the_package_does_not_read_is_refused_on_the_windows_installer_road(self):
        registry = "Write Registry: | 2 | Software\\Osprey | Folder | $TARGETDIR$ | TRUE | FALSE\n  @header 0000000A\n"
        self.write("src/setup.kfs", "[script]\nSet Variable: TARGETDIR | C:\\Apps\n" + registry)
        self.write("pkg/readme.txt", "read me")
        for rows, refused in [("", True), ('<Property Id="A0000000A" Value="FALSE"/>', False)]:
            with self.subTest(rows=rows):
                self.write("pkg/package.wxs", WIX_SOURCE % rows)
                subprocess.run(["wixl", "-o", self.source("installer.msi"), os.path.join(self.root, "pkg", "package.wxs")],
                               check=True)
                if not refused:
                    self.assemble()
                    continue
                self.assertIn('mkpackage: %s:3: "Write Registry" reaches Windows Installer only as the properties '
                              'A0000000A and P0000000A_<n>, which no row of %s reads: it would change nothing; write a '
                              'RegistryValue into the package instead' % (self.source("setup.kfs"),
                                                                          self.source("installer.msi")),
                              self.refusal())

    def source(self, name):
        return os.path.join(self.root, "src", name)

    def test_a_source_folder_that_is_not_there_fails_with_exit_code_1(self):
        missing = os.path.join(self.root, "no-such-source")
        out = os.path.join(self.root, "out")
        args = [missing, out, "--stub", self.stub, "--library", self.library]
        self.assertEqual(mkpackage.main(args), 1)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
