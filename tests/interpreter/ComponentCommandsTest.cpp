// The component commands over the engine's component table: short scripts
// and the lists or results they leave.
#include "engine/core/EngineValues.h"
#include "engine/core/TextFile.h"
#include "engine/records/ComponentTable.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

using Texts = std::vector<std::wstring>;

class ComponentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { Components() = TComponentTable{}; }
    void TearDown() override { Components() = TComponentTable{}; }
    TScriptRunner runner;
};

TEST_F(ComponentCommandsTest, SpaceOfTheSelectionAndOfOneComponent) {
    Components().BaselineSize = 500000;
    runner.RunLines({{L"Define Component", {L"Main", L"TRUE", L""}},
                     {L"Define Component", {L"Extra", L"true", L""}},
                     {L"Define Component", {L"Unused", L"FALSE", L""}},
                     {L"Set Component Space", {L"main", L"1000000"}},
                     {L"Set Component Space", {L"Extra", L"2500000"}},
                     {L"Set Component Space", {L"Unused", L"7"}},
                     {L"Set Component Space", {L"Extra", L"12 MB"}},
                     {L"Set Component Space", {L"Undefined", L"9"}},
                     {L"Get Component Space", {L"", L"$TOTAL$"}},
                     {L"Get Component Space", {L"EXTRA", L"ONE"}},
                     {L"Get Component Space", {L"Nothing", L"NONE"}}});
    EXPECT_EQ(TScriptRunner::Var(L"TOTAL"), L"3000000");  // the baseline is taken off
    EXPECT_EQ(TScriptRunner::Var(L"ONE"), L"2500000");
    EXPECT_EQ(TScriptRunner::Var(L"NONE"), L"0");
    // The predefined component comes first; Set replaced each pair in place.
    EXPECT_EQ(Components().Sizes, (Texts{L"VRYN-PREDEF-COMPONENT", L"0", L"Main", L"1000000", L"Extra", L"2500000",
                                         L"Unused", L"7"}));
}

// A component named like a number is looked up on the name lines of the
// pairs, never on another component's size line.
TEST_F(ComponentCommandsTest, NumericNameIsNotMistakenForASize) {
    Components().Sizes = {L"OLD", L"2024", L"2024", L"5"};
    runner.RunLines({{L"Define Component", {L"2024", L"TRUE", L""}},
                     {L"Get Component Space", {L"2024", L"BEFORE"}},
                     {L"Set Component Space", {L"2024", L"77"}},
                     {L"Get Component Space", {L"Old", L"OLD"}}});
    EXPECT_EQ(TScriptRunner::Var(L"BEFORE"), L"5");
    EXPECT_EQ(TScriptRunner::Var(L"OLD"), L"2024");
    EXPECT_EQ(Components().Sizes, (Texts{L"OLD", L"2024", L"2024", L"77", L"VRYN-PREDEF-COMPONENT", L"0"}));
}

TEST_F(ComponentCommandsTest, ChoiceVisibilityAndDeletion) {
    runner.RunLines({{L"Define Component", {L"Main", L"TRUE", L""}},
                     {L"Define Component", {L"Tools", L"TRUE", L""}},
                     {L"Set Component Choice", {L"Main", L"FALSE"}},
                     {L"Set Component Choice", {L"main", L"FALSE"}},
                     {L"Set Component Choice", {L"MAIN", L"TRUE"}},
                     {L"Set Component Choice", {L"Tools", L"FALSE"}},
                     {L"Set Component Choice", {L"Never", L"FALSE"}},
                     {L"Set Component Visibility", {L"Tools", L"FALSE"}},
                     {L"Set Component Visibility", {L"Tools", L"FALSE"}},
                     {L"Set Component Visibility", {L"Never", L"FALSE"}},
                     {L"Delete Component", {L"Never", L""}},
                     {L"Delete Component", {L"Tools", L""}},
                     {L"Delete Component", {L"tools", L""}},
                     {L"Get Component State", {L"Tools", L"DELETED"}},
                     {L"Get Component State", {L"Main", L"MAIN"}},
                     {L"Set Component State", {L"Main", L"FALSE"}},
                     {L"Set Component State", {L"Never", L"TRUE"}},
                     {L"Get Component State", {L"Main", L"$AFTER$"}}});
    const TComponentTable& table = Components();
    EXPECT_TRUE(table.ChoiceLocked == Texts{L"Tools"});  // locked twice, freed once
    EXPECT_TRUE(table.Hidden == Texts{L"Tools"});
    EXPECT_TRUE(table.Deleted == Texts{L"Tools"});
    EXPECT_FALSE(table.IsComponentDefined(L"Never"));
    EXPECT_EQ(TScriptRunner::Var(L"DELETED"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"MAIN"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"FALSE");
}

// While a language is loaded the name and description are translated; the
// size the build recorded under the untranslated name goes with the
// translated one.
TEST_F(ComponentCommandsTest, TranslatedComponentKeepsItsBuildSize) {
    runner.ScriptValues = [](CompiledScriptValues& values) { values.ScriptProductTitle = L"Lang"; };
    const std::wstring defineKey = L"{4B465343-0000-0000-0000-000000000002}";
    SaveUtf8Lines(runner.SupportDir + L"Lang.mtx", {defineKey, L"-"}, false);
    SaveUtf8Lines(runner.SupportDir + L"translations.Original", {L"Tools", L"Helpers"}, false);
    SaveUtf8Lines(runner.SupportDir + L"translations.German", {L"Werkzeuge", L"Helfer"}, false);
    SaveUtf8Lines(runner.SupportDir + L"translations.Map", {}, false);
    Components().Sizes = {L"TOOLS", L"4096"};
    for (int pass = 0; pass < 2; ++pass) {
        runner.RunLines({{L"Set Variable", {L"LANGUAGE", L"German"}},
                         {L"Define Component", {L"Tools", L"TRUE", L"Helpers"}},
                         {L"Get Component Space", {L"Werkzeuge", L"SIZE"}}});
        EXPECT_EQ(TScriptRunner::Var(L"SIZE"), L"4096");
    }
    EXPECT_EQ(Components().GetComponentDescription(L"Werkzeuge"), L"Helfer");
    // Defined twice, the translated name got one pair.
    EXPECT_EQ(Components().Sizes,
              (Texts{L"TOOLS", L"4096", L"VRYN-PREDEF-COMPONENT", L"0", L"Werkzeuge", L"4096"}));
}

}  // namespace
}  // namespace kf::test
