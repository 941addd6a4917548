#!/usr/bin/env python3
"""Fails when a source file makes a call of a kind outside the files that
may make it. Calls are read as the compiler reads them: comments and
string and character literals are left out, and a name followed by "(",
on the same line or a later one, is a call.

- Raw deletions and moves, by name or through a handle: DeleteFile,
  RemoveDirectory, MoveFile and MoveFileEx (a delayed delete among them),
  ReplaceFile, SHFileOperation and its successor IFileOperation,
  std::filesystem's remove, remove_all and rename and a copy that
  overwrites, the C library's; a handle's disposition, rename or link
  (SetFileInformationByHandle with any class but the harmless ones,
  NtSetInformationFile, FILE_FLAG_DELETE_ON_CLOSE, the structures and
  classes that only these take); a copy over an existing target (CopyFile
  without its fail-if-exists argument TRUE, CopyFileEx without
  COPY_FILE_FAIL_IF_EXISTS, CopyFile2); and the engine's own helpers that
  make them (DeleteOpenFile, RenameOpenFile, ...). Each file that makes
  them says why below. Anywhere else a deletion would bypass what the run
  checks first: an elevated run must not enter, delete or re-permission
  what lies in a folder that others could change, or where a link leads.
- Folder trees (DeleteTree, EmptyFolder) are deleted or emptied only
  through the gate of engine/records/TrustedDeletion.cpp, which first
  checks the folder as its readers do.
- Library loads (LoadLibrary in every form, LoadPackagedLibrary,
  LdrLoadDll, CoLoadLibrary, LoadModule, and an in-process COM server of a
  class named at run time, which the registry maps to a library's path):
  the plain forms search the setup's own folder and, on
  systems without the hardened search order, the current folder, where a
  library planted under a system library's name would run in the setup.
  The engine loads by name through LoadSystemLibrary (the system folder
  only) and by path through LoadLibraryAtPath; the few other loads say why
  below, and each names its LOAD_ flags (no flags is the plain search).
- A name of a kept call looked up at run time (a literal holding only the
  name, as GetProcAddress takes it) is that call too.
- An exemption that its file no longer uses is a fault too: it would let
  the next such call there pass unseen.
- The HTML viewer (html/) calls the file system, the shell, the download
  functions and whatever opens a name through them (a moniker, a shell
  item, a picture or font file, a document object) only in its gate, html/LocalFiles.cpp, which opens
  nothing but files on the machine's own drives: a name a document gives
  must never reach a server's share, which would make the system offer the
  host the user's credentials.
- The viewer draws page text only through its own drawing: GDI's, the
  shell's, the theme's and the script services' own text drawing (and a
  canvas's, which is GDI's) shape right-to-left text in visual order.
- No thread_local object with a destructor, of a standard library class
  (a container, a string, an optional) or of one of the project's own
  that holds one. When a thread ends, this toolchain frees the memory of
  the thread's objects before it runs their destructors: the destructor
  then works on freed memory, and a fault there leaves the thread
  library's key lock held, so that the process hangs at its exit. A
  thread_local is a plain value or a pointer to an object that something
  else owns; one of a class or enumeration type stands beside
  static_assert(std::is_trivially_destructible_v<TYPE>), which the
  compiler, not a list of names, holds it to.

Usage: check_source_rules.py SOURCE_ROOT"""
import re
import sys

import fault_report

FOLDERS = ("engine", "archive", "xml", "ui", "services", "net", "html", "controls", "designer", "startwindow",
           "workers", "dialogs", "interpreter", "stub")
SOURCES = (".h", ".cpp", ".c")

# A call: the name not reached through an object ("." or "->"), then "(".
CALL = r"(?<![\w.>])(?:{names})\s*\("

RAW_DELETION_NAMES = (r"DeleteFile(?:Transacted)?[AW]?|RemoveDirectory(?:Transacted)?[AW]?|"
                      r"MoveFile(?:Ex|WithProgress|Transacted)?[AW]?|ReplaceFile[AW]?|SHFileOperation[AW]?|"
                      r"[NZ]tDeleteFile|[NZ]tSetInformationFile|CopyFile2|"
                      # the engine's own, each a handle's disposition or rename
                      r"DeleteOpenFile|RenameOpenFile|RenameEntryItself|DeleteEntryOnClose|DeleteFileOnReboot")
RAW_DELETION = re.compile(
    CALL.format(names=RAW_DELETION_NAMES + r"|_w?(?:unlink|rmdir|remove|rename)|"
                                           r"filesystem\s*::\s*(?:remove_all|remove|rename)") +
    # What serves only to delete, move or replace: a handle's disposition,
    # rename or link, a file deleted when its handle closes, the shell's
    # file operation, a standard copy that overwrites.
    r"|(?<!\w)(?:FILE_FLAG_DELETE_ON_CLOSE|FILE_DELETE_ON_CLOSE|FileDisposition\w*|FileRename\w*|FileLink\w*|"
    r"FILE_DISPOSITION_\w+|FILE_RENAME_\w+|FILE_LINK_\w+|IFileOperation\w*|CLSID_FileOperation|"
    r"copy_options\s*::\s*(?:overwrite_existing|update_existing))\b")
# The classes of SetFileInformationByHandle that neither delete nor move.
HARMLESS_INFORMATION = re.compile(r"\s*(?:FileBasicInfo|FileIoPriorityHintInfo)\s*")
SET_INFORMATION = re.compile(CALL.format(names=r"SetFileInformationByHandle"))
# A copy and the argument that decides whether it may replace its target.
COPY_OVER = ((re.compile(CALL.format(names=r"CopyFile(?:Transacted)?[AW]?")), 2, re.compile(r"\s*(?:TRUE|true)\s*")),
             (re.compile(CALL.format(names=r"CopyFileEx[AW]?")), 5, re.compile(r".*\bCOPY_FILE_FAIL_IF_EXISTS\b.*")))
# Each file that deletes or moves by name, and why it may.
RAW_DELETERS = {
    "archive/ExtractCallback.cpp": "the archive library removes a file it failed to write whole",
    "engine/core/TextFile.cpp": "a file written whole is renamed over its target by its handle, a failed one deleted",
    "engine/core/TextFile.h": "the declaration of DeleteOpenFile",
    "engine/platform/EntrySecurity.cpp": "an entry itself (never where a link leads) deleted or renamed by its handle",
    "engine/platform/EntrySecurity.h": "the declarations of the entry's own deletion and rename",
    "engine/platform/FileUtils.cpp": "DeleteFileOnReboot, the delayed delete every caller names",
    "engine/platform/FileUtils.h": "the declaration of DeleteFileOnReboot",
    "engine/platform/HeldFolder.cpp": "the held walk deletes each entry by the handle it opened beneath its folder",
    "engine/platform/LongPath.cpp": "a rename by handle, and a copy whose caller says whether it may replace",
    "engine/platform/LongPath.h": "the declaration of RenameOpenFile",
    "engine/platform/PrivateAccess.cpp": "a private file is made new, never over an old one's list",
    "engine/platform/PrivateStaging.cpp": "a staged file renamed into place by its handle, or deleted if it cannot be",
    "engine/records/CacheCopy.cpp": "a cached copy of the setup or a block, over the copy a former run cached",
    "engine/records/NativeBackups.cpp": "the native engine's backups of replaced files, in its own folder",
    "engine/records/NativeLog.cpp": "a log set that could not be made whole is taken back",
    "engine/records/NativeUndoActions.cpp": "the undo of installed files, folders and moves",
    "engine/records/ProductCache.cpp": "a refused cache folder set aside under a new name",
    "engine/records/RestartFiles.cpp": "locked files set aside or replaced at the restart",
    "engine/records/SwidTags.cpp": "the product's own tag file (the shared one goes through the gate)",
    "engine/records/TrustedDeletion.cpp": "the deletion gate itself",
    "engine/records/UndoRecordPlace.cpp": "the folders its own append made, each after the gate's check",
    "engine/startup/StubImage.cpp": "a partly written copy of the setup, and the swap of a light-mode setup",
    "engine/startup/zovstub.cpp": "the run's own temporary copy of its script",
    "interpreter/FilePropertyCommands.cpp": "the script's own move command, on the full paths it gives",
    "interpreter/FileSystemCommands.cpp": "the script's own deletion commands, which never follow a link",
    "interpreter/LightModeSetup.cpp": "the light-mode setup puts the user's file back, now or at the restart",
    "interpreter/LoopRefresh.cpp": "folders made only to show that the cache root can be created",
    "interpreter/ProductCacheUpdate.cpp": "the cached setup's language file, and a cache the gate emptied",
    "interpreter/SetupPackageRun.cpp": "the package's copy the run edits, made anew over a former run's",
    "interpreter/WebMediaAcquisition.cpp": "kept block archives move to the new media folder",
    "services/IisLibrary.cpp": "the IIS wrapper libraries the run wrote itself",
    "services/PinApplet.cpp": "the pinning applet's copy the run placed itself",
    "services/ShortcutPinning.cpp": "a pinned shortcut follows its renamed original",
    "workers/CopyMediaThread.cpp": "a media file moves from the run's own staging into place",
    "workers/ExtractMediaThread.cpp": "the block extraction's own staging files",
    "workers/MsiLog.cpp": "Windows Installer's log the run asked for, once copied into the trace",
    "workers/MsiPropertyFile.cpp": "the property file the run wrote for Windows Installer",
    "workers/NativeFileOperations.cpp": "the native engine installs, replaces and removes the script's files",
    "workers/OutOfProcessExtractRequest.cpp": "the request files the run wrote for its helper process",
    "workers/PartRecord.cpp": "a download's own part record, replaced whole",
    "workers/UrlMoniker.cpp": "the Internet cache files its own bindings named, which a stopped request leaves",
    "workers/WebForm.cpp": "the download's own cache copy and part record",
}
TREE_DELETION = re.compile(CALL.format(names=r"DeleteTree|EmptyFolder"))
TREE_DELETERS = {
    "engine/records/TrustedDeletion.cpp": "the gate: it checks the folder first",
    "engine/platform/FolderTree.h": "the tree code's declarations",
    "engine/platform/FolderTree.cpp": "the tree code itself",
}
LIBRARY_LOAD_NAMES = r"LoadLibrary(?:Ex)?[AW]?|LoadPackagedLibrary|LdrLoadDll|CoLoadLibrary|LoadModule"
LIBRARY_LOAD = re.compile(CALL.format(names=LIBRARY_LOAD_NAMES))
# A COM object made in the process: its class's registered library loads.
IN_PROCESS_OBJECT = re.compile(CALL.format(names=r"CoCreateInstance(?:Ex)?|CoGetClassObject"))
# A class the code names itself (a system class's constant) rather than one
# worked out at run time (a ProgID, a script's text).
FIXED_CLASS = re.compile(r"\s*(?:CLSID_\w+|kClsid\w+)\s*")
LIBRARY_LOADERS = {
    "engine/platform/SafeDLLPath.cpp": "the loader behind LoadSystemLibrary and LoadLibraryAtPath",
    "engine/platform/Automation.cpp": "the automation object a script's command names by its ProgID",
    "engine/platform/Registration.cpp": "a server registers from its full path, its own folder first",
    "engine/platform/SecurityBasic.cpp": "a system library's texts, read as data from the system folder",
    "engine/platform/LibFusion.cpp": "Fusion.dll by its full path in the .NET folder",
    "services/PinShell.cpp": "a shell library's texts, read as data",
    "workers/PluginRunner.cpp": "plug-ins by their full paths, their checked imports beside them",
}
# The flags argument of LoadLibraryEx; the gate passes its caller's.
LOAD_EX = re.compile(CALL.format(names=r"LoadLibraryEx[AW]?"))
LOAD_FLAGS_GATE = "engine/platform/SafeDLLPath.cpp"
VIEWER_FILE_GATE = "html/LocalFiles.cpp"
# Calls that hand a name to the file system, the shell or a download, or
# to what opens it through them.
VIEWER_CALL_NAMES = (r"CreateFile\w*|OpenFile|GetFileAttributes\w*|FindFirstFile\w*|GetDriveType\w*|"
                      r"GetLongPathName\w*|GetShortPathName\w*|ReadWholeFile|ReadPictureFile|ReadUnlinkedFile|"
                      r"OpenUnlinkedFile|ReadUtf8Lines|LoadUtf8Lines|IsExistingFile|FileExistsLongPath|"
                      r"ExpandToLongPath|_?w?fopen\w*|\w*PlaySound\w*|LoadImage[AW]?|SHCreateStreamOnFile\w*|"
                      r"CopyFile\w*|CreateDirectory\w*|CreateHardLink\w*|CreateSymbolicLink\w*|"
                      r"ShellExecute\w*|SHGetFileInfo\w*|SHParseDisplayName|ILCreateFromPath\w*|"
                      r"CreateProcess\w*|WinExec|URLDownload\w*|URLOpen\w*|InternetOpen\w*|WinHttp\w+|"
                      r"HttpOpenRequest\w*|Gdip\w*File\w*|PathFileExists\w*|PathIsDirectory\w*|"
                     r"SHCreateItemFrom\w*|SHCreateShellItem|SHBindToObject|SHOpenFolderAndSelectItems|"
                     r"CoGetObject|MkParseDisplayName\w*|Create\w*Moniker\w*|BindToStorage|BindToObject|"
                     r"OleLoadPicture\w*|LoadCursorFromFile\w*|\w*ExtractIcon\w*|ExtractAssociatedIcon\w*|"
                     r"AddFontResource\w*|GetPrivateProfile\w*|GetFileVersionInfo\w*|mciSendString\w*|"
                     r"mmioOpen\w*|StgOpenStorage\w*|Hlink\w*Navigate\w*|WNet\w+|_w?(?:open|stat\w*|access\w*)")
VIEWER_CALL = re.compile(
    CALL.format(names=VIEWER_CALL_NAMES) +
    # A method reached through these opens a name too: a file's or
    # moniker's Load, a document object's navigation.
    r"|\bstd\s*::\s*(?:filesystem|[io]?fstream)\b|(?<!\w)(?:IPersistFile|IPersistMoniker|IMoniker|IShellItem\w*|"
    r"IHTMLDocument\w*|IWebBrowser\w*|IBindCtx)\b")
# The declared type: what stands between thread_local and the initializer.
THREAD_LOCAL = re.compile(r"\bthread_local\b([^;=({]*)")
# The declared type and name: qualifiers, then a type of the language's own
# or a fixed-size integer, then the name.
PLAIN_DECLARED = re.compile(r"\s*(?:(?:static|const|constinit|volatile)\s+)*(?:(?:unsigned|signed)\s+)?"
                            r"(?:bool|char|wchar_t|short|int|long(?:\s+long)?|float|double|"
                            r"(?:std\s*::\s*)?(?:u?int\d+_t|size_t|ptrdiff_t)|HRESULT|DWORD|BOOL|UINT)?"
                            r"(?:\s+(?:int|long))?\s*\w+\s*")
QUALIFIERS = re.compile(r"\b(?:static|const|constinit|volatile)\b")
# Where a comment or a literal may begin.
SPECIAL = re.compile(r"//|/\*|[\"']")
RAW_PREFIX = re.compile(r"(?:^|(?<=[^\w]))(?:u8|[uUL])?R$")
RAW_DELIMITER = re.compile(r'([^ ()\\\t\n]{0,16})\(')


def blank(text):
    """Text with everything but its line breaks replaced by spaces."""
    return re.sub(r"[^\n]", " ", text)


def literal_end(text, start, quote):
    """Where the literal whose opening quote stands at Start ends."""
    at = start + 1
    while at < len(text) and text[at] not in (quote, "\n"):
        at += 2 if text[at] == "\\" else 1
    return min(at + 1, len(text))


def is_digit_separator(text, at):
    """Whether the quote at At separates the digits of a number (1'000)."""
    start = at
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_'"):
        start -= 1
    return start < at and text[start].isdigit()


def code_of(text):
    """Text as the compiler's tokens see it: comments and the insides of
    string and character literals blanked, line breaks kept where they are,
    so that positions and line numbers stay."""
    out, at = [], 0
    while True:
        special = SPECIAL.search(text, at)
        if not special:
            out.append(text[at:])
            return "".join(out)
        begin = special.start()
        out.append(text[at:begin])
        token = special.group()
        if token == "//":
            end = text.find("\n", begin)
            end = len(text) if end < 0 else end
            out.append(blank(text[begin:end]))
        elif token == "/*":
            end = text.find("*/", begin + 2)
            end = len(text) if end < 0 else end + 2
            out.append(blank(text[begin:end]))
        elif token == "'" and is_digit_separator(text, begin):
            end = begin + 1
            out.append(token)
        else:
            raw = RAW_DELIMITER.match(text, begin + 1) if token == '"' else None
            if raw and RAW_PREFIX.search(text, max(0, begin - 3), begin):
                close = text.find(")" + raw.group(1) + '"', raw.end())
                end = len(text) if close < 0 else close + len(raw.group(1)) + 2
            else:
                end = literal_end(text, begin, token)
            out.append(token + blank(text[begin + 1:end - 1]) + text[end - 1:end])
        at = end


def arguments(code, open_paren):
    """The arguments of the call whose "(" stands at Open_paren, split at
    its own commas."""
    depth, start, found = 0, open_paren + 1, []
    for at in range(open_paren, len(code)):
        if code[at] in "([{":
            depth += 1
        elif code[at] in ")]}":
            depth -= 1
            if depth == 0:
                found.append(code[start:at])
                return found
        elif code[at] == "," and depth == 1:
            found.append(code[start:at])
            start = at + 1
    return found


def unflagged_loads(code, _text=""):
    """Positions of LoadLibraryEx calls whose flags name no LOAD_ constant."""
    for call in LOAD_EX.finditer(code):
        flags = arguments(code, call.end() - 1)[2:3]
        if not flags or "LOAD_" not in flags[0]:
            yield call.start()


def calls_whose(pattern, index, sound, code):
    """Positions of the calls of Pattern whose argument Index is missing or
    does not match Sound."""
    for call in pattern.finditer(code):
        argument = arguments(code, call.end() - 1)[index:index + 1]
        if not argument or not sound.fullmatch(argument[0]):
            yield call.start()


def destructible_thread_locals(code, _text=""):
    """Positions of thread_local objects that are neither a pointer nor a
    plain value, unless the file asserts that their type is trivially
    destructible."""
    for declared in THREAD_LOCAL.finditer(code):
        text = declared.group(1)
        if "*" in text or PLAIN_DECLARED.fullmatch(text):
            continue
        kind = QUALIFIERS.sub(" ", text).strip().rsplit(None, 1)[0] if text.split() else ""
        asserted = re.compile(r"static_assert\s*\(\s*std\s*::\s*is_trivially_destructible_v\s*<\s*" +
                              re.escape(kind).replace(r"\ ", r"\s*") + r"\s*>")
        if not kind or not asserted.search(code):
            yield declared.start()


# A literal as code_of leaves it: its quotes around blanks.
BLANKED_LITERAL = re.compile(r'"[ ]*"')


def looked_up(names):
    """Positions of the literals that hold only one of Names, as a lookup
    at run time (GetProcAddress, a system library's function) takes it."""
    name = re.compile(names)
    return lambda code, text: (literal.start() for literal in BLANKED_LITERAL.finditer(code)
                               if name.fullmatch(text[literal.start() + 1:literal.end() - 1]))


def matches(pattern):
    return lambda code, _text="": (found.start() for found in pattern.finditer(code))


def any_of(*finders):
    """What any of Finders finds, once a line."""
    def find(code, text):
        lines = {}
        for finder in finders:
            for at in finder(code, text):
                lines.setdefault(code.count("\n", 0, at), at)
        return sorted(lines.values())
    return find


raw_deletions = any_of(
    matches(RAW_DELETION), looked_up(RAW_DELETION_NAMES),
    lambda code, _: calls_whose(SET_INFORMATION, 1, HARMLESS_INFORMATION, code),
    *(lambda code, _, copy=copy: calls_whose(copy[0], copy[1], copy[2], code) for copy in COPY_OVER))
library_loads = any_of(matches(LIBRARY_LOAD), looked_up(LIBRARY_LOAD_NAMES),
                       lambda code, _: calls_whose(IN_PROCESS_OBJECT, 0, FIXED_CLASS, code))


class ViewerOnly(dict):
    """Exemptions of a rule that holds in the viewer's files only."""


# GDI's own text drawing shapes right-to-left text in visual order, which
# Wine gets wrong in some faces: page text goes through the viewer's drawing.
TEXT_DRAWING_NAMES = (r"ExtTextOut[AW]|TextOut[AW]|PolyTextOut[AW]|TabbedTextOut[AW]|DrawText(?:Ex)?[AW]|"
                      r"DrawState[AW]|GrayString[AW]|DrawStatusText[AW]|DrawThemeText(?:Ex)?|ScriptStringOut|"
                      r"ScriptTextOut|GdipDrawString|GdipDrawDriverString|DrawShadowText")
TEXT_DRAWING = re.compile(CALL.format(names=TEXT_DRAWING_NAMES) +
                          # a canvas's own text drawing (ui/Canvas.h), which is GDI's
                          r"|(?:\.|->)\s*(?:TextOut|DrawText|TextRect)\s*\(")
TEXT_DRAWERS = ViewerOnly({
    "html/HtmlDevice.cpp": "the viewer's drawing: glyphs it shaped itself, and left-to-right runs",
    "html/HtmlDraw.cpp": "a rectangle filled by the opaque option, with no text",
    "html/HtmlPaintDevice.h": "the paint device hands its text to the viewer's own device",
})


# What each rule finds, its message, and the files it does not apply to
# (None: it applies to the viewer's files only).
RULES = (
    (raw_deletions, "a raw deletion or move: delete through engine/records/TrustedDeletion.h, "
                            "or say in tests/check_source_rules.py why this file may", RAW_DELETERS),
    (matches(TREE_DELETION), "delete a folder tree through engine/records/TrustedDeletion.h", TREE_DELETERS),
    (library_loads, "load the library with LoadSystemLibrary or LoadLibraryAtPath", LIBRARY_LOADERS),
    (unflagged_loads, "LoadLibraryEx names its LOAD_ flags: without them it searches the setup's own folder",
     (LOAD_FLAGS_GATE,)),
    (destructible_thread_locals, "a thread_local holds a plain value or a pointer, never an object with a "
                                 "destructor (a class type stands beside its is_trivially_destructible_v assert)",
     ()),
    (any_of(matches(VIEWER_CALL), looked_up(VIEWER_CALL_NAMES)),
     "the viewer reads files through ReadLocalFile (html/LocalFiles.h)", None),
    (any_of(matches(TEXT_DRAWING), looked_up(TEXT_DRAWING_NAMES)),
     "the viewer draws page text through html/CanvasText.h or its device", TEXT_DRAWERS),
)


def applies(exempt, relative):
    if exempt is None:
        return relative.startswith("html/") and relative != VIEWER_FILE_GATE
    if isinstance(exempt, ViewerOnly):
        return relative.startswith("html/") and relative not in exempt
    return relative not in exempt


def faults(root):
    exempted = set()
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCES:
                continue
            relative = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8", errors="replace")
            code = code_of(text)
            for find, message, exempt in RULES:
                found = list(find(code, text))
                if not applies(exempt, relative):
                    exempted.update((id(exempt), relative) for _ in found[:1])
                    continue
                for at in found:
                    yield f"{relative}:{code.count(chr(10), 0, at) + 1}: {message}"
    # An exemption no longer used would let the next such call pass unseen.
    if all((root / folder).is_dir() for folder in FOLDERS):
        for _, message, exempt in RULES:
            for relative in exempt or ():
                if (id(exempt), relative) not in exempted:
                    yield f"{relative}: exempted from \"{message}\" but makes no such call: drop the exemption"


if __name__ == "__main__":
    sys.exit(fault_report.run(faults))
