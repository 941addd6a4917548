#include "engine/records/NativeReplay.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/TrustedEntries.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/NativeUndoActions.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ProductRecordPlaces.h"
#include "engine/records/ReplayMark.h"
#include "engine/records/UndoRecordPlace.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace kf {

namespace {

long long ReadWeight(const std::wstring& line) {
    long long weight = 0;
    if (!TryTextToInt(line, weight) || weight < INT_MIN || weight > INT_MAX)
        throw EEngineError(L"'" + line + L"' is not a valid integer value");
    return weight;
}

// The values a replay changes and puts back at its end, whatever happens.
class TSavedReplayValues {
public:
    TSavedReplayValues()
        : progress_(GetScriptVariable(L"NATIVE_PROGRESS")),
          platform_(GetSetupPlatform()),
          total_(Engine().Script.NativeProgressTotal) {}
    ~TSavedReplayValues() {
        GlobalVariables().SetItem(L"NATIVE_PROGRESS", progress_);
        SetSetupPlatform(platform_);
        Engine().Script.NativeProgressTotal = total_;
    }
    TSavedReplayValues(const TSavedReplayValues&) = delete;
    TSavedReplayValues& operator=(const TSavedReplayValues&) = delete;

private:
    std::wstring progress_;
    std::wstring platform_;
    long long total_;
};

// The entry's platform in force (redirection, registry view) while it runs.
class TEntryPlatform {
public:
    explicit TEntryPlatform(const std::wstring& platform) {
        SetSetupPlatform(platform);
        DisableWow64Redirection(true);
        ApplyRegistryView();
    }
    ~TEntryPlatform() {
        UseRegistryView32();
        RevertWow64Redirection(true);
    }
    TEntryPlatform(const TEntryPlatform&) = delete;
    TEntryPlatform& operator=(const TEntryPlatform&) = delete;
};

// One entry: its trace block, its undo, its mark once it is undone (not
// after an abort, which may have left it half done). True when the replay
// must stop.
bool ReplayEntry(INativeReplayHost& host, const TNativeLogLists& log, size_t index, bool stopOnCancel,
                 TReplayMark& mark) {
    const std::wstring& operation = log.Elements[index];
    AppendLogLine({L"        <", operation, L">"});
    TUndoStep step(host, {}, ReadWeight(log.Weight[index]), log.Bitness[index], mark, index);
    step.Rollback = !stopOnCancel;
    {
        TEntryPlatform platform(log.Bitness[index]);
        step.Fields = FromCommaText(log.Data[index]);
        AppendLogLine({L"        < ", log.Data[index], L" >"});
        if (const TUndoOperation* undo = FindUndoOperation(operation)) {
            if (undo->Unwrap) step.Unwrap();
            try {
                undo->Action(step);
            } catch (...) {
                AppendLogLine({L"        </", operation, L">"});
                throw;
            }
        }
    }
    AppendLogLine({L"        </", operation, L">"});
    if (!step.Abort) mark.MarkDone(index);
    return step.Abort || (step.Stopped && stopOnCancel);
}

// An elevated replay acts with rights no ordinary user has: it refuses a
// log set that one could have written, since the set names what is deleted
// (and its mark what is not).
void RequireTrustedLogSet(const std::wstring& base) {
    if (!RunIsElevated()) return;
    std::vector<std::wstring> entries = NativeLogFileNames(base);
    entries.push_back(ReplayMarkFileName(base));
    entries.push_back(ExcludeTrailingBackslash(ExtractFilePath(base)));
    for (const auto& entry : entries) {
        if (GetFileAttributesW(ExtendedLengthPath(entry).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        if (IsEntryWritableOnlyByTrusted(entry)) continue;
        AppendLogLine({L"        Log set refused, others could have written it: ", entry});
        throw EEngineError(L"The uninstall log set " + entry + L" could have been written by other users");
    }
}

TNativeLogLists ReadTrustedLogSet(const std::wstring& base, TFolderOwner owner) {
    RequireTrustedLogSet(base);
    return ReadNativeLogSet(base, owner);
}

// Adds the entries First to End (exclusive) of From after those of To.
void AddEntries(TNativeLogLists& to, TNativeLogLists& from, size_t first, size_t end) {
    for (auto list : {&TNativeLogLists::Elements, &TNativeLogLists::Data, &TNativeLogLists::Weight,
                      &TNativeLogLists::Bitness})
        (to.*list).insert((to.*list).end(), (from.*list).begin() + first, (from.*list).begin() + end);
}

// The entries that could not be written (a full disk) are undone from
// memory, after what the record on disk holds.
void AddUnwrittenEntries(TNativeLogLists& log, const std::wstring& base) {
    AppendLogLine({L"        The undo record could not be written, the rollback takes it from memory: ", base});
    TNativeLogLists pending = TakePendingNativeLog();
    AddEntries(log, pending, 0, pending.Count());
}

// What the run recorded, part by part in the order written, from each
// place it went to; a part its set no longer holds makes the whole
// rollback fail before anything is undone.
TNativeLogLists RunRecord(TUndoRecordPlace& place) {
    TNativeLogLists log;
    for (const TRunRecordPart& part : place.RunParts()) {
        TNativeLogLists set = ReadTrustedLogSet(part.Base, part.Owner());
        if (set.Count() < part.End) throw EEngineError(L"The undo record this run wrote is gone: " + part.Base);
        AddEntries(log, set, part.First, part.End);
    }
    return log;
}

// A set emptied or cut short since its install (a cleaner that truncates
// *.log files): one with no whole entry left, where its files or the
// product's state say entries were written, is no record, as a missing
// one is not; one cut short is replayed as far as its shortest file goes,
// and the trace says how many entries are dropped and what the dropped
// entries its longer files still hold name, which may stay. A last line an
// append did not finish (a kill, a full disk) is no entry either: its text
// is named, and what its entry undoes may stay.
void CheckRecordWhole(const std::wstring& set) {
    std::vector<std::wstring> cuts;
    const TNativeLogLists files = ReadNativeLogFiles(set, &cuts);
    const std::vector<const std::vector<std::wstring>*> lists = {&files.Elements, &files.Data, &files.Weight,
                                                                 &files.Bitness};
    size_t shortest = SIZE_MAX, longest = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
        shortest = std::min(shortest, lists[i]->size());
        longest = std::max(longest, lists[i]->size() + (cuts[i].empty() ? 0 : 1));
    }
    const size_t whole = std::max(longest, RegisteredEntryCount(set).value_or(0));
    const auto count = [](size_t n) { return IntToText(static_cast<long long>(n)); };
    if (shortest == whole) return;
    if (shortest == 0)
        throw EEngineError(L"The uninstall log set is empty, where its install wrote " + count(whole) +
                           L" entries: " + set);
    AppendLogLine({L"        The uninstall log set is cut short, ", count(whole - shortest), L" of its ", count(whole),
                   L" entries are dropped, and what they undo may stay: ", set});
    // Entry I of a file, else the text of its line cut short, else "?".
    const auto at = [&](const std::vector<std::wstring>& list, size_t file, size_t i) {
        if (i < list.size()) return list[i];
        return i == list.size() ? cuts[file] : std::wstring();
    };
    const auto mark = [&](const std::vector<std::wstring>& list, size_t file, size_t i) {
        if (i < list.size()) return TTextPart(L"");
        return i == list.size() && !cuts[file].empty() ? TTextPart(L" (cut short)") : TTextPart(L"?");
    };
    for (size_t i = shortest; i < longest; ++i)
        AppendLogLine({L"          Dropped: ", at(files.Elements, 0, i), mark(files.Elements, 0, i), L" < ",
                       at(files.Data, 1, i), mark(files.Data, 1, i), L" >"});
}

// Whether Set is a record the run's own entries make, not yet written (a
// first install's): no install of the product wrote there, as its state's
// counts and its registration say.
bool RunMakesTheRecord(TUndoRecordPlace& place, const std::wstring& set) {
    return place.RunEntriesGoTo(set) && RegisteredEntryCount(set).value_or(0) == 0 &&
           !SameText(GetIdentCacheEntry(Engine().Script.ProductCode), set);
}

// The sets a removal replays (the product's record, in every place it
// lies), each of which must be there: a missing one is no empty one, which
// the append (or the script's naming of the set) would make in its place.
// The run's own entries are a record where no install wrote before.
std::vector<std::wstring> RecordSetsOfRemoval(TUndoRecordPlace& place) {
    if (!place.OutlivesRun()) return {};  // refused, which the replay says once the append had its say
    if (!RunMakesTheRecord(place, place.Base()) && place.RemovalRecordMissing())
        throw EEngineError(L"The uninstall log set is missing: " + place.Base());
    std::vector<std::wstring> sets = RecordSetsToRemove(place.Base());
    for (const std::wstring& set : sets) {
        // A place the product's list names that depends on the current
        // folder is no place its install wrote to.
        if (sets.size() > 1 && !IsFullPath(set)) throw EEngineError(L"The uninstall log set is no full path: \"" + set + L"\"");
        if (!EnsureNativeLogFiles(set, false) && !RunMakesTheRecord(place, set))
            throw EEngineError(L"The uninstall log set is missing: " + set);
        CheckRecordWhole(set);
    }
    if (sets.size() > 1)
        AppendLogLine({L"        The product's record lies in ", IntToText(static_cast<long long>(sets.size())),
                       L" sets, each is taken back"});
    return sets;
}

// The record the replay runs: for a removal the product's (or the named
// set), which must be at a place that outlives the run; for a rollback
// what the run recorded, wherever the run had to keep it.
TNativeLogLists RecordToReplay(TUndoRecordPlace& place, const TUndoRecordAppend& appended,
                               const std::vector<std::wstring>& sets, bool rollback) {
    if (!rollback && !place.OutlivesRun())
        throw EEngineError(L"The uninstall log set is not read: " + place.Refusal());
    if (appended.Lost) throw EEngineError(L"The undo record this run wrote is gone: " + appended.LostBase);
    const std::wstring base = place.Base();
    TNativeLogLists log;
    if (rollback) log = RunRecord(place);
    for (const std::wstring& set : sets) {
        const TFolderOwner owner = SameText(set, base)                 ? place.FolderOwner()
                                   : SameText(set, place.ProductBase()) ? TFolderOwner::Run
                                                                        : TFolderOwner::Script;
        TNativeLogLists read = ReadTrustedLogSet(set, owner);
        AddEntries(log, read, 0, read.Count());
    }
    if (!appended.Written) AddUnwrittenEntries(log, base);
    return log;
}

}  // namespace

int UndoNativeLog(INativeReplayHost& host, bool stopOnCancel) {
    TUndoRecordPlace& place = UndoRecordPlace();
    const bool rollback = !stopOnCancel;
    if (rollback && !place.RunRecordedAnything()) {
        AppendLogLine(L"        Nothing to take back: the run recorded no change");
        return 1;
    }
    const std::vector<std::wstring> sets = rollback ? std::vector<std::wstring>() : RecordSetsOfRemoval(place);
    const TUndoRecordAppend appended = place.Append();
    // Only a set that was replayed goes: one the replay refused still holds
    // what its entries name.
    struct TCleanUp {
        TUndoRecordPlace& place;
        const TUndoRecordAppend& appended;
        bool replayed = false;
        ~TCleanUp() {
            if (replayed) place.RemoveAppended(appended);
        }
    } cleanUp{place, appended};
    TNativeLogLists log = RecordToReplay(place, appended, sets, rollback);
    // Entries an earlier replay of the record undid are not undone again.
    std::optional<TReplayMark> onDisk;
    TReplayMark inMemory;
    TReplayMark& mark = appended.Written ? onDisk.emplace(place.Base(), log) : inMemory;
    if (mark.DoneCount() > 0)
        AppendLogLine({L"        Entries an earlier replay undid, not undone again: ", IntToText(mark.DoneCount())});
    long long total = 0;
    for (size_t i = 0; i < log.Count(); ++i) {
        const long long weight = ReadWeight(log.Weight[i]);
        if (!mark.Done(i)) total += weight;
    }

    TSavedReplayValues saved;
    GlobalVariables().SetItem(L"NATIVE_PROGRESS", L"0");
    Engine().Script.NativeProgressTotal = total;
    int result = 1;
    cleanUp.replayed = true;
    for (size_t i = log.Count(); i-- > 0 && result == 1;)
        if (!mark.Done(i) && ReplayEntry(host, log, i, stopOnCancel, mark)) result = 0;
    // A rollback that ran counts as done, also where an undo step failed.
    if (rollback) place.RunEntriesTakenBack(result == 1);
    return result;
}

void BroadcastEnvironmentChange() {
    SendNotifyMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
}

bool IsFolderEmpty(std::wstring_view folder) {
    WIN32_FIND_DATAW found{};
    TFindHandle search(
        FindFirstFileW(ExtendedLengthPath(IncludeTrailingBackslash(folder) + L"*.*").c_str(), &found));
    if (!search) return false;
    do {
        std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") return false;
    } while (FindNextFileW(search.Get(), &found));
    return true;
}

}  // namespace kf
