// The run set-up of ExecuteScript: validation, the run's variables, the
// bootstrap, the label index and the single-instance lock, then the guarded
// part: predefined variables, resume clean-up, language choice and the
// command-line overrides, the command loop and the run end.
#include "interpreter/ScriptInterpreter.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/Wow64.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ShortcutLists.h"
#include "engine/records/UndoRecordPlace.h"
#include "engine/startup/SupportFolder.h"
#include "interpreter/CommandLoop.h"
#include "interpreter/CommandWait.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/LanguageChoice.h"
#include "interpreter/NativeQueuedActions.h"
#include "interpreter/PatchPreparation.h"
#include "interpreter/PredefinedVariables.h"
#include "interpreter/ResumeEntry.h"
#include "interpreter/RunEnd.h"
#include "interpreter/ScriptValidation.h"
#include "interpreter/WebMediaAcquisition.h"
#include "workers/MsiDatabase.h"
#include "workers/NativeQueue.h"
#include "workers/NativeSpooler.h"
#include "workers/WorkerWait.h"

namespace kf {

namespace {

// The engine values a run starts from, whatever an earlier run left.
void ResetRunValues() {
    DeferredCommandList().clear();
    ResetShortcutLists();
    PendingMsiStringPairs().reset();
    ShortcutUpdateList().clear();
    ProgIdUpdateList().clear();
    MsiInstance() = {};
    NativeQueue().Entries.clear();
    ResetNativeRollbackCalled();
    UndoRecordPlace().StartRun();
    ResetNativeOperationFailed();
    ResetNativeChangesMade();
    ApplyInstallCalled.store(false);
    RunInstallCommitted.store(false);
    SetSetupPlatform(L"Win32");
}

void EndInvalidScript(int line, const std::wstring& message) {
    std::wstring where = line == kUnbalancedBlocks ? std::wstring() : L" (line " + IntToText(line + 1LL) + L")";
    AppendLogLine({L"      Script validation failed", where, L": ", message});
    // The process ends here, but the extracted payload does not stay behind.
    RemoveSupportFolder(Engine().SupportDir);
    InterpreterServices().Host->EndProcess(kInvalidScriptExitCode);
}

// A web build that could not authenticate one of its blocks says so before
// anything is downloaded, rather than refusing the block once it arrived.
void RefuseUnauthenticatedMedia(const TScriptRun& run) {
    std::wstring block;
    const long long line = FindUnauthenticatedBlock(run, block);
    if (line < 0) return;
    const std::wstring message = L"The web media block " + block +
                                 L" cannot be authenticated: the setup records no digest for it and pins no signer "
                                 L"certificate";
    if (!IsSilent())
        InterpreterServices().Host->ShowMessageBox(nullptr, message, GetWizardTitle(), MB_ICONERROR | MB_OK);
    EndInvalidScript(static_cast<int>(line), message);
}

void ValidateScript(TScriptRun& run) {
    AppendLogLine(L"    <CompileScript>");
    std::wstring message;
    int result = TryCompileScript(run, message);
    if (result != kScriptValid) EndInvalidScript(result, message);
    RefuseUnauthenticatedMedia(run);
    AppendLogLine(L"    </CompileScript>");
}

// Written directly into the store: the workers' progress, cancel and tick
// values.
void StoreThreadVariables() {
    TVariableManager& store = GlobalVariables();
    const std::wstring tick = IntToText(GetTickCount());
    for (auto [name, value] : {std::pair<std::wstring_view, std::wstring_view>{L"VRYN_thProgress", L"0"},
                               {L"VRYN_thMax", L"100"}, {L"VRYN_thMin", L"0"}, {L"VRYN_thProgressText", L""},
                               {L"VRYN_thFinished", L"FALSE"}, {L"VRYN_thCancelled", L"FALSE"},
                               {L"VRYN_IsCancelled", L"FALSE"}, {L"VRYN_LastDelegateTick", tick},
                               {L"VRYN_LastActiveTick", tick}})
        store.Add(name, value);
}

// Label names (commented-out labels too), each followed by its line's index.
void BuildLabelIndex(TScriptRun& run) {
    run.LabelIndex.clear();
    for (long long line = 1; line <= run.LineCount(); ++line) {
        if (run.CommandAt(line) != L"Label") continue;
        const std::wstring& key = run.Lists->ParameterKeys.At(line - 1);
        run.LabelIndex.push_back(UpperCase(LookupScriptParameter(*run.Parameters, key, 1)));
        run.LabelIndex.push_back(IntToText(line - 1));
    }
}

// The lock is a named object of the session, not a file: a name in the
// shared temporary folder could be a link planted by another program,
// through which the run would open, and at its end delete, a file of
// someone else's choosing. The object lives exactly as long as a process
// holds it, so a killed run leaves no lock behind. False when another run
// holds it (or someone else made an object of that name, which this run
// must not take for its own).
bool TakeInstanceLock(TScriptRun& run) {
    if (!SameText(ExpandBuildConstants(L"#SINGLEINSTANCE#"), L"TRUE")) return true;
    run.InstanceLock.Reset(CreateMutexW(nullptr, FALSE, InstanceLockName(Engine().Script.RevisionCode).c_str()));
    const DWORD error = GetLastError();
    if (run.InstanceLock && error != ERROR_ALREADY_EXISTS) return true;
    run.InstanceLock.Reset();
    // Any other failure to make it is no reason to stop the setup.
    return error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED;
}

void ResetControlFlow(TScriptRun& run) {
    run.OpenBranchCount = 0;
    run.SkipToBranch = run.SkipToEnd = run.EndFromSkip = run.WizardMode = run.WizardLeaving = false;
    run.WizardDirection = 0;
    run.ModelessPageWindow = nullptr;
}

// Every install line is first recorded as not run ("A" + its header,
// "FALSE"); the lines that run record "TRUE" later.
void PreRegisterInstallLines(const TScriptRun& run) {
    Engine().HeaderLookupTolerant = true;
    for (long long line = 0; line < run.LineCount(); ++line) {
        const std::wstring header = GetCommandHeader(run.Lists->CommandNames, line);
        if (header.empty()) continue;
        AddDeferredMsiCommand(L"A" + header, L"FALSE");
        AddDeferredCommandLine(L"A" + header);
        AddDeferredCommandLine(L"FALSE");
    }
    Engine().HeaderLookupTolerant = false;
}

// Everything from the "<vryn>" trace line on; false when the language
// choice was cancelled (the run has ended).
bool PrepareGuardedRun(TScriptRun& run, const TScriptRunInputs& inputs) {
    Components().DefineComponent(kPredefinedComponent, L"", true);
    PublishPredefinedVariables(run, inputs);
    if (IsPatchPackagePresent(run)) PreparePatchBuild(run);
    ResumeEntry().StartRun(run.PackagePath);
    PreRegisterInstallLines(run);
    if (!ChooseRunLanguage(run)) return false;
    InjectCommandLineOverrides();
    run.LastPumpTick = GetTickCount();
    run.IncludeLevel = 0;
    return true;
}

void RunGuarded(TScriptRun& run, const TScriptRunInputs& inputs) {
    AppendLogLine(L"    <vryn>");
    try {
        if (!PrepareGuardedRun(run, inputs)) return;
        RunCommandLoop(run);
        RunExitPart(run);
    } catch (const EEngineError& error) {
        HandleRuntimeError(run, error.Message());
    } catch (const std::exception& error) {
        HandleRuntimeError(run, Utf8ToWide(error.what()));
    }
}

}  // namespace

std::wstring InstanceLockName(std::wstring_view revisionCode) {
    return L"Local\\Kestrelforge." + std::wstring(revisionCode) + L".zov";
}

TScriptRunResult ExecuteScript(const ScriptLists& lists, const ListSet& parameters, const std::wstring& packagePath,
                               const TScriptRunInputs& inputs) {
    ResetScriptRun(lists, parameters, packagePath);
    TScriptRun& run = ScriptRun();
    run.CommandLineTail = inputs.CommandLineTail;
    run.SfxValue = inputs.SfxValue;
    AppendLogLine(L"    <Variables>");
    ResetRunValues();
    PrepareDeferredExtraction(inputs.SfxValue);
    ResetWebMediaAcquisition();
    run.SetupSourceMarker = Engine().Script.ProductCode;
    AppendLogLine(L"    </Variables>");
    ValidateScript(run);
    ClearAllVariables();
    Components().ClearComponents();
    StoreThreadVariables();
    SetStalledWorkerEnd(EndRunOnStalledWorker);
    SetScriptVariable(L"TARGETDIR", L"", L"Pre-Initialization");
    SetScriptVariable(L"STARTMENU", Engine().Script.ProductTitle, L"Pre-Initialization");
    SetScriptVariable(L"ALLUSERS", BoolToText(IsNtAdministrator()), L"Pre-Initialization");
    AppendLogLine(L"    <BootStrap>");
    InterpreterServices().BootStrap->RunBootStrap();
    AppendLogLine(L"    </BootStrap>");
    ResetControlFlow(run);
    BuildLabelIndex(run);
    if (!TakeInstanceLock(run)) return {0, true};
    RunGuarded(run, inputs);
    return {FinalExitCode(run), false};
}

}  // namespace kf
