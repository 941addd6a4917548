#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageTexts.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/PageControl.h"

using namespace kf;
using namespace kf::test;

namespace {

class PageTexts : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        OverrideScriptVariable(L"PRODUCT", L"Alpha", L"test");
        DeleteScriptVariable(L"TARGETDIR");
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        page = GetDialogPage(L"0");
    }
    void TearDown() override {
        Engine().Translations = TranslationLists{};
        for (const wchar_t* name : {L"LANGUAGE", L"CHARSET_OVERRIDE", L"TARGETDIR"}) DeleteScriptVariable(name);
        PageTest::TearDown();
    }
    std::wstring Text(const wchar_t* name) { return dynamic_cast<TControl*>(page->FindComponent(name))->Text(); }

    TPoolTemplate* page = nullptr;
};

}  // namespace

TEST_F(PageTexts, ASelectedLanguageTranslatesCaptionsFromTheMapAndExpandsThemAtEveryShowing) {
    auto* tabs = new TPageControl(page);
    tabs->SetParent(page);
    for (const wchar_t* name : {L"Options", L"Details"}) {
        auto* sheet = new TTabSheet(page);
        sheet->SetName(name);
        sheet->SetPageControl(tabs);
        sheet->SetText(std::wstring(name) + L" of $PRODUCT$");
    }
    TranslationLists& lists = Engine().Translations;
    // The map's lines stand beside the language's texts; script texts have
    // no map line.
    for (const wchar_t* line : {L"", L"LICENCE.DFM.heading", L"licence.dfm.licence.dfm", L"licence.dfm.TargetEdit",
                                L"licence.dfm.Status", L"licence.dfm.Options"})
        lists.Map.Add(line);
    for (const wchar_t* text : {L"Skripttext", L"Bitte lesen Sie die Lizenz von $PRODUCT$", L"Lizenz von $PRODUCT$",
                                L"$PROGRAMFILES$\\Demo", L"", L"Optionen von $PRODUCT$"})
        lists.Texts.Add(text);
    OverrideScriptVariable(L"LANGUAGE", L"German", L"test");

    PrepareDialogPage(L"0");
    EXPECT_EQ(Text(L"Heading"), L"Bitte lesen Sie die Lizenz von Alpha");
    EXPECT_EQ(page->Text(), L"Lizenz von Alpha" + GetWizardTitleSuffix());
    // Without a translation (or with an empty one) the base text stays.
    EXPECT_EQ(Text(L"NextButton"), L"&Next >");
    // An edit's translation is its text as written.
    EXPECT_EQ(Text(L"TargetEdit"), L"$PROGRAMFILES$\\Demo");

    // Tab sheets too.
    EXPECT_EQ(Text(L"Options"), L"Optionen von Alpha");
    EXPECT_EQ(Text(L"Details"), L"Details of Alpha");

    OverrideScriptVariable(L"PRODUCT", L"Beta", L"test");
    PrepareDialogPage(L"0");
    EXPECT_EQ(Text(L"Heading"), L"Bitte lesen Sie die Lizenz von Beta");
    EXPECT_EQ(Text(L"Details"), L"Details of Beta");
    EXPECT_EQ(page->Text(), L"Lizenz von Beta" + GetWizardTitleSuffix());
}

TEST_F(PageTexts, ACharsetOverrideNamedInAnyCaseReachesThePageAndItsTextControls) {
    const struct {
        const wchar_t* Value;
        int Charset;
    } cases[] = {{L"greek_charset", GREEK_CHARSET}, {L"OEM_CHARSET", OEM_CHARSET}, {L"161", DEFAULT_CHARSET},
                 {L"KLINGON_CHARSET", DEFAULT_CHARSET}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.Value)));
        for (TControl* control : {static_cast<TControl*>(page), dynamic_cast<TControl*>(page->FindComponent(L"Heading"))})
            control->Font().SetCharset(DEFAULT_CHARSET);
        OverrideScriptVariable(L"CHARSET_OVERRIDE", c.Value, L"test");
        EXPECT_EQ(IsCharsetOverridden(), c.Charset != DEFAULT_CHARSET);
        PrepareDialogPage(L"0");
        EXPECT_EQ(page->Font().Charset(), c.Charset);
        EXPECT_EQ(dynamic_cast<TLabel*>(page->FindComponent(L"Heading"))->Font().Charset(), c.Charset);
    }
}
