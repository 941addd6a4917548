#pragma once
// The one way the run deletes in the folders where it keeps what it trusts:
// the product cache and its blocks, a native log set's folder, the staging
// folders of the block extraction, the native engine's backups and the tag
// folder. A folder is entered, emptied or deleted only when it passes the
// check its readers pass (MayReadCacheFolder); one that failed it once is
// left as it stands for the rest of the run, whichever path deletes (the
// end of the run, a removal, the clean-up after a failure). What passes is
// deleted through the held walk of FolderTree.h: a link, one planted
// mid-removal too, never entered, a file with other names losing only its
// name here. tests/check_source_rules.py keeps the
// tree deletions behind this gate.
#include <string>

namespace kf {

// Whether the run may delete in Folder: it exists and passes the check.
// A refused folder gets a line in the trace.
bool MayDeleteIn(const std::wstring& folder);
// Deletes Folder with everything in it (three passes at most, for a file
// that a process that is ending still holds). False, with nothing
// touched, when Folder may not be deleted in.
bool DeleteTrustedTree(const std::wstring& folder);
// Deletes what Folder holds and leaves it existing (three passes at most).
void EmptyTrustedFolder(const std::wstring& folder);
// Deletes File (the name itself, a link as the link) when its folder may be
// deleted in.
bool DeleteTrustedFile(const std::wstring& file);

}  // namespace kf
