"""The source rules catch each kind of call they keep to its gate, however
it is written: each case plants a call in a copy of a source file, in its
place in a tree of its own, outside the files that may make the call, and
the rules must name that file and line. What only looks like a call (in a
comment, in a literal, a member of another object) passes. That the
sources themselves keep the rules is the source_rules test."""
import pathlib
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import check_source_rules  # noqa: E402

ROOT = HERE.parent
RUN_END = "interpreter/RunEnd.cpp"
VIEWER = "html/DocumentImages.cpp"
PLUGIN_LOADER = "workers/PluginRunner.cpp"

# (file, planted code, the line of the fault within it[, the files copied
# beside it, which make the helper it calls])
CAUGHT = {
    "RemoveDirectoryW": (RUN_END, "RemoveDirectoryW(folder.c_str());", 1),
    "DeleteFileW": (RUN_END, "DeleteFileW(file.c_str());", 1),
    "std::filesystem::remove_all": (RUN_END, "std::filesystem::remove_all(folder);", 1),
    "a delayed delete": (RUN_END, "MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);", 1),
    "a tree deletion": (RUN_END, "EmptyFolder(folder);", 1),
    "a call split over two lines": (RUN_END, "bool gone =\n    DeleteFileW\n        (file.c_str());", 2),
    "a call after a string holding //": (RUN_END, 'AppendLogLine(L"http://host/"); DeleteFileW(file.c_str());', 1),
    "a call after a raw string": (RUN_END, 'auto text = LR"x(")x"; DeleteFileW(file.c_str());', 1),
    "a call after a digit separator": (RUN_END, "int n = 1'000; DeleteFileW(file.c_str());", 1),
    "a call after a comment ended on its line": (RUN_END, "/* gone */ DeleteFileW(file.c_str());", 1),
    "ShellExecuteW in the viewer": (VIEWER, "ShellExecuteW(nullptr, L\"open\", url.c_str(), nullptr, nullptr, 0);", 1),
    "URLDownloadToFileW in the viewer": (VIEWER, "URLDownloadToFileW(nullptr, url.c_str(), file, 0, nullptr);", 1),
    "SHGetFileInfoW in the viewer": (VIEWER, "SHGetFileInfoW(name.c_str(), 0, &info, sizeof info, 0);", 1),
    "CopyFileW in the viewer": (VIEWER, "CopyFileW(from.c_str(), to.c_str(), FALSE);", 1),
    "DrawTextW in the viewer": (VIEWER, "DrawTextW(dc, text.c_str(), -1, &rect, DT_WORDBREAK);", 1),
    "ExtTextOutW in the viewer": (VIEWER, "ExtTextOutW(dc, 0, 0, 0, nullptr, text.c_str(), 4, nullptr);", 1),
    "LoadLibraryExW without flags": (RUN_END, "HMODULE m = LoadLibraryExW(name, nullptr, 0);", 1),
    "LoadLibraryExW without flags in a loader": (PLUGIN_LOADER, "LoadLibraryExW(\n    name, nullptr, 0);", 1),
    "a plain LoadLibraryW": (RUN_END, "LoadLibraryW(name);", 1),
    "a thread_local string": (RUN_END, "thread_local std::string text;", 1),
    "a thread_local of a class of the project's": (RUN_END, "struct TNamed { std::wstring name; };\n"
                                                            "thread_local TNamed named;", 2),
    # Of each kind, what its best-known names leave out.
    "a deletion by a handle's disposition": (
        RUN_END, "SetFileInformationByHandle(file, FileDispositionInfoEx, &info, sizeof info);", 1),
    "a handle's information of a class worked out at run time": (
        RUN_END, "SetFileInformationByHandle(file, infoClass, &info, size);", 1),
    "a file deleted when its handle closes": (
        RUN_END, "HANDLE h = CreateFileW(name, DELETE, 0, nullptr, OPEN_EXISTING,\n"
                 "                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);", 2),
    "NtSetInformationFile looked up at run time": (
        RUN_END, 'auto set = GetProcAddress(ntdll, "NtSetInformationFile");', 1),
    "the shell's file operation": (
        RUN_END, "CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&operation));", 1),
    "a copy over an existing target": (RUN_END, "CopyFileW(from.c_str(), to.c_str(), FALSE);", 1),
    "CopyFileExW that may replace": (
        RUN_END, "CopyFileExW(from, to, nullptr, nullptr, nullptr, COPY_FILE_RESTARTABLE);", 1),
    "a standard copy that overwrites": (
        RUN_END, "std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);", 1),
    "the engine's own deletion by handle": (RUN_END, "DeleteOpenFile(file.Get());", 1),
    "an in-process server of a class named at run time": (
        RUN_END, "CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object));", 1),
    "CoLoadLibrary": (RUN_END, "HINSTANCE m = CoLoadLibrary(name, TRUE);", 1),
    "LoadLibraryW looked up at run time": (RUN_END, 'auto load = GetProcAddress(kernel, "LoadLibraryW");', 1),
    "a shell item from a document's name in the viewer": (
        VIEWER, "SHCreateItemFromParsingName(name.c_str(), nullptr, IID_PPV_ARGS(&item));", 1),
    "PathFileExistsW in the viewer": (VIEWER, "bool there = PathFileExistsW(name.c_str());", 1),
    "a moniker from a document's name in the viewer": (
        VIEWER, "MkParseDisplayName(context, name.c_str(), &eaten, &moniker);", 1),
    "a file object's Load in the viewer": (VIEWER, "ComPtr<IPersistFile> file;", 1),
    "a picture by its path in the viewer": (VIEWER, "OleLoadPicturePath(name, nullptr, 0, 0, IID_IPicture, &p);", 1),
    "a font file in the viewer": (VIEWER, "AddFontResourceExW(name.c_str(), FR_PRIVATE, nullptr);", 1),
    "DrawStateW in the viewer": (VIEWER, "DrawStateW(dc, nullptr, nullptr, text, 0, 0, 0, 0, 0, DST_TEXT);", 1),
    "ScriptStringOut in the viewer": (VIEWER, "ScriptStringOut(analysis, 0, 0, 0, nullptr, 0, 0, FALSE);", 1),
    "a canvas's text drawing in the viewer": (VIEWER, "canvas.TextOut(0, 0, text);", 1),
    "DrawThemeTextEx looked up in the viewer": (
        VIEWER, 'auto draw = SystemFunction<Draw>(L"uxtheme.dll", "DrawThemeTextEx");', 1),
    # Of each kind, the spellings that a list of names leaves out.
    "the C library's remove": (RUN_END, "remove(path.c_str());", 1),
    "the C library's rename by std": (RUN_END, "std::rename(from.c_str(), to.c_str());", 1),
    "filesystem's remove with its error": (RUN_END, "std::filesystem::remove(file, error);", 1),
    "remove_all through a namespace alias": (RUN_END, "namespace fs = std::filesystem;\nfs::remove_all(folder);", 2),
    "remove after a using-declaration": (RUN_END, "using std::filesystem::remove;\nremove(file);", 2),
    "rename after a using-directive": (RUN_END, "using namespace std::filesystem;\nrename(from, to, error);", 2),
    "a hard link by name": (RUN_END, "CreateHardLinkW(link.c_str(), target.c_str(), nullptr);", 1),
    "a symbolic link by name": (RUN_END, "CreateSymbolicLinkW(link.c_str(), target.c_str(), 0);", 1),
    "a standard symbolic link": (RUN_END, "std::filesystem::create_directory_symlink(target, link);", 1),
    "a junction's reparse point": (
        RUN_END, "DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, size, nullptr, 0, &got, nullptr);", 1),
    "the archive library's rewrite through its object": (
        RUN_END, "TheArchiveLibrary().DeleteFromArchive(archive, 1, members, 0, 0, 0, password, nullptr, p, q);", 1),
    "a locked file's deletion exported from an exempt file": (
        RUN_END, "DeleteOrRenameLockedFile(path, true, moved);", 1,
        ("engine/records/RestartFiles.cpp", "engine/records/RestartFiles.h")),
    "a folder moved by a helper that calls a deleting helper of its file": (
        RUN_END, "MoveOrCopyFolderTree(from, to, true);", 1,
        ("workers/ExtractMediaThread.cpp", "workers/ExtractMediaThread.h")),
    "an archive's members deleted through the script command's helper": (
        RUN_END, "DeleteArchiveFiles(archive, password, error, &members);", 1,
        ("workers/ArchiveRequests.cpp", "workers/ArchiveRequests.h")),
    "a deleting helper looked up by name": (
        RUN_END, 'auto drop = LookupProc<TDrop>(L"engine.dll", "DeleteOrRenameLockedFile");', 1,
        ("engine/records/RestartFiles.cpp", "engine/records/RestartFiles.h")),
    "a text holding LOAD_ that names no flag": (PLUGIN_LOADER, "LoadLibraryExW(name, nullptr, NO_LOAD_FLAGS);", 1),
    "flags in a variable": (PLUGIN_LOADER, "LoadLibraryExW(name, nullptr, flags | LOAD_LIBRARY_SEARCH_SYSTEM32);", 1),
    "a plain LoadLibraryW in an exempt loader": (PLUGIN_LOADER, "HMODULE m = LoadLibraryW(name);", 1),
    "a class named by a string, in a variable named as a constant": (
        RUN_END, "CLSID kClsidNamed;\nCLSIDFromString(text, &kClsidNamed);\n"
                 "CoCreateInstance(kClsidNamed, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object));", 3),
    "a class a constant takes from a name at run time": (
        RUN_END, "const CLSID kClsidNamed = ClassOfName(text);\n"
                 "CoCreateInstance(kClsidNamed, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object));", 2),
    "a system class's name given a class worked out at run time": (
        RUN_END, "CLSIDFromProgID(name, &CLSID_Named);\n"
                 "CoCreateInstance(CLSID_Named, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object));", 2),
    "the C library's deletion looked up at run time": (RUN_END, 'auto drop = GetProcAddress(crt, "_wremove");', 1),
    "a copy looked up at run time, its fail-if-exists unread": (
        RUN_END, 'auto copy = GetProcAddress(kernel, "CopyFileW");', 1),
    "a copy option after a using-enum": (
        RUN_END, "using enum std::filesystem::copy_options;\ncopy_file(from, to, overwrite_existing);", 2),
    "an in-process server of a class named at run time, for an app": (
        RUN_END, "CoCreateInstanceFromApp(id, nullptr, CLSCTX_INPROC_SERVER, nullptr, 1, &results);", 1),
    "an object of the class a file names": (
        RUN_END, "CoGetInstanceFromFile(nullptr, nullptr, nullptr, CLSCTX_ALL, STGM_READ, name, 1, &results);", 1),
    "an object creation looked up at run time": (RUN_END, 'auto make = GetProcAddress(ole, "CoCreateInstance");', 1),
}

PASSED = {
    "a name in a line comment": "// DeleteFileW(file.c_str());",
    "a name in a block comment": "/* DeleteFileW(\n   file.c_str()); */",
    "a name in a string": 'AppendLogLine(L"DeleteFileW(");',
    "a name in a raw string": 'auto text = R"(DeleteFileW(file)\n)";',
    "a name in a character literal run": "char c = '('; auto DeleteFileWName = 1;",
    "a member of another object": "list.remove(item); list->rename(item);",
    "a name in a longer message": 'AppendLogLine(L"DeleteFileW failed");',
    "a handle's times set": "SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);",
    "a copy that fails over an existing target": "CopyFileW(from.c_str(), to.c_str(), TRUE);",
    "a system class's object": "CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link));",
    "a class the file defines by its number":
        "const CLSID kClsidFixed = {0x9A5EA990, 0x3034, 0x4D6F, {0x91, 0x28, 0x01, 0xF3, 0xC6, 0x10, 0x22, 0xBC}};\n"
        "CoCreateInstance(kClsidFixed, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object));",
    "the algorithms named remove": "items.erase(std::remove(items.begin(), items.end(), 0), items.end());\n"
                                   "std::ranges::remove(items, 0);",
    "a file's own function named remove": "int TList::remove(const TItem& item) { return 0; }\nremove(item);",
    "a file's own variable named remove": "auto remove = SystemFunction<TDrop>(L\"wininet.dll\", \"Drop\");\n"
                                          "remove(address.c_str());",
    "thread_local plain values and a pointer": "thread_local const unsigned long count = 0;\n"
                                               "thread_local std::uint32_t code;\nthread_local TNamed* named;",
    "a thread_local whose type is asserted trivially destructible":
        "static_assert(std::is_trivially_destructible_v<TPlain>);\nthread_local TPlain plain;",
}


class SourceRules(unittest.TestCase):
    def faults_with(self, relative, planted, beside=()):
        """The faults of a copy of Relative with Planted appended, and the
        line the planted code begins on; the files Beside are copied as
        they are."""
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for copied in beside:
                (root / copied).parent.mkdir(parents=True, exist_ok=True)
                (root / copied).write_text((ROOT / copied).read_text(encoding="utf-8"), encoding="utf-8")
            original = (ROOT / relative).read_text(encoding="utf-8")
            (root / relative).parent.mkdir(parents=True, exist_ok=True)
            (root / relative).write_text(original + "\n" + planted + "\n", encoding="utf-8")
            return list(check_source_rules.faults(root)), original.count("\n") + 2

    def test_each_kind_outside_its_gate_fails(self):
        for name, (relative, planted, line, *beside) in CAUGHT.items():
            with self.subTest(name):
                faults, first = self.faults_with(relative, planted, *beside)
                self.assertTrue(faults)
                for fault in faults:
                    self.assertTrue(fault.startswith(f"{relative}:{first + line - 1}: "), faults)

    def test_what_is_no_call_passes(self):
        for name, planted in PASSED.items():
            with self.subTest(name):
                self.assertEqual(self.faults_with(RUN_END, planted)[0], [])
        flagged = "LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);"
        self.assertEqual(self.faults_with(PLUGIN_LOADER, flagged)[0], [])


    def test_an_exemption_no_call_uses_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name in check_source_rules.FOLDERS:
                (root / name).mkdir()
            faults = list(check_source_rules.faults(root))
        self.assertIn("engine/records/TrustedDeletion.cpp: exempted from", "\n".join(faults))
        self.assertIn("SaveWholeFile is listed as a checked helper but makes no kept call", "\n".join(faults))


if __name__ == "__main__":
    unittest.main()
