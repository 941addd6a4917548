#pragma once
// The well-known folders of "Get Folder Location", by their numbers 0 to 29.
#include <string>

namespace kf {

// The folder for Number, the all-users one when AllUsers is set and the
// number has such a pair; empty when it is unknown or the number has no folder.
std::wstring FolderLocation(long long number, bool allUsers);

}  // namespace kf
