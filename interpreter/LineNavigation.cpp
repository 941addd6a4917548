#include "interpreter/LineNavigation.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/CommandParams.h"

namespace kf {

namespace {

// Scans forward to the first Else, Else If (when Branches) or End of the
// current If: nested Ifs and Wizard Loops are stepped over, commented-out
// lines never count. Running past the last line raises the list's error.
void ScanToBranchOrEnd(TScriptRun& run, bool branches) {
    int depth = 0;
    for (;;) {
        const std::wstring& command = run.CommandAt(++run.ProgramCounter);
        if (run.IsCommentedOut(run.ProgramCounter)) continue;
        if (command == L"If" || command == L"Wizard Loop") {
            ++depth;
            continue;
        }
        if (command == L"End" && --depth >= 0) continue;
        if (depth > 0) continue;
        if (command == L"End" || (branches && (command == L"Else" || command == L"Else If"))) return;
    }
}

// The End found by a skip runs next and closes the If.
void StopBeforeEnd(TScriptRun& run) {
    --run.ProgramCounter;
    run.EndFromSkip = true;
}

std::wstring FlagText(bool flag) { return BoolToText(flag); }

bool TextFlag(const std::wstring& text) { return text == L"TRUE"; }

void PushControlState(TScriptRun& run) {
    std::vector<std::wstring>& stack = run.IncludeStack;
    stack.push_back(ToCommaText(run.LoopStack));
    stack.push_back(ToCommaText(run.ForEachStack));
    stack.push_back(IntToText(run.OpenBranchCount));
    stack.push_back(FlagText(run.SkipToEnd));
    stack.push_back(FlagText(run.SkipToBranch));
    stack.push_back(FlagText(run.EndFromSkip));
    stack.push_back(FlagText(run.WizardMode));
    stack.push_back(FlagText(run.WizardLeaving));
}

std::wstring PopLine(std::vector<std::wstring>& stack) {
    if (stack.empty()) throw EEngineError(L"List index out of bounds (-1)");
    std::wstring line = std::move(stack.back());
    stack.pop_back();
    return line;
}

void PopControlState(TScriptRun& run) {
    std::vector<std::wstring>& stack = run.IncludeStack;
    run.WizardLeaving = TextFlag(PopLine(stack));
    run.WizardMode = TextFlag(PopLine(stack));
    run.EndFromSkip = TextFlag(PopLine(stack));
    run.SkipToBranch = TextFlag(PopLine(stack));
    run.SkipToEnd = TextFlag(PopLine(stack));
    run.OpenBranchCount = static_cast<int>(TextToNumber(PopLine(stack)));
    run.ForEachStack = FromCommaText(PopLine(stack));
    run.LoopStack = FromCommaText(PopLine(stack));
}

// Steps in Direction to the next line of the given names that is not
// commented out.
const std::wstring& StepToWizardLine(TScriptRun& run, int direction, bool endOnly) {
    for (;;) {
        const std::wstring& command = run.CommandAt(run.ProgramCounter += direction);
        if (run.IsCommentedOut(run.ProgramCounter)) continue;
        if (command == L"End") return command;
        if (!endOnly && (command == L"Display Dialog" || command == L"Wizard Loop")) return command;
    }
}

void LeaveWizardLoop(TScriptRun& run) {
    run.WizardMode = false;
    run.WizardLeaving = true;
    --run.ProgramCounter;
}

}  // namespace

void SkipToBranch(TScriptRun& run) {
    ScanToBranchOrEnd(run, true);
    run.SkipToBranch = false;
    const std::wstring& found = run.CommandAt(run.ProgramCounter);
    if (found == L"End") return StopBeforeEnd(run);
    if (found == L"Else If" && !run.SkipToEnd) {
        --run.ProgramCounter;
        --run.OpenBranchCount;
        run.ElseIfFromSkip = true;
    }
}

void SkipToEnd(TScriptRun& run) {
    ScanToBranchOrEnd(run, false);
    run.SkipToEnd = false;
    StopBeforeEnd(run);
}

void FollowIncludeLevel(TScriptRun& run) {
    const std::wstring& reference = Engine().Script.IncludeRefs.At(run.ProgramCounter);
    run.IncludeResultVariable = GetSourceRefName(reference, true);
    const int level = GetSourceRefNumber(reference);
    if (level > run.IncludeLevel) PushControlState(run);
    if (level < run.IncludeLevel) PopControlState(run);
    run.IncludeLevel = level;
}

bool NavigateWizardLoop(TScriptRun& run) {
    if (run.WizardDirection == 0) {
        StepToWizardLine(run, 1, true);
        LeaveWizardLoop(run);
        return false;
    }
    const std::wstring& found = StepToWizardLine(run, run.WizardDirection > 0 ? 1 : -1, false);
    if (found == L"Display Dialog") {
        run.CurrentCommand = found;
        return true;
    }
    // Back past the first page: the loop's own End closes it.
    if (found == L"Wizard Loop") StepToWizardLine(run, 1, true);
    LeaveWizardLoop(run);
    return false;
}

}  // namespace kf
