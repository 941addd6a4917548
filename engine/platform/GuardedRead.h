#pragma once
// Files a setup reads on its script's behalf (settings files, text, bytes
// at an offset) and rewrites, whole or in place. An elevated run reads no
// name that is a link, and goes through no link on the way there that
// someone other than the administrators and the system could have placed
// or changed: another user, or the user's programs that are not elevated,
// may plant one in a folder they can write, to have the setup read (or
// rewrite in place) a file of someone else's into the script, which may
// then write it where they can read it. A run that is not elevated reads
// only what its user may read anyway, and follows links as the system does.
#include "engine/core/UniqueHandle.h"

#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The folders on the way to a file, for an elevated run: each is held open
// from the volume's root down (none of them can be renamed, deleted or
// replaced while held), and a link among them must, like the folder it
// lies in, be changeable only by trusted principals (TrustedEntries), and
// be kept from the user's programs that are not elevated. Nothing is
// checked or held for a run that is not elevated.
class TGuardedPath {
public:
    explicit TGuardedPath(std::wstring_view path);
    // 0 when the way may be taken; ERROR_REPARSE_ATTRIBUTE_CONFLICT (a link
    // others could have placed or changed) or the system's error.
    DWORD Error() const { return error_; }

private:
    std::vector<UniqueHandle> folders_;
    DWORD error_ = 0;
};

// The file opened for reading; null (the last error says why) when it
// cannot be opened or, in an elevated run, is a link (OpenUnlinkedFile) or
// lies beyond a link TGuardedPath refuses.
UniqueHandle OpenGuardedFile(std::wstring_view path);
// The file opened for writing in place, shared with no one, on the terms of
// a rewrite: the name itself is a plain file (OpenUnlinkedFileForWriting),
// and in an elevated run the way to it passes TGuardedPath. Null (the last
// error says why) otherwise.
UniqueHandle OpenGuardedFileForWriting(std::wstring_view path);
// The whole file of OpenGuardedFile (2 GB at the most); false when it
// cannot be read.
bool ReadGuardedFile(std::wstring_view path, std::string& bytes);

}  // namespace kf
