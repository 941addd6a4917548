#pragma once
// Creating a folder with its missing parents while recording which folders
// were new, so that a caller can take exactly those away again.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Creates Path and its missing parents; Created receives each new folder
// (without trailing "\"), outermost first. False when a folder cannot be
// created (those created before stay, and stay recorded). An empty Path
// raises EEngineError "Unable to create directory".
bool ForceDirectoriesRecorded(std::wstring_view path, std::vector<std::wstring>& created);

}  // namespace kf
