#pragma once
// Changes to one file-system entry that always act on the entry itself: a
// junction or symbolic link is changed as the link, never through it, so
// that nothing outside a tree is touched by work on the tree.
#include "engine/WinHandle.h"

#include <string_view>

namespace kf {

// A handle to the entry itself; invalid when it cannot be opened or when the
// system would only open a link's target.
UniqueHandle OpenEntryItself(std::wstring_view path, DWORD access,
                            DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

// Makes the process's user the owner of the entry and grants that user full
// access (inherited by subfolders for a folder). False with the failing
// step's error as the thread's last error.
bool TakeOwnershipAndGrantAccess(std::wstring_view path);
// Sets the entry's attributes to normal (clears read-only, hidden, system).
bool ClearEntryAttributes(std::wstring_view path);
// Marks the entry for deletion once its last handle closes.
bool DeleteEntryOnClose(std::wstring_view path);

}  // namespace kf
