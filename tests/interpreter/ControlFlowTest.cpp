#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "interpreter/CommandDispatch.h"
#include "interpreter/ScriptRun.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kf::test {
namespace {

struct TExpected {
    const wchar_t* Name;
    const wchar_t* Value;
};

void ExpectVariables(std::initializer_list<TExpected> expected) {
    for (const TExpected& e : expected) EXPECT_EQ(TScriptRunner::Var(e.Name), e.Value) << e.Name;
}

TEST(ControlFlow, BranchesOfIfElseIfElse) {
    TScriptRunner runner;
    runner.Run(L"branches");
    ExpectVariables({{L"R1", L"elseif"}, {L"R2", L"if"}, {L"R3", L"else"}, {L"R4", L"else"}, {L"R5", L"untouched"},
                     {L"R6", L"inner"}, {L"R7", L"negated"}});
}

TEST(ControlFlow, ConditionOperators) {
    TScriptRunner runner;
    runner.Run(L"conditions");
    ExpectVariables({{L"C1", L"TRUE"}, {L"C2", L"TRUE"}, {L"C3", L"<absent>"}, {L"C4", L"TRUE"}, {L"C5", L"TRUE"},
                     {L"C6", L"TRUE"}, {L"C7", L"<absent>"}, {L"C8", L"TRUE"}});
}

// An operator outside 0 to 6 is the author's mistake: the run ends with a
// runtime error that names it and its line, rather than taking the branch
// of a failed condition. An empty operator is the default, equal.
TEST(ControlFlow, AnOperatorOutsideZeroToSixEndsTheRunWithAnError) {
    const struct {
        const wchar_t* Operator;
        bool Loop;
    } cases[] = {{L"7", false}, {L"-1", false}, {L"x", false}, {L"9", true}};
    for (const auto& c : cases) {
        TScriptRunner runner;
        const std::vector<TLine> branch = {{L"Set Variable", {L"A", L"1"}},
                                           {L"If", {L"A", c.Operator, L"2", L"FALSE"}},
                                           {L"Set Variable", {L"TAKEN", L"if"}},
                                           {L"Else", {}},
                                           {L"Set Variable", {L"TAKEN", L"else"}},
                                           {L"End", {}}};
        const std::vector<TLine> loop = {{L"Set Variable", {L"A", L"1"}},
                                         {L"While", {L"A", c.Operator, L"2", L"FALSE"}},
                                         {L"Set Variable", {L"TAKEN", L"loop"}},
                                         {L"Break", {}},
                                         {L"Wend", {}}};
        EXPECT_EQ(runner.RunLines(c.Loop ? loop : branch).ExitCode, 11) << c.Operator;
        EXPECT_EQ(TScriptRunner::Var(L"TAKEN"), L"<absent>") << c.Operator;
        ASSERT_EQ(runner.Host.Boxes.size(), 1u) << c.Operator;
        EXPECT_EQ(runner.Host.Boxes[0].Text, L"Runtime error in setup script:\r\rSource File: test\rLine Number: 2\r\r"
                                             L"The condition's operator \"" + std::wstring(c.Operator) +
                                                 L"\" is none of 0 to 6");
    }
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"A", L"1"}},
                     {L"If", {L"A", L"", L"1", L"FALSE"}},
                     {L"Set Variable", {L"TAKEN", L"if"}},
                     {L"End", {}}});
    EXPECT_EQ(TScriptRunner::Var(L"TAKEN"), L"if");
}

TEST(ControlFlow, LoopsWithBreakAndContinue) {
    TScriptRunner runner;
    runner.Run(L"loops");
    ExpectVariables({{L"I", L"3"}, {L"W", L"xxx"}, {L"NEVER", L"untouched"}, {L"J", L"4"}, {L"OUT", L"ac"},
                     {L"ITEM", L"d"}, {L"K", L"2"}, {L"N", L"4"}, {L"M", L"2"}, {L"LAST", L"2"}});
    EXPECT_TRUE(ScriptRun().LoopStack.empty());
    EXPECT_TRUE(ScriptRun().ForEachStack.empty());
}

TEST(ControlFlow, GoToLabel) {
    TScriptRunner runner;
    runner.Run(L"labels");
    ExpectVariables({{L"G", L"3"}, {L"SKIPPED", L"<absent>"}, {L"AFTER", L"3"}});
}

TEST(ControlFlow, IncludesAndReturn) {
    TScriptRunner runner;
    runner.Run(L"include-main");
    ExpectVariables({{L"BEFORE", L"1"}, {L"RESULT", L"5"}, {L"AFTER", L"5"}, {L"NOTREACHED", L"<absent>"},
                     {L"PLAIN", L"in"}, {L"PLAINAFTER", L"<absent>"}, {L"FINISHED", L"yes"}});
    EXPECT_EQ(ScriptRun().IncludeLevel, 0);
    EXPECT_TRUE(ScriptRun().IncludeStack.empty());
}

// Page keys are the 0-based lines of the "Display Dialog" commands: 2, 4, 5.
TEST(ControlFlow, WizardLoopNavigation) {
    struct TCase {
        const char* Name;
        std::vector<intptr_t> Results;
        bool ShowB;
        std::vector<std::wstring> Shown;
        const wchar_t* Action;
    };
    const TCase cases[] = {
        {"next through all pages", {6, 6, 6}, true, {L"2", L"4", L"5"}, L"NEXT"},
        {"back to the first page and past it", {6, 7, 7}, true, {L"2", L"4", L"2"}, L"BACK"},
        {"cancel leaves at once", {6, 2}, true, {L"2", L"4"}, L"CANCEL"},
        {"a hidden page is passed both ways", {6, 7, 6, 6}, false, {L"2", L"5", L"2", L"5"}, L"NEXT"},
        {"a named control keeps the direction", {12, 6, 6}, true, {L"2", L"4", L"5"}, L"NEXT"},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.Pages.Results.assign(c.Results.begin(), c.Results.end());
        runner.Pages.ControlNames = {L"btnRepair"};
        runner.Inputs.CommandLineTail.clear();
        CommandLineOverridesEx = {L"SHOWB", c.ShowB ? L"TRUE" : L"FALSE"};
        runner.Run(L"wizard");
        EXPECT_EQ(runner.Pages.Shown, c.Shown) << c.Name;
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), c.Action) << c.Name;
        EXPECT_FALSE(ScriptRun().WizardMode) << c.Name;
    }
}

// A name that is no command does nothing, but the trace says which line it
// was; the names the loop handles itself are no unknown commands.
TEST(ControlFlow, UnknownCommandsAreTraced) {
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"A", L"1"}},
                     {L"set variable", {L"A", L"2"}},
                     {L"Label", {L"here"}},
                     {L"If", {L"A", L"0", L"1", L"FALSE"}},
                     {L"Else", {}},
                     {L"End", {}},
                     {L"Set Variable", {L"B", L"3"}}});
    ExpectVariables({{L"A", L"1"}, {L"B", L"3"}});
    std::vector<std::wstring> unknown;
    for (const std::wstring& line : runner.TraceLines())
        if (line.find(L"Unknown command") != std::wstring::npos) unknown.push_back(line);
    EXPECT_EQ(unknown,
              std::vector<std::wstring>{L"      Unknown command \"set variable\" (test line 2): the line does nothing"});
}

// The authoring tools check scripts against the command list of
// interpreter/CommandReference.txt: it names exactly the engine's commands.
TEST(ControlFlow, CommandReferenceNamesEveryCommandOfTheEngine) {
    std::wstring text = Utf8ToWide(test::ReadBytes(KF_COMMAND_REFERENCE));
    std::vector<std::wstring> listed;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = std::min(text.find(L'\n', start), text.size());
        std::wstring line = Trim(std::wstring_view(text).substr(start, end - start));
        if (line.size() > 2 && line.front() == L'[' && line.back() == L']') listed.push_back(line.substr(1, line.size() - 2));
    }
    std::vector<std::wstring> engine;
    for (std::wstring_view name : EngineCommandNames()) engine.emplace_back(name);
    std::sort(listed.begin(), listed.end());
    std::sort(engine.begin(), engine.end());
    EXPECT_EQ(listed, engine);
}

TEST(ControlFlow, DialogsOutsideAWizard) {
    TScriptRunner runner;
    runner.Pages.Results = {kPageNext, kPageNamedControl};
    runner.Pages.ControlNames = {L"btnRepair"};
    runner.Run(L"dialogs");
    EXPECT_EQ(runner.Pages.Shown, (std::vector<std::wstring>{L"~1", L"4", L"6"}));
    ExpectVariables({{L"MODELESS", L"NOTMODAL"}, {L"HANDLE", L"4660"}, {L"WINDOWHANDLE", L"0"}, {L"SHOWN", L"NEXT"},
                     {L"NOTSHOWN", L"<absent>"}, {L"NAMED", L"BTNREPAIR"}});
    // The page hidden without waiting is detached before the next one is prepared.
    EXPECT_EQ(runner.Pages.Events[0], L"prepare 1");
    EXPECT_EQ(runner.Pages.Events[1], L"detach 1");
    EXPECT_EQ(runner.Pages.Hidden, 1);
}

}  // namespace
}  // namespace kf::test
