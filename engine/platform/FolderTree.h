#pragma once
// Emptying and deleting folder trees by path, through the held walk of
// HeldFolder.h: junctions and symbolic links inside a tree are never
// entered and nothing is changed through them, even one planted while the
// tree is walked, and a file with other names (hard links) loses its name
// in the tree and nothing else. Only the gate of
// engine/records/TrustedDeletion.h calls these, so that no tree is entered
// in a folder that failed the run's check.
#include <string_view>

namespace kf {

// Deletes everything in and below Folder and leaves Folder existing and empty
// (created when it did not exist). An empty Folder raises EInOutError.
void EmptyFolder(std::wstring_view folder);
// Deletes the folder that Pattern (a folder path with a trailing "\" and
// "*.*") names, with everything below it; a link there is not entered.
// Whatever resists stays, and then so does its folder.
void DeleteTree(std::wstring_view pattern);

}  // namespace kf
