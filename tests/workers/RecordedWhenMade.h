#pragma once
// The native engine's undo entries kept in memory, looked at after every
// attempt of a change: the moment a worker given up there (stalled in the
// system's call) would leave the system, and the record the run then
// writes. Made tells whether the change is on the system; the entries that
// undo it are those of the operation Undo whose data holds Data.
#include "engine/records/NativeLog.h"
#include "workers/NativeThread.h"

#include <functional>
#include <string>

namespace kf::test {

class TRecordedWhenMade {
public:
    TRecordedWhenMade(std::function<bool()> made, std::wstring undo, std::wstring data) {
        NativeFaults.AfterAttempt = [this, made = std::move(made), undo = std::move(undo), data = std::move(data)] {
            if (!made()) return;
            Made = true;
            const TNativeLogLists& log = PendingNativeLog();
            Entries = 0;
            for (size_t i = 0; i < log.Count(); ++i)
                Entries += log.Elements[i] == undo && log.Data[i].find(data) != std::wstring::npos;
            MadeUnrecorded |= Entries == 0;
        };
    }
    ~TRecordedWhenMade() { NativeFaults.AfterAttempt = nullptr; }
    TRecordedWhenMade(const TRecordedWhenMade&) = delete;
    TRecordedWhenMade& operator=(const TRecordedWhenMade&) = delete;

    bool Made = false;            // the change was seen on the system
    bool MadeUnrecorded = false;  // once with no entry that undoes it
    size_t Entries = 0;           // the entries at the last look
};

}  // namespace kf::test
