#include "interpreter/RunEnd.h"

#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/SwidTags.h"
#include "engine/records/UndoRecordPlace.h"
#include "engine/startup/SupportFolder.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/LightModeSetup.h"
#include "interpreter/RunStateSave.h"
#include "services/GameUX.h"
#include "workers/NativeSpooler.h"

namespace kf {

namespace {

// The message of the runtime-error box; the separators are bare carriage
// returns. Before the first line ran there is no line to name.
std::wstring RuntimeErrorText(const TScriptRun& run, const std::wstring& message) {
    std::wstring text = MessageText(kMsgRuntimeErrorInSetupScript) + L"\r\r";
    const TTextList& sources = Engine().Script.SourceRefs;
    if (run.ProgramCounter >= 1 && run.ProgramCounter <= static_cast<long long>(sources.Count())) {
        const std::wstring& source = sources.At(run.ProgramCounter - 1);
        text += L"Source File: " + GetSourceRefName(source, false) + L"\r";
        text += L"Line Number: " + IntToText(GetSourceRefNumber(source) + 1LL) + L"\r\r";
    }
    return text + message;
}

// The setup medium is gone: the start-up's end steps cannot run from it, so
// the state is saved and the support folder removed here, and the process
// ends. No file step reports a failure.
void EndOnRemovedMedium(TScriptRun& run) {
    try {
        SaveRunState(run.PackagePath);
    } catch (...) {
    }
    AppendLogLine(L"  </RunScript>");
    AppendLogLine(L"  <Free>");
    AppendLogLine(L"  </Free>");
    AppendLogLine(L"  <CachedSupportDir>");
    RemoveSupportFolder(Engine().SupportDir);
    AppendLogLine(L"  </CachedSupportDir>");
    AppendLogLine(L"  <RemovableMediaPrematureEject>");
    AppendLogLine(L"  </RemovableMediaPrematureEject>");
    AppendLogLine(L"</Kestrelforge>");
    InterpreterServices().Host->EndProcess(static_cast<unsigned>(run.ExitCode));
}

}  // namespace

void ExitScript(TScriptRun& run) {
    UndoRecordPlace().DropTakenBackEntries();
    // Closing the handle ends the lock; nothing else of that name is touched.
    run.InstanceLock.Reset();
    run.ReadText = TReadTextFile();
    InterpreterServices().Pages->FreeDialogRuntime();
    run.WebMedia = TWebMediaDeclaration();
    // A light-mode setup the script did not wait for still holds the user's
    // file renamed: the run ends only after it was put back.
    FinishLightModeRestores();
    if (IsGameExplorerCallRunning())
        AppendLogLine({L"      The Game Explorer helper \"", GameExplorerHelperPath(),
                       L"\" still runs at the end of the run; it and the support folder stay in the temporary folder"});
}

void RunExitPart(TScriptRun& run) {
    AppendLogLine(L"    </vryn>");
    AppendLogLine(L"    <ExitScript>");
    ExitScript(run);
    AppendLogLine(L"    </ExitScript>");
    if (IsSetupMediumRemoved()) EndOnRemovedMedium(run);
}

int FinalExitCode(const TScriptRun& run) {
    // Whatever the script says after it (1603: "nothing was installed"),
    // what a failed rollback left is on the machine.
    if (NativeRollbackFailed()) return kRuntimeErrorExitCode;
    // Changes whose only record goes with the run's own folder could never
    // be undone: no run that made them ends well.
    if (const std::wstring dying = UndoRecordPlace().RecordDyingWithRun(); !dying.empty()) {
        AppendLogError({L"The undo record of what this run changed is not kept, it goes with the run: ", dying});
        if (run.ExitCode == 0) return kRuntimeErrorExitCode;
    }
    if (run.ExitCode != 0) return run.ExitCode;
    const bool cancelled = IsTrueText(GetScriptVariable(L"VRYN_IsCancelled"));
    return cancelled || NativeRollbackCalled() ? kRuntimeErrorExitCode : 0;
}

void HandleRuntimeError(TScriptRun& run, const std::wstring& message) {
    AppendLogError(RuntimeErrorText(run, message));
    if (!IsSilent()) {
        SetProgressMode(true, true, false);
        InterpreterServices().Host->ShowMessageBox(nullptr, RuntimeErrorText(run, message), GetWizardTitle(),
                                                   MB_ICONERROR | MB_OK);
    }
    ExitScript(run);
    // A run that failed never reports success, also in silent mode.
    if (run.ExitCode == 0) run.ExitCode = kRuntimeErrorExitCode;
}

}  // namespace kf
