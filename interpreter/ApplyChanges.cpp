// "Apply Changes": completes an install (the queued native operations or,
// with the native engine off, the Windows Installer package; the product
// cache with the cached setup and state, the undo record, the uninstall
// entry, the IdentCache record and the identification tags) or removes the
// installed product (the native uninstall replay or the package's removal,
// the cache, the records and tags). Parameter 1 reads true for an install, else a
// removal; parameter 2 names the result variable ("SUCCESS", "REBOOT" when
// a file waits for the next restart, "ERROR"); an install whose parameters
// 3 or 4 read true writes no identification tags. "Apply Patch" applies the
// setup's patch through Windows Installer; parameter 1 names its result.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeBackups.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ProductRecordPlaces.h"
#include "engine/records/RegistrationSteps.h"
#include "engine/records/RestartFiles.h"
#include "engine/records/SwidTags.h"
#include "engine/records/UndoRecordPlace.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/NativeQueuedActions.h"
#include "interpreter/ProductCacheUpdate.h"
#include "interpreter/ProductRegistration.h"
#include "interpreter/SetupPackageRun.h"
#include "interpreter/WebMediaAcquisition.h"
#include "workers/MsiThread.h"
#include "workers/NativeSpooler.h"
#include "workers/NativeThread.h"

#include <array>
#include <utility>

namespace kf {

namespace {

enum class TOutcome { Success, Reboot, Failure };

constexpr std::wstring_view kForeignLogContext = L"Native Foreign Log Processor";
constexpr std::array<std::wstring_view, 5> kNativeSettings = {
    L"NATIVE_ERROR", L"NATIVE_OVERWRITE", L"NATIVE_OVERWRITE_OLDER", L"NATIVE_OVERRIDE_PERMISSIONS",
    L"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS"};

std::wstring OutcomeText(TOutcome outcome) {
    switch (outcome) {
        case TOutcome::Success: return L"SUCCESS";
        case TOutcome::Reboot: return L"REBOOT";
        case TOutcome::Failure: break;
    }
    return L"ERROR";
}

TOutcome Completed() { return RebootNeeded ? TOutcome::Reboot : TOutcome::Success; }

std::wstring InstalledCacheFolder() {
    return ProductCacheFolderIn(IsAllUsersProduct());
}

// The queued operations: a run that failed without being cancelled (a
// vital file not copied) is rolled back too, so that no half-installed
// product is left without its undo record.
bool RunQueuedOperations(const TScriptRun& run) {
    if (!RunNativeDelayedInstall(run)) return false;
    if (NativeResult == 1) return true;
    RunNativeRollback();
    return false;
}

// Windows Installer applies what the script recorded. A cancel has had
// Windows Installer roll its work back; it then ends the run or marks it
// as the abort convention says.
TOutcome TakeRunResult(TScriptRun& run, int code, const std::wstring& error) {
    if (code == kMsiRunSucceeded) return TOutcome::Success;
    if (code == kMsiRunRebootNeeded) return TOutcome::Reboot;
    SetLastErrorText(run, error);
    if (code == kMsiRunCancelledFailed) AbortCancelledCommand(run, L"Cancel at Windows Installer Time");
    return TOutcome::Failure;
}

TOutcome RunPackage(TScriptRun& run, bool install, const std::wstring& folder) {
    std::wstring error;
    const int code = RunSetupPackage(run, install, folder, error);
    return TakeRunResult(run, code, error);
}

// The product cache folder, before anything is installed: without it the
// install would keep no undo record. A run that cannot use it takes back
// what its native operations changed so far, and installs nothing more.
bool UseProductCacheFolder(TScriptRun& run, std::wstring& folder) {
    try {
        folder = GetProductCacheFolder();
        return true;
    } catch (const EEngineError& error) {
        AppendLogLine({L"      ", error.Message()});
        if (IsNativeEngine()) RunNativeRollback();
        SetLastErrorText(run, error.Message());
        return false;
    }
}

// The cached setup, its state and the undo record. An install that cannot
// write them (a full disk), or whose record could only go to the run's own
// folder (its place refused), is taken back: a product registered without
// a record that outlives the run could never be removed whole, and a shared
// file's count would never go down again.
bool KeepInstallRecords(TScriptRun& run, const std::wstring& folder) {
    std::wstring error;
    try {
        const TCachedSetup setup{folder, ExtractFileBaseName(run.PackagePath), run.CurrentLanguage, run.EditedPackage};
        if (IsNativeEngine()) RegisterRecordPlaces();
        FillProductCache(setup);
        if (IsNativeEngine()) RunNativeSpooler(L"PIN", {}, nullptr, false, 0);
        // The state file is in place: the log set goes beside it, and the
        // state then counts what the set holds.
        TUndoRecordPlace& place = UndoRecordPlace();
        const TUndoRecordAppend appended = place.Append();
        if (appended.Written && !appended.Lost && place.RunRecordKept()) {
            if (!IsNativeEngine()) return true;
            RegisterEntryCounts();
            SaveCachedState(setup);
            return true;
        }
        error = appended.Lost      ? L"The undo record this run wrote is gone: " + appended.LostBase
                : appended.Written ? L"The undo record cannot be kept: " + place.Refusal()
                                   : L"The undo record could not be written: " + place.Base();
    } catch (const EEngineError& failure) {
        error = failure.Message();
    }
    AppendLogLine({L"      ", error});
    if (IsNativeEngine()) RunNativeRollback();
    SetLastErrorText(run, error);
    return false;
}

// A newer build's uninstall entry of this title would be written over
// (an older build's setup run after the newer one was installed), and that
// build could no longer be removed from the list of programs: the install
// refuses before it installs anything more, and takes back what its native
// operations changed so far.
bool NewerBuildIsInstalled(TScriptRun& run) {
    const std::wstring newer = NewerBuildHoldingTitle();
    if (newer.empty()) return false;
    const std::wstring error = L"A newer build of this product is installed, " + newer +
                               L": this older build is not installed over it";
    AppendLogLine({L"      ", error});
    if (IsNativeEngine()) RunNativeRollback();
    SetLastErrorText(run, error);
    return true;
}

TOutcome Install(TScriptRun& run) {
    TOutcome applied = TOutcome::Success;
    std::wstring folder;
    if (NewerBuildIsInstalled(run) || !UseProductCacheFolder(run, folder)) return TOutcome::Failure;
    if (!IsNativeEngine()) {
        applied = RunPackage(run, true, folder);
        if (applied == TOutcome::Failure) return applied;
    } else if (NativeOperationFailed()) {
        // An operation that ran at once failed (a vital file not installed):
        // the install is incomplete, and what it did is taken back.
        RunNativeRollback();
        return TOutcome::Failure;
    } else if (IsDelayUntilApplyChanges() && !RunQueuedOperations(run)) {
        return TOutcome::Failure;
    }
    if (!KeepInstallRecords(run, folder)) return TOutcome::Failure;
    ApplyInstallCalled = true;
    RunInstallCommitted = true;
    RemoveNativeBackups();  // committed: what the install replaced is not needed any more
    Startup().ProductRemoved = false;
    // The instance file first: the entry never names a folder that does
    // not say whose it is, also after a kill between the two.
    WriteInstanceFile(folder);
    RegisterProduct(folder);
    return applied == TOutcome::Reboot ? applied : Completed();
}

bool UsesForeignLog() {
    std::wstring logging = GetScriptVariable(L"NATIVE_LOGGING");
    return !logging.empty() && !SameText(logging, L"FALSE");
}

bool KeepsCacheData() {
    return SameText(GetScriptVariable(L"SAVEDATA"), L"TRUE") ||
           (SameText(GetScriptVariable(L"MODIFY"), L"TRUE") && IsNativeEngine());
}

// A removal that does not replay the product's own undo record (Windows
// Installer removed the product, or the native engine replayed a foreign
// log set) leaves on the machine what that record names: the users, groups
// and shares the script created, the registry values it deleted. The record
// outlives the cache folder, so that a later run can still undo them. A
// record the removal has just replayed (logging off included) goes with
// the folder: replayed again, it would delete whatever has those names by
// then.
bool KeepsOwnRecord(bool ownRecordReplayed) {
    return !ownRecordReplayed && (!IsNativeEngine() || UsesForeignLog()) && IsNativeInstallPresent();
}

// The uninstall entry and the IdentCache record name the cached setup: they
// go before it does, so that at no moment do they name a folder that
// another account could make anew; an entry that stays keeps the cache.
// What the cache holds is found while the product is still registered.
// False (LASTERROR says why) when an entry stays or a record to keep could
// not be written back.
bool WithdrawProduct(TScriptRun& run, bool ownRecordReplayed) {
    const bool keepsCache = KeepsCacheData();
    const std::wstring folder = InstalledCacheFolder();
    const bool productsFolder = HoldsInstalledProduct(folder);
    const bool keepsLogs = !keepsCache && KeepsOwnRecord(ownRecordReplayed);
    if (keepsLogs) LoadNativeLogs();
    RemoveSwidTags(TitleHolder());
    if (!UnregisterProduct()) {
        SetLastErrorText(run, L"The uninstall entry could not be withdrawn: the cached setup it names stays");
        return false;
    }
    RegistrationStepDone(L"product entry withdrawn");
    if (keepsCache) return true;
    if (productsFolder)
        RemoveProductCache(folder);
    else
        AppendLogLine(L"      Product cache folder left, nothing shows that it holds this product: " + folder);
    RegistrationStepDone(L"product cache removed");
    if (!keepsLogs || SaveNativeLogs()) return true;
    // The product is gone, but what its record names stays with no record
    // left to undo it: no success.
    SetLastErrorText(run, L"The undo record of what the removal leaves was not kept");
    return false;
}

// A removal whose package did not run while Windows Installer does not
// know the product (removed by its own entry in the list of programs or by
// msiexec, or by a removal stopped before it took away the rest) answers
// ERROR; what is left of this build names a product that is gone, and a
// removal that fails for ever would keep it for ever: the cache folder, the
// uninstall entry and the Ident.Cache record go, each only where it is this
// build's, the entries first. A cancel takes nothing.
void ForgetRemovedProduct(TScriptRun& run, int code) {
    constexpr int kProductUnknown = -1;
    if (code != kMsiRunFailed || QueryMsiProductState(Engine().Script.ProductCode) != kProductUnknown) return;
    Startup().ProductRemoved = true;
    WithdrawProduct(run, false);
}

// The undo record of an uninstall that did not finish stays in the cache,
// with the product's records, so that the removal can be run again.
TOutcome Remove(TScriptRun& run) {
    TOutcome applied = TOutcome::Success;
    bool ownRecordReplayed = false;
    if (!IsNativeEngine()) {
        std::wstring error;
        const int code = RunSetupPackage(run, false, Engine().SupportDir, error);
        applied = TakeRunResult(run, code, error);
        if (applied == TOutcome::Failure) {
            ForgetRemovedProduct(run, code);
            return applied;
        }
    } else {
        if (GetScriptVariable(L"NATIVE_LOGGING").empty()) RunNativeSpooler(L"UNPIN", {}, nullptr, false, 0);
        const std::vector<std::wstring> sets = RecordSetsToRemove(UndoRecordPlace().Base());
        RunNativeSpooler(L"UNINSTALL", *run.Parameters, &run.Lists->ParameterKeys, false, 0);
        if (NativeResult != 1) {
            SetLastErrorText(run, NativeErrorText());
            return TOutcome::Failure;
        }
        if (UsesForeignLog()) UndoRecordPlace().DropNamedSet();
        ownRecordReplayed = DropRemovedRecordSets(sets);
    }
    Startup().ProductRemoved = true;
    if (!WithdrawProduct(run, ownRecordReplayed)) return TOutcome::Failure;
    return applied == TOutcome::Reboot ? applied : Completed();
}

std::vector<std::pair<std::wstring_view, std::wstring>> SaveNativeSettings() {
    std::vector<std::pair<std::wstring_view, std::wstring>> saved;
    for (auto name : kNativeSettings) saved.emplace_back(name, GetScriptVariable(name));
    return saved;
}

void ApplyChanges(TScriptRun& run) {
    const bool install = ParamFlag(run, 1);
    const std::wstring result = VariableName(Param(run, 2));
    run.ActionLineStates.at(static_cast<size_t>(run.ProgramCounter - 1)) = L"TRUE";
    if (!AcquireLineWebMedia(run)) return;
    if (IsDeferredExtraction() && !RunDeferredExtraction(true, true))
        OverrideScriptVariable(L"LASTERROR", MessageText(kMsgOriginalSourcesNotFound), ActionContext(run));
    const bool foreign = !install && UsesForeignLog();
    const auto settings = SaveNativeSettings();
    TOutcome outcome = install ? Install(run) : Remove(run);
    if (foreign)
        for (const auto& [name, value] : settings) SetScriptVariable(name, value, kForeignLogContext);
    if (install && outcome != TOutcome::Failure) {
        if (!ParamFlag(run, 3) && !ParamFlag(run, 4)) {
            CreateSwidTags();
        } else {
            RemoveSwidTags(TitleHolder());
        }
    }
    if (!run.LeaveLoop) SetCommandResult(run, result, OutcomeText(outcome));
}

void ApplyPatch(TScriptRun& run) {
    std::wstring error;
    const int code = RunSetupPatch(run, error);
    const TOutcome outcome = TakeRunResult(run, code, error);
    if (!run.LeaveLoop) SetCommandResult(run, VariableName(Param(run, 1)), OutcomeText(outcome));
}

constexpr TCommandEntry kApplyChangesCommands[] = {
    {L"Apply Changes", ApplyChanges},
    {L"Apply Patch", ApplyPatch},
};

}  // namespace

std::span<const TCommandEntry> ApplyChangesCommands() { return kApplyChangesCommands; }

}  // namespace kf
