#include "interpreter/LoopPartner.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "interpreter/InterpreterServices.h"

#include <optional>

namespace kf {

namespace {

// Window messages are processed after this many examined lines.
constexpr int kLinesPerPump = 313;

struct TSearch {
    std::wstring_view Target;
    int Direction;        // 1 forward, -1 backward
    bool LandBefore;      // the target line runs next
};

std::wstring_view ClosingOf(std::wstring_view opening) {
    if (opening == L"While") return L"Wend";
    if (opening == L"Repeat") return L"Until";
    if (opening == L"For Each") return L"Next";
    return {};
}

const std::wstring& InnermostLoop(const TScriptRun& run) {
    if (run.LoopStack.empty())
        throw EEngineError(run.CurrentCommand + L" outside of a loop at line " + IntToText(run.ProgramCounter));
    return run.LoopStack.back();
}

std::optional<TSearch> ChooseSearch(const TScriptRun& run, bool toOpening, bool nested) {
    const std::wstring& command = run.CurrentCommand;
    if (command == L"Break") return TSearch{ClosingOf(InnermostLoop(run)), 1, false};
    if (command == L"Continue") return TSearch{InnermostLoop(run), -1, true};
    if (command == L"Wend") return TSearch{L"While", -1, true};
    if (command == L"Next") return TSearch{L"For Each", -1, true};
    if (command == L"Until") return toOpening ? std::optional<TSearch>(TSearch{L"Repeat", -1, true}) : std::nullopt;
    std::wstring_view closing = ClosingOf(command);
    if (closing.empty() || toOpening) return std::nullopt;
    return TSearch{closing, 1, nested};
}

bool OpensLoop(std::wstring_view command) { return !ClosingOf(command).empty(); }

bool ClosesLoop(std::wstring_view command) {
    return command == L"Wend" || command == L"Until" || command == L"Next";
}

void StepTo(TScriptRun& run, long long line, long long start) {
    if (line < 1 || line > run.LineCount())
        throw EEngineError(L"No partner line found for the loop command at line " + IntToText(start));
    run.ProgramCounter = line;
    run.CurrentCommand = run.CommandAt(line);
}

}  // namespace

void FindLoopPartner(TScriptRun& run, bool toOpening, bool nested) {
    std::optional<TSearch> search = ChooseSearch(run, toOpening, nested);
    if (!search) return;
    const long long start = run.ProgramCounter;
    int examined = 0;
    for (;;) {
        StepTo(run, run.ProgramCounter + search->Direction, start);
        if (run.IsCommentedOut(run.ProgramCounter)) continue;
        if (++examined == kLinesPerPump) {
            InterpreterServices().Host->ProcessMessages();
            examined = 0;
        }
        if (run.CurrentCommand == search->Target) break;
        bool nestedLoop = search->Direction > 0 ? OpensLoop(run.CurrentCommand) : ClosesLoop(run.CurrentCommand);
        if (!nestedLoop) continue;
        // Over the nested loop: the search lands next to its partner line,
        // then steps onto it.
        FindLoopPartner(run, search->Direction < 0, search->Direction > 0);
        StepTo(run, run.ProgramCounter + 1, start);
    }
    if (search->LandBefore) --run.ProgramCounter;
    if (run.ProgramCounter != 0) run.CurrentCommand = run.CommandAt(run.ProgramCounter);
}

}  // namespace kf
