#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/MemoScrollBars.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "engine/core/HexText.h"
#include "engine/core/SecretValues.h"
#include "engine/core/TraceLog.h"
#include "tests/engine/UnicodeBytes.h"
#include "ui/Application.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/Form.h"
#include "ui/FormText.h"
#include "ui/ListControls.h"
#include "ui/PngImage.h"
#include "ui/Screenshot.h"
#include "ui/Shapes.h"

using namespace kf;
using namespace kf::test;

namespace {

using PagePreparation = PageTest;

}  // namespace

// A bound track bar whose variable holds no integer keeps its position: the
// script goes on.
TEST_F(PagePreparation, ATrackBarTakesAnIntegerValueAndIgnoresAnyOther) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    auto* track = new TTrackBar(page);
    track->SetName(L"Volume");
    track->SetParent(page);
    track->SetHint(L"VOLUME");
    const struct {
        const wchar_t* Value;
        int Position;
    } cases[] = {{L"7", 7}, {L"loud", 7}, {L"", 7}, {L"3", 3}, {L"2.5", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.Value)));
        OverrideScriptVariable(L"VOLUME", c.Value, L"test");
        EXPECT_NO_THROW(PrepareDialogPage(L"0"));
        EXPECT_EQ(track->Position(), c.Position);
    }
    DeleteScriptVariable(L"VOLUME");
}

// Pictures, each within the bound of one, take more together than a page's
// pictures may: the page file's own picture and three that images'
// variables name fill the bound, so the fourth is left out, the trace says
// why, and the page is prepared without it.
TEST_F(PagePreparation, APagesPicturesTogetherStayWithinTheirBound) {
    TPngImage largest;
    largest.CreateBlank(pctGrey, 4096, 4096);
    const std::string png = largest.SaveToBytes();
    const std::wstring file = folder / L"largest.png";
    WriteBytes(file, png);
    // A page file (a 16-bit resource header and the stream) whose own image
    // holds one; its picture data begins with the name of its class.
    const std::string data = "\x09TPngImage" + png;
    const std::string stream = ObjectTextToBinary(
        L"object PicturesPage: TPoolTemplate\n  object Own: TImage\n    Picture.Data = {" +
        HexText(reinterpret_cast<const uint8_t*>(data.data()), data.size()) + L"}\n  end\nend\n");
    const uint32_t size = static_cast<uint32_t>(stream.size());
    std::string header = std::string("\xFF\x0A", 2) + '\0' + "TPOOLTEMPLATE" + '\0' + "\x30\x10";
    header.append(reinterpret_cast<const char*>(&size), sizeof size);
    const std::wstring pageFile = folder / L"pictures.dfm";
    WriteBytes(pageFile, header + stream);
    WriteBytes(pageFile + L".zovf", "");
    ASSERT_NE(RegisterDialogPage(L"0", pageFile), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    std::vector<TImage*> images;
    for (int i = 1; i <= 4; ++i) {
        images.push_back(new TImage(page));
        images.back()->SetName(L"Picture" + std::to_wstring(i));
        images.back()->SetParent(page);
        OverrideScriptVariable(images.back()->Name(), file, L"test");
    }
    const std::wstring trace = folder / L"trace.log";
    Trace().SetFileName(trace);
    EXPECT_NO_THROW(PrepareDialogPage(L"0"));
    Trace().SetFileName(L"");
    for (TImage* image : images) DeleteScriptVariable(image->Name());
    EXPECT_EQ(dynamic_cast<TImage&>(*page->FindComponent(L"Own")).Picture().Width(), 4096);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(images[i]->Picture().Width(), 4096) << i;
    EXPECT_EQ(images[3]->Picture().Width(), 0);
    const std::string bytes = ReadBytes(trace);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    // The preparation's pictures share what the page file's left: 48 M pixels.
    EXPECT_NE(text.find(L"of Picture4: PNG image of 4096 x 4096 pixels is left out: with it the pictures read "
                        L"together would have more than 50331648 pixels\r\n"),
              std::wstring::npos)
        << WideToUtf8(text);
}

// A filter list chooses a file list's mask: preparation leaves its items,
// its choice and its events alone, whatever variable its Hint names.
TEST_F(PagePreparation, AFilterComboIsNoPlainCombo) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    auto* filter = new TFilterComboBox(page);
    filter->SetName(L"Types");
    filter->SetParent(page);
    filter->SetHint(L"TYPES");
    filter->SetFilter(L"Text files (*.txt)|*.txt|All files|*.*");
    filter->SetItemIndex(0);
    OverrideScriptVariable(L"TYPES", L"All files", L"test");
    PrepareDialogPage(L"0");
    EXPECT_EQ(filter->Items().Count(), 2);
    EXPECT_EQ(filter->Mask(), L"*.txt");
    EXPECT_FALSE(filter->OnChange);
    EXPECT_FALSE(filter->OnClick);
    DeleteScriptVariable(L"TYPES");
}

// Page display makes the page's windows anew for the showing: the lists
// show the variables' choices there, and a click writes its choice back.
TEST_F(PagePreparation, ListBoxesShowTheChoiceTheirVariablesHold) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"choices.dfm", {}, L"choices.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    OverrideScriptVariable(L"EDITION", L"Professional", L"test");
    OverrideScriptVariable(L"EXTRAS", L"Docs$NEWLINE$Sources$NEWLINE$Nothing$NEWLINE$", L"test");
    PrepareDialogPage(L"0");
    std::wstring action;
    auto window = reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
    Application().ProcessMessages();
    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\choices-page.png");

    HWND edition = dynamic_cast<TListBox*>(page->FindComponent(L"Edition"))->Handle();
    HWND extras = dynamic_cast<TListBox*>(page->FindComponent(L"Extras"))->Handle();
    EXPECT_EQ(SendMessageW(edition, LB_GETCURSEL, 0, 0), 1);
    std::vector<LRESULT> chosen;
    for (int i = 0; i < 4; ++i) chosen.push_back(SendMessageW(extras, LB_GETSEL, i, 0));
    EXPECT_EQ(chosen, (std::vector<LRESULT>{1, 0, 1, 0}));

    RECT item{};
    SendMessageW(edition, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    SendMessageW(edition, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 2, item.top + 2));
    SendMessageW(edition, WM_LBUTTONUP, 0, MAKELPARAM(item.left + 2, item.top + 2));
    EXPECT_EQ(GetScriptVariable(L"EDITION"), L"Server$NEWLINE$");
    HideDialogPage(L"temp");
    DeleteScriptVariable(L"EDITION");
    DeleteScriptVariable(L"EXTRAS");
}

// A password field's text is a secret as it is typed, whatever its
// variable's name: it shows masked wherever it is copied to, while the
// letters typed before it, each once the field's whole text, are not
// looked for.
TEST_F(PagePreparation, APasswordFieldsTextIsMaskedWhereverItIsCopied) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"choices.dfm", {}, L"choices.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    PrepareDialogPage(L"0");
    std::wstring action;
    ShowDialogPage(L"0", action, false);
    Application().ProcessMessages();
    HWND field = dynamic_cast<TEdit*>(page->FindComponent(L"AccessKey"))->Handle();
    for (wchar_t letter : std::wstring(L"k9Sesame!")) SendMessageW(field, WM_CHAR, letter, 0);
    EXPECT_EQ(GetScriptVariable(L"ACCESSKEY"), L"k9Sesame!");
    EXPECT_EQ(SecretValues().Masked(L"copy=K9SESAME!; k9"), L"copy=********; k9");
    HideDialogPage(L"temp");
    SecretValues().Clear();
    DeleteScriptVariable(L"ACCESSKEY");
}

TEST(MemoScrollBars, AMemoGetsTheBarsItsTextNeeds) {
    using S = TScrollStyle;
    std::wstring manyLines, paragraphs;
    for (int i = 0; i < 30; ++i) manyLines += L"line " + std::to_wstring(i) + L"\r\n";
    for (int i = 0; i < 3; ++i) {
        for (int word = 0; word < 60; ++word) paragraphs += L"word ";
        paragraphs += L"\r\n";
    }
    const std::wstring longLine(300, L'x');
    const struct {
        const char* What;
        std::wstring Text;
        bool WordWrap;
        S Designed;
        S Expected;
    } cases[] = {
        {"a text that fits", L"one\r\ntwo", true, S::ssNone, S::ssNone},
        {"an empty memo", L"", false, S::ssNone, S::ssNone},
        {"more lines than the box holds", manyLines, true, S::ssNone, S::ssVertical},
        {"few paragraphs, wrapped into many lines", paragraphs, true, S::ssNone, S::ssVertical},
        {"a line wider than the box, not wrapped", longLine, false, S::ssNone, S::ssHorizontal},
        {"both too long and too wide", manyLines + longLine, false, S::ssNone, S::ssBoth},
        {"a horizontal bar gains the vertical one", manyLines, false, S::ssHorizontal, S::ssBoth},
        {"a bar the memo has stays", L"one", true, S::ssVertical, S::ssVertical},
    };
    TForm form(nullptr);
    for (const auto& c : cases) {
        TMemo memo(&form);
        memo.SetParent(&form);
        memo.SetBounds(0, 0, 200, 60);
        memo.SetWordWrap(c.WordWrap);
        memo.SetScrollBars(c.Designed);
        memo.SetText(c.Text);
        FitMemoScrollBars(memo);
        EXPECT_EQ(memo.ScrollBars(), c.Expected) << c.What;
        EXPECT_EQ(memo.Text(), c.Text) << c.What;
    }
    TCharSize size = MeasureFontCharSize(form.Font());
    EXPECT_GT(size.Width, 1.0);
    EXPECT_GT(size.Height, 1);
}

// The licence reads in the encoding its bytes show, as the script's text
// commands read a file: a byte-order mark of UTF-8, UTF-16 or UTF-32, else
// UTF-8 when its bytes are.
TEST_F(PagePreparation, ALicenceReadsInTheEncodingItsBytesShow) {
    const std::u32string licence = U"Licence \u00E9\u20AC \U0001F600\r\nSecond line";
    const std::string utf8 = "Licence \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80\r\nSecond line";
    const std::string cases[] = {utf8, "\xEF\xBB\xBF" + utf8,
                                 test::UnicodeBytes(licence, test::TUnicodeForm::Utf16Le),
                                 test::UnicodeBytes(licence, test::TUnicodeForm::Utf16Be),
                                 test::UnicodeBytes(licence, test::TUnicodeForm::Utf32Le),
                                 test::UnicodeBytes(licence, test::TUnicodeForm::Utf32Be)};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(&bytes - cases);
        WriteBytes(folder / L"license.txt", bytes);
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        PrepareDialogPage(L"0");
        auto* memo = dynamic_cast<TMemo*>(GetDialogPage(L"0")->FindComponent(L"LicenceText"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text().substr(0, 26), L"Licence \u00E9\u20AC \U0001F600\r\nSecond line");
        FreeDialogRuntime();
        InitDialogRuntime(folder.Path());
    }
}

// A licence memo designed without a bar: a long licence gets one and must
// be read to its end before "I accept" is enabled; a short one counts as
// read at once.
TEST_F(PagePreparation, ALongLicenceMustBeScrolledToItsEnd) {
    for (int lines : {40, 2}) {
        SCOPED_TRACE(lines);
        std::string licence;
        for (int i = 0; i < lines; ++i) licence += "Licence line " + std::to_string(i) + "\r\n";
        WriteBytes(folder / L"license.txt", licence);
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm", {L"IF (LicenceText.MaxLength = 2147483647)  THEN  Accept.Enabled := True;"})), -1);
        TPoolTemplate* page = GetDialogPage(L"0");
        auto* memo = dynamic_cast<TMemo*>(page->FindComponent(L"LicenceText"));
        auto* accept = dynamic_cast<TControl*>(page->FindComponent(L"Accept"));
        memo->SetScrollBars(TScrollStyle::ssNone);
        PrepareDialogPage(L"0");
        std::wstring action;
        auto window = reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
        Application().ProcessMessages();
        const bool barred = (GetWindowLongPtrW(memo->Handle(), GWL_STYLE) & WS_VSCROLL) != 0;
        EXPECT_EQ(barred, lines == 40);
        EXPECT_EQ(accept->Enabled(), lines == 2);
        if (lines == 40) {
            SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\long-licence-page.png");
            SendMessageW(memo->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
            EXPECT_TRUE(accept->Enabled());
        }
        HideDialogPage(L"temp");
        FreeDialogRuntime();
        InitDialogRuntime(folder.Path());
    }
}
