#pragma once
// A file a script command writes (a line added, bytes written, an XML edit
// saved, a name given by a rename, an archive made) is the script's from
// then on: a deletion of it, or a move onto it, that the system's restart
// queue holds (a removal left it there while the file was in use) is taken
// off, as the install commands take off the files they place.
#include <string>

namespace kf {

// Takes Path off the restart queue; empty when nothing of it stays queued,
// else why it stays, for the command's own error.
std::wstring KeepWrittenFileAtRestart(const std::wstring& path);

}  // namespace kf
