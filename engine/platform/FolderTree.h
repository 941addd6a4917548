#pragma once
// Emptying and deleting folder trees, repairing ownership on the way.
// Junctions and symbolic links inside a tree are removed as links: never
// entered, and nothing is changed through them. A file with other names
// (hard links) loses its name in the tree and nothing else: it is never
// taken over, re-permissioned or given other attributes. Only the gate of
// engine/records/TrustedDeletion.h calls these, so that no tree is entered
// in a folder that failed the run's check.
#include <string_view>

namespace kf {

// Deletes everything in and below Folder and leaves Folder existing and empty
// (created when it did not exist). An empty Folder raises EInOutError.
void EmptyFolder(std::wstring_view folder);
// Deletes the folder that Pattern (a folder path with a trailing "\" and
// "*.*") names, with everything below it. A step that fails is passed over;
// whatever resists stays, and then so does its folder.
void DeleteTree(std::wstring_view pattern);

}  // namespace kf
