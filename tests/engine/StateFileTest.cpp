#include "engine/records/StateFile.h"

#include "engine/core/EngineError.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/TextFile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Wow64.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TComponentTable SampleTable() {
    TComponentTable table;
    table.DefineComponent(L"Main", L"", true);
    table.DefineComponent(L"Tools", L"", false);
    table.Deleted = {L"Old"};
    table.Hidden = {L"Tools"};
    table.Sizes = {L"MAIN", L"1200", L"TOOLS", L"55"};
    return table;
}

TStateValues SampleValues() {
    TStateValues values;
    values.TargetDir = L"C:\\Program Files\\App";
    values.AllUsers = L"TRUE";
    values.StartMenu = L"App";
    values.ShortDataDir = L"C:\\SETUP~1\\data\\";
    values.Persistent = {{L"NOTE", L"line one\r\nline two\nthree"}, {L"USER", L"ann"}};
    values.OverrideCache = L"C:\\cache\r\nsecond line";
    values.NativeEngine = L"TRUE";
    values.Trailer = {L"x64", true};
    return values;
}

TEST(StateFile, SaveLoadSaveIsByteIdentical) {
    test::TempDir dir;
    std::wstring first = dir / L"setup.dat", second = dir / L"again.dat";
    SaveStateFile(first, SampleTable(), SampleValues(), true);

    TComponentTable loaded;
    TStateTrailer trailer;
    PersistentVariables().clear();
    EXPECT_EQ(LoadStateFile(first, false, false, loaded, trailer), L"C:\\SETUP~1\\data\\")
        << "the folder the run's sources were in";
    EXPECT_EQ(trailer.SetupPlatform, L"x64");
    EXPECT_TRUE(trailer.ApplyInstallCalled);
    EXPECT_EQ(GetScriptVariable(L"NOTE"), L"line one$NEWLINE$line two$NEWLINE$three");
    EXPECT_EQ(GetScriptVariable(L"TARGETDIR"), L"C:\\Program Files\\App");
    // A value with a line break stays one line: the pairs after it do not shift.
    EXPECT_EQ(GetScriptVariable(L"OVERRIDECACHE"), L"C:\\cache$NEWLINE$second line");
    EXPECT_EQ(GetScriptVariable(L"NATIVE_ENGINE"), L"TRUE");
    EXPECT_EQ(PersistentVariables(), (std::vector<std::wstring>{L"NOTE", L"USER"}));

    TStateValues again = SampleValues();
    again.OverrideCache = GetScriptVariable(L"OVERRIDECACHE");
    again.Persistent.clear();
    for (const auto& name : PersistentVariables()) again.Persistent.emplace_back(name, GetScriptVariable(name));
    SaveStateFile(second, loaded, again, true);
    EXPECT_EQ(test::ReadBytes(first), test::ReadBytes(second));
    EXPECT_EQ(test::ReadBytes(first).substr(0, 6), "Main\r\n");  // no byte-order mark
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

// A first component name that starts with a byte-order mark (the file has
// none of its own) and a kept value with half a surrogate pair and a NUL
// read back as they were saved.
TEST(StateFile, TextsNoPlainLineHoldsReadBackAsThemselves) {
    using namespace std::literals;
    test::TempDir dir;
    const std::wstring file = dir / L"setup.dat", name = L"\xFEFF" L"First", value = L"half \xD800 and nul \0 end"s;
    TComponentTable table;
    table.DefineComponent(name, L"", true);
    TStateValues values = SampleValues();
    values.Persistent = {{L"AWKWARD", value}};
    SaveStateFile(file, table, values, true);

    TComponentTable loaded;
    TStateTrailer trailer;
    PersistentVariables().clear();
    LoadStateFile(file, false, false, loaded, trailer);
    EXPECT_EQ(loaded.Names, std::vector<std::wstring>{name});
    EXPECT_EQ(GetScriptVariable(L"AWKWARD"), value);
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

TEST(StateFile, TailRewriteKeepsListsAndReplacesVariables) {
    test::TempDir dir;
    std::wstring path = dir / L"setup.dat";
    SaveStateFile(path, SampleTable(), SampleValues(), true);
    TStateValues now = SampleValues();
    now.TargetDir = L"D:\\Elsewhere";
    now.Persistent = {{L"ONLY", L"1"}};
    now.Trailer.ApplyInstallCalled = false;
    SaveStateFile(path, TComponentTable{}, now, false);
    auto lines = LoadUtf8Lines(path);
    auto expected = FormatStateFile(SampleTable(), SampleValues());
    expected.resize(std::find(expected.begin(), expected.end(), L"NOTE") - expected.begin());
    for (const wchar_t* line : {L"ONLY", L"1", L"VRYN64WOW", L"x64", L"OVERRIDECACHE", L"C:\\cache$NEWLINE$second line",
                                L"NATIVE_ENGINE", L"TRUE", L"ANAPPLYINSTALLWASCALLED", L"FALSE"})
        expected.push_back(line);
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(test::FileExists(path + L".new~"));

    SaveStateFile(dir / L"missing.dat", SampleTable(), now, false);
    EXPECT_FALSE(test::FileExists(dir / L"missing.dat"));
}

TEST(StateFile, ParseEdgeCases) {
    // "$" as an entry ends its list early; a file ending right after the
    // platform pair still loads.
    auto content = ParseStateFile({L"A", L"$", L"$", L"TRUE", L"$", L"$", L"$", L"$", L"T", L"1", L"S", L"",
                                   L"VRYN64WOW", L"x64"});
    EXPECT_EQ(content.Lists[0], std::vector<std::wstring>{L"A"});
    EXPECT_TRUE(content.Lists[1].empty());
    EXPECT_EQ(content.Lists[2], std::vector<std::wstring>{L"TRUE"});
    ASSERT_TRUE(content.HasTail);
    // A name left without its state is refused before anything changes.
    TComponentTable table;
    TStateTrailer trailer;
    SetScriptVariable(L"ALLUSERS", L"", L"test");
    EXPECT_THROW(ApplyStateFile(content, false, false, table, trailer), EEngineError);
    EXPECT_TRUE(table.Names.empty());
    EXPECT_EQ(GetScriptVariable(L"ALLUSERS"), L"");
    content.Lists[0].clear();
    ApplyStateFile(content, false, false, table, trailer);
    EXPECT_EQ(trailer.SetupPlatform, L"x64");
    EXPECT_EQ(GetScriptVariable(L"ALLUSERS"), L"1");
}

TEST(StateFile, MergeAppliesStatesByNameAndReplacesLists) {
    TComponentTable table;
    table.DefineComponent(L"Main", L"", false);
    table.DefineComponent(L"Extra", L"", true);
    table.Deleted = {L"Before"};
    TStateFileContent content;
    content.Lists[0] = {L"MAIN", L"Unknown"};
    content.Lists[1] = {L"TRUE", L"TRUE"};
    content.Lists[3] = {L"Extra"};
    content.Lists[5] = {L"MAIN", L"9"};
    TStateTrailer trailer;
    ApplyStateFile(content, true, false, table, trailer);
    EXPECT_EQ(table.States, (std::vector<std::wstring>{L"TRUE", L"TRUE"}));
    EXPECT_TRUE(table.Deleted.empty());
    EXPECT_EQ(table.Hidden, std::vector<std::wstring>{L"Extra"});
    EXPECT_EQ(table.Sizes, (std::vector<std::wstring>{L"Main", L"0", L"Extra", L"0"}));

    content.Lists[1].pop_back();
    EXPECT_THROW(ApplyStateFile(content, true, false, table, trailer), EEngineError);
}

TEST(StateFile, AppendingLoadTwiceDuplicatesAndOldDataDropsSizes) {
    test::TempDir dir;
    std::wstring path = dir / L"setup.dat";
    SaveStateFile(path, SampleTable(), SampleValues(), true);
    TComponentTable table;
    TStateTrailer trailer;
    LoadStateFile(path, false, true, table, trailer);
    LoadStateFile(path, false, true, table, trailer);
    EXPECT_EQ(table.Names.size(), 4u);
    EXPECT_TRUE(table.Sizes.empty());
    EXPECT_EQ(table.FindComponentIndex(L"tools"), 1);
}

TEST(StateFile, EngineCallsCarryPlatformAndAppliedFlag) {
    test::TempDir dir;
    std::wstring path = dir / L"setup.dat";
    Components() = SampleTable();
    PersistentVariables() = {L"KEPT"};
    SetScriptVariable(L"KEPT", L"a\r\nb", L"test");
    SetScriptVariable(L"DATADIR", dir.Path(), L"test");
    SetSetupPlatform(L"x64");
    ApplyInstallCalled = true;
    SaveFeatureSelections(path, true, true);
    auto lines = LoadUtf8Lines(path);
    auto sourceLine = [&] { return lines[std::find(lines.begin(), lines.end(), L"KEPT") - lines.begin() - 1]; };
    EXPECT_EQ(sourceLine(), L"");  // no source
    EXPECT_EQ(lines.back(), L"TRUE");
    // The source line is the engine's data folder in short form, whatever
    // the script made of "DATADIR".
    const std::wstring dataDir = Startup().DataDir;
    Startup().DataDir = dir / L"Setup Media With A Long Name\\";
    ForceDirectoriesLongPath(Startup().DataDir);
    SaveFeatureSelections(path, false, true);
    lines = LoadUtf8Lines(path);
    EXPECT_EQ(sourceLine(), GetShortPath(Startup().DataDir));
    EXPECT_NE(sourceLine().find(L"~"), std::wstring::npos) << sourceLine();
    Startup().DataDir = dataDir;

    Components() = TComponentTable{};
    SetSetupPlatform(L"Win32");
    ApplyInstallCalled = false;
    LoadFeatureSelections(path, false, false);
    EXPECT_EQ(GetSetupPlatform(), L"x64");
    EXPECT_TRUE(ApplyInstallCalled);
    EXPECT_EQ(Components().Names, SampleTable().Names);
    EXPECT_EQ(GetScriptVariable(L"KEPT"), L"a$NEWLINE$b");
    SetSetupPlatform(L"Win32");
    ApplyInstallCalled = false;
    Components() = TComponentTable{};
    PersistentVariables().clear();
}

}  // namespace
}  // namespace kf
