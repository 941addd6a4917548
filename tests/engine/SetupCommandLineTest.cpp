#include "engine/startup/SetupCommandLine.h"

#include <gtest/gtest.h>

using namespace kf;
using Strings = std::vector<std::wstring>;

TEST(SetupCommandLine, SilentAndUpdateSwitches) {
    struct Case {
        const wchar_t* argument;
        bool silent;
        bool update;
    } cases[] = {
        {L"/s", true, false},          {L"-QN", true, false},         {L"/S", true, false},
        {L"/silent", false, false},    {L"s", false, false},          {L"/qnx", false, false},
        {L"/update", false, true},     {L"-UpdateSetup", false, true}, {L"update", false, false},
    };
    for (const Case& c : cases) {
        TCommandLineOptions options = ParseCommandLineArguments({c.argument});
        EXPECT_EQ(options.Silent, c.silent) << c.argument;
        EXPECT_EQ(options.UpdateMode, c.update) << c.argument;
    }
}

TEST(SetupCommandLine, ValueSwitchesAreLowerCasedAndOnlyMatchAtTheStart) {
    TCommandLineOptions options =
        ParseCommandLineArguments({L"x/g=1", L"-g=C:\\Path", L"/G=C:\\Path\\file", L"/g=second", L"-L=Trace.LOG",
                                   L"/m=D:\\Media\\Setup.EXE", L"-p=\\\\Server\\Share"});
    EXPECT_EQ(options.GpoValue, L"c:\\path\\file");
    EXPECT_EQ(options.TraceFile, L"trace.log");
    EXPECT_EQ(options.SfxValue, L"d:\\media\\setup.exe");
    EXPECT_EQ(options.PatchSource, L"\\\\server\\share");
}

TEST(SetupCommandLine, OverridesEnterTheirListsSplitAtTheirOwnSeparator) {
    struct Case {
        const wchar_t* argument;
        Strings overrides;
        Strings overridesEx;
    } cases[] = {
        {L"PATH=C:\\x", {L"PATH", L"C:\\x"}, {L"PATH=C", L"\\x"}},
        {L"=abc", {L"", L"abc"}, {}},
        {L"name=Mixed Case", {L"NAME", L"Mixed Case"}, {}},
        {L"Key:Value=1", {L"KEY:VALUE", L"1"}, {L"KEY", L"Value=1"}},
        {L"a==b", {L"A", L"=b"}, {}},
        {L"/X=1", {}, {}},
        {L"-y:2", {}, {}},
        {L"plain", {}, {}},
    };
    for (const Case& c : cases) {
        TCommandLineOptions options = ParseCommandLineArguments({c.argument});
        EXPECT_EQ(options.Overrides, c.overrides) << c.argument;
        EXPECT_EQ(options.OverridesEx, c.overridesEx) << c.argument;
    }
    EXPECT_EQ(ParseCommandLineArguments({L"A=1", L"B=2"}).Overrides, (Strings{L"A", L"1", L"B", L"2"}));
}

TEST(SetupCommandLine, TailDropsTheProgramName) {
    struct Case {
        const wchar_t* raw;
        const wchar_t* tail;
    } cases[] = {
        {L"\"C:\\My Files\\setup.exe\" /s A=1", L"/s A=1"},
        {L"\"C:\\setup.exe\"", L""},
        {L"\"C:\\setup.exe\"x/s", L"/s"},
        {L"setup.exe /s  B=2", L"/s  B=2"},
        {L"setup.exe", L""},
        {L"\"unclosed /s", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandLineTail(c.raw), c.tail) << c.raw;
}
