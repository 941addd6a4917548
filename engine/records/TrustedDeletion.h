#pragma once
// The one way the run deletes in the folders where it keeps what it trusts:
// the product cache and its blocks, a native log set's folder, the staging
// folders of the block extraction, the native engine's backups and the tag
// folder. A folder is entered, emptied or deleted only when it passes the
// check its readers pass (FolderTrust.h, by whose folder it is); one of the
// run's own that failed it once is left as it stands for the rest of the
// run, whichever path deletes (the end of the run, a removal, the clean-up
// after a failure). Only the run's own folders are walked: what passes is
// deleted through the held walk of FolderTree.h, a link, one planted
// mid-removal too, never entered, a file with other names losing only its
// name here, an entry the user may not delete taken over. In a folder the
// script names only the files the run names are deleted.
// tests/check_source_rules.py keeps the tree deletions behind this gate.
#include "engine/records/FolderTrust.h"

#include <string>

namespace kf {

// Whether the run may delete in Folder: it exists and passes the check of
// its owner. A refused folder gets a line in the trace.
bool MayDeleteIn(const std::wstring& folder, TFolderOwner owner = TFolderOwner::Run);
// Deletes Folder, one of the run's own, with everything in it (three passes
// at most, for a file that a process that is ending still holds). False,
// with nothing touched, when Folder may not be deleted in.
bool DeleteTrustedTree(const std::wstring& folder);
// Deletes what Folder holds and leaves it existing (three passes at most).
void EmptyTrustedFolder(const std::wstring& folder);
// Deletes File (the name itself, a link as the link) when its folder may be
// deleted in.
bool DeleteTrustedFile(const std::wstring& file, TFolderOwner owner = TFolderOwner::Run);

}  // namespace kf
