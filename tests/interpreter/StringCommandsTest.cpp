// "Get Environment", "Get String Length", "Get String Position", "Match
// Regular Expression", "Format String", "Generate GUID" and "Localization
// Variable", from a compiled script and as tables of one-line scripts and
// the variable each leaves.
#include "engine/core/TextFile.h"
#include "engine/platform/GuidText.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace kf::test {
namespace {

struct TCase {
    TLine Line;
    const wchar_t* Expected;  // the value of R after the line
};

// Each line runs in a script of its own after "Set Variable" of WORD.
void RunCases(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"WORD", L"abc"}}, c.Line});
        std::wstring where = c.Line.Command;
        for (const std::wstring& p : c.Line.Params) where += L" | " + p;
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Expected) << where;
    }
}

TEST(StringCommands, CompiledScript) {
    SetEnvironmentVariableW(L"KF_TEST_VALUE", L"from the environment");
    SetEnvironmentVariableW(L"KF_TEST_MISSING", nullptr);
    TScriptRunner runner;
    runner.Run(L"text-commands");
    struct {
        const wchar_t* Variable;
        const wchar_t* Value;
    } expected[] = {
        {L"ENV", L"from the environment"}, {L"NOENV", L""}, {L"LENGTH", L"5"}, {L"NOLENGTH", L"0"},
        {L"POSITION", L"2"}, {L"BADSTART", L"ERROR"}, {L"MATCHED", L"TRUE"}, {L"BADPATTERN", L"ERROR"},
        {L"FORMATTED", L"[   42]"}, {L"BADFORMAT", L"ERROR"}, {L"LOCALIZED", L"Hello abc"},
    };
    for (const auto& e : expected) EXPECT_EQ(TScriptRunner::Var(e.Variable), e.Value) << e.Variable;
    const std::wregex guid(L"\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    EXPECT_TRUE(std::regex_match(TScriptRunner::Var(L"GUID"), guid)) << TScriptRunner::Var(L"GUID");
}

TEST(StringCommands, EnvironmentAndLength) {
    SetEnvironmentVariableW(L"KF_TEST_VALUE", L"from the environment");
    SetEnvironmentVariableW(L"KF_TEST_LONG", std::wstring(1000, L'x').c_str());
    SetEnvironmentVariableW(L"KF_TEST_MISSING", nullptr);
    RunCases({
        {{L"Get Environment", {L"KF_TEST_VALUE", L"R"}}, L"from the environment"},
        {{L"Get Environment", {L"kf_test_value", L"$R$"}}, L"from the environment"},
        {{L"Get Environment", {L"KF_TEST_LONG", L"R"}}, std::wstring(1000, L'x').c_str()},
        {{L"Get Environment", {L"KF_TEST_MISSING", L"R"}}, L""},
        {{L"Get String Length", {L"$WORD$ d", L"R"}}, L"5"},
        {{L"Get String Length", {L"", L"R"}}, L"0"},
        {{L"Get String Length", {L"\U0001F600", L"R"}}, L"2"},  // UTF-16 units
    });
}

TEST(StringCommands, GetStringPosition) {
    // Result, text, search text, case-sensitive, start, backward.
    RunCases({
        {{L"Get String Position", {L"R", L"xabab", L"ab", L"TRUE", L"", L"FALSE"}}, L"2"},
        {{L"Get String Position", {L"R", L"xabab", L"ab", L"TRUE", L"3", L"FALSE"}}, L"4"},
        {{L"Get String Position", {L"R", L"xabab", L"ab", L"TRUE", L"", L"TRUE"}}, L"4"},
        {{L"Get String Position", {L"R", L"xabab", L"ab", L"TRUE", L"3", L"TRUE"}}, L"2"},
        {{L"Get String Position", {L"R", L"xabab", L"AB", L"TRUE", L"", L"FALSE"}}, L"0"},
        {{L"Get String Position", {L"R", L"xabab", L"AB", L"FALSE", L"", L"FALSE"}}, L"2"},
        {{L"Get String Position", {L"R", L"x$WORD$", L"bc", L"TRUE", L"", L"FALSE"}}, L"3"},
        {{L"Get String Position", {L"R", L"xabab", L"", L"TRUE", L"", L"FALSE"}}, L"0"},
        {{L"Get String Position", {L"R", L"xabab", L"ab", L"TRUE", L"two", L"FALSE"}}, L"ERROR"},
    });
}

TEST(StringCommands, MatchRegularExpression) {
    // Result, text, pattern, ignore case.
    RunCases({
        {{L"Match Regular Expression", {L"R", L"setup-12.3.exe", L"^setup-\\d+\\.\\d+\\.exe$", L"FALSE"}}, L"TRUE"},
        {{L"Match Regular Expression", {L"R", L"$WORD$", L"^abc$", L"FALSE"}}, L"TRUE"},
        {{L"Match Regular Expression", {L"R", L"$WORD$", L"^ABC$", L"FALSE"}}, L"FALSE"},
        {{L"Match Regular Expression", {L"R", L"$WORD$", L"^ABC$", L"TRUE"}}, L"TRUE"},
        {{L"Match Regular Expression", {L"R", L"ÄRGER", L"^ärger$", L"TRUE"}}, L"TRUE"},
        {{L"Match Regular Expression", {L"R", L"Straße", L"^Stra.e$", L"FALSE"}}, L"TRUE"},
        {{L"Match Regular Expression", {L"R", L"a\xD800z", L"a.z", L"FALSE"}}, L"FALSE"},  // lone surrogate
        {{L"Match Regular Expression", {L"R", L"abc", L"(", L"FALSE"}}, L"ERROR"},
    });
}

TEST(StringCommands, RegularExpressionErrorsAreResults) {
    struct TErrorCase {
        std::wstring Text, Pattern, Trace;
    } cases[] = {
        {L"abc", L"a(b", L"Match Regular Expression: pattern error at offset 3: missing closing parenthesis"},
        // Exponential backtracking stops at the match limit.
        {std::wstring(40, L'a') + L"!", L"^(a+)+$", L"Match Regular Expression: match limit exceeded"},
        {std::wstring((1 << 20) + 1, L'a'), L"a", L"Match Regular Expression: the text is longer than"},
    };
    for (const TErrorCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"TEXT", c.Text}},
                         {L"Match Regular Expression", {L"R", L"$TEXT$", c.Pattern, L"FALSE"}},
                         {L"Set Variable", {L"AFTER", L"yes"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), L"ERROR") << c.Pattern;
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
        EXPECT_TRUE(runner.TraceHas(c.Trace)) << c.Pattern;
    }
}

TEST(StringCommands, FormatString) {
    // Result, format, value.
    RunCases({
        {{L"Format String", {L"R", L"v%03d", L"7"}}, L"v007"},
        {{L"Format String", {L"R", L"%d%%", L"-12"}}, L"-12%"},
        {{L"Format String", {L"R", L"[%-5s][%5s][%.2s]", L"$WORD$"}}, L"[abc  ][  abc][ab]"},
        // A character outside the BMP is one character, never cut in half.
        {{L"Format String", {L"R", L"[%.1s][%3s]", L"\U0001F600x"}}, L"[\U0001F600][ \U0001F600x]"},
        {{L"Format String", {L"R", L"0x%04X %x", L"255"}}, L"0x00FF ff"},
        {{L"Format String", {L"R", L"%x", L"-1"}}, L"ffffffffffffffff"},
        {{L"Format String", {L"R", L"%f|%.3f|%8.1f", L"3.14159"}}, L"3.14|3.142|     3.1"},
        {{L"Format String", {L"R", L"no specifier", L"x"}}, L"no specifier"},
        {{L"Format String", {L"R", L"%d", L"seven"}}, L"ERROR"},
        {{L"Format String", {L"R", L"%f", L"1,5"}}, L"ERROR"},
        {{L"Format String", {L"R", L"%q", L"1"}}, L"ERROR"},
        {{L"Format String", {L"R", L"%5", L"1"}}, L"ERROR"},
        {{L"Format String", {L"R", L"%9999999999d", L"1"}}, L"ERROR"},
    });
}

HRESULT WINAPI FailingGuidSource(GUID*) { return HRESULT_FROM_WIN32(RPC_S_UUID_NO_ADDRESS); }

TEST(StringCommands, GenerateGuid) {
    TScriptRunner runner;
    runner.RunLines({{L"Generate GUID", {L"A"}}, {L"Generate GUID", {L"$B$"}}});
    const std::wregex form(L"\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    EXPECT_TRUE(std::regex_match(TScriptRunner::Var(L"A"), form)) << TScriptRunner::Var(L"A");
    EXPECT_TRUE(std::regex_match(TScriptRunner::Var(L"B"), form)) << TScriptRunner::Var(L"B");
    EXPECT_NE(TScriptRunner::Var(L"A"), TScriptRunner::Var(L"B"));

    // A failed call gives no GUID of zeros but "ERROR", and says why.
    SetGuidSource(FailingGuidSource);
    runner.RunLines({{L"Generate GUID", {L"C"}}});
    SetGuidSource(nullptr);
    EXPECT_EQ(TScriptRunner::Var(L"C"), L"ERROR");
    EXPECT_TRUE(runner.TraceHas(L"Generate GUID: ")) << "the reason is traced";
}

// The text of line 2 is translated while a language is loaded; without one
// it is only expanded.
TEST(StringCommands, LocalizationVariable) {
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"WORD", L"abc"}}, {L"Localization Variable", {L"R", L"Hello $WORD$"}}});
    EXPECT_EQ(TScriptRunner::Var(L"R"), L"Hello abc");

    runner.ScriptValues = [](CompiledScriptValues& values) { values.ScriptProductTitle = L"Lang"; };
    SaveUtf8Lines(runner.SupportDir + L"Lang.mtx", {L"{4B465343-0000-0000-0000-000000000002}", L"-"}, false);
    SaveUtf8Lines(runner.SupportDir + L"translations.Original", {L"Hello $WORD$"}, false);
    SaveUtf8Lines(runner.SupportDir + L"translations.German", {L"Hallo auf $LANGUAGE$"}, false);
    SaveUtf8Lines(runner.SupportDir + L"translations.Map", {}, false);
    runner.RunLines({{L"Set Variable", {L"LANGUAGE", L"German"}},
                     {L"Localization Variable", {L"R", L"Hello $WORD$"}}});
    EXPECT_EQ(TScriptRunner::Var(L"R"), L"Hallo auf German");
}

}  // namespace
}  // namespace kf::test
