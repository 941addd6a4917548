#pragma once
// The native engine's undo record as a kill leaves it, looked at after
// every attempt of a change: what the record's files hold at the moment the
// process could end (killed, or a worker given up there, stalled in the
// system's call). Made tells whether the change is on the system; the
// entries that undo it are those of the operation Undo whose data holds
// Data.
#include "engine/records/NativeLog.h"
#include "engine/records/UndoRecordPlace.h"
#include "workers/NativeThread.h"

#include <functional>
#include <string>

namespace kf::test {

// The run's undo record as it stands: what reached its files, then what is
// kept in memory only.
inline TNativeLogLists RunRecordNow() {
    TNativeLogLists record = ReadNativeLogFiles(UndoRecordPlace().Base());
    const TNativeLogLists& pending = PendingNativeLog();
    for (auto list : {&TNativeLogLists::Elements, &TNativeLogLists::Data, &TNativeLogLists::Weight,
                      &TNativeLogLists::Bitness})
        (record.*list).insert((record.*list).end(), (pending.*list).begin(), (pending.*list).end());
    return record;
}

class TRecordedWhenMade {
public:
    TRecordedWhenMade(std::function<bool()> made, std::wstring undo, std::wstring data) {
        NativeFaults.AfterAttempt = [this, made = std::move(made), undo = std::move(undo), data = std::move(data)] {
            if (!made()) return;
            Made = true;
            const TNativeLogLists log = ReadNativeLogFiles(UndoRecordPlace().Base());
            Entries = 0;
            for (size_t i = 0; i < log.Elements.size() && i < log.Data.size(); ++i)
                Entries += log.Elements[i] == undo && log.Data[i].find(data) != std::wstring::npos;
            MadeUnrecorded |= Entries == 0;
        };
    }
    ~TRecordedWhenMade() { NativeFaults.AfterAttempt = nullptr; }
    TRecordedWhenMade(const TRecordedWhenMade&) = delete;
    TRecordedWhenMade& operator=(const TRecordedWhenMade&) = delete;

    bool Made = false;            // the change was seen on the system
    bool MadeUnrecorded = false;  // once with no entry on disk that undoes it
    size_t Entries = 0;           // the entries at the last look
};

}  // namespace kf::test
