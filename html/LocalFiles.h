#pragma once
// The viewer's one way to the file system: documents, style sheets and
// pictures are read here and nowhere else. A name is handed to a file call
// only when it is a path on one of the machine's own drives (LocalDrivePath).
// Every other name a document may give ("//host/share/a.gif?u=http://x", a
// UNC path, a web address) stays unopened: opening a server's share makes
// the system connect to the host and offer it the user's credentials.
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

enum class TLocalRead { Read, NotLocal, Unreadable };

// The whole file Name names, into Bytes: NotLocal, without any file call,
// when Name is no path on one of the machine's drives; Unreadable when the
// file cannot be read or is larger than MaxSize.
TLocalRead ReadLocalFile(std::wstring_view name, std::string& bytes, uint64_t maxSize);

}  // namespace kf
