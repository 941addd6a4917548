#pragma once
// Starting a document or program through the shell, optionally waiting for
// it while the calling thread's window messages are handled.
#include <string_view>

namespace kf {

// The started process's exit code: with Wait after it ended, without Wait the
// code it has now (normally 259, still active); 0 when the shell handed the
// file to a program that was already running; -1 when nothing started.
long ShellExecuteAndWait(std::wstring_view fileName, std::wstring_view parameters, bool show, bool wait);
// The same in Directory as the working folder. When the shell knows no
// program for the file, it is started as a program itself.
long ShellExecuteInFolderAndWait(std::wstring_view fileName, std::wstring_view parameters,
                                 std::wstring_view directory, bool show, bool wait);

}  // namespace kf
