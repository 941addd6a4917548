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
//
// The run's entries belong to each place they went to: a script that names
// a set after changes ran (or empties "NATIVE_LOGGING" after writing to a
// set) leaves its record in parts, and a rollback takes back every part,
// newest first, or says which it could not.
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace kf {

enum class TUndoRecordHome { ProductCache, Named, RunFolder };

// What one append did.
struct TUndoRecordAppend {
    // Every entry pending at its start reached the record (none stays pending).
    bool Written = false;
    // Where they went; empty when no place could be used.
    std::wstring Base;
    // The outermost folder the append, or an earlier one of the run, made
    // for the set (trailing backslash), or empty.
    std::wstring CreatedFolder;
    // Entries this run wrote are gone with their set's files (LostBase):
    // nothing can take them back, and no install may be registered on them.
    bool Lost = false;
    std::wstring LostBase;
};

// A stretch of entries this run appended to one set: its lines First to
// End (exclusive).
struct TRunRecordPart {
    std::wstring Base;
    TUndoRecordHome Home = TUndoRecordHome::ProductCache;
    size_t First = 0, End = 0;
    TFolderOwner Owner() const { return Home == TUndoRecordHome::Named ? TFolderOwner::Script : TFolderOwner::Run; }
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
    // through the deletion gate: a replay leaves no folder it made. The
    // run's parts in that set go with it.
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
    // Where the run's entries went, oldest first: what a rollback replays.
    std::vector<TRunRecordPart> RunParts();
    // The sets that hold what the run recorded and outlive it, in the order
    // last written, with the place its pending entries go to last.
    std::vector<std::wstring> RunPlaces();
    // The product's own set in its cache folder, whatever the script names.
    std::wstring ProductBase();
    // A rollback replayed what the run recorded (a later one replays it
    // again; the folder that holds it need not stay), every entry of it or
    // not (an abort stopped it).
    void RunEntriesTakenBack(bool everyEntryUndone);
    // At the run's end: entries a rollback took back whole leave each set
    // where nothing was written after them, so that no removal (of the
    // product a maintenance run changed, or through a named set) replays
    // them again.
    void DropTakenBackEntries();

    // Whether entries of this run lie in Base's set, or its pending
    // entries go there.
    bool RunEntriesGoTo(const std::wstring& base);
    // "NATIVE_LOGGING" named a set whose four files this run made.
    void NamedSetMade(const std::wstring& base);
    // Whether a removal finds no record where it looks: the files missing,
    // or the named set made empty by this run's own "Set Variable" (no
    // record, but its missing files made anew); the files so made, still
    // empty, go again, so that a later removal does not take them for one.
    bool RemovalRecordMissing();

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
    // A script run's start: Reset, and from now on each entry reaches the
    // record as it is made, before the change it undoes (WriteAhead), so
    // that a run killed after a change leaves the change's entry where the
    // next run of the product finds it: its install appends after it, its
    // removal takes it back.
    void StartRun();
    // Writes the pending entries now (in a script run only): to the set
    // the run's last append checked and wrote whole, without reading it
    // again, else through Append. Entries that cannot be written stay
    // pending, for the next append.
    void WriteAhead();
    // The entry the run wrote last is taken out of its set again (its
    // change did not take place), where nothing was written after it.
    void TakeBackLastWritten();

private:
    void Decide();
    bool AppendToCheckedSet();
    void RememberFolderMade(TUndoRecordAppend& appended);
    bool RunEntriesLost(std::wstring& lostBase);
    void NoteRunPart(const std::wstring& base, size_t first, size_t end);
    bool WroteInRunFolder() const;
    bool WroteOutsideRunFolder() const;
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
    std::vector<TRunRecordPart> parts_;
    std::vector<std::wstring> madeSets_;  // named sets whose files the run made
    struct TFolderMade {
        std::wstring Base, Folder;
    };
    std::vector<TFolderMade> foldersMade_;  // the outermost folder an append made for a set
    bool takenBack_ = false;
    bool wholeTakenBack_ = false;
    bool lost_ = false;  // what the run wrote was found gone (at lostBase_)
    bool writeAhead_ = false;
    // The last part's set was checked and written whole by an append, and
    // every entry since reached it: the next goes there unread.
    bool checked_ = false;
    std::wstring lostBase_;
};

// The process's one place.
TUndoRecordPlace& UndoRecordPlace();

}  // namespace kf
