#include "interpreter/DeferredExtraction.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/CommandLine.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SetupValuePairs.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Taskbar.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandWait.h"
#include "interpreter/InterpreterServices.h"
#include "workers/ArchiveThreads.h"
#include "workers/NativeSpooler.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <memory>

namespace kf {

namespace {

bool deferredExtraction = false;
bool payloadExtracted = true;
std::wstring packagePath;

std::wstring ExecutableFolder() { return ExtractFilePath(CommandLineParam(0)); }

bool MediaBesideExecutable() {
    const std::wstring folder = ExecutableFolder();
    return IsExistingFolder(folder + L"data") || IsExistingFolder(folder + L"offline");
}

// The whole package beside the executable, on the extraction worker.
bool ExtractPackage() {
    TRedirectionOffFrame redirectionOff;
    DirectExtractInputs = {ModelessPageWindow(), packagePath, ExecutableFolder(),
                           DescrambleHexText(LookupPairValue(L"offline")), true, false, false};
    DirectExtractOutcome = {};
    WaitForCommandWorker(DirectExtractWorker, WorkerWatchdogs().tdemTimer, std::make_shared<TDirectExtractMedia>());
    return DirectExtractOutcome.Succeeded;
}

void ShowCancelled() {
    SetProgressMode(true, true, false);
    InterpreterServices().Host->ShowMessageBox(ModelessPageWindow(), MessageText(kMsgSetupCancelled),
                                               GetWizardTitle(), MB_ICONERROR | MB_OK);
    SetProgressMode(false, false, false);
}

}  // namespace

void PrepareDeferredExtraction(const std::wstring& sfxValue) {
    deferredExtraction =
        SameText(ExpandBuildConstants(L"#MIN_EXTRACT#"), L"AUTO") && !sfxValue.empty() && IsExistingFile(sfxValue);
    payloadExtracted = !deferredExtraction;
    packagePath = sfxValue;
}

bool IsDeferredExtraction() { return deferredExtraction; }

bool RunDeferredExtraction(bool showCancelMessage, bool abortOnFailure) {
    if (payloadExtracted || MediaBesideExecutable()) return true;
    AppendLogLine(L"    <DeferredExtraction>");
    const bool extracted = ExtractPackage();
    AppendLogLine(
        {L"      ", packagePath, (extracted ? L" extracted" : L" not extracted: " + DirectExtractOutcome.ErrorText)});
    AppendLogLine(L"    </DeferredExtraction>");
    payloadExtracted = extracted;
    if (showCancelMessage && IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")) &&
        !IsTrueText(GetScriptVariable(L"ABORTEDONERROR")) && !IsSilent())
        ShowCancelled();
    if (abortOnFailure && !extracted) {
        if (IsTrueText(GetScriptVariable(L"ABORTONERROR")))
            RunNativeRollback();
        else
            OverrideScriptVariable(L"ABORTEDONERROR", L"TRUE", L"Cancel at Deferred Extraction Time");
    }
    WorkerBusy.store(false);
    return extracted;
}

}  // namespace kf
