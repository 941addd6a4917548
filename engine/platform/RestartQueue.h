#pragma once
// The system's queue of moves and deletions made at the next restart: the
// session manager's "PendingFileRenameOperations", a multi-string of
// source and destination pairs ("\??\" paths; an empty destination
// deletes the source, a "!" before it lets the move replace what is there)
// that MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT appends to. Other
// programs and the system share it.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf {

inline constexpr wchar_t kRestartQueueKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// The queue and its second part, which the session manager also runs.
inline constexpr const wchar_t* kRestartQueueValues[] = {L"PendingFileRenameOperations",
                                                        L"PendingFileRenameOperations2"};

// One queued operation as stored: the source, and the destination (empty
// for a deletion, "!" before it for a move that replaces).
struct TRestartPair {
    std::wstring Source, Destination;
};

// The queue's data, UTF-16 units as stored, without every pair that would
// take File away at the restart: its deletion, or a move onto it. Every
// other pair, and whatever follows the last whole pair, stays unit for
// unit. Paths compare without regard to case, "\??\" forms as the paths
// they name. Taken, when given, receives the pairs left out, in order.
std::wstring QueueWithoutFile(std::wstring_view data, std::wstring_view file,
                              std::vector<TRestartPair>* taken = nullptr);

// Takes File off the queue and its second part
// ("PendingFileRenameOperations2"), as QueueWithoutFile does, so that a file
// an install has just written or kept is not deleted or overwritten at the
// restart; a queue left without pairs is removed. The value is written only
// when it has not changed since it was read (it is read again until it
// holds still; ERROR_RETRY when it never does). A value this cannot read as
// the session manager does (not a multi-string, an odd length, a pair cut
// short) is left as it is: ERROR_INVALID_DATA when File's path is in it, as
// the file may stay queued. Gives the registry's error code otherwise (0:
// nothing of File is queued any longer). Taken, when given, receives each
// pair taken off, the queue's before its second part's, those of the queue
// also when its second part then fails.
DWORD KeepFileAtRestart(std::wstring_view file, std::vector<TRestartPair>* taken = nullptr);

}  // namespace kf
