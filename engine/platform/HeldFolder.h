#pragma once
// The one way a folder tree is emptied and removed (the support folder, and
// through the deletion gate the folders the run trusts), through handles
// rather than names looked up again: each folder on the way is held open
// without delete sharing while it is walked, so that no one can move it
// away or put a link in its place, and each entry is opened beneath its
// held folder. An entry that is a link is never entered: where the system
// opens the link itself it is deleted as the link; where it follows the
// link anyway (the handle's final path is not the one beneath the folder)
// it is left alone. A file with other names keeps its attributes, which
// are theirs too. An entry the user may not delete is taken over through
// its handle (owner and full access), unless it has other names.
#include "engine/core/UniqueHandle.h"

#include <functional>
#include <string>

namespace kf {

class THeldFolder {
public:
    // Opens Folder itself and holds it; none (false) when it is missing,
    // is no folder or is a link.
    explicit THeldFolder(const std::wstring& folder);
    explicit operator bool() const { return static_cast<bool>(folder_); }

    // Deletes what the folder holds, what resists left in place (three
    // passes at most, for a file that a process that is ending still
    // holds); true when every entry went.
    bool Empty();
    // Deletes the folder itself and lets it go: false when it is not empty
    // or cannot be deleted.
    bool Remove();

private:
    UniqueHandle folder_;
    std::wstring path_;  // the held folder's final path
};

// Test seam: called with an entry's path just before the walk opens it, to
// change the tree at that moment as another account could. Null for none.
void SetHeldFolderEntryHook(std::function<void(const std::wstring&)> hook);

}  // namespace kf
