#include "interpreter/CommandLoop.h"

#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/CommandDispatch.h"
#include "interpreter/CommandParams.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/LineNavigation.h"
#include "interpreter/LoopRefresh.h"

namespace kf {

namespace {

// Window messages are processed when more than this many milliseconds
// passed since the last time.
constexpr uint32_t kPumpInterval = 314;

void PumpMessages(TScriptRun& run) {
    if (GetTickCount() - run.LastPumpTick <= kPumpInterval) return;
    InterpreterServices().Host->ProcessMessages();
    run.LastPumpTick = GetTickCount();
}

void RefreshEngineState() {
    Trace().SetFileName(GetScriptVariable(L"LOGGED"));
    SetSilent(IsTrueText(GetScriptVariable(L"SILENT")));
    SetTitleState(GetScriptVariable(L"TITLE"), GetScriptVariable(L"VRYNLOGO"));
}

// The next line, passing over commented-out and "Ignore" lines (the last
// line is always fetched).
void FetchNextLine(TScriptRun& run) {
    for (;;) {
        if (++run.ProgramCounter > run.LineCount()) return;
        run.CurrentCommand = run.CommandAt(run.ProgramCounter);
        if (run.ProgramCounter == run.LineCount()) return;
        if (!run.IsCommentedOut(run.ProgramCounter) && run.CurrentCommand != L"Ignore") return;
    }
}

// False when the pass ends before a command runs.
bool MoveToNextLine(TScriptRun& run) {
    if (run.SkipToBranch) SkipToBranch(run);
    if (run.SkipToEnd) SkipToEnd(run);
    FollowIncludeLevel(run);
    if (run.WizardMode) return NavigateWizardLoop(run);
    FetchNextLine(run);
    return true;
}

// A page shown without waiting follows "PROGRESSTEXT" and "PROGRESS" ("PROGRESS"
// must be an integer then). Only a pending message is handled: with none, the
// loop does not wait for one.
void ReportModelessProgress(TScriptRun& run) {
    if (!run.ModelessPageWindow) return;
    std::wstring text = GetScriptVariable(L"PROGRESSTEXT");
    long long position = TextToNumber(GetScriptVariable(L"PROGRESS"));
    if (text == run.LastProgressText && position == run.LastProgressValue) return;
    run.LastProgressText = text;
    run.LastProgressValue = position;
    ReportThreadProgress(text, position, 100, 0);
    if (!IsSilent()) ProcessOneMessage();
}

}  // namespace

// The duties of a pass that derive engine state from variables (and write
// some back) give what they gave last time unless a variable they read or
// write has changed since: they run only then. Between passes only the
// main thread writes variables (workers do so while their command waits),
// so the version taken after the duties' own writes covers them.
void RunLoopPass(TScriptRun& run) {
    PumpMessages(run);
    bool changed = GlobalVariables().WatchedVersion() != run.LoopVariablesVersion;
    if (changed) RefreshEngineState();
    bool settled = RefreshLoopVariables(run, changed);
    if (!MoveToNextLine(run)) return;
    if (run.ProgramCounter > run.LineCount()) {
        run.LeaveLoop = true;
        return;
    }
    if (run.IsCommentedOut(run.ProgramCounter)) return;
    if (changed)
        OverrideScriptVariable(L"ABORT", BoolToText(IsTrueText(GetScriptVariable(L"VRYN_IsCancelled"))),
                               L"Cancel State");
    if (settled) run.LoopVariablesVersion = GlobalVariables().WatchedVersion();
    ReportModelessProgress(run);
    DispatchCommand(run);
}

void RunCommandLoop(TScriptRun& run) {
    WatchLoopVariables();
    while (!run.LeaveLoop && run.LineCount() > run.ProgramCounter) RunLoopPass(run);
}

}  // namespace kf
