#!/usr/bin/env python3
"""Fails when a source file breaks one of the rules below, each a pattern a
line of code must not match (comments aside).

- No library is loaded by plain LoadLibraryW or LoadLibraryA. Those search
  the setup's own folder and, on systems without the hardened search order,
  the current folder: a library planted there under a system library's name
  would run in the setup. The engine loads by name through LoadSystemLibrary
  (the system folder only) and by path through LoadLibraryAtPath.
- No thread_local object of a standard library class (a container, a string,
  an optional). When a thread ends, this toolchain frees the memory of the
  thread's objects before it runs their destructors: the destructor then
  works on freed memory, and a fault there leaves the thread library's key
  lock held, so that the process hangs at its exit. A thread_local is a
  plain value or a pointer to an object that something else owns.
- No folder tree is deleted or emptied (DeleteTree, EmptyFolder) but
  through the gate of engine/records/TrustedDeletion.cpp, which first checks
  the folder as its readers do: an elevated run must not enter, delete or
  re-permission what lies in a folder that others could change, or where a
  link leads. Besides the gate, only the tree code itself calls them.
- The HTML viewer (html/) calls the file system only in its gate,
  html/LocalFiles.cpp, which opens nothing but files on the machine's own
  drives: a name a document gives must never reach a server's share, which
  would make the system offer the host the user's credentials.

Usage: check_source_rules.py SOURCE_ROOT"""
import re
import sys

import fault_report

FOLDERS = ("engine", "archive", "xml", "ui", "services", "net", "html", "controls", "designer", "startwindow",
           "workers", "dialogs", "interpreter", "stub")
PLAIN_LOAD = re.compile(r"\bLoadLibrary[AW]?\s*\(")
# The declared type: what stands between thread_local and the initializer.
THREAD_LOCAL = re.compile(r"\bthread_local\b([^;=({]*)")
STANDARD_CLASS = re.compile(r"\bstd::(?!u?int\d+_t\b|size_t\b|ptrdiff_t\b|atomic\b)")
TREE_DELETION = re.compile(r"\b(DeleteTree|EmptyFolder)\s*\(")
TREE_DELETERS = ("engine/records/TrustedDeletion.cpp", "engine/platform/FolderTree.h", "engine/platform/FolderTree.cpp")
VIEWER_FILE_GATE = "html/LocalFiles.cpp"
# Calls that hand a name to the file system.
FILE_CALL = re.compile(r"\b(CreateFile\w*|OpenFile|GetFileAttributes\w*|FindFirstFile\w*|GetDriveType\w*|"
                       r"GetLongPathName\w*|GetShortPathName\w*|ReadWholeFile|ReadPictureFile|ReadUnlinkedFile|"
                       r"OpenUnlinkedFile|ReadUtf8Lines|LoadUtf8Lines|IsExistingFile|FileExistsLongPath|"
                       r"ExpandToLongPath|_?w?fopen|\w*PlaySound\w*|LoadImage[AW]|SHCreateStreamOnFile\w*)\s*\(|"
                       r"\bstd::(filesystem|[io]?fstream)\b")


def holds_standard_object(code):
    declared = THREAD_LOCAL.search(code)
    return bool(declared) and "*" not in declared.group(1) and bool(STANDARD_CLASS.search(declared.group(1)))


RULES = (
    (PLAIN_LOAD.search, "load the library with LoadSystemLibrary or LoadLibraryAtPath"),
    (holds_standard_object, "a thread_local holds a plain value or a pointer, never an object with a destructor"),
    (TREE_DELETION.search, "delete a folder tree through engine/records/TrustedDeletion.h", *TREE_DELETERS),
)


def faults(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c"):
                continue
            relative = path.relative_to(root).as_posix()
            viewer_code = relative.startswith("html/") and relative != VIEWER_FILE_GATE
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                code = line.split("//")[0]
                # A rule may name the files it does not apply to.
                for breaks, message, *exempt in RULES:
                    if relative not in exempt and breaks(code):
                        yield f"{relative}:{number}: {message}"
                if viewer_code and FILE_CALL.search(code):
                    yield f"{relative}:{number}: the viewer reads files through ReadLocalFile (html/LocalFiles.h)"


if __name__ == "__main__":
    sys.exit(fault_report.run(faults))
