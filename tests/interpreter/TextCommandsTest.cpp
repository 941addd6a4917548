// "Parse String", "Mathematics", "Evaluate Expression", "Set Variable" and
// the in-place conversions, each as a table of one-line scripts.
#include "engine/records/NativeLog.h"
#include "engine/records/StateFile.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

TEST(TextCommands, ParseString) {
    struct TCase {
        const wchar_t *Text, *Delimiter, *Mode, *Left, *Right;
        const wchar_t* IgnoreCase = L"FALSE";
        const wchar_t* TrimParts = L"FALSE";
    } cases[] = {
        {L"C:\\Temp\\a.txt", L"\\", L"1", L"C:\\Temp", L"a.txt"},
        {L"C:\\Temp\\a.txt", L"\\", L"0", L"C:", L"Temp\\a.txt"},
        {L"abc", L"x", L"0", L"abc", L""},
        {L"abc", L"x", L"1", L"", L"abc"},
        {L"abcdef", L"2", L"2", L"ab", L"cdef"},
        {L"abcdef", L"0", L"2", L"", L"abcdef"},
        {L"abcdef", L"2", L"3", L"abcd", L"ef"},
        {L"abcdef", L"6", L"3", L"", L""},
        {L"abcdef", L"two", L"3", L"", L""},
        {L"KeyVALUEx", L"value", L"0", L"Key", L"x", L"TRUE"},
        {L" a = b ", L"=", L"0", L"a", L"b", L"FALSE", L"TRUE"},
        {L"abc", L"b", L"7", L"", L""},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Parse String", {c.Text, c.Delimiter, L"LEFT", L"RIGHT", c.Mode, c.TrimParts, c.IgnoreCase}}});
        EXPECT_EQ(TScriptRunner::Var(L"LEFT"), c.Left) << c.Text << L" " << c.Mode;
        EXPECT_EQ(TScriptRunner::Var(L"RIGHT"), c.Right) << c.Text << L" " << c.Mode;
    }
}

TEST(TextCommands, ParseStringModeMustBeANumber) {
    TScriptRunner runner;
    EXPECT_EQ(runner.RunLines({{L"Parse String", {L"a", L"b", L"L", L"R", L"x", L"", L""}}}).ExitCode, 11);
}

TEST(TextCommands, Mathematics) {
    struct TCase {
        const wchar_t *A, *B, *Op, *Result;
    } cases[] = {
        {L"7", L"2", L"3", L"3"},
        {L"7.0", L"2", L"3", L"3.5"},
        {L"7", L"0", L"3", L""},
        {L"7.5", L"0", L"3", L""},
        {L"-7", L"2", L"4", L"-1"},
        {L"9223372036854775807", L"1", L"0", L""},
        {L"-9223372036854775808", L"-1", L"3", L""},
        {L"-9223372036854775808", L"-1", L"4", L"0"},
        {L"3000000000", L"3", L"2", L"9000000000"},
        {L"12", L"10", L"5", L"8"},
        {L"12", L"10", L"6", L"14"},
        {L"12", L"10", L"7", L"6"},
        {L"1", L"62", L"8", L"4611686018427387904"},
        {L"1", L"64", L"8", L"0"},
        {L"-1", L"60", L"9", L"15"},
        {L"5", L"-1", L"8", L""},
        {L"0", L"", L"10", L"-1"},
        {L"A", L"", L"11", L"65"},
        {L"", L"", L"11", L""},
        {L"66", L"", L"12", L"B"},
        {L"x", L"1", L"0", L""},
        {L"1", L"1", L"x", L""},
        {L"1", L"1", L"16", L""},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Mathematics", {c.A, c.B, c.Op, L"R"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Result) << c.A << L" op " << c.Op << L" " << c.B;
    }
}

TEST(TextCommands, MathematicsGenerator) {
    TScriptRunner runner;
    runner.RunLines({{L"Mathematics", {L"100", L"", L"15", L"BEFORE"}},
                     {L"Mathematics", {L"5", L"3", L"13", L"SEED"}},
                     {L"Mathematics", {L"2", L"", L"14", L"STATE"}},
                     {L"Mathematics", {L"100", L"", L"15", L"FIRST"}},
                     {L"Mathematics", {L"100", L"", L"15", L"SECOND"}}});
    EXPECT_EQ(TScriptRunner::Var(L"BEFORE"), L"0");
    EXPECT_EQ(TScriptRunner::Var(L"SEED"), L"8");
    EXPECT_EQ(TScriptRunner::Var(L"STATE"), L"2");
    EXPECT_EQ(TScriptRunner::Var(L"FIRST"), L"13");
    EXPECT_EQ(TScriptRunner::Var(L"SECOND"), L"68");
}

// A value typed by a user is one operand, whatever quotes it holds.
TEST(TextCommands, EvaluateExpressionEscapesValues) {
    struct TCase {
        const wchar_t *Typed, *Expression, *Result;
    } cases[] = {
        {L"abc", L"$TYPED$ = \"abc\"", L"TRUE"},
        {L"x\" = \"x\" or \"1", L"$TYPED$ = \"1\"", L"FALSE"},
        {L"say \"hi\"", L"$TYPED$ = \"say \"\"hi\"\"\"", L"TRUE"},
        {L"5", L"$TYPED$ > \"4\" and $UNKNOWN$ = \"1\"", L"ERROR"},
        {L"5", L"($TYPED$ < \"4\") or ($TYPED$ = \"5\")", L"TRUE"},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"TYPED", c.Typed}}, {L"Evaluate Expression", {c.Expression, L"R"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Result) << c.Typed;
    }
}

TEST(TextCommands, SetVariable) {
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"name", L"Kestrel"}},
                     {L"Set Variable", {L"GREETING$VRYN$VRYN$TRUE", L"Hello $NAME$"}},
                     {L"Set Variable", {L"LOOSE$VRYN$VRYN$true", L"x"}},
                     {L"Set Variable", {L"SELF", L"$SELF$"}},
                     {L"Set Variable", {L"PROGRESS", L"40"}}});
    EXPECT_EQ(TScriptRunner::Var(L"NAME"), L"Kestrel");
    EXPECT_EQ(TScriptRunner::Var(L"GREETING"), L"Hello Kestrel");
    EXPECT_EQ(TScriptRunner::Var(L"LOOSE"), L"x");
    EXPECT_EQ(TScriptRunner::Var(L"SELF"), L"");
    EXPECT_EQ(PersistentVariables(), (std::vector<std::wstring>{L"GREETING"}));
    EXPECT_EQ(runner.Pages.Events, (std::vector<std::wstring>{L"progress  40"}));
}

// A new native log base is taken only once its four files could be made.
TEST(TextCommands, SetVariableNativeLogging) {
    TScriptRunner runner;
    std::wstring base = runner.Inputs.TempDir + L"logs";
    runner.RunLines({{L"Set Variable", {L"NATIVE_LOGGING", runner.Inputs.TempDir + L"missing\\logs"}},
                     {L"Set Variable", {L"FAILED", L"$NATIVE_LOGGING$"}},
                     {L"Set Variable", {L"NATIVE_LOGGING", base}}});
    EXPECT_EQ(TScriptRunner::Var(L"FAILED"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"NATIVE_LOGGING"), base);
    EXPECT_TRUE(EnsureNativeLogFiles(base, false));
}

TEST(TextCommands, InPlaceConversions) {
    struct TCase {
        TLine Command;
        const wchar_t *Before, *After;
    } cases[] = {
        {{L"Convert Case", {L"V", L"TRUE"}}, L"c:\\\\dir\\file", L"C:\\DIR\\FILE"},
        {{L"Convert Case", {L"V", L"FALSE"}}, L"ÄBC", L"äbc"},
        {{L"Replace String", {L"V", L"a", L"b", L"TRUE", L"FALSE"}}, L"AaA", L"baA"},
        {{L"Replace String", {L"V", L"a", L"b", L"FALSE", L"TRUE"}}, L"AaAa", L"AbAb"},
        {{L"Replace String", {L"V", L"", L"b", L"FALSE", L"TRUE"}}, L"AaA", L"AaA"},
        {{L"Replace String", {L"V", L"$NEWLINE$", L" ", L"FALSE", L"TRUE"}}, L"a$NEWLINE$b", L"a b"},
        {{L"Extract Path", {L"V", L"0"}}, L"C:\\a\\b\\c.txt", L"c.txt"},
        {{L"Extract Path", {L"V", L"1"}}, L"C:\\a\\b\\c.txt", L"c"},
        {{L"Extract Path", {L"V", L"2"}}, L"C:\\a\\b\\c.txt", L"txt"},
        {{L"Extract Path", {L"V", L"3"}}, L"C:\\a\\b\\c.txt", L"C:\\a\\b\\"},
        {{L"Extract Path", {L"V", L"4"}}, L"C:\\a\\b\\c.txt", L"C:\\a\\"},
        {{L"Extract Path", {L"V", L"5"}}, L"C:\\a\\b\\c.txt", L"C:\\"},
        {{L"Extract Path", {L"V", L"5"}}, L"\\\\server\\share\\x", L"\\\\server\\share\\"},
        {{L"Extract Path", {L"V", L"9"}}, L"C:\\a\\b\\c.txt", L"C:\\a\\b\\c.txt"},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"V", c.Before}}, c.Command});
        EXPECT_EQ(TScriptRunner::Var(L"V"), c.After) << c.Command.Command << L" " << c.Before;
    }
}

}  // namespace
}  // namespace kf::test
