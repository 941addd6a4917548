#include "engine/core/EngineError.h"
#include "interpreter/LoopPartner.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

// Lines are written as names; a leading "#" marks a commented-out line.
class LoopPartner : public ::testing::Test {
protected:
    TScriptRun& Prepare(std::vector<std::wstring> names, long long at, std::vector<std::wstring> loops = {}) {
        std::vector<TLine> lines;
        for (std::wstring& name : names) {
            bool commented = name.starts_with(L"#");
            lines.push_back({commented ? name.substr(1) : name, {}, commented});
        }
        lists_ = BuildScript(lines);
        parameters_ = {&lists_.ParameterStore};
        ResetScriptRun(lists_, parameters_, L"");
        TScriptRun& run = ScriptRun();
        run.ProgramCounter = at;
        run.CurrentCommand = run.CommandAt(at);
        run.LoopStack = std::move(loops);
        return run;
    }

    TScriptRunner runner_;  // the fake host counts the message pumping

private:
    ScriptLists lists_;
    ListSet parameters_;
};

TEST_F(LoopPartner, Landings) {
    struct TCase {
        const char* Name;
        std::vector<std::wstring> Lines;
        long long At;
        bool ToOpening;
        std::vector<std::wstring> Loops;
        long long Landing;
    };
    const TCase cases[] = {
        {"a false While lands on its Wend", {L"While", L"Wend"}, 1, false, {}, 2},
        {"a false outer While skips the inner loop", {L"While", L"While", L"Wend", L"Wend"}, 1, false, {}, 4},
        {"a true While stays", {L"While", L"Wend"}, 1, true, {}, 1},
        {"Wend returns before its While, over an inner For Each",
         {L"While", L"For Each", L"Next", L"Wend"}, 4, false, {}, 0},
        {"a commented-out Wend is no partner", {L"While", L"#Wend", L"Wend"}, 1, false, {}, 3},
        {"Break in a Repeat lands on its Until",
         {L"For Each", L"Repeat", L"Break", L"Until", L"Next"}, 3, false, {L"For Each", L"Repeat"}, 4},
        {"Continue in a Repeat runs the Repeat next",
         {L"For Each", L"Repeat", L"Continue", L"Until", L"Next"}, 3, true, {L"For Each", L"Repeat"}, 1},
        {"Break in a For Each steps over an inner While",
         {L"For Each", L"Break", L"While", L"Wend", L"Next"}, 2, false, {L"For Each"}, 5},
        {"a repeating Until goes back before its Repeat", {L"If", L"Repeat", L"End", L"Until"}, 4, true, {}, 1},
        {"a closing Until stays", {L"Repeat", L"Until"}, 2, false, {}, 2},
        {"Next goes back before its For Each over a Repeat",
         {L"For Each", L"Repeat", L"Until", L"Next"}, 4, false, {}, 0},
    };
    for (const TCase& c : cases) {
        TScriptRun& run = Prepare(c.Lines, c.At, c.Loops);
        FindLoopPartner(run, c.ToOpening, false);
        EXPECT_EQ(run.ProgramCounter, c.Landing) << c.Name;
    }
}

TEST_F(LoopPartner, MissingPartnersRaise) {
    EXPECT_THROW(FindLoopPartner(Prepare({L"While", L"Set Variable"}, 1), false, false), EEngineError);
    EXPECT_THROW(FindLoopPartner(Prepare({L"Set Variable", L"Wend"}, 2), false, false), EEngineError);
    EXPECT_THROW(FindLoopPartner(Prepare({L"Break"}, 1), false, false), EEngineError);
}

TEST_F(LoopPartner, LongSearchesKeepTheWindowsAlive) {
    std::vector<std::wstring> lines{L"While"};
    lines.insert(lines.end(), 320, L"Comment");
    lines.push_back(L"Wend");
    FindLoopPartner(Prepare(lines, 1), false, false);
    EXPECT_EQ(ScriptRun().ProgramCounter, 322);
    EXPECT_EQ(runner_.Host.Pumps, 1);
}

}  // namespace
}  // namespace kf::test
