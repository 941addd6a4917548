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
  make them (DeleteOpenFile, RenameOpenFile, ...); the C library's remove,
  rename, unlink and rmdir however they are reached (std::, a namespace
  alias, a using-declaration); a link made by name (a hard or symbolic
  link, a junction's reparse point); and 7-Zip's update, which moves its
  new archive over the old. Each file that makes them says why below. Anywhere else a deletion would bypass what the run
  checks first: an elevated run must not enter, delete or re-permission
  what lies in a folder that others could change, or where a link leads.
- Folder trees (DeleteTree, EmptyFolder) are deleted or emptied only
  through the gate of engine/records/TrustedDeletion.cpp, which first
  checks the folder as its readers do.
- Library loads (LoadLibrary in every form, LoadPackagedLibrary,
  LdrLoadDll, CoLoadLibrary, LoadModule, and an in-process COM server of a
  class named at run time or by a file, which the registry maps to a
  library's path):
  the plain forms search the setup's own folder and, on
  systems without the hardened search order, the current folder, where a
  library planted under a system library's name would run in the setup.
  The engine loads by name through LoadSystemLibrary (the system folder
  only) and by path through LoadLibraryAtPath; the few other loads say why
  below, and each loads with LoadLibraryEx and names its LOAD_ flags,
  the constants alone (no flags, a variable or a plain LoadLibrary is the
  plain search).
- A name of a kept call looked up at run time (a literal holding only the
  name, as GetProcAddress takes it) is that call too.
- A function that makes a kept call in a file that may make it, declared
  in that file's header, is that call too wherever else it is called (and
  so is a function of the same file that calls it): the file's exemption
  covers its own calls, not its callers'. A gate's functions and the
  helpers listed in CHECKED_HELPERS, which check first or touch only what
  they made, may be called anywhere.
- Text rules cannot follow a call through a pointer to a function or a
  macro, nor a name built at run time, nor a flag given as a number; nor
  can they tell where a name leads: a copy that fails over an existing
  target still writes where a link on its way points, which the caller's
  checks of the way (TGuardedPath) keep. Those stay for review.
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
                      r"CreateHardLink[AW]?|CreateSymbolicLink(?:Transacted)?[AW]?|"
                      # std::filesystem's, however its namespace is reached
                      r"remove_all|create_hard_link|create_(?:directory_)?symlink|"
                      # 7-Zip's own code, which these rules do not read, moves
                      # the archive it wrote over the old one
                      r"UpdateArchive|"
                      # the engine's own, each a handle's disposition or rename
                      r"DeleteOpenFile|RenameOpenFile|RenameEntryItself|DeleteEntryOnClose|DeleteFileOnReboot")
RAW_DELETION = re.compile(
    CALL.format(names=RAW_DELETION_NAMES + r"|_w?(?:unlink|rmdir|remove|rename)") +
    # What serves only to delete, move or replace: a handle's disposition,
    # rename or link, a file deleted when its handle closes, the shell's
    # file operation, a standard copy that overwrites.
    r"|(?<!\w)(?:FILE_FLAG_DELETE_ON_CLOSE|FILE_DELETE_ON_CLOSE|FileDisposition\w*|FileRename\w*|FileLink\w*|"
    r"FILE_DISPOSITION_\w+|FILE_RENAME_\w+|FILE_LINK_\w+|IFileOperation\w*|CLSID_FileOperation|"
    r"FSCTL_SET_REPARSE_POINT\w*|"
    # a copy option, however its enumeration is reached (a using-enum)
    r"overwrite_existing|update_existing)\b")
# The archive library's functions that rewrite an archive, reached through
# the object that binds them.
ARCHIVE_UPDATE = re.compile(r"(?:\.|->)\s*(?:CreateArchive|DeleteFromArchive)\s*\(")
# The C library's deletions and moves by their plain names, told from the
# algorithms and members of the same names by their arguments: remove(path)
# or filesystem's remove(path, error), never the algorithm's three (nor
# the ranges' remove); rename(from, to) with filesystem's error beside.
C_LIBRARY = re.compile(r"(?<![\w.>])((?:\w+\s*::\s*)*)(remove|rename|unlink|rmdir)\s*\(")
C_LIBRARY_ARGUMENTS = {"remove": (1, 2), "rename": (2, 3), "unlink": (1, 1), "rmdir": (1, 1)}
# A file's own function or variable of such a name (a list's remove).
OWN_NAME = r"(?:\b(?!std\b|filesystem\b)\w+\s*::\s*|\b(?:int|void|bool|auto)\s+){name}\b"
# The classes of SetFileInformationByHandle that neither delete nor move.
HARMLESS_INFORMATION = re.compile(r"\s*(?:FileBasicInfo|FileIoPriorityHintInfo)\s*")
SET_INFORMATION = re.compile(CALL.format(names=r"SetFileInformationByHandle"))
# A copy and the argument that decides whether it may replace its target.
COPY_OVER = ((re.compile(CALL.format(names=r"CopyFile(?:Transacted)?[AW]?")), 2, re.compile(r"\s*(?:TRUE|true)\s*")),
             (re.compile(CALL.format(names=r"CopyFileEx[AW]?")), 5, re.compile(r".*\bCOPY_FILE_FAIL_IF_EXISTS\b.*")))
# Each file that deletes or moves by name, and why it may.
RAW_DELETERS = {
    "archive/ExtractCallback.cpp": "the archive library removes a file it failed to write whole",
    "archive/UpdateRequest.cpp": "7-Zip's update writes the archive a request names anew and moves it over the old",
    "archive/ZovLib.cpp": "the library's exported calls that create or rewrite the archive their caller names",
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
    "engine/platform/RestartQueuePairs.cpp": "a pair the restart queue held, queued again as it was (no move now)",
    "engine/platform/PrivateStaging.cpp": "a staged file renamed into place by its handle, or deleted if it cannot be",
    "engine/records/CacheCopy.cpp": "a cached copy of the setup or a block, over the copy a former run cached",
    "engine/records/NativeBackups.cpp": "the native engine's backups of replaced files, in its own folder",
    "engine/records/NativeLog.cpp": "a log set that could not be made whole is taken back",
    "engine/records/NativeUndoActions.cpp": "the undo of installed files, folders and moves",
    "engine/records/ProductCache.cpp": "a refused cache folder set aside under a new name",
    "engine/records/RestartFiles.cpp": "locked files set aside or replaced at the restart",
    "engine/records/StateFile.cpp": "a state that keeps a secret value is saved anew, private, over the old state",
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
    "workers/ArchiveRequests.cpp": "the script's archive commands, which create or rewrite the archive they name",
    "workers/ArchiveThreads.cpp": "the threads of the script's archive commands (ArchiveRequests.cpp)",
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
IN_PROCESS_OBJECT = re.compile(CALL.format(names=r"CoCreateInstance(?:Ex|FromApp)?|CoGetClassObject"))
# An object whose class a file or a storage names: always one worked out at
# run time.
STORED_CLASS_OBJECT = re.compile(CALL.format(names=r"CoGetInstanceFrom(?:File|IStorage)"))
# A class the code names itself (a system class's constant) rather than one
# worked out at run time (a ProgID, a script's text).
FIXED_CLASS = re.compile(r"\s*(CLSID_\w+|kClsid\w+)\s*")
LIBRARY_LOADERS = {
    "engine/platform/SafeDLLPath.cpp": "the loader behind LoadSystemLibrary and LoadLibraryAtPath",
    "engine/platform/Automation.cpp": "the automation object a script's command names by its ProgID",
    "engine/platform/Registration.cpp": "a server registers from its full path, its own folder first",
    "engine/platform/SecurityBasic.cpp": "a system library's texts, read as data from the system folder",
    "engine/platform/LibFusion.cpp": "Fusion.dll by its full path in the .NET folder",
    "services/PinShell.cpp": "a shell library's texts, read as data",
    "workers/PluginRunner.cpp": "plug-ins by their full paths, their checked imports beside them",
}
# The flags argument of LoadLibraryEx, its constants alone; the gate passes
# its caller's.
LOAD_EX = re.compile(CALL.format(names=r"LoadLibraryEx[AW]?"))
LOAD_FLAGS = re.compile(r"\s*LOAD_\w+(?:\s*\|\s*LOAD_\w+)*\s*")
PLAIN_LOAD = re.compile(CALL.format(names=r"LoadLibrary[AW]?|LoadPackagedLibrary|LdrLoadDll|CoLoadLibrary|LoadModule"))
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


def calls_whose(pattern, index, sound, code):
    """Positions of the calls of Pattern whose argument Index is missing or
    for which Sound (a pattern or a test) does not hold."""
    holds = sound if callable(sound) else sound.fullmatch
    for call in pattern.finditer(code):
        argument = arguments(code, call.end() - 1)[index:index + 1]
        if not argument or not holds(argument[0]):
            yield call.start()


def unflagged_loads(code, _text=""):
    """Positions of LoadLibraryEx calls whose flags are not LOAD_ constants."""
    return calls_whose(LOAD_EX, 2, LOAD_FLAGS, code)


def c_library_calls(code, _text=""):
    """Positions of the C library's (and std::filesystem's) deletions and
    moves by their plain names. A file with its own function or variable
    of the name calls its own unless it names the standard library's
    namespace or an alias of it."""
    aliases = "|".join(["std", "filesystem"] + re.findall(r"\bnamespace\s+(\w+)\s*=\s*(?:::\s*)?std\b", code))
    for call in C_LIBRARY.finditer(code):
        qualifier, name = call.group(1), call.group(2)
        if re.search(r"\branges\s*::\s*$", qualifier):
            continue
        standard = re.search(r"\b(?:%s)\s*::" % aliases, qualifier)
        if not standard and re.search(OWN_NAME.format(name=name), code):
            continue
        fewest, most = C_LIBRARY_ARGUMENTS[name]
        if fewest <= len(arguments(code, call.end() - 1)) <= most:
            yield call.start()


def fixed_class(code):
    """Whether a class argument names a class the code fixes: a system
    class's constant never assigned in the file, or a constant the file
    defines by its number. A variable filled from a name at run time is
    no fixed class, whatever it is called."""
    def holds(argument):
        named = FIXED_CLASS.fullmatch(argument)
        if not named:
            return False
        name = re.escape(named.group(1))
        if re.search(r"\b(?:const|constexpr)\s+(?:CLSID|GUID|IID)\s+" + name + r"\s*=\s*\{", code):
            return True
        return name.startswith("CLSID_") and not re.search(r"&\s*" + name + r"\b|\b" + name + r"\s*=(?!=)", code)
    return holds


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


# The names of the calls above whose arguments decide, looked up at run
# time, where the arguments cannot be read.
LOOKED_UP_DELETIONS = (RAW_DELETION_NAMES + r"|_?w?(?:unlink|rmdir|remove|rename)|CopyFile(?:Ex|Transacted)?[AW]?|"
                       r"SetFileInformationByHandle")
LOOKED_UP_LOADS = LIBRARY_LOAD_NAMES + r"|CoCreateInstance(?:Ex|FromApp)?|CoGetClassObject|CoGetInstanceFrom\w+"

raw_deletions = any_of(
    matches(RAW_DELETION), looked_up(LOOKED_UP_DELETIONS), matches(ARCHIVE_UPDATE), c_library_calls,
    lambda code, _: calls_whose(SET_INFORMATION, 1, HARMLESS_INFORMATION, code),
    *(lambda code, _, copy=copy: calls_whose(copy[0], copy[1], copy[2], code) for copy in COPY_OVER))
library_loads = any_of(matches(LIBRARY_LOAD), matches(STORED_CLASS_OBJECT), looked_up(LOOKED_UP_LOADS),
                       lambda code, _: calls_whose(IN_PROCESS_OBJECT, 0, fixed_class(code), code))


# What a function's head ends with before its body: the name, its
# parameters, then qualifiers, a trailing return type or an initializer list.
FUNCTION_HEAD = re.compile(r"(?:(\w+)\s*::\s*)?(~?\w+)\s*\((?:[^()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?"
                           r"(?:override\s*)?(?:->[^{;]*)?(?::[^{;]*)?$")
SCOPE_HEAD = re.compile(r"(?:\bnamespace\b[^;{}]*|\bextern\s*\"\s*\"\s*|\b(?:class|struct|union|enum)\b[^;{}()]*)$")


def free_functions(code):
    """(name, start, end) of each free function's body: one defined at a
    namespace's level, not a member (Class::Name) nor a lambda."""
    found, open_blocks, head_start = [], [], 0
    for brace in re.finditer(r"[{};]", code):
        at = brace.start()
        if brace.group() == "{":
            head = code[head_start:at]
            scope = bool(SCOPE_HEAD.search(head))
            at_namespace_level = all(outer_scope for outer_scope, _, _ in open_blocks)
            function = FUNCTION_HEAD.search(head) if at_namespace_level and not scope else None
            open_blocks.append((scope, at, function))
        elif brace.group() == "}" and open_blocks:
            _, start, function = open_blocks.pop()
            if function and not function.group(1):
                found.append((function.group(2), start, brace.end()))
        head_start = at + 1
    return found


def called(names):
    return re.compile(CALL.format(names="|".join(re.escape(name) for name in sorted(names))))


def kept_helpers(files, find, exempt, gates):
    """The functions that make a kept call (or call another such function
    of their file) in the files exempted from it, declared in the file's
    own header for others to call: name -> the file. A gate's are left
    out."""
    helpers = {}
    for relative in exempt:
        if not relative.endswith(".cpp") or relative in gates or relative not in files:
            continue
        code, text = files[relative]
        bodies, kept, names = free_functions(code), set(find(code, text)), set()
        while True:
            calling = called(names) if names else None
            more = {name for name, start, end in bodies if name not in names and
                    (any(start <= at < end for at in kept) or calling and calling.search(code, start, end))}
            if not more:
                break
            names |= more
        header = files.get(relative[:-4] + ".h")
        if header and names:
            declared = {found.group().rstrip("( \t\n") for found in called(names).finditer(header[0])}
            helpers.update((name, relative) for name in declared)
    return helpers


def helper_calls(helpers):
    """A finder of the calls of Helpers, and the message part that names
    the helper a found call reaches."""
    names = "|".join(re.escape(name) for name in sorted(helpers))
    find = any_of(matches(called(helpers)), looked_up(names))

    def reached(text, at):
        name = re.match(r"\W?(\w+)", text[at:]).group(1)
        return " (through %s of %s)" % (name, helpers[name])
    return find, reached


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


# Functions of an exempted file that others may call: each checks first, or
# touches only what it made itself.
CHECKED_HELPERS = {
    # deletions and moves
    "SaveWholeFile": "a file written whole beside its target and renamed over it by its handle",
    "SaveUtf8Lines": "a file written whole beside its target and renamed over it by its handle",
    "WriteScratchFile": "a file written whole beside its target and renamed over it by its handle",
    "EnsureNativeLogFiles": "takes back only the log files its own call made",
    "ChangeNativeLogging": "takes back only a log set its own call could not make whole",
    "RemoveEmptyNativeBackupFolder": "removes the engine's own backup folder, and only when empty",
    "CreateCacheFolder": "sets aside only a cache folder the product cache's check refused",
    "GetProductCacheFolder": "sets aside only a cache folder the product cache's check refused",
    "FillProductCache": "replaces the cached setup's own files in a folder the gate checked",
    "CopySetupIntoCache": "replaces the cached setup's own files in a folder the gate checked",
    "RemoveProductCache": "empties the product cache through the gate",
    "RemoveSwidTags": "the product's own tag file; the shared one goes through the gate",
    "AcquireLineWebMedia": "moves the block archives the run downloaded into its own media folder",
    "DownloadUrlToFile": "replaces only the download's own cache copy and part record",
    "RemoveHeldCacheFiles": "removes only the Internet cache files the run's own bindings named",
    "PinShortcut": "a pinned shortcut follows its renamed original",
    "RefreshLoopVariables": "removes only the folders it made to show that the cache root can be made",
    "RunSetupPackage": "makes the package's copy the run edits anew over a former run's",
    # library loads
    "CallPluginAnsi": "a plug-in loaded by its full path after its imports are checked",
    "CallPluginWide": "a plug-in loaded by its full path after its imports are checked",
    "LoadPluginLibrary": "a plug-in loaded by its full path after its imports are checked",
    "ErrorCodeToText": "a system library's texts, read as data from the system folder",
    "RegisterLibraryFile": "a server registers from its full path, its own folder first",
}
# Files whose functions are the way to make the kept call: a gate checks.
DELETION_GATES = ("engine/records/TrustedDeletion.cpp",)
LOAD_GATES = (LOAD_FLAGS_GATE,)

# What each rule finds, its message, the files it does not apply to
# (None: it applies to the viewer's files only), and the gates whose
# functions may be called anywhere (None: the rule's helpers are not
# followed).
RULES = (
    (raw_deletions, "a raw deletion or move: delete through engine/records/TrustedDeletion.h, "
                            "or say in tests/check_source_rules.py why this file may", RAW_DELETERS, DELETION_GATES),
    (matches(TREE_DELETION), "delete a folder tree through engine/records/TrustedDeletion.h", TREE_DELETERS,
     DELETION_GATES),
    (library_loads, "load the library with LoadSystemLibrary or LoadLibraryAtPath", LIBRARY_LOADERS, LOAD_GATES),
    (any_of(unflagged_loads, matches(PLAIN_LOAD)),
     "load with LoadLibraryEx and its LOAD_ flags: without them it searches the setup's own folder",
     LOAD_GATES, None),
    (destructible_thread_locals, "a thread_local holds a plain value or a pointer, never an object with a "
                                 "destructor (a class type stands beside its is_trivially_destructible_v assert)",
     (), None),
    (any_of(matches(VIEWER_CALL), looked_up(VIEWER_CALL_NAMES)),
     "the viewer reads files through ReadLocalFile (html/LocalFiles.h)", None, None),
    (any_of(matches(TEXT_DRAWING), looked_up(TEXT_DRAWING_NAMES)),
     "the viewer draws page text through html/CanvasText.h or its device", TEXT_DRAWERS, None),
)


def applies(exempt, relative):
    if exempt is None:
        return relative.startswith("html/") and relative != VIEWER_FILE_GATE
    if isinstance(exempt, ViewerOnly):
        return relative.startswith("html/") and relative not in exempt
    return relative not in exempt


def sources(root):
    """Each source file's code and text, by its path below Root."""
    files = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SOURCES:
                text = path.read_text(encoding="utf-8", errors="replace")
                files[path.relative_to(root).as_posix()] = (code_of(text), text)
    return files


def with_helpers(files, find, exempt, gates, checked):
    """A rule's finder, and one for the calls of its helpers but the
    checked ones, which it adds to Checked (their own header declares them,
    which is no call): each gives a file's faults as positions with what to
    add to the rule's message."""
    yield lambda code, text, _relative: ((at, "") for at in find(code, text))
    helpers = kept_helpers(files, find, exempt, gates) if gates is not None else {}
    checked.update(name for name in helpers if name in CHECKED_HELPERS)
    helpers = {name: relative for name, relative in helpers.items() if name not in CHECKED_HELPERS}
    if helpers:
        calls, reached = helper_calls(helpers)
        owners = {relative[:-4] + ".h" for relative in helpers.values()}
        yield lambda code, text, relative: (() if relative in owners else
                                            ((at, reached(text, at)) for at in calls(code, text)))


def faults(root):
    files, exempted, checked = sources(root), set(), set()
    for find, message, exempt, gates in RULES:
        for finder in with_helpers(files, find, exempt, gates, checked):
            for relative, (code, text) in files.items():
                found = list(finder(code, text, relative))
                if not applies(exempt, relative):
                    exempted.update((id(exempt), relative) for _ in found[:1])
                    continue
                for at, through in found:
                    yield f"{relative}:{code.count(chr(10), 0, at) + 1}: {message}{through}"
    # An exemption no longer used would let the next such call pass unseen.
    if all((root / folder).is_dir() for folder in FOLDERS):
        for _, message, exempt, _ in RULES:
            for relative in exempt or ():
                if (id(exempt), relative) not in exempted:
                    yield f"{relative}: exempted from \"{message}\" but makes no such call: drop the exemption"
        for name in sorted(set(CHECKED_HELPERS) - checked):
            yield f"tests/check_source_rules.py: {name} is listed as a checked helper but makes no kept call: drop it"


if __name__ == "__main__":
    sys.exit(fault_report.run(faults))
