#include "engine/records/UndoRecordPlace.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ProductRecordPlaces.h"
#include "engine/records/ReplayMark.h"
#include "engine/records/TrustedDeletion.h"

#include <algorithm>

namespace kf {

namespace {

using TStateHold = std::lock_guard<std::recursive_mutex>;

bool AnyFileOf(const std::wstring& base) {
    const auto files = NativeLogFileNames(base);
    return std::any_of(files.begin(), files.end(), [](const std::wstring& file) { return IsExistingFile(file); });
}

// A set the script named is used once its four files exist.
bool IsUsableNamedSet(const std::wstring& base) {
    return !base.empty() && !SameText(base, L"FALSE") && IsExistingFolder(ExtractFilePath(base)) &&
           EnsureNativeLogFiles(base, false);
}

bool AllUsersCache() { return UseCommonCacheRoot(SetupPackagePath()); }

// The product's cache folder for its record: one that holds the record
// already is only checked; otherwise it is made or checked as the product
// cache is (a folder others could change set aside and made anew).
bool UseProductCacheFolder(const std::wstring& base, std::wstring& createdFolder) {
    const std::wstring folder = ExtractFilePath(base);
    if (IsExistingFolder(folder) && AnyFileOf(base)) return MayUseFolder(folder, TFolderOwner::Run);
    const std::wstring missing = IsExistingFolder(folder) ? std::wstring() : OutermostMissingFolder(folder);
    const std::wstring used = CreateCacheFolder(folder, AllUsersCache());
    if (used.empty() || !SameText(used, IncludeTrailingBackslash(folder))) return false;
    createdFolder = missing;
    return true;
}

// A set a product's install wrote (its state counts entries there, or its
// registration names it) whose files are all gone: entries written there
// ahead of their changes would make a set that a removal takes for the
// product's record, where it answers that the record is missing.
bool RecordGoneAt(const std::wstring& base) {
    return !AnyFileOf(base) && (RegisteredEntryCount(base).value_or(0) > 0 ||
                                SameText(GetIdentCacheEntry(Engine().Script.ProductCode), base));
}

// Whether entries may reach Base before "Apply Changes" keeps the product:
// a set that is there (an installed product's record, a set the script
// names, one the run wrote), or a new one where the product's cache folder
// will be, in a folder that is yet to be made or passes its check as it
// stands. Elsewhere (the all-users folder of a per-user product, whose
// choice stands only once its cache is kept) it would be a record no run
// of the product looks for, and a folder that fails is "Apply Changes"'s
// to set aside or replace by a fresh one: the entries then wait in memory.
bool MayWriteAheadAt(const std::wstring& base, TUndoRecordHome home) {
    if (RecordGoneAt(base)) return false;
    if (AnyFileOf(base) || home != TUndoRecordHome::ProductCache) return true;
    const std::wstring folder = ExtractFilePath(base);
    return SameText(folder, IncludeTrailingBackslash(ProductCacheFolderIn(IsAllUsersProduct()))) &&
           (!IsExistingFolder(folder) || MayUseFolder(folder, TFolderOwner::Run));
}

// The run's own folder in its support folder, made private.
bool UseRunFolder(const std::wstring& base, std::wstring& createdFolder) {
    const std::wstring folder = ExtractFilePath(base);
    if (Engine().SupportDir.empty()) return false;
    if (IsExistingFolder(folder)) return true;
    if (!CreatePrivateFolder(ExcludeTrailingBackslash(folder))) return false;
    createdFolder = folder;
    return true;
}

}  // namespace

TUndoRecordPlace& UndoRecordPlace() {
    static TUndoRecordPlace place;
    return place;
}

void TUndoRecordPlace::Decide() {
    const CompiledScriptValues& script = Engine().Script;
    TKey key{GetScriptVariable(L"NATIVE_LOGGING"), GetScriptVariable(L"OVERRIDECACHE"), script.ProductCode,
             script.RevisionCode, Engine().SupportDir};
    if (decided_ && key == key_) return;
    if (decided_ && (key.Product != key_.Product || key.Revision != key_.Revision || key.Support != key_.Support)) {
        parts_.clear();
        madeSets_.clear();
        foldersMade_.clear();
        takenBack_ = wholeTakenBack_ = lost_ = checked_ = false;
    }
    key_ = std::move(key);
    decided_ = true;
    // Entries already in the run's own folder keep the run's record there:
    // it goes with the run, and no install is to be registered on a record
    // that is kept only in part.
    if (!WroteInRunFolder() || takenBack_) refusal_.clear();
    named_ = IsUsableNamedSet(key_.Logging) ? key_.Logging : std::wstring();
}

std::wstring TUndoRecordPlace::WantedBase() {
    if (!named_.empty()) return named_;
    return ProductCacheFolderIn(AllUsersCache()) + key_.Product;
}

std::wstring TUndoRecordPlace::ProductBase() {
    const TStateHold hold(stateLock_);
    Decide();
    return ProductCacheFolderIn(AllUsersCache()) + key_.Product;
}

std::wstring TUndoRecordPlace::Base() {
    const TStateHold hold(stateLock_);
    Decide();
    if (!refusal_.empty()) return Engine().SupportDir + L"undo\\" + key_.Product;
    return WantedBase();
}

TFolderOwner TUndoRecordPlace::FolderOwner() {
    return Home() == TUndoRecordHome::Named ? TFolderOwner::Script : TFolderOwner::Run;
}

TUndoRecordHome TUndoRecordPlace::Home() {
    const TStateHold hold(stateLock_);
    Decide();
    if (!refusal_.empty()) return TUndoRecordHome::RunFolder;
    return named_.empty() ? TUndoRecordHome::ProductCache : TUndoRecordHome::Named;
}

std::wstring TUndoRecordPlace::Refusal() {
    const TStateHold hold(stateLock_);
    Decide();
    return refusal_;
}

void TUndoRecordPlace::Refuse(const std::wstring& folder, const std::wstring& why) {
    const TStateHold hold(stateLock_);
    refusal_ = L"the undo record's folder " + folder + L" " + why;
    AppendLogLine({L"      Undo record not kept in ", folder, L", ", why,
                   L"; until the run ends its entries are kept in its own folder"});
}

TUndoRecordAppend TUndoRecordPlace::Append() {
    TUndoRecordAppend result;
    std::unique_lock<std::mutex> writing(appendLock_, std::try_to_lock);
    if (!writing.owns_lock()) {
        AppendLogLine(L"      The undo record is being written already; its entries are written once, by that append");
        return result;
    }
    const bool entries = HasPendingNativeLog();
    const TUndoRecordHome home = Home();
    result.Base = Base();
    const std::wstring folder = ExtractFilePath(result.Base);
    // What the run wrote is gone: no write brings it back, and entries
    // written after it make no whole record.
    result.Lost = RunEntriesLost(result.LostBase);
    if (!entries) {
        if (result.Lost) return result;
        result.Written = !IsExistingFolder(folder);
        if (result.Written) return result;
    }
    bool usable = false;
    switch (home) {
        case TUndoRecordHome::ProductCache: usable = UseProductCacheFolder(result.Base, result.CreatedFolder); break;
        case TUndoRecordHome::Named: usable = MayUseFolder(folder, TFolderOwner::Script); break;
        case TUndoRecordHome::RunFolder: usable = UseRunFolder(result.Base, result.CreatedFolder); break;
    }
    if (!usable && home != TUndoRecordHome::RunFolder) {
        Refuse(folder, L"cannot be used: others could change it, or it cannot be made");
        result.Base = Base();
        result.CreatedFolder.clear();
        usable = !entries || UseRunFolder(result.Base, result.CreatedFolder);
    }
    if (!usable) {
        AppendLogLine({L"      No folder can hold the undo record: ", result.Base});
        result.Base.clear();
        return result;
    }
    if (!entries && !IsExistingFolder(ExtractFilePath(result.Base))) {
        result.Written = true;
        return result;
    }
    RememberFolderMade(result);
    if (!AnyFileOf(result.Base))
        DropReplayMark(result.Base, home == TUndoRecordHome::Named ? TFolderOwner::Script : TFolderOwner::Run);
    const size_t before = NativeLogEntryCount(result.Base);
    std::wstring made;
    result.Written = AppendNativeLogs(result.Base, made);
    if (entries && result.Written) NoteRunPart(result.Base, before, NativeLogEntryCount(result.Base));
    return result;
}

// The folder an append made for a set is the run's for every later append
// there too: a replay leaves it no more than the one an append makes then.
void TUndoRecordPlace::RememberFolderMade(TUndoRecordAppend& appended) {
    const TStateHold hold(stateLock_);
    const auto same = [&](const TFolderMade& made) { return SameText(made.Base, appended.Base); };
    const auto found = std::find_if(foldersMade_.begin(), foldersMade_.end(), same);
    if (!appended.CreatedFolder.empty() && found == foldersMade_.end())
        foldersMade_.push_back({appended.Base, appended.CreatedFolder});
    else if (appended.CreatedFolder.empty() && found != foldersMade_.end())
        appended.CreatedFolder = found->Folder;
}

void TUndoRecordPlace::NoteRunPart(const std::wstring& base, size_t first, size_t end) {
    const TStateHold hold(stateLock_);
    if (!parts_.empty() && SameText(parts_.back().Base, base) && parts_.back().End == first) {
        parts_.back().End = std::max(end, first);
    } else {
        parts_.push_back({base, Home(), first, std::max(end, first)});
    }
    takenBack_ = false;
}

bool TUndoRecordPlace::WroteInRunFolder() const {
    return std::any_of(parts_.begin(), parts_.end(),
                       [](const TRunRecordPart& part) { return part.Home == TUndoRecordHome::RunFolder; });
}

bool TUndoRecordPlace::WroteOutsideRunFolder() const {
    return std::any_of(parts_.begin(), parts_.end(),
                       [](const TRunRecordPart& part) { return part.Home != TUndoRecordHome::RunFolder; });
}

// The entries this run wrote, not taken back, whose set is gone wherever
// they went (its folder deleted under the run, its files emptied or
// replaced): lost, with a line in the trace naming that set.
bool TUndoRecordPlace::RunEntriesLost(std::wstring& lostBase) {
    const TStateHold hold(stateLock_);
    if (takenBack_) return false;
    if (lost_) {
        lostBase = lostBase_;
        return true;
    }
    for (const TRunRecordPart& part : parts_) {
        if (EnsureNativeLogFiles(part.Base, false)) continue;
        lost_ = true;
        lostBase = lostBase_ = part.Base;
        AppendLogLine({L"      The undo record this run wrote is gone: ", part.Base});
        return true;
    }
    return false;
}

void TUndoRecordPlace::RemoveAppended(const TUndoRecordAppend& appended) {
    if (appended.CreatedFolder.empty() || appended.Base.empty()) return;
    {
        // The run's parts there go with the set: no later rollback finds them.
        const TStateHold hold(stateLock_);
        std::erase_if(parts_, [&](const TRunRecordPart& part) { return SameText(part.Base, appended.Base); });
        std::erase_if(foldersMade_, [&](const TFolderMade& made) { return SameText(made.Base, appended.Base); });
    }
    for (const std::wstring& file : NativeLogFileNames(appended.Base)) DeleteTrustedFile(file);
    DropReplayMark(appended.Base, TFolderOwner::Run);
    const std::wstring top = ExcludeTrailingBackslash(appended.CreatedFolder);
    for (std::wstring folder = ExcludeTrailingBackslash(ExtractFilePath(appended.Base)); folder.size() >= top.size();
         folder = ParentPath(folder, folder)) {
        if (MayDeleteIn(folder)) RemoveDirectoryW(ExtendedLengthPath(folder).c_str());
        if (SameText(folder, top)) break;
    }
}

bool TUndoRecordPlace::RunRecordKept() {
    const TStateHold hold(stateLock_);
    return !(WroteInRunFolder() && !takenBack_) && OutlivesRun();
}

std::wstring TUndoRecordPlace::RecordDyingWithRun() {
    const TStateHold hold(stateLock_);
    // Entries go to the run's folder only once its place was refused.
    return WroteInRunFolder() && !takenBack_ ? refusal_ : std::wstring();
}

bool TUndoRecordPlace::RunRecordedAnything() {
    {
        const TStateHold hold(stateLock_);
        Decide();
        if (!parts_.empty()) return true;
    }
    return HasPendingNativeLog();
}

bool TUndoRecordPlace::HoldsRunEntries() {
    const TStateHold hold(stateLock_);
    Decide();
    return WroteOutsideRunFolder() && !takenBack_;
}

std::vector<TRunRecordPart> TUndoRecordPlace::RunParts() {
    const TStateHold hold(stateLock_);
    return parts_;
}

std::vector<std::wstring> TUndoRecordPlace::RunPlaces() {
    const TStateHold hold(stateLock_);
    std::vector<std::wstring> places;
    const auto add = [&](const std::wstring& base) {
        std::erase_if(places, [&](const std::wstring& place) { return SameText(place, base); });
        places.push_back(base);
    };
    for (const TRunRecordPart& part : parts_)
        if (part.Home != TUndoRecordHome::RunFolder) add(part.Base);
    if (HasPendingNativeLog() && OutlivesRun()) add(Base());
    return places;
}

namespace {

// Takes a part's lines out of its set, where they are still its last.
void CutRunPart(const TRunRecordPart& part) {
    try {
        if (!EnsureNativeLogFiles(part.Base, false)) return;
        TNativeLogLists lists = ReadNativeLogSet(part.Base, part.Owner());
        if (lists.Count() != part.End) return;
        for (auto list : {&TNativeLogLists::Elements, &TNativeLogLists::Data, &TNativeLogLists::Weight,
                          &TNativeLogLists::Bitness})
            (lists.*list).resize(part.First);
        WriteNativeLogSet(part.Base, lists);
        // The rollback's mark of those entries is no mark of what is left.
        DropReplayMark(part.Base, part.Owner());
    } catch (const EEngineError& error) {
        AppendLogLine({L"      The entries taken back stay in the undo record ", part.Base, L": ", error.Message()});
    }
}

}  // namespace

void TUndoRecordPlace::RunEntriesTakenBack(bool everyEntryUndone) {
    const TStateHold hold(stateLock_);
    takenBack_ = true;
    wholeTakenBack_ = everyEntryUndone;
}

void TUndoRecordPlace::DropTakenBackEntries() {
    const TStateHold hold(stateLock_);
    if (!takenBack_ || !wholeTakenBack_) return;
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) CutRunPart(*part);
    parts_.clear();
}

void TUndoRecordPlace::NamedSetMade(const std::wstring& base) {
    const TStateHold hold(stateLock_);
    madeSets_.push_back(base);
}

bool TUndoRecordPlace::RunEntriesGoTo(const std::wstring& base) {
    const TStateHold hold(stateLock_);
    const auto same = [&](const TRunRecordPart& part) { return SameText(part.Base, base); };
    return std::any_of(parts_.begin(), parts_.end(), same) ||
           (HasPendingNativeLog() && OutlivesRun() && SameText(Base(), base));
}

bool TUndoRecordPlace::RemovalRecordMissing() {
    const TStateHold hold(stateLock_);
    if (!OutlivesRun()) return false;
    const std::wstring base = Base();
    if (!EnsureNativeLogFiles(base, false)) return true;
    const auto same = [&](const std::wstring& other) { return SameText(other, base); };
    if (Home() != TUndoRecordHome::Named || std::none_of(madeSets_.begin(), madeSets_.end(), same) ||
        std::any_of(parts_.begin(), parts_.end(), [&](const TRunRecordPart& part) { return same(part.Base); }))
        return false;
    AppendLogLine({L"      The set \"NATIVE_LOGGING\" names was missing, this run made it: ", base});
    for (const std::wstring& file : NativeLogFileNames(base))
        if (GetFileSize64(file) == 0) DeleteTrustedFile(file, TFolderOwner::Script);
    return true;
}

std::wstring TUndoRecordPlace::KeptBase() {
    const TStateHold hold(stateLock_);
    Decide();
    return IncludeTrailingBackslash(UnregisteredCacheRoot(AllUsersCache())) + key_.Revision + L"\\" + key_.Product;
}

void TUndoRecordPlace::DropNamedSet() {
    const TStateHold hold(stateLock_);
    Decide();
    if (named_.empty()) return;
    const std::wstring folder = ExtractFilePath(named_);
    // The older build's cache folder goes whole only while it is one as the
    // run keeps its own: in a folder the script named, only the set goes.
    // Asked quietly: a folder that is the script's is no cache folder refused.
    if (SameText(folder, ExtractFilePath(GetScriptVariable(L"NATIVE_OLDLOG"))) &&
        CheckScriptFolder(folder, true) == ERROR_SUCCESS) {
        DeleteTrustedTree(folder);
    } else {
        for (const std::wstring& file : NativeLogFileNames(named_)) DeleteTrustedFile(file, TFolderOwner::Script);
        DropReplayMark(named_, TFolderOwner::Script);
    }
    named_.clear();
}

void TUndoRecordPlace::Reset() {
    const TStateHold hold(stateLock_);
    decided_ = false;
    named_.clear();
    refusal_.clear();
    parts_.clear();
    madeSets_.clear();
    foldersMade_.clear();
    takenBack_ = wholeTakenBack_ = lost_ = writeAhead_ = checked_ = false;
}

void TUndoRecordPlace::StartRun() {
    const TStateHold hold(stateLock_);
    Reset();
    writeAhead_ = true;
}

void TUndoRecordPlace::WriteAhead() {
    {
        const TStateHold hold(stateLock_);
        if (!writeAhead_) return;
    }
    if (!HasPendingNativeLog() || AppendToCheckedSet() || !MayWriteAheadAt(Base(), Home())) return;
    const TUndoRecordAppend appended = Append();
    const TStateHold hold(stateLock_);
    checked_ = appended.Written && !appended.Lost && !parts_.empty() && SameText(parts_.back().Base, appended.Base);
}

// The pending entries appended to the set the run's last append checked,
// while the place is still that set. False when they went nowhere.
bool TUndoRecordPlace::AppendToCheckedSet() {
    std::unique_lock<std::mutex> writing(appendLock_, std::try_to_lock);
    if (!writing.owns_lock()) return false;
    const TStateHold hold(stateLock_);
    if (!checked_ || parts_.empty() || !SameText(parts_.back().Base, Base())) return false;
    const size_t written = AppendToCheckedNativeLogs(parts_.back().Base);
    checked_ = written > 0;
    if (!checked_) return false;
    parts_.back().End += written;
    takenBack_ = false;
    return true;
}

void TUndoRecordPlace::TakeBackLastWritten() {
    const std::lock_guard<std::mutex> writing(appendLock_);
    const TStateHold hold(stateLock_);
    if (!writeAhead_ || parts_.empty()) return;
    TRunRecordPart& part = parts_.back();
    try {
        TNativeLogLists lists = ReadNativeLogSet(part.Base, part.Owner());
        if (lists.Count() != part.End) return;
        for (auto list : {&TNativeLogLists::Elements, &TNativeLogLists::Data, &TNativeLogLists::Weight,
                          &TNativeLogLists::Bitness})
            (lists.*list).pop_back();
        WriteNativeLogSet(part.Base, lists);
    } catch (const EEngineError& error) {
        AppendLogLine(L"      The entry of a change that did not take place stays in the undo record " + part.Base +
                      L": " + error.Message());
        checked_ = false;
        return;
    }
    if (--part.End == part.First) parts_.pop_back();
}

}  // namespace kf
