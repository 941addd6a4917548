#include "engine/records/UndoRecordPlace.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/records/ProductCache.h"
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
    if (decided_ && (key.Product != key_.Product || key.Revision != key_.Revision || key.Support != key_.Support))
        writtenByRun_ = inRunFolder_ = takenBack_ = lost_ = false;
    key_ = std::move(key);
    decided_ = true;
    // Entries already in the run's own folder keep the run's record there:
    // a record split between two places would be taken back only in part.
    if (!inRunFolder_ || takenBack_) refusal_.clear();
    named_ = IsUsableNamedSet(key_.Logging) ? key_.Logging : std::wstring();
}

std::wstring TUndoRecordPlace::WantedBase() {
    if (!named_.empty()) return named_;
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
    AppendLogLine(L"      Undo record not kept in " + folder + L", " + why +
                  L"; until the run ends its entries are kept in its own folder");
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
    // What the run wrote here is gone: no write brings it back, and entries
    // written after it make no whole record.
    result.Lost = RunEntriesLost(result.Base);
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
        AppendLogLine(L"      No folder can hold the undo record: " + result.Base);
        result.Base.clear();
        return result;
    }
    if (!entries && !IsExistingFolder(ExtractFilePath(result.Base))) {
        result.Written = true;
        return result;
    }
    if (!AnyFileOf(result.Base))
        DropReplayMark(result.Base, home == TUndoRecordHome::Named ? TFolderOwner::Script : TFolderOwner::Run);
    std::wstring made;
    result.Written = AppendNativeLogs(result.Base, made);
    if (entries && result.Written) {
        const TStateHold hold(stateLock_);
        (Home() == TUndoRecordHome::RunFolder ? inRunFolder_ : writtenByRun_) = true;
        takenBack_ = false;
    }
    return result;
}

// The entries this run wrote at the place it uses now, not taken back,
// whose set is gone (its folder deleted under the run): lost, with a line
// in the trace.
bool TUndoRecordPlace::RunEntriesLost(const std::wstring& base) {
    const TStateHold hold(stateLock_);
    const bool wroteThere = Home() == TUndoRecordHome::RunFolder ? inRunFolder_ : writtenByRun_;
    if (!wroteThere || takenBack_) return false;
    if (lost_) return true;
    if (EnsureNativeLogFiles(base, false)) return false;
    lost_ = true;
    AppendLogLine(L"      The undo record this run wrote is gone: " + base);
    return true;
}

void TUndoRecordPlace::RemoveAppended(const TUndoRecordAppend& appended) {
    if (appended.CreatedFolder.empty() || appended.Base.empty()) return;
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
    return !(inRunFolder_ && !takenBack_) && OutlivesRun();
}

std::wstring TUndoRecordPlace::RecordDyingWithRun() {
    const TStateHold hold(stateLock_);
    // Entries go to the run's folder only once its place was refused.
    return inRunFolder_ && !takenBack_ ? refusal_ : std::wstring();
}

bool TUndoRecordPlace::RunRecordedAnything() {
    {
        const TStateHold hold(stateLock_);
        Decide();
        if (writtenByRun_ || inRunFolder_) return true;
    }
    return HasPendingNativeLog();
}

bool TUndoRecordPlace::HoldsRunEntries() {
    const TStateHold hold(stateLock_);
    Decide();
    return writtenByRun_ && !takenBack_;
}

void TUndoRecordPlace::RunEntriesTakenBack() {
    const TStateHold hold(stateLock_);
    takenBack_ = true;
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
    writtenByRun_ = inRunFolder_ = takenBack_ = lost_ = false;
}

}  // namespace kf
