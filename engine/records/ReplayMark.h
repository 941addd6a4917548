#pragma once
// How far the replays of an undo record got, kept beside the record (base +
// ".native.replayed.log"), so that a replay stopped at any point (a killed
// process, a logoff, a power loss) and run again leaves the machine as one
// whole replay does. Each entry undone is marked; a change that a second
// replay must not make again (a count lowered, a text taken out of a value)
// is announced before it is made, with the state it leaves, so that a
// replay stopped between the change and the entry's mark finds it made.
//
// The file holds two slots, written in turn through to the disk, each with
// a sequence number and a checksum: a write that a power loss tears leaves
// the other slot, the mark before it. A mark names the record it belongs to
// by the entries it had (their count and a hash of them): a record made
// anew, or rewritten, under the same name finds no entry marked, and one
// that grew finds its new entries unmarked.
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeLog.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf {

std::wstring ReplayMarkFileName(std::wstring_view base);
// A set made anew, written whole or deleted at Base: the mark a former set
// of that name left is not its own, though its entries may read the same.
// Deleted through the gate, in a folder of Owner.
void DropReplayMark(std::wstring_view base, TFolderOwner owner);

class TReplayMark {
public:
    // The mark of the record at Base that holds Log's entries, its file made
    // when missing; a mark file that holds no readable mark marks nothing.
    // EEngineError when the file cannot be made or opened for writing.
    TReplayMark(std::wstring_view base, const TNativeLogLists& log);
    // A replay whose record is not all on disk (entries taken from memory):
    // marks kept for the call alone.
    TReplayMark() = default;
    ~TReplayMark();
    TReplayMark(const TReplayMark&) = delete;
    TReplayMark& operator=(const TReplayMark&) = delete;

    bool Done(size_t entry) const;
    size_t DoneCount() const;
    // EEngineError when the mark cannot be written.
    void MarkDone(size_t entry);
    // Whether a stopped replay announced Entry's change leaving State.
    bool ChangeMade(size_t entry, std::wstring_view state) const;
    // Written before the change is made (EEngineError when it cannot be).
    void AnnounceChange(size_t entry, std::wstring_view state);

private:
    struct TChange {
        size_t Entry;
        uint64_t State;
    };
    void Write();

    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::wstring path_;
    uint64_t sequence_ = 0;
    size_t entries_ = 0;
    uint64_t record_ = 0;
    // Undone entries as ranges [first, end), in order.
    std::vector<std::pair<size_t, size_t>> done_;
    std::optional<TChange> change_;
};

// How a mark's slot reaches its file (at Offset, through to the disk).
// Replaced in tests, to stop a replay at a mark or to fail as a full disk
// does; null restores the default. Gives the former one.
using TReplayMarkWrite = bool (*)(HANDLE file, long long offset, const std::string& slot);
TReplayMarkWrite SetReplayMarkWrite(TReplayMarkWrite write);

}  // namespace kf
