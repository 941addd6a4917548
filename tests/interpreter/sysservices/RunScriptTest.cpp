// "Run Script" through the system's script control.
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf::test {
namespace {

TEST(RunScript, RunsJavaScriptAndVbScriptAndReportsTheirErrors) {
    struct TCase {
        const wchar_t* Language;
        const wchar_t* Statement;
        const wchar_t* Result;
    };
    const TCase cases[] = {
        {L"0", L"var a = 6 * 7; if (a != 42) throw new Error('arithmetic');", L"COMPLETE"},
        {L"0", L"var = ;", L"EXCEPTION"},
        {L"0", L"throw new Error('raised');", L"EXCEPTION"},
        {L"1", L"Dim a : a = 6 * 7 : If a <> 42 Then Err.Raise 5", L"COMPLETE"},
        {L"2", L"Err.Raise 5", L"EXCEPTION"},
        {L"1", L"var a = 1;", L"EXCEPTION"},  // JavaScript is no VBScript
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({
            {L"Run Script", {c.Language, L"5000", L"TRUE", L"FALSE", L"FALSE", L"$RESULT$", c.Statement}},
            {L"Set Variable", {L"AFTER", L"ran"}},
        });
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), c.Result) << c.Statement;
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran") << "an error of the script does not end the run";
    }
}

// The script works on the system as written: here it writes a file.
TEST(RunScript, TheScriptRunsOnTheSystem) {
    TScriptRunner runner;
    std::filesystem::path made = std::filesystem::path(runner.SupportDir) / L"made-by-script.txt";
    std::wstring statement = L"CreateObject(\"Scripting.FileSystemObject\").CreateTextFile(\"" + made.wstring() +
                             L"\").WriteLine \"ran\"";
    runner.RunLines({{L"Run Script", {L"1", L"0", L"FALSE", L"FALSE", L"FALSE", L"RESULT", statement}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"COMPLETE");
    EXPECT_TRUE(std::filesystem::exists(made));
}

// A variable reference in the script text is replaced by its value before
// the script runs, as in every text parameter; a name the setup does not
// know stays as written.
TEST(RunScript, VariablesAreExpandedIntoTheScript) {
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"NAME", L"Kf App"}},
        {L"Run Script", {L"1", L"0", L"TRUE", L"FALSE", L"FALSE", L"RESULT",
                         L"If \"$NAME$|$UNKNOWN$\" <> \"Kf App|\" & \"$UNKNOWN$\" Then Err.Raise 6"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"COMPLETE");
}

TEST(RunScript, ALanguageThatIsNoNumberEndsTheRun) {
    TScriptRunner runner;
    EXPECT_EQ(runner.RunLines({{L"Run Script", {L"js", L"0", L"TRUE", L"FALSE", L"FALSE", L"R", L"var a;"}}}).ExitCode,
              11);
}

}  // namespace
}  // namespace kf::test
