#include "engine/core/ScriptParameters.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"

#include <gtest/gtest.h>

using namespace kf;

namespace {

void Fill(TTextList& list, std::initializer_list<const wchar_t*> lines) {
    list.Clear();
    for (const wchar_t* line : lines) list.Add(line);
}

class ScriptParametersTest : public ::testing::Test {
protected:
    void SetUp() override { Engine() = EngineValues{}; }
    void TearDown() override {
        Engine() = EngineValues{};
        DeleteScriptVariable(L"NATIVE_ENGINE");
    }
    TTextList& Constants() { return Engine().Script.BuildConstants; }
};

}  // namespace

TEST_F(ScriptParametersTest, BuildConstantExpansion) {
    Fill(Constants(), {L"A", L"x#B#", L"B", L"y", L"a", L"shadowed", L"FLAG", L"true", L"MINUS", L"-1"});
    struct {
        const wchar_t* text;
        const wchar_t* expanded;
    } cases[] = {
        {L"#a#", L"xy"},           {L"[#A#|#b#]", L"[xy|y]"}, {L"#C#", L"#C#"},
        {L"#A##C#", L"xy#C#"},     {L"no signs", L"no signs"}, {L"#", L"#"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandBuildConstants(c.text), c.expanded) << c.text;
    EXPECT_EQ(GetBuildConstant(L"a"), L"x#B#");  // the first pair of that name
    EXPECT_EQ(GetBuildConstant(L"C"), L"");
    EXPECT_TRUE(IsBuildConstantTrue(L"flag"));
    EXPECT_TRUE(IsBuildConstantTrue(L"MINUS"));
    EXPECT_FALSE(IsBuildConstantTrue(L"B"));
    EXPECT_FALSE(IsBuildConstantTrue(L"C"));
}

// A constant that refers to itself must stop expanding, also when every
// pass doubles the text.
TEST_F(ScriptParametersTest, SelfReferenceIsBounded) {
    Fill(Constants(), {L"SELF", L"x#self#", L"TWICE", L"#TWICE##TWICE#"});
    std::wstring grown = ExpandBuildConstants(L"#SELF#");
    EXPECT_TRUE(grown.starts_with(L"xxxx") && grown.ends_with(L"#self#")) << grown;
    EXPECT_LT(grown.size(), 100u);
    EXPECT_LE(ExpandBuildConstants(L"#TWICE#").size(), 4u << 20);
}

TEST_F(ScriptParametersTest, SourceReferenceHalves) {
    struct {
        const wchar_t* ref;
        const wchar_t* name;
        const wchar_t* fullName;
        int number;
    } cases[] = {
        {L"C:\\src\\setup.zov*12", L"setup", L"C:\\src\\setup.zov", 12},
        {L"abc", L"", L"", 0},
        {L"0*0", L"0", L"0", 0},
        {L"RESULT*x", L"RESULT", L"RESULT", 0},
        {L"C:\\a.b\\inc.part.zov*3*4", L"inc.part", L"C:\\a.b\\inc.part.zov", 0},
        {L"*7", L"", L"", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSourceRefName(c.ref, false), c.name) << c.ref;
        EXPECT_EQ(GetSourceRefName(c.ref, true), c.fullName) << c.ref;
        EXPECT_EQ(GetSourceRefNumber(c.ref), c.number) << c.ref;
    }
}

TEST_F(ScriptParametersTest, CommandHeaders) {
    TTextList commands;
    Fill(commands, {L"Set Variable", L"Install Files", L"Install Files", L"Write Registry"});
    Fill(Engine().Script.CommandHeaders, {L"0000000A", L"1", L"0000000B", L"3", L"0000000C", L"1"});
    // The last pair of a line wins.
    EXPECT_EQ(GetCommandHeader(commands, 1), L"0000000C");
    EXPECT_EQ(GetCommandHeader(commands, 3), L"0000000B");
    EXPECT_THROW(GetCommandHeader(commands, 0), EEngineError);

    SetScriptVariable(L"NATIVE_ENGINE", L"true", L"test");
    EXPECT_EQ(GetCommandHeader(commands, 0), L"");  // no header needed
    EXPECT_EQ(GetCommandHeader(commands, 3), L"");
    try {
        GetCommandHeader(commands, 2);
        ADD_FAILURE() << "no error for an install line without header";
    } catch (const EEngineError& e) {
        EXPECT_EQ(e.Message(), kMissingCommandHeaders);
    }
    Engine().HeaderLookupTolerant = true;
    EXPECT_EQ(GetCommandHeader(commands, 2), L"");
}

TEST_F(ScriptParametersTest, LocalizeParameterModes) {
    TranslationLists& t = Engine().Translations;
    Fill(t.Keys, {L"{KEY-1}", L"x", L"{key-2}HALDRIXE$NAME$HALDRIXE"});
    Fill(t.Originals, {L"Welcome", L"Next", L"unused", L"Hello"});
    Fill(t.Texts, {L"Willkommen bei #PRODUCT#", L"Weiter", L"unused", L"Hallo"});
    Fill(Constants(), {L"PRODUCT", L"Kestrel"});
    const wchar_t* kMarked = L"{KEY-2}HALDRIXE$NAME$HALDRIXE";

    // LOCMODE undefined reads as NEWONLY: only untouched values translate.
    EXPECT_EQ(LocalizeParameter(L"Welcome", L"{key-1}", 1), L"Willkommen bei Kestrel");
    EXPECT_EQ(LocalizeParameter(L"Next", L"{KEY-1}", 2), L"Weiter");
    EXPECT_EQ(LocalizeParameter(L"Changed", L"{KEY-1}", 1), L"Changed");
    EXPECT_EQ(LocalizeParameter(L"Welcome", L"{KEY-3}", 1), L"Welcome");

    Constants().Add(L"LOCMODE");
    Constants().Add(L"");  // defined but empty: always translate
    EXPECT_EQ(LocalizeParameter(L"Changed", L"{KEY-1}", 1), L"Willkommen bei Kestrel");

    Constants().Set(3, L"varsonly");
    EXPECT_EQ(LocalizeParameter(L"Welcome", L"{KEY-1}", 1), L"Welcome");
    EXPECT_EQ(LocalizeParameter(L"Changed", kMarked, 2), L"Hallo");
}

TEST_F(ScriptParametersTest, DialogFormPath) {
    Engine().SupportDir = L"C:\\Temp\\zov1\\";
    EXPECT_EQ(GetDialogFormPath(L"welcome"), L"C:\\Temp\\zov1\\welcome.dfm");
}
