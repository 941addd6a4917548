#include "interpreter/ScriptRunStep.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/platform/FileSearch.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/ProductCache.h"
#include "engine/records/TrustedDeletion.h"
#include "interpreter/RunStateSave.h"
#include "interpreter/ScriptInterpreter.h"
#include "interpreter/WebMediaAcquisition.h"

#include <windows.h>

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

void FinishRun(const std::wstring& packagePath) {
    RemoveDownloadedMedia(packagePath);
    SaveRunState(packagePath);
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
        FinishRun(packagePath);
        throw;
    }
    Startup().ExitCode = result.ExitCode;
    Startup().SingleInstanceHeld = result.SingleInstanceHeld;
    // The run that holds the lock owns the product's cache meanwhile.
    if (!result.SingleInstanceHeld) FinishRun(packagePath);
}

}  // namespace kf
