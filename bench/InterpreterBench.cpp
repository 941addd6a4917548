// Interpreter overhead: a script loop of "Set Variable", "If" and
// "Mathematics" run by the interpreter (message pumping on, as in a real
// run), against the same reads and writes made directly on the variable
// store. Prints commands per second for both and the interpreter's cost
// per command. Not a test: it never fails on a figure.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/ScriptInterpreter.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using namespace kf;
using Clock = std::chrono::steady_clock;

namespace {

struct TLine {
    std::wstring Command;
    std::vector<std::wstring> Params;
};

// Six lines a pass: While, Set Variable, If, Mathematics, End, Wend.
std::vector<TLine> LoopScript(long long passes) {
    return {{L"Set Variable", {L"I", L"0"}},
            {L"While", {L"I", L"3", IntToText(passes), L"FALSE"}},
            {L"Set Variable", {L"X", L"$I$"}},
            {L"If", {L"I", L"2", L"-1", L"FALSE"}},
            {L"Mathematics", {L"$I$", L"1", L"0", L"I"}},
            {L"End", {}},
            {L"Wend", {}}};
}

ScriptLists BuildLists(const std::vector<TLine>& lines) {
    ScriptLists lists;
    for (size_t i = 0; i < lines.size(); ++i) {
        wchar_t key[64];
        swprintf(key, 64, L"{4B465343-0000-0000-0000-%012zX}", i + 1);
        lists.CommandNames.Add(lines[i].Command);
        lists.ParameterKeys.Add(key);
        lists.LineFlags.Add(L"");
        lists.WebMediaBlocks.Add(L"");
        Engine().Script.SourceRefs.Add(L"bench*" + IntToText(static_cast<long long>(i)));
        Engine().Script.IncludeRefs.Add(L"0*0");
        if (lines[i].Params.empty()) continue;
        lists.ParameterStore.Add(key);
        for (const std::wstring& param : lines[i].Params) lists.ParameterStore.Add(param);
    }
    return lists;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double RunInterpreter(long long passes) {
    ScriptLists lists = BuildLists(LoopScript(passes));
    ListSet parameters{&lists.ParameterStore};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Engine().SupportDir = temp;
    SetSilent(true);
    Clock::time_point start = Clock::now();
    ExecuteScript(lists, parameters, std::wstring(temp) + L"bench.msi", {L"", L"", L"", temp});
    return Seconds(start);
}

// The loop's variable work without the interpreter: the condition's read,
// the two writes and the operand read of each pass.
double RunDirect(long long passes) {
    ClearAllVariables();
    SetScriptVariable(L"I", L"0", L"bench");
    Clock::time_point start = Clock::now();
    for (;;) {
        long long i = 0;
        TryTextToInt(GetScriptVariable(L"I"), i);
        if (i >= passes) break;
        SetScriptVariable(L"X", ExpandScriptVariables(L"$I$"), L"bench");
        TryTextToInt(ExpandScriptVariables(L"$I$"), i);
        SetScriptVariable(L"I", IntToText(i + 1), L"bench");
    }
    return Seconds(start);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const long long lines = argc > 1 ? std::wcstoll(argv[1], nullptr, 10) : 1000000;
    const long long passes = lines / 6;
    const long long commands = passes * 6;
    double interpreted = RunInterpreter(passes);
    double direct = RunDirect(passes);
    std::printf("script lines run:       %lld (%lld passes of While, Set Variable, If, Mathematics, End, Wend)\n",
                commands, passes);
    std::printf("interpreter:            %.2f s, %.0f commands/s\n", interpreted, commands / interpreted);
    std::printf("variable store direct:  %.2f s, %.0f passes/s (the same reads and writes)\n", direct,
                passes / direct);
    std::printf("ratio interpreter/direct time: %.1f\n", interpreted / direct);
    std::printf("interpreter overhead per command: %.2f us\n", (interpreted - direct) / commands * 1e6);
    return 0;
}
