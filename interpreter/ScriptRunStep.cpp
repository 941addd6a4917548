#include "interpreter/ScriptRunStep.h"

#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/StateFile.h"
#include "engine/records/TrustedDeletion.h"
#include "engine/records/UndoRecordPlace.h"
#include "interpreter/ProductCacheUpdate.h"
#include "interpreter/ResumeEntry.h"
#include "interpreter/RunStateSave.h"
#include "interpreter/ScriptInterpreter.h"
#include "interpreter/WebMediaAcquisition.h"
#include "workers/NativeSpooler.h"
#include "workers/PartRecord.h"
#include "workers/UrlMoniker.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace kf {

namespace {

// A web build that keeps no sources removes the blocks it downloaded and
// their archives; offline blocks stay. A cache folder that failed its check
// (a link, another user's folder) is not even listed. Nothing here may
// fail the run.
void RemoveDownloadedMedia(const std::wstring& packagePath) {
    try {
        if (!RemovesDownloadedMedia()) return;
        const std::wstring cache = RunProductCacheFolder(packagePath);
        if (!MayDeleteIn(cache)) return;
        for (const std::wstring& archive : FindFilesByMaskW(cache + L"*" + kBlockArchiveExtension, false))
            DeleteTrustedFile(archive);
        for (const std::wstring& folder : ListSubfolders(cache))
            if (!SameText(ExtractFileName(folder), L"OFFLINE")) DeleteTrustedTree(folder);
    } catch (...) {
    }
}

// A cache folder made for a product that was not installed: what stays is
// a part of a block's download with the record by which the next run
// resumes it (the retry dialog promises that); the rest (an undo record
// already replayed, blocks, their archives) no run will use.
void RemoveUnusedCacheFolder(const std::wstring& folder) {
    std::vector<std::wstring> kept;
    for (const std::wstring& archive : FindFilesByMaskW(folder + L"*" + kBlockArchiveExtension, false))
        if (IsExistingFile(PartRecordFile(archive))) kept.insert(kept.end(), {archive, PartRecordFile(archive)});
    if (kept.empty()) {
        DeleteTrustedTree(folder);
        return;
    }
    for (const std::wstring& file : FindFilesByMaskW(folder + L"*", false))
        if (std::none_of(kept.begin(), kept.end(), [&](const std::wstring& part) { return SameText(part, file); }))
            DeleteTrustedFile(file);
    for (const std::wstring& subfolder : ListSubfolders(folder)) DeleteTrustedTree(subfolder);
}

// Whether the cache folders the run made stay: those of a product it
// installed or removed, those that hold an undo record of what the run
// changed and no rollback took back, and those a resume entry names (whatever
// the run's end: without the record nothing could remove what was changed,
// and the entry would name what others could put there), and of a run that
// ended well and left something a later run reads (what it changed through
// the native engine, the variables it keeps). A run that failed, was
// cancelled or rolled back, or that installed nothing, leaves none.
bool KeepsCacheFoldersMade(bool failed) {
    if (ApplyInstallCalled.load() || Startup().ProductRemoved) return true;
    if (UndoRecordPlace().HoldsRunEntries() || ResumeEntry().Stands()) return true;
    if (failed || NativeRollbackCalled()) return false;
    return NativeChangesMade() || !PersistentVariables().empty();
}

// The cache folders made for a product the run did not install go (a
// rollback may have taken one already), and so does the folder of the
// setup's copy the run started from, set aside and left to the restart to
// delete while the copy runs; true when there were any, which then get no
// state file either.
bool RemoveUnusedCacheFolders(const std::wstring& packagePath, bool failed) {
    Startup().ProductLeft = KeepsCacheFoldersMade(failed) && !Startup().ProductRemoved;
    if (KeepsCacheFoldersMade(failed)) return false;
    const std::vector<std::wstring> folders = CacheFoldersMadeByRun();
    for (const std::wstring& folder : folders)
        if (MayDeleteIn(folder)) RemoveUnusedCacheFolder(folder);
    const std::wstring copy = ResumeEntry().StartedCopyFolder(packagePath);
    if (!copy.empty() && MayDeleteIn(copy)) RemoveProductCache(copy);
    return !folders.empty() || !copy.empty();
}

// A resume entry whose restart did not come goes before anything it names.
void FinishRun(const std::wstring& packagePath, bool failed) {
    ResumeEntry().EndRun();
    RemoveHeldCacheFiles(true);
    RemoveDownloadedMedia(packagePath);
    if (!RemoveUnusedCacheFolders(packagePath, failed)) SaveRunState(packagePath);
}

}  // namespace

void TScriptRunStep::RunSetupScript(ScriptLists& lists, const ListSet& listSet, const std::wstring& packagePath) {
    const TStartupValues& startup = Startup();
    TScriptRunInputs inputs{startup.CommandLineTail, startup.SfxValue, startup.GpoValue, startup.TempDir};
    SeedComponentSizes(Engine().Script.ComponentSizes.Lines());
    TScriptRunResult result;
    try {
        result = ExecuteScript(lists, listSet, packagePath, inputs);
    } catch (...) {
        FinishRun(packagePath, true);
        throw;
    }
    Startup().ExitCode = result.ExitCode;
    Startup().SingleInstanceHeld = result.SingleInstanceHeld;
    // The run that holds the lock owns the product's cache meanwhile.
    if (!result.SingleInstanceHeld) FinishRun(packagePath, result.ExitCode != 0);
}

}  // namespace kf
