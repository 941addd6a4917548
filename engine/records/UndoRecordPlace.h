#pragma once
// Where the run's undo record lives, decided in one place: the set that
// "NATIVE_LOGGING" names once its four files exist, else the product's own
// record in its cache folder (the product code's set there). The decision
// is made once and again only when "NATIVE_LOGGING" or "OVERRIDECACHE"
// changes (or a new run starts); every writer, reader, replay, keep and
// deletion of the record asks here.
//
// A place is checked at each append, also one with nothing to write. The
// product's cache folder is made, or found and checked, as the product
// cache makes it (a folder others could change set aside), unless it
// already holds the record: that folder is only checked, since setting it
// aside would drop the record. A folder the script names is only checked,
// under the rule for the script's folders (FolderTrust.h), never renamed,
// emptied or replaced. A place that fails is refused for the
// run (once entries went there, also when the script names another place):
// its entries go to the run's own folder in the support folder, where
// a rollback still takes them back but which does not outlive the run, so
// that no install is registered on them and no removal reads them.
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeLog.h"

#include <mutex>
#include <string>

namespace kf {

enum class TUndoRecordHome { ProductCache, Named, RunFolder };

// What one append did.
struct TUndoRecordAppend {
    // Every entry pending at its start reached the record (none stays pending).
    bool Written = false;
    // Where they went; empty when no place could be used.
    std::wstring Base;
    // The outermost folder the append made (trailing backslash), or empty.
    std::wstring CreatedFolder;
    // The entries this run wrote at Base earlier are gone with its files:
    // nothing can take them back, and no install may be registered on them.
    bool Lost = false;
};

class TUndoRecordPlace {
public:
    // The base in use (a path without the files' suffixes).
    std::wstring Base();
    TUndoRecordHome Home();
    // The rule the folder of Base is held to: the script's for a named set.
    TFolderOwner FolderOwner();
    // Whether the record at Base outlives the run: not the run's own folder.
    bool OutlivesRun() { return Home() != TUndoRecordHome::RunFolder; }
    // Why the place the run wanted was refused; empty while none was.
    std::wstring Refusal();

    // Appends the pending entries at Base after checking its folder (made
    // when missing, only with entries to write). With nothing to write it
    // answers written only while what the run wrote there is still there.
    // Another append that is still writing (a worker given up at the run's
    // end) has the entries: this one then writes nothing and answers not
    // written.
    TUndoRecordAppend Append();
    // The files an append wrote and the folders it made, deepest first,
    // through the deletion gate: a replay leaves no folder it made.
    void RemoveAppended(const TUndoRecordAppend& appended);

    // Whether everything this run recorded is at a place that outlives it:
    // nothing went to the run's own folder.
    bool RunRecordKept();
    // Why entries this run recorded, and no rollback took back, die with
    // the run: they are kept only in its own folder (the refusal of the
    // place it wanted). Empty when none are.
    std::wstring RecordDyingWithRun();
    // Whether the run has something to take back: entries pending, or
    // written by it and not taken back yet.
    bool RunRecordedAnything();
    // Whether entries this run wrote, not taken back, lie at a place that
    // outlives the run: the folder that holds them must stay.
    bool HoldsRunEntries();
    // A rollback replayed what the run recorded (a later one replays it
    // again; the folder that holds it need not stay).
    void RunEntriesTakenBack();

    // Where a record kept at a removal goes: the product's cache folder of
    // its revision code under the root later runs look in once the product
    // is no longer registered.
    std::wstring KeptBase();
    // The named set served its removal: its files go (its whole folder when
    // that is the older build's, "NATIVE_OLDLOG"), and the product's own
    // record is the place from then on.
    void DropNamedSet();
    // A new run: decided again, nothing recorded yet.
    void Reset();

private:
    void Decide();
    bool RunEntriesLost(const std::wstring& base);
    void Refuse(const std::wstring& folder, const std::wstring& why);
    std::wstring WantedBase();

    struct TKey {
        std::wstring Logging, OverrideCache, Product, Revision, Support;
        bool operator==(const TKey&) const = default;
    };
    // The decision and the run's marks: asked by the native engine's
    // worker, the main thread and the end of a run that gave up a worker.
    std::recursive_mutex stateLock_;
    // Held by the append that writes: an entry is written once.
    std::mutex appendLock_;
    bool decided_ = false;
    TKey key_;
    std::wstring named_;
    std::wstring refusal_;
    bool writtenByRun_ = false;
    bool inRunFolder_ = false;
    bool takenBack_ = false;
    bool lost_ = false;  // what the run wrote at its place was found gone
};

// The process's one place.
TUndoRecordPlace& UndoRecordPlace();

}  // namespace kf
