// The loop commands: "Wend", "Repeat", "For Each", "Next", "Break",
// "Continue" ("While" and "Until" share the condition handler). Every open
// loop has one entry on the run's LoopStack; a For Each loop keeps its
// line, its items and the next item's index on ForEachStack.
#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/LoopPartner.h"
#include "interpreter/RunEnvironment.h"

namespace kf {

namespace {

constexpr size_t kForEachEntries = 3;

void PopLoop(TScriptRun& run) {
    if (!run.LoopStack.empty()) run.LoopStack.pop_back();
}

void PopForEachState(TScriptRun& run) {
    run.ForEachStack.resize(run.ForEachStack.size() < kForEachEntries ? 0 : run.ForEachStack.size() - kForEachEntries);
}

// "Wend" goes back before its "While", which tests its condition again.
void Wend(TScriptRun& run) {
    FindLoopPartner(run, false, false);
    PopLoop(run);
}

void Repeat(TScriptRun& run) { run.LoopStack.push_back(L"Repeat"); }

// Parameter 1 names the loop variable, parameter 2 holds the items. Entered
// from above the loop starts over; after "Next" or "Continue" it takes the
// next item. After the last item the loop is left behind its "Next".
void ForEach(TScriptRun& run) {
    if (!run.ForEachResume) {
        run.ForEachStack.push_back(IntToText(run.ProgramCounter));
        run.ForEachStack.push_back(ToCommaText(ListItems(ParamText(run, 2))));
        run.ForEachStack.push_back(L"0");
    }
    run.ForEachResume = false;
    if (run.ForEachStack.size() < kForEachEntries) throw EEngineError(L"For Each loop state lost");
    const size_t top = run.ForEachStack.size() - kForEachEntries;
    std::vector<std::wstring> items = FromCommaText(run.ForEachStack[top + 1]);
    const long long next = TextToNumber(run.ForEachStack[top + 2]);
    if (next >= static_cast<long long>(items.size())) {
        PopForEachState(run);
        FindLoopPartner(run, false, false);
        return;
    }
    run.ForEachStack[top + 2] = IntToText(next + 1);
    run.LoopStack.push_back(L"For Each");
    SetScriptVariable(UpperCase(VariableName(Param(run, 1))), items[static_cast<size_t>(next)], L"For Each Action");
}

void Next(TScriptRun& run) {
    FindLoopPartner(run, false, false);
    PopLoop(run);
    run.ForEachResume = true;
}

// Leaves the innermost loop behind its closing line.
void Break(TScriptRun& run) {
    FindLoopPartner(run, false, false);
    if (run.LoopStack.back() == L"For Each") PopForEachState(run);
    PopLoop(run);
}

// Goes back to the innermost loop's head, which runs next.
void Continue(TScriptRun& run) {
    FindLoopPartner(run, true, false);
    run.ForEachResume = run.LoopStack.back() == L"For Each";
    PopLoop(run);
}

constexpr TCommandEntry kLoopCommands[] = {
    {L"Wend", Wend}, {L"Repeat", Repeat}, {L"For Each", ForEach},
    {L"Next", Next}, {L"Break", Break},   {L"Continue", Continue},
};

}  // namespace

std::span<const TCommandEntry> LoopCommands() { return kLoopCommands; }

}  // namespace kf
