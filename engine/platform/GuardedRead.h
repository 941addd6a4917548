#pragma once
// Files a setup reads on its script's behalf (settings files, text, bytes
// at an offset). An elevated run reads no name that is a link: another
// user may plant one in a folder they can write, to have the setup read a
// file of someone else's into the script, which may then write it where
// they can read it. A run that is not elevated reads only what its user
// may read anyway, and follows links as the system does.
#include "engine/core/UniqueHandle.h"

#include <string>
#include <string_view>

namespace kf {

// The file opened for reading; null (the last error says why) when it
// cannot be opened or, in an elevated run, is a link (OpenUnlinkedFile).
UniqueHandle OpenGuardedFile(std::wstring_view path);
// The whole file of OpenGuardedFile (2 GB at the most); false when it
// cannot be read.
bool ReadGuardedFile(std::wstring_view path, std::string& bytes);

}  // namespace kf
