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
#include "engine/records/ReplayMark.h"
#include "engine/records/UndoRecordPlace.h"

#include <climits>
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
    AppendLogLine(L"        <" + operation + L">");
    TUndoStep step(host, {}, ReadWeight(log.Weight[index]), log.Bitness[index], mark, index);
    step.Rollback = !stopOnCancel;
    {
        TEntryPlatform platform(log.Bitness[index]);
        step.Fields = FromCommaText(log.Data[index]);
        AppendLogLine(L"        < " + log.Data[index] + L" >");
        if (const TUndoOperation* undo = FindUndoOperation(operation)) {
            if (undo->Unwrap) step.Unwrap();
            try {
                undo->Action(step);
            } catch (...) {
                AppendLogLine(L"        </" + operation + L">");
                throw;
            }
        }
    }
    AppendLogLine(L"        </" + operation + L">");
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
        AppendLogLine(L"        Log set refused, others could have written it: " + entry);
        throw EEngineError(L"The uninstall log set " + entry + L" could have been written by other users");
    }
}

TNativeLogLists ReadTrustedLogSet(const std::wstring& base) {
    RequireTrustedLogSet(base);
    return ReadNativeLogSet(base, UndoRecordPlace().FolderOwner());
}

// The entries that could not be written (a full disk) are undone from
// memory, after what the set on disk records, if there is one.
TNativeLogLists RecordWithUnwrittenEntries(const std::wstring& base) {
    AppendLogLine(L"        The undo record could not be written, the rollback takes it from memory: " + base);
    TNativeLogLists log;
    if (EnsureNativeLogFiles(base, false)) log = ReadTrustedLogSet(base);
    TNativeLogLists pending = TakePendingNativeLog();
    for (auto list : {&TNativeLogLists::Elements, &TNativeLogLists::Data, &TNativeLogLists::Weight,
                      &TNativeLogLists::Bitness})
        (log.*list).insert((log.*list).end(), (pending.*list).begin(), (pending.*list).end());
    return log;
}

// The record the replay runs: for a removal the product's (or the named
// set), which must be at a place that outlives the run; for a rollback
// what the run recorded, wherever the run had to keep it.
TNativeLogLists RecordToReplay(TUndoRecordPlace& place, const TUndoRecordAppend& appended, bool rollback) {
    if (!rollback && !place.OutlivesRun())
        throw EEngineError(L"The uninstall log set is not read: " + place.Refusal());
    if (appended.Lost) throw EEngineError(L"The undo record this run wrote is gone: " + place.Base());
    return appended.Written ? ReadTrustedLogSet(place.Base()) : RecordWithUnwrittenEntries(place.Base());
}

}  // namespace

int UndoNativeLog(INativeReplayHost& host, bool stopOnCancel) {
    TUndoRecordPlace& place = UndoRecordPlace();
    const bool rollback = !stopOnCancel;
    if (rollback && !place.RunRecordedAnything()) {
        AppendLogLine(L"        Nothing to take back: the run recorded no change");
        return 1;
    }
    // A removal undoes the product's record: a missing one is no empty one,
    // which the append would make in its place.
    if (!rollback && place.OutlivesRun() && !EnsureNativeLogFiles(place.Base(), false))
        throw EEngineError(L"The uninstall log set is missing: " + place.Base());
    const TUndoRecordAppend appended = place.Append();
    struct TCleanUp {
        TUndoRecordPlace& place;
        const TUndoRecordAppend& appended;
        ~TCleanUp() { place.RemoveAppended(appended); }
    } cleanUp{place, appended};
    TNativeLogLists log = RecordToReplay(place, appended, rollback);
    // Entries an earlier replay of the record undid are not undone again.
    std::optional<TReplayMark> onDisk;
    TReplayMark inMemory;
    TReplayMark& mark = appended.Written ? onDisk.emplace(place.Base(), log) : inMemory;
    if (mark.DoneCount() > 0)
        AppendLogLine(L"        Entries an earlier replay undid, not undone again: " + IntToText(mark.DoneCount()));
    long long total = 0;
    for (size_t i = 0; i < log.Count(); ++i) {
        const long long weight = ReadWeight(log.Weight[i]);
        if (!mark.Done(i)) total += weight;
    }

    TSavedReplayValues saved;
    GlobalVariables().SetItem(L"NATIVE_PROGRESS", L"0");
    Engine().Script.NativeProgressTotal = total;
    int result = 1;
    for (size_t i = log.Count(); i-- > 0 && result == 1;)
        if (!mark.Done(i) && ReplayEntry(host, log, i, stopOnCancel, mark)) result = 0;
    // A rollback that ran counts as done, also where an undo step failed.
    if (rollback) place.RunEntriesTakenBack();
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
