#include "engine/core/ScriptVariables.h"

#include "engine/core/VariableManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kf;

namespace {

class ScriptVariables : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ClearAllVariables();
        CommandLineOverrides.clear();
        CommandLineOverridesEx.clear();
        SetSilent(false);
    }
};

using Items = std::vector<std::wstring>;

}  // namespace

TEST_F(ScriptVariables, WriteContextsAndOwnReference) {
    SetScriptVariable(L"X", L"$x$", L"Set Variable Action");
    EXPECT_TRUE(ScriptVariableExists(L"X"));
    EXPECT_EQ(GetScriptVariable(L"X"), L"");
    SetScriptVariable(L"X", L"1", L"any");
    SetScriptVariable(L"X", L"$X$", L"any");
    EXPECT_EQ(GetScriptVariable(L"x"), L"");

    // Set keeps the caller's spelling, a new variable through Override is upper case.
    SetScriptVariable(L"MixedCase", L"1", L"any");
    OverrideScriptVariable(L"newvar", L"1", L"any");
    std::vector<std::wstring> names;
    GlobalVariables().ListNames(names);
    EXPECT_NE(std::find(names.begin(), names.end(), L"MixedCase"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"NEWVAR"), names.end());

    SetScriptVariable(L"", L"1", L"any");
    DeleteScriptVariable(L"");
    DeleteScriptVariable(L"absent");
    EXPECT_FALSE(ScriptVariableExists(L""));
}

// Which writes a command-line value survives, by switch kind, mode and context.
TEST_F(ScriptVariables, CommandLineProtectionMatrix) {
    struct Case {
        bool silent;
        bool colonForm;  // NAME:VALUE (else NAME=VALUE)
        std::wstring_view context;
        const wchar_t* expected;
    } cases[] = {
        {false, true, L"Set Variable Action", L"fast"},
        {true, true, L"Set Variable Action", L"fast"},
        {false, true, kInjectOverrideExContext, L"slow"},
        {false, true, kInjectOverrideContext, L"fast"},
        {false, false, L"Set Variable Action", L"slow"},
        {true, false, L"Set Variable Action", L"fast"},
        {true, false, kInjectOverrideContext, L"slow"},
        {true, false, L"inject override command line", L"fast"},
        {true, false, kInjectOverrideExContext, L"fast"},
    };
    // Both writes of the script: the protected one, and Set on an existing variable.
    using Writer = void (*)(std::wstring_view, std::wstring_view, std::wstring_view);
    for (Writer write : {Writer(OverrideScriptVariable), Writer(SetScriptVariable)}) {
        for (const Case& c : cases) {
            Reset();
            (c.colonForm ? CommandLineOverridesEx : CommandLineOverrides) = {L"MODE", L"fast"};
            SetSilent(c.silent);
            InjectCommandLineOverrides();
            ASSERT_EQ(GetScriptVariable(L"MODE"), L"fast");
            write(L"mode", L"slow", c.context);
            EXPECT_EQ(GetScriptVariable(L"MODE"), c.expected)
                << "silent=" << c.silent << " colon=" << c.colonForm << " context=" << std::wstring(c.context);
        }
    }
}

TEST_F(ScriptVariables, ProtectionFollowsNamesOnly) {
    SetSilent(true);
    CommandLineOverrides = {L"A", L"B"};
    CommandLineOverridesEx = {L"MODE", L"fast"};
    SetScriptVariable(L"Existing", L"old", L"Initialization");
    CommandLineOverrides.insert(CommandLineOverrides.end(), {L"EXISTING", L"new"});
    SetScriptVariable(L"B", L"old", L"Initialization");
    InjectCommandLineOverrides();
    EXPECT_EQ(GetScriptVariable(L"EXISTING"), L"new");

    // A value equal to another variable's name does not protect that variable.
    SetScriptVariable(L"B", L"written", L"any");
    EXPECT_EQ(GetScriptVariable(L"B"), L"written");

    // Set consults the protection only for a variable that exists.
    DeleteScriptVariable(L"MODE");
    SetScriptVariable(L"MODE", L"slow", L"any");
    EXPECT_EQ(GetScriptVariable(L"MODE"), L"slow");
    SetScriptVariable(L"MODE", L"slower", L"any");
    EXPECT_EQ(GetScriptVariable(L"MODE"), L"slow");
}

TEST_F(ScriptVariables, MarksAndExpandedReads) {
    const std::pair<const wchar_t*, const wchar_t*> marks[] = {
        {L"$NAME$", L"NAME"}, {L"NAME", L""}, {L"$NAME", L""}, {L"$A$B$", L""}, {L"$", L""}, {L"$$", L""},
    };
    for (auto [text, name] : marks) EXPECT_EQ(StripVariableMarks(text), name) << text;

    SetScriptVariable(L"ROOT", L"C:\\app", L"any");
    SetScriptVariable(L"TARGETDIR", L"$ROOT$\\bin", L"any");
    SetScriptVariable(L"EMPTY", L"", L"any");
    EXPECT_EQ(GetExpandedVariable(L"$TARGETDIR$"), L"C:\\app\\bin");
    EXPECT_EQ(GetExpandedVariable(L"TARGETDIR"), L"C:\\app\\bin");
    EXPECT_EQ(GetScriptVariable(L"TARGETDIR"), L"$ROOT$\\bin");
    EXPECT_EQ(GetExpandedVariable(L"$NOSUCH$"), L"");
    EXPECT_EQ(GetVariableForDialog(L"$NOSUCH$"), L"$VRYNNX$");
    EXPECT_EQ(GetVariableForDialog(L"EMPTY"), L"");
    EXPECT_EQ(ExpandVariablesQuoted(L"$ROOT$ = \"C:\\app\""), L"\"C:\\app\" = \"C:\\app\"");
}

TEST_F(ScriptVariables, ExpandScriptPath) {
    SetScriptVariable(L"DIR", L"C:\\dir\\", L"any");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\dir\\\\file", L"C:\\dir\\file"},
        {L"\\\\server\\share\\\\dir", L"\\\\server\\share\\dir"},
        {L"$DIR$\\file", L"C:\\dir\\file"},
        {L"C:\\a\\\\\\b", L"C:\\a\\\\b"},
        {L"C:\\a\\\\\\\\b", L"C:\\a\\\\b"},
    };
    for (auto [text, path] : cases) EXPECT_EQ(ExpandScriptPath(text), path) << text;
}

// The part of a path that names nothing once its variables are expanded.
TEST_F(ScriptVariables, EmptiedVariablePart) {
    SetScriptVariable(L"EMPTY", L"", L"any");
    SetScriptVariable(L"DOTS", L" . ", L"any");
    SetScriptVariable(L"NAME", L"App", L"any");
    SetScriptVariable(L"DIR", L"C:\\dir\\", L"any");
    SetScriptVariable(L"INNER", L"$EMPTY$", L"any");
    SetScriptVariable(L"SEPARATOR", L"\\", L"any");
    SetScriptVariable(L"UP", L" ..\\.\\/", L"any");
    SetScriptVariable(L"BELOW", L"\\App", L"any");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\data\\$EMPTY$", L"$EMPTY$"},
        {L"C:\\data\\$EMPTY$\\*.*", L"$EMPTY$"},
        {L"C:/data/$EMPTY$$EMPTY$/x", L"$EMPTY$$EMPTY$"},
        {L"$EMPTY$", L"$EMPTY$"},
        {L"C:\\data\\$DOTS$", L"$DOTS$"},
        {L"C:\\data\\$INNER$", L"$INNER$"},
        {L"C:\\data\\$SEPARATOR$", L"$SEPARATOR$"},
        {L"C:\\data\\$UP$\\x", L"$UP$"},
        {L"$DIR$$EMPTY$", L"$DIR$$EMPTY$"},
        {L"$DIR$$DOTS$\\x", L"$DIR$$DOTS$"},
        // Each names something.
        {L"$DIR$$NAME$$EMPTY$", L""},
        {L"$DIR$", L""},
        {L"C:\\data\\$NAME$\\", L""},
        {L"C:\\data\\$BELOW$", L""},
        {L"C:\\data\\Co$EMPTY$", L""},
        {L"C:\\data\\$NOSUCH$", L""},
        {L"C:\\data\\$NAME$$EMPTY$", L""},
        {L"", L""},
        {L"C:\\data\\$", L""},
        {L"C:\\data\\$$", L""},
    };
    for (auto [text, part] : cases) EXPECT_EQ(EmptiedVariablePart(text), part) << text;
}

TEST_F(ScriptVariables, CommaTextRoundTrip) {
    const Items lists[] = {
        {L"plain", L"with space", L"with,comma", L"with \"quotes\"", L"line\r\nbreak", L"", L"tab\there", L"\u65e5"},
        {L""},
        {L"", L"a"},
        {L"a", L""},
        {L"", L""},
        {},
    };
    for (const Items& items : lists) EXPECT_EQ(FromCommaText(ToCommaText(items)), items) << ToCommaText(items);
    EXPECT_EQ(ToCommaText({L""}), L"\"\"");
    EXPECT_EQ(ToCommaText({L"a", L"", L"b c"}), L"a,,\"b c\"");
}

TEST_F(ScriptVariables, ReadingCommaText) {
    const std::pair<const wchar_t*, Items> cases[] = {
        {L"a,,b", {L"a", L"", L"b"}},
        {L"a,", {L"a", L""}},
        {L"  a , b  ", {L"a", L"b"}},
        {L"x y", {L"x", L"y"}},
        {L"\"a \"\"b\"\" c\",d", {L"a \"b\" c", L"d"}},
        {L"\"unclosed, rest", {L"unclosed, rest"}},
        {L"\"q\"tail", {L"q", L"tail"}},
        {L"", {}},
    };
    for (const auto& [text, items] : cases) EXPECT_EQ(FromCommaText(text), items) << text;
    EXPECT_EQ(FromCommaText(std::wstring(L"a,b\0c,d", 7)), (Items{L"a", L"b"})) << "a NUL ends the text";
}

TEST_F(ScriptVariables, ExportImportAndClear) {
    const std::pair<const wchar_t*, const wchar_t*> variables[] = {
        {L"PLAIN", L"1"}, {L"SPACED", L"a b"},      {L"COMMAS", L"x,y"},       {L"QUOTES", L"say \"hi\""},
        {L"LINES", L"1\r\n2"}, {L"EMPTY", L""}, {L"Mixed Name", L"\u00e9"},
    };
    for (auto [name, value] : variables) SetScriptVariable(name, value, L"any");
    std::wstring exported = ExportVariablesCommaText();
    ClearAllVariables();
    EXPECT_EQ(ExportVariablesCommaText(), L"");
    ImportVariablesCommaText(exported);
    for (auto [name, value] : variables) EXPECT_EQ(GetScriptVariable(name), value) << name;
    std::vector<std::wstring> names;
    EXPECT_EQ(GlobalVariables().ListNames(names), 7);

    ClearAllVariables();
    SetScriptVariable(L"ONLY", L"", L"any");
    EXPECT_EQ(ExportVariablesCommaText(), L"ONLY,");

    ClearAllVariables();
    ImportVariablesCommaText(L"A,1,B");
    EXPECT_EQ(GetScriptVariable(L"A"), L"1");
    EXPECT_FALSE(ScriptVariableExists(L"B"));
    ImportVariablesCommaText(L"A,x y");
    EXPECT_EQ(GetScriptVariable(L"A"), L"x");
    EXPECT_FALSE(ScriptVariableExists(L"y"));
}

TEST_F(ScriptVariables, ImportBypassesProtection) {
    SetSilent(true);
    CommandLineOverridesEx = {L"MODE", L"fast"};
    InjectCommandLineOverrides();
    ImportVariablesCommaText(L"MODE,plugin");
    EXPECT_EQ(GetScriptVariable(L"MODE"), L"plugin");
}

TEST_F(ScriptVariables, SafeCommaText) {
    EXPECT_EQ(SafeCommaText(L"a b,c"), L"\"a b\",c");
    EXPECT_EQ(SafeCommaText(L"x,\"q r\"\ty"), L"x,\"q r\",y");
}

TEST_F(ScriptVariables, TruthAndNewlineTexts) {
    for (const wchar_t* yes : {L"TRUE", L"true", L"True", L"-1"}) EXPECT_TRUE(IsTrueText(yes)) << yes;
    for (const wchar_t* no : {L"1", L"yes", L"", L" TRUE", L"FALSE"}) EXPECT_FALSE(IsTrueText(no)) << no;
    EXPECT_EQ(BoolToText(true), L"TRUE");
    EXPECT_EQ(BoolToText(false), L"FALSE");

    EXPECT_EQ(NewlineTokensToCrlf(L"a$NEWLINE$b$newline$c"), L"a\r\nb\r\nc");
    const std::wstring crlf = L"one\r\ntwo\r\n\r\nthree";
    EXPECT_EQ(CrlfToNewlineTokens(crlf), L"one$NEWLINE$two$NEWLINE$$NEWLINE$three");
    EXPECT_EQ(NewlineTokensToCrlf(CrlfToNewlineTokens(crlf)), crlf);
    EXPECT_EQ(CrlfToNewlineTokens(L"lone\nLF\r"), L"lone\nLF\r");
    EXPECT_EQ(NewlineTokensToCrlf(L"lone\nLF"), L"lone\nLF");
}
