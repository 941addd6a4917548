#include <gtest/gtest.h>

#include "PageFixture.h"
#include "designer/PropertyList.h"
#include "dialogs/PageForm.h"
#include "dialogs/PageRules.h"
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"

using namespace kf;
using namespace kf::test;

TEST(PageRuleGrammar, SplitsLinesIntoTheirFields) {
    struct Case {
        const wchar_t* line;
        bool notEqual;
        std::vector<std::wstring> fields;  // condition control, property, value, target, property, value
    };
    const Case cases[] = {
        {L"IF (A.Caption <> B)  THEN  C.Enabled := False;", true, {L"A", L"Caption", L"B", L"C", L"Enabled", L"False"}},
        {L"xxxxMemo.MaxLength = 2147483647)  THEN  Box.Enabled := True;  trailing words",
         false, {L"Memo", L"MaxLength", L"2147483647", L"Box", L"Enabled", L"True"}},
        // " <> " in the assigned value does not turn the comparison.
        {L"....A.Text = x)  THEN  L.Caption := a <> b;", false, {L"A", L"Text", L"x", L"L", L"Caption", L"a <> b"}},
        // Values may hold dots and spaces.
        {L"....A.Text <> 1.5)  THEN  L.Caption := Edit1.Text;", true, {L"A", L"Text", L"1.5", L"L", L"Caption", L"Edit1.Text"}},
        // A missing separator leaves its field empty and drops its length.
        {L"....A.Caption = B  THEN  C.Enabled := False;", false, {L"A", L"Caption", L"", L"C", L"Enabled", L"False"}},
        {L"....NoDotsHere", false, {L"", L"", L"", L"", L"", L""}},
        {L"abc", false, {L"", L"", L"", L"", L"", L""}},
        {L"", false, {L"", L"", L"", L"", L"", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        TPageRule rule = ParsePageRule(c.line);
        EXPECT_EQ(rule.IsNotEqual, c.notEqual);
        std::vector<std::wstring> fields = {rule.CondControl, rule.CondProperty, rule.CompareValue,
                                            rule.TargetControl, rule.TargetProperty, rule.AssignValue};
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(PageRulesFile, ReadsEveryLineAfterAByteOrderMark) {
    TempDir folder;
    std::wstring form = folder / L"page.dfm";
    WriteBytes(form + L".zovf", "\xEF\xBB\xBFone\r\n\r\ntwo\rthree\n\xC3\xA9");
    EXPECT_EQ(LoadPageRulesFile(form), (std::vector<std::wstring>{L"one", L"", L"two", L"three", L"\u00E9"}));
    WriteBytes(form + L".zovf", "");
    EXPECT_TRUE(LoadPageRulesFile(form).empty());
    EXPECT_THROW(LoadPageRulesFile(folder / L"missing.dfm"), EEngineError);
}

class PageRules : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page = std::make_unique<TPoolTemplate>(AddPageFile(L"licence.dfm"));
        accept = dynamic_cast<TCheckBox*>(page->FindComponent(L"Accept"));
        memo = dynamic_cast<TMemo*>(page->FindComponent(L"LicenceText"));
        ASSERT_TRUE(accept && memo);
    }
    std::unique_ptr<TPoolTemplate> page;
    TCheckBox* accept = nullptr;
    TMemo* memo = nullptr;
};

TEST_F(PageRules, EnableTheCheckBoxOnceTheTextIsReadToItsEnd) {
    page->Rules = {L"IF (LicenceText.MaxLength = 2147483647)  THEN  Accept.Enabled := True;",
                   L"IF (LicenceText.MaxLength <> 2147483647)  THEN  Accept.Enabled := False;"};
    page->ApplyPageRules();
    EXPECT_FALSE(accept->Enabled());
    memo->SetMaxLength(kReadToEnd);
    page->ApplyPageRules();
    EXPECT_TRUE(accept->Enabled());
}

TEST_F(PageRules, ValuesNamingAPropertyStandForItsText) {
    page->Rules = {L"IF (Heading.Caption = Accept.Caption)  THEN  Status.Caption := same;",
                   L"IF (Heading.Caption <> Accept.Caption)  THEN  Status.Caption := NextButton.Caption;",
                   // A number with a decimal point is no reference: it compares as written.
                   L"IF (TargetEdit.Text = 1.5)  THEN  BackButton.Caption := one and a half;",
                   // Later rules see what earlier ones wrote.
                   L"IF (Status.Caption = &Next >)  THEN  Heading.Caption := chained;",
                   // Unknown controls and properties read empty and write nothing.
                   L"IF (Nobody.Caption = )  THEN  Nobody.Caption := x;",
                   L"IF (Heading.NoSuchProperty = )  THEN  Heading.NoSuchProperty := x;"};
    dynamic_cast<TEdit*>(page->FindComponent(L"TargetEdit"))->SetText(L"1.5");
    page->ApplyPageRules();
    EXPECT_EQ(GetControlProperty(*page, L"status", L"caption"), L"&Next >");
    EXPECT_EQ(GetControlProperty(*page, L"BackButton", L"Caption"), L"one and a half");
    EXPECT_EQ(GetControlProperty(*page, L"Heading", L"Caption"), L"chained");
}

TEST_F(PageRules, OnlyAControlAndPropertyOfThePageMakeAValueAReference) {
    dynamic_cast<TEdit*>(page->FindComponent(L"TargetEdit"))->SetText(L"");
    const struct {
        const wchar_t* Value;
        const wchar_t* Expected;
    } cases[] = {
        {L"Heading.Caption", L"Please read the licence of $PRODUCT$"},
        {L"nextbutton.CAPTION", L"&Next >"},
        {L"TargetEdit.Text", L""},
        {L"readme.txt", L"readme.txt"},
        {L"Setup.exe", L"Setup.exe"},
        {L"Heading.exe", L"Heading.exe"},
        {L"Heading.Font.Name", L"Heading.Font.Name"},
        {L"1.5", L"1.5"},
        {L"plain", L"plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePropertyReference(*page, c.Value), c.Expected) << c.Value;

    page->Rules = {L"IF (Heading.Tag = 0)  THEN  Status.Caption := readme.txt;"};
    page->ApplyPageRules();
    EXPECT_EQ(GetControlProperty(*page, L"Status", L"Caption"), L"readme.txt");
}

TEST_F(PageRules, AWriteThatDoesNotFitEndsThePass) {
    page->Rules = {L"IF (Heading.Caption <> x)  THEN  Accept.Enabled := Perhaps;",
                   L"IF (Heading.Caption <> x)  THEN  Status.Caption := reached;"};
    EXPECT_THROW(page->ApplyPageRules(), EPropertyException);
    EXPECT_EQ(GetControlProperty(*page, L"Status", L"Caption"), L"waiting");
}
