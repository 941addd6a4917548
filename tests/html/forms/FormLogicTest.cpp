// Forms and their controls as the parser makes them, without a viewer:
// the windows keep their state before they exist.
#include <gtest/gtest.h>

#include "html/FormWindows.h"
#include "html/HtmlDocument.h"
#include "tests/html/FakeDevice.h"

using namespace kf;

namespace {

struct TParsedForms {
    explicit TParsedForms(const std::wstring& html) {
        ParseHtml(html, document);
        Tree().FormHooks.SubmitForm = [this](const TFormSubmission& s) { submissions.push_back(s); };
        test::TFakeDevice device;
        int scrollWidth = 0;
        Tree().ArrangeDocument(device, 600, 400, scrollWidth);
    }
    ThtDocument& Tree() { return *document.Tree; }
    ThtmlForm& Form(size_t index = 0) { return *Tree().Forms.at(index); }
    template <class Kind> Kind& Control(size_t index, size_t form = 0) {
        auto* control = dynamic_cast<Kind*>(Form(form).Controls.at(index).get());
        if (!control) throw std::runtime_error("not the expected kind");
        return *control;
    }
    std::vector<std::wstring> Submit(size_t form = 0, const std::wstring& extra = L"") {
        submissions.clear();
        Form(form).SubmitTheForm(extra);
        return submissions.empty() ? std::vector<std::wstring>{L"(none)"} : submissions.back().Results;
    }
    THtmlDocument document;
    std::vector<TFormSubmission> submissions;
};

using TLines = std::vector<std::wstring>;

}  // namespace

TEST(FormLogic, AttributesOfTheFormAndImplicitForms) {
    TParsedForms page(L"<input name=a value=1><form action=go.cgi target=t enctype=x/y method=post>"
                      L"<input name=b value=2></form><form><input type=hidden name=c value=3></form>");
    ASSERT_EQ(page.Tree().Forms.size(), 3u);
    EXPECT_EQ(page.Form(0).Method, L"Get");
    EXPECT_EQ(page.Form(0).Action, L"");
    EXPECT_EQ(page.Form(1).Method, L"post");
    EXPECT_EQ(page.Form(1).Action, L"go.cgi");
    EXPECT_EQ(page.Form(1).Target, L"t");
    EXPECT_EQ(page.Form(1).EncType, L"x/y");
    EXPECT_EQ(page.Submit(0), TLines{L"a=1"});
    EXPECT_EQ(page.Submit(1), TLines{L"b=2"});
    EXPECT_EQ(page.Submit(2), TLines{L"c=3"});
    // A hidden field takes no place in the text.
    EXPECT_TRUE(page.Form(2).Controls[0]->Hidden());
}

TEST(FormLogic, SubmissionItemsOfEachKind) {
    struct TCase {
        const wchar_t* Html;
        TLines Expected;
    };
    const TCase cases[] = {
        {L"<input name=t value=x><input type=password name=p value=s>", {L"t=x", L"p=s"}},
        // An unchecked box gives nothing; a checked one "on" without VALUE.
        {L"<input type=checkbox name=c><input type=checkbox name=d checked>", {L"d=on"}},
        {L"<input type=radio name=r value=1 checked><input type=radio name=r value=2>", {L"r=1"}},
        // DISABLED="no" and "0" leave the control enabled; any other value disables it.
        {L"<input name=a value=1 disabled=no><input name=b value=2 disabled=0><input name=c disabled=false>"
         L"<input name=d disabled>",
         {L"a=1", L"b=2"}},
        {L"<select name=s><option value=1>one<option selected>two</select>", {L"s=two"}},
        {L"<select name=s><option>one<option>two</select>", {L"s=one"}},
        {L"<select name=m multiple><option selected>a<option>b<option selected value=c3>c</select>",
         {L"m=a", L"m=c3"}},
        {L"<textarea name=t>line one\r\nline two</textarea>", {L"t=line one\r\nline two"}},
        // Buttons submit through the extra field only.
        {L"<input type=submit name=ok><input type=reset><input type=button value=b>", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.Html)));
        TParsedForms page(c.Html);
        EXPECT_EQ(page.Submit(), c.Expected);
    }
}

TEST(FormLogic, SubmitAndResetButtons) {
    TParsedForms page(L"<input name=t value=x><input type=checkbox name=c checked><textarea name=a>text</textarea>"
                      L"<select name=s><option>1<option selected>2</select>"
                      L"<input type=submit name=ok><input type=submit value=Go><input type=reset>");
    auto& edit = page.Control<TEditFormControlObj>(0);
    auto& check = page.Control<TCheckBoxFormControlObj>(1);
    auto& area = page.Control<TTextAreaFormControlObj>(2);
    auto& select = page.Control<TComboFormControlObj>(3);
    edit.SetText(L"typed");
    check.CheckBoxControl->SetChecked(false);
    area.MemoControl->SetText(L"new");
    select.ComboControl->SetItemIndex(0);
    page.Control<TButtonFormControlObj>(4).ButtonClick();
    EXPECT_EQ(page.submissions.back().Results, (TLines{L"t=typed", L"a=new", L"s=1", L"ok=Submit"}));
    // A submit button without a NAME adds no field.
    page.Control<TButtonFormControlObj>(5).ButtonClick();
    EXPECT_EQ(page.submissions.back().Results, (TLines{L"t=typed", L"a=new", L"s=1"}));
    page.Control<TButtonFormControlObj>(6).ButtonClick();
    EXPECT_EQ(page.Submit(), (TLines{L"t=x", L"c=on", L"a=text", L"s=2"}));
    // The form data keeps disabled controls; nothing is sent without a hook.
    page.Form().Controls[0]->Disabled = true;
    EXPECT_EQ(page.Form().FormData(), (TLines{L"t=x", L"c=on", L"a=text", L"s=2"}));
    page.Tree().FormHooks.SubmitForm = nullptr;
    page.submissions.clear();
    page.Control<TButtonFormControlObj>(4).ButtonClick();
    EXPECT_TRUE(page.submissions.empty());
}

// Under Wine a control is handed lam-alef with a mark apart where no face
// shows it joined (no face has U+FFFF), an edit every mark after an Arabic
// letter apart, and the form still submits the page's text; text the user
// changed goes as the window holds it, less the non-joiners the edit was
// handed before its marks (a non-joiner the user put between letters stays).
TEST(FormLogic, ControlsHandedMarksApartSubmitThePagesText) {
    const std::wstring text = L"\x0644\x0627\x064B\xFFFF", apart = L"\x0644\x200C\x0627\x064B\xFFFF",
                       edited = L"\x0644\x0627\x200C\x064B\xFFFF";
    TParsedForms page(L"<input name=t value=\"" + text + L"\"><textarea name=a>" + text +
                      L"</textarea><select name=s><option>" + text + L"</select><input type=submit name=b value=\"" +
                      text + L"\">");
    auto& edit = page.Control<TEditFormControlObj>(0);
    auto& area = page.Control<TTextAreaFormControlObj>(1);
    EXPECT_EQ(edit.EditControl->Text(), edited);
    EXPECT_EQ(area.MemoControl->Text(), edited);
    EXPECT_EQ(page.Control<TComboFormControlObj>(2).ComboControl->Items().Get(0), apart);
    EXPECT_EQ(page.Control<TButtonFormControlObj>(3).ButtonControl->Text(), apart);
    page.Control<TButtonFormControlObj>(3).ButtonClick();
    EXPECT_EQ(page.submissions.back().Results, (TLines{L"t=" + text, L"a=" + text, L"s=" + text, L"b=" + text}));
    edit.EditControl->SetText(edited + L"x\x0628\x200C\x0628");
    area.MemoControl->SetText(L"\x0628" + edited);
    EXPECT_EQ(page.Submit(), (TLines{L"t=" + text + L"x\x0628\x200C\x0628", L"a=\x0628" + text, L"s=" + text}));
}

TEST(FormLogic, RadioGroupsKeepOneCheckedButton) {
    TParsedForms page(L"<input type=radio name=g value=1 checked><input type=radio name=G value=2 checked>"
                      L"<input type=radio name=g value=3 checked><input type=radio name=g value=4>"
                      L"<input type=radio name=other value=5>");
    auto radio = [&](size_t i) -> TRadioButtonFormControlObj& { return page.Control<TRadioButtonFormControlObj>(i); };
    // The last initially checked button of the group wins; only it is a tab stop.
    EXPECT_EQ(page.Submit(), TLines{L"g=3"});
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(radio(i).RadioControl->TabStop(), i == 2) << i;
    EXPECT_TRUE(radio(4).RadioControl->TabStop());
    // The user checks another: the rest of the group (any case of the name) clears.
    radio(3).RadioControl->SetChecked(true);
    radio(3).RadioClick();
    EXPECT_EQ(page.Submit(), TLines{L"g=4"});
    EXPECT_FALSE(radio(2).RadioControl->TabStop());
    page.Form().ResetControls();
    EXPECT_EQ(page.Submit(), TLines{L"g=3"});
}

TEST(FormLogic, ImageInputSubmitsItsClickOnce) {
    TParsedForms page(L"<input type=image name=go src=x.png><input type=image src=y.png>");
    auto& image = page.Control<TImageFormControlObj>(0);
    image.PendingX = 12;
    image.PendingY = 7;
    image.ImageClick();
    EXPECT_EQ(page.submissions.back().Results, (TLines{L"go.x=12", L"go.y=7"}));
    EXPECT_EQ(page.Submit(), TLines{});
    auto& unnamed = page.Control<TImageFormControlObj>(1);
    unnamed.ImageClick();
    EXPECT_EQ(page.submissions.back().Results, (TLines{L"x=0", L"y=0"}));
}

TEST(FormLogic, SizesFromContent) {
    struct TCase {
        const wchar_t* Html;
        int EditSize;
    };
    for (const TCase& c : {TCase{L"<input size=\"20, 3\">", 20}, TCase{L"<input size=\"x, 3\">", 20},
                           TCase{L"<input>", 15}, TCase{L"<input size=99999999>", 1000}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.Html)));
        TParsedForms page(c.Html);
        EXPECT_EQ(page.Control<TEditFormControlObj>(0).EditSize, c.EditSize);
    }
    TParsedForms page(L"<select multiple>" + [] {
        std::wstring options;
        for (int i = 0; i < 12; ++i) options += L"<option>o" + std::to_wstring(i);
        return options;
    }() + L"</select><select multiple></select><textarea rows=3 cols=10 wrap=off></textarea>"
          L"<input type=checkbox>");
    EXPECT_EQ(page.Control<TListBoxFormControlObj>(0).ListSize, 8);
    EXPECT_EQ(page.Control<TListBoxFormControlObj>(1).ListSize, 1);
    auto& area = page.Control<TTextAreaFormControlObj>(2);
    EXPECT_EQ(area.WrapMode, TTextAreaFormControlObj::wrapOff);
    EXPECT_EQ(area.MemoControl->ScrollBars(), TScrollStyle::ssBoth);
    // Three rows of the fake font's text height and ten "s" wide, with the frame.
    const int textHeight = area.Height - 5 - 4;
    EXPECT_EQ(textHeight % 3, 0);
    EXPECT_EQ(area.Width, (textHeight / 3 / 2) * 10 + 5 + 4);
    EXPECT_EQ(page.Control<TCheckBoxFormControlObj>(3).Width, 13);
}

TEST(FormLogic, TabIndexOrdersControlsFirstByNumberThenByPlace) {
    TParsedForms page(L"<input tabindex=2 name=a><input tabindex=1 name=b><input name=c><input tabindex=2 name=d>");
    auto order = [&](size_t i) { return page.Form().Controls[i]->TheControl()->TabOrder(); };
    EXPECT_EQ(order(1), 0);
    EXPECT_EQ(order(0), 1);
    EXPECT_EQ(order(3), 2);
    EXPECT_EQ(order(2), -1);
    EXPECT_TRUE(page.Tree().TabOrderList.empty());
}
