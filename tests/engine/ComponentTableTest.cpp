#include "engine/records/ComponentTable.h"

#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(ComponentTable, DefineKeepsFirstStateAndRevivesDeleted) {
    TComponentTable table;
    table.DefineComponent(L"tools", L"first", true);
    table.DefineComponent(L"Tools", L"second", false);
    ASSERT_EQ(table.Names.size(), 1u);
    EXPECT_EQ(table.States[0], L"TRUE");
    EXPECT_EQ(table.GetComponentDescription(L"TOOLS"), L"second");
    EXPECT_EQ(table.Sizes, (std::vector<std::wstring>{L"tools", L"0"}));

    table.SetComponentState(L"tools", false);
    table.Deleted.push_back(L"TOOLS");
    EXPECT_FALSE(table.GetComponentState(L"tools"));
    table.DefineComponent(L"Tools", L"", true);
    EXPECT_TRUE(table.Deleted.empty());
    EXPECT_EQ(table.States[0], L"FALSE");
}

TEST(ComponentTable, HiddenAndLockedLookUpParentPaths) {
    TComponentTable table;
    table.Hidden = {L"Client"};
    table.ChoiceLocked = {L"Server\\Data"};
    EXPECT_TRUE(table.IsComponentHiddenUp(L"client\\Help\\Manuals"));
    EXPECT_FALSE(table.IsComponentHidden(L"Client\\Help"));
    EXPECT_TRUE(table.IsComponentChoiceLockedUp(L"Server\\Data\\Logs"));
    EXPECT_FALSE(table.IsComponentChoiceLockedUp(L"Server"));
}

TEST(ComponentTable, RequiredSpaceSubtractsBaselineAndSkipsDeleted) {
    TComponentTable table;
    table.Sizes = {L"A", L"1000", L"B", L"500", L"C", L"70"};
    table.DefineComponent(L"a", L"", true);
    table.DefineComponent(L"b", L"", false);
    table.DefineComponent(L"c", L"", true);
    table.Deleted = {L"C"};
    table.BaselineSize = 1200;
    EXPECT_EQ(table.GetComponentSize(L"b"), 500);
    EXPECT_EQ(table.GetComponentSize(L"missing"), 0);
    EXPECT_EQ(table.GetRequiredSpace(), -200);
    table.Sizes[1] = L"ten";
    EXPECT_THROW(table.GetComponentSize(L"A"), EConvertError);
}

TEST(ComponentTable, SizeTexts) {
    struct Case {
        long long size;
        const wchar_t* text;
    } cases[] = {{0, L"0 bytes"},           {-1, L"-1 bytes"},        {1048575, L"1,048,575 bytes"},
                 {1048576, L"1,024 KB"},    {1073741824, L"1,024 MB"}, {-5000000, L"-5,000,000 bytes"},
                 {1073741823, L"1,048,575 KB"}};
    for (const auto& c : cases) EXPECT_EQ(FormatSizeText(c.size, L","), c.text) << c.size;
}

TEST(ComponentTable, NoTargetGivesMinusOneAvailable) {
    SetScriptVariable(L"TARGETDIR", L"", L"test");
    EXPECT_EQ(GetAvailableSpace(), -1);
}

TEST(ComponentTable, TreeSplitsPathsAndSkipsHiddenAndPredefined) {
    TComponentTable table;
    table.DefineComponent(std::wstring(kPredefinedComponent), L"", true);
    table.DefineComponent(L"Client\\Help", L"", true);
    table.DefineComponent(L"Help\\Manuals", L"", false);
    table.DefineComponent(L"Secret\\Part", L"", true);
    table.DefineComponent(L"Client", L"", false);
    table.Hidden = {L"Secret"};
    auto tree = table.LoadComponentTree();
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].Caption, L"Client");
    EXPECT_EQ(tree[0].Data, 5);
    EXPECT_EQ(tree[0].Image, 0);
    ASSERT_EQ(tree[0].Children.size(), 1u);
    EXPECT_EQ(tree[0].Children[0].Caption, L"Help");
    EXPECT_EQ(tree[0].Children[0].Image, 1);
    EXPECT_EQ(tree[1].Caption, L"Help");
    EXPECT_EQ(tree[1].Data, 0);  // made only as a parent
    EXPECT_EQ(tree[1].Children[0].Data, 3);
}

TEST(ComponentTable, ChecksCoverOwnSubtreeAndRespectLocks) {
    TComponentTable table;
    table.DefineComponent(L"Help", L"", false);
    table.DefineComponent(L"Help\\Locked", L"", false);
    table.DefineComponent(L"HelpFiles", L"", false);
    table.DefineComponent(L"Docs", L"", false);
    table.ChoiceLocked = {L"Help\\Locked"};
    auto items = table.LoadComponentCheckList();
    ASSERT_EQ(items.size(), 3u);  // sub-components are not listed
    items[0].Checked = true;      // Help
    items[2].Checked = true;      // Docs
    table.StoreComponentChecks(items);
    EXPECT_EQ(table.States, (std::vector<std::wstring>{L"TRUE", L"FALSE", L"FALSE", L"TRUE"}));
    // The locked, unselected sub-component is the last one Help covers.
    EXPECT_FALSE(items[0].Checked);
    EXPECT_TRUE(items[2].Checked);
}

}  // namespace
}  // namespace kf
