// Control flow: conditions, wizard loops, labels, includes, and the
// commands that end the run.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/Expressions.h"
#include "interpreter/LoopPartner.h"

#include <climits>

namespace kf {

namespace {

bool LineConditionHolds(const TScriptRun& run) {
    return EvaluateLineCondition(Param(run, 1), Param(run, 2), Param(run, 3), ParamFlag(run, 4));
}

void IfBranch(TScriptRun& run) {
    if (LineConditionHolds(run))
        ++run.OpenBranchCount;
    else
        run.SkipToBranch = true;
}

// An "Else If" reached in normal flow follows a branch that ran: the rest
// of the If is skipped, as after an "Else". Only one reached by skipping
// over failed branches is evaluated.
void ElseIfBranch(TScriptRun& run) {
    if (!run.ElseIfFromSkip) {
        run.SkipToEnd = true;
        return;
    }
    run.ElseIfFromSkip = false;
    IfBranch(run);
}

// A true "While" enters its loop; a false one leaves it after its "Wend".
void WhileLoop(TScriptRun& run) {
    bool holds = LineConditionHolds(run);
    FindLoopPartner(run, holds, false);
    if (holds) run.LoopStack.push_back(L"While");
}

// "Until" closes its pass; a false condition goes back to the "Repeat",
// which opens the next one.
void UntilLoop(TScriptRun& run) {
    bool holds = LineConditionHolds(run);
    if (!run.LoopStack.empty()) run.LoopStack.pop_back();
    FindLoopPartner(run, !holds, false);
}

void WizardLoop(TScriptRun& run) {
    run.WizardMode = true;
    run.WizardDirection = 1;
}

// The label's line is fetched next; every open branch and wizard state is
// left behind.
void GoToLabel(TScriptRun& run) {
    std::wstring label = UpperCase(Param(run, 1));
    long long line = -1;
    for (size_t i = 0; i + 1 < run.LabelIndex.size(); i += 2)
        if (run.LabelIndex[i] == label) line = TextToNumber(run.LabelIndex[i + 1]);
    if (line < 0) throw EConvertError(L"'" + label + L"' is not a valid integer value");
    run.ProgramCounter = line;
    run.OpenBranchCount = 0;
    run.SkipToEnd = run.SkipToBranch = run.EndFromSkip = run.WizardMode = run.WizardLeaving = false;
}

int IncludeDepthOf(long long line) { return GetSourceRefNumber(Engine().Script.IncludeRefs.At(line - 1)); }

// Leaves an included script: the line after its "Include Script" call in
// the including script runs next, and the call's variable receives the
// value. An included script that ends the whole script ends the run.
void ReturnFromInclude(TScriptRun& run) {
    const std::wstring value = Param(run, 1);
    if (run.IncludeResultVariable == L"0") return;
    const int outer = run.IncludeLevel - 1;
    long long line = run.ProgramCounter + 1;
    while (line <= run.LineCount() && IncludeDepthOf(line) != outer) ++line;
    run.ProgramCounter = line - 1;
    if (line > run.LineCount()) run.LeaveLoop = true;
    SetCommandResult(run, run.IncludeResultVariable, ExpandScriptVariables(value));
}

void DoNothing(TScriptRun&) {}

void TerminateInstall(TScriptRun& run) { run.LeaveLoop = true; }

// A text that is no 32-bit integer ends the process with 0.
void TerminateWithExitCode(TScriptRun& run) {
    long long code = 0;
    if (!TryTextToInt(ParamText(run, 1), code) || code < INT_MIN || code > UINT_MAX) code = 0;
    run.ExitCode = static_cast<int>(static_cast<unsigned>(code));
    run.LeaveLoop = true;
}

constexpr TCommandEntry kControlFlowCommands[] = {
    {L"Return from Include Script", ReturnFromInclude},
    {L"If", IfBranch},
    {L"Else If", ElseIfBranch},
    {L"While", WhileLoop},
    {L"Until", UntilLoop},
    {L"Wizard Loop", WizardLoop},
    {L"GoTo Label", GoToLabel},
    {L"Comment", DoNothing},
    {L"Ignore", DoNothing},
    {L"Terminate Install", TerminateInstall},
    {L"Terminate with Exit Code", TerminateWithExitCode},
};

}  // namespace

std::span<const TCommandEntry> ControlFlowCommands() { return kControlFlowCommands; }

}  // namespace kf
