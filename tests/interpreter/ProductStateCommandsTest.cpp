// "Save Feature Selections", "Load Feature Selections" and "Transform
// Instance" in short scripts.
#include "engine/core/EngineValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/StateFile.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kf::test {
namespace {

using Texts = std::vector<std::wstring>;

class ProductStateCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { Components() = TComponentTable{}; }
    void TearDown() override {
        Components() = TComponentTable{};
        PersistentVariables().clear();
    }
    TScriptRunner runner;
};

// A load merges the saved states into the defined components and takes back
// the saved hidden list and kept variables.
TEST_F(ProductStateCommandsTest, SavedSelectionsComeBack) {
    std::wstring file = runner.Inputs.TempDir + L"sel.dat";
    runner.RunLines({{L"Define Component", {L"Main", L"TRUE", L""}},
                     {L"Define Component", {L"Tools", L"FALSE", L""}},
                     {L"Set Variable", {L"KEPT$VRYN$VRYN$TRUE", L"saved"}},
                     {L"Set Component Visibility", {L"Tools", L"FALSE"}},
                     {L"Save Feature Selections", {file}},
                     {L"Set Component State", {L"Main", L"FALSE"}},
                     {L"Set Component State", {L"Tools", L"TRUE"}},
                     {L"Set Component Visibility", {L"Tools", L"TRUE"}},
                     {L"Set Variable", {L"KEPT", L"changed"}},
                     {L"Load Feature Selections", {file}},
                     {L"Load Feature Selections", {file + L".missing"}},
                     {L"Get Component State", {L"Main", L"MAIN"}},
                     {L"Get Component State", {L"Tools", L"TOOLS"}}});
    EXPECT_EQ(TScriptRunner::Var(L"MAIN"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"TOOLS"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"KEPT"), L"saved");
    EXPECT_TRUE(Components().Hidden == Texts{L"Tools"});
    // The command saves no source folder.
    Texts lines = LoadUtf8Lines(file);
    auto tail = lines.begin();
    for (int lists = 0; lists < 6 && tail != lines.end(); ++tail) lists += *tail == L"$";
    ASSERT_GT(lines.end() - tail, 5);
    EXPECT_EQ(tail[3], L"");
    EXPECT_EQ(tail[4], L"KEPT");
}

TEST_F(ProductStateCommandsTest, ASaveThatCannotBeWrittenEndsTheRun) {
    std::wstring file = runner.Inputs.TempDir + L"no such folder\\sel.dat";
    runner.RunLines({{L"Save Feature Selections", {file}}, {L"Set Variable", {L"AFTER", L"1"}}});
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    ASSERT_EQ(runner.Host.Boxes.size(), 1u);
    EXPECT_NE(runner.Host.Boxes[0].Text.find(L"sel.dat"), std::wstring::npos);
}

TEST_F(ProductStateCommandsTest, TransformInstanceGivesNewCodesOnlyForANewInstance) {
    struct TCase {
        const wchar_t* NewInstance;
        bool PatchPackage;
        bool Renewed;
    } cases[] = {
        {L"TRUE", false, true},
        {L"FALSE", false, false},
        {L"TRUE", true, false},
    };
    for (const TCase& c : cases) {
        TScriptRunner run;
        run.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{OLD-PRODUCT}";
            values.RevisionCode = L"{OLD-REVISION}";
        };
        if (c.PatchPackage) SaveUtf8Lines(run.SupportDir + L"setup.msp", {}, false);
        run.RunLines({{L"Set Variable", {L"NEWINSTANCE", c.NewInstance}}, {L"Transform Instance", {}}});
        const CompiledScriptValues& script = Engine().Script;
        EXPECT_EQ(script.ProductCode != L"{OLD-PRODUCT}", c.Renewed) << c.NewInstance << c.PatchPackage;
        EXPECT_EQ(script.RevisionCode != L"{OLD-REVISION}", c.Renewed) << c.NewInstance << c.PatchPackage;
        EXPECT_EQ(run.BootStrap.Runs, c.Renewed ? 2 : 1) << c.NewInstance << c.PatchPackage;
        if (!c.Renewed) continue;
        EXPECT_EQ(script.ProductCode.size(), 38u);
        EXPECT_EQ(script.ProductCode, UpperCase(script.ProductCode));
        EXPECT_NE(script.ProductCode, script.RevisionCode);
    }
}

}  // namespace
}  // namespace kf::test
