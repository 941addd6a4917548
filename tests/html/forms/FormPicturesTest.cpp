// The pictures form controls draw of themselves for a printed page, alone
// on a bitmap and on a page printed by the viewer to a metafile printer.
#include <gtest/gtest.h>

#include <functional>

#include "html/FormWindows.h"
#include "html/HtmlDocument.h"
#include "html/HtmlPrinter.h"
#include "html/HtmlViewer.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/FakeDevice.h"
#include "tests/html/paint/Pixels.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr TColor kYellow = 0x00FFFF;  // #FFFF00
constexpr int kAt = 4;                // where a picture is drawn on the bitmap

// The first shown control of Html, laid out, drawn at (4, 4) on white.
struct TPrintedControl {
    explicit TPrintedControl(const std::wstring& html) {
        ParseHtml(html, document);
        TFakeDevice device;
        int scrollWidth = 0;
        document.Tree->ArrangeDocument(device, 600, 400, scrollWidth);
        control = document.Tree->FormControls.at(0);
        bitmap = Filled(control->Width + 2 * kAt, control->Height + 2 * kAt + 4, clWhite);
        control->DrawForPrint(bitmap->Canvas().Handle(), kAt, kAt);
        GdiFlush();
    }
    TColor At(int x, int y) const { return PixelAt(*bitmap, kAt + x, kAt + y); }
    // Pixels inside the control that are near black (text, marks).
    int DarkInside() const {
        int count = 0;
        for (int y = 2; y < control->Height - 2; ++y)
            for (int x = 2; x < control->Width - 2; ++x) {
                const COLORREF c = static_cast<COLORREF>(At(x, y));
                count += GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60;
            }
        return count;
    }
    THtmlDocument document;
    TFormControlObj* control = nullptr;
    std::unique_ptr<TBitmap> bitmap;
};

}  // namespace

TEST(FormPictures, EachKindDrawsItsFieldAndWhatItShows) {
    const TColor face = static_cast<TColor>(ColorToRGB(clBtnFace));
    struct TCase {
        const wchar_t* Html;
        bool Text;  // something dark is drawn inside
        std::function<void(const TPrintedControl&)> Probe;
    };
    const TCase cases[] = {
        // The style's background fills the field; the text is drawn on it.
        {L"<input value=WWWW style='background-color:#FFFF00'>", true,
         [](const TPrintedControl& p) { EXPECT_EQ(p.At(p.control->Width - 6, p.control->Height / 2), kYellow); }},
        {L"<input value=WWWW style='background-color:#FFFF00; border:1px solid red'>", true,
         [](const TPrintedControl& p) { EXPECT_EQ(p.At(0, 0), kYellow); }},  // no sunken frame of its own
        {L"<input type=submit value=Send>", true,
         [&](const TPrintedControl& p) { EXPECT_EQ(p.At(4, p.control->Height - 4), face); }},
        {L"<select><option>one<option selected>WWWW</select>", true, [](const TPrintedControl&) {}},
        {L"<select size=3><option>WWW<option>two</select>", true, [](const TPrintedControl&) {}},
        {L"<textarea rows=2 cols=10 style='background-color:#FFFF00'>WWW</textarea>", true,
         [](const TPrintedControl& p) { EXPECT_EQ(p.At(p.control->Width - 8, p.control->Height - 8), kYellow); }},
        {L"<input type=checkbox checked>", true,
         [](const TPrintedControl& p) { EXPECT_EQ(p.At(5, p.control->Height / 2 + 2), clBlack); }},
        {L"<input type=checkbox>", false, [](const TPrintedControl& p) { EXPECT_EQ(p.At(5, 6), clWhite); }},
        {L"<input type=checkbox disabled>", false, [&](const TPrintedControl& p) { EXPECT_EQ(p.At(5, 6), face); }},
        {L"<input type=radio checked>", true, [](const TPrintedControl& p) { EXPECT_EQ(p.At(6, 6), clBlack); }},
        {L"<input type=radio>", false, [](const TPrintedControl& p) { EXPECT_EQ(p.At(6, 6), clWhite); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.Html, c.Html + wcslen(c.Html)));
        const TPrintedControl picture(c.Html);
        EXPECT_EQ(picture.DarkInside() > 0, c.Text);
        c.Probe(picture);
    }
}

// A password prints as the stars the window shows, never as itself.
TEST(FormPictures, APasswordPrintsItsStarsOnly) {
    const TPrintedControl secret(L"<input type=password value=iiiiii>"), stars(L"<input value=******>");
    EXPECT_EQ(secret.DarkInside(), stars.DarkInside());
}

// The viewer prints a copy of its page: its form controls are pictures there.
TEST(FormPictures, APrintedPageShowsTheControls) {
    TempDir folder;
    WriteBytes(folder / L"form.htm",
               "<body bgcolor=white><form>Name: <input value=\"Printed\" style=\"background-color:#FFFF00\" size=30>"
               "<input type=checkbox checked> <input type=radio checked> <input type=submit value=\"Go\"></form>");
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"form.htm");
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.Print(&printer), 1);
    const std::unique_ptr<TBitmap> page = printer.PageBitmap(0);
    SaveCapture(*page, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-form.png");
    // The edit's field in the style's colour, the button's face.
    EXPECT_GT(CountPixels(*page, kYellow), 30 * 8);
    EXPECT_GT(CountPixels(*page, static_cast<TColor>(ColorToRGB(clBtnFace))), 20 * 8);
}

// A control placed by its offsets prints where they put it, on the page
// that place falls on, once: not on the page of the line it is written in.
// The text area starts 2 cm (75 pixels) from the paper's top left.
TEST(FormPictures, AControlPlacedByItsOffsetsPrintsOnThePageOfItsPlace) {
    const std::string control =
        "<input style=\"position:absolute;top:10px;left:10px;background-color:#FFFF00\" size=10>";
    struct TCase {
        const char* Name;
        std::string Body;
        int Page;               // the page (0 the first) the control is printed on
        int Left, Top;          // where its yellow field starts, within a few pixels
    };
    const TCase cases[] = {
        {"from the page, its line on the third page",
         "<p style=\"margin:0;height:2000px\">top</p><p style=\"margin:0\">line" + control + "</p>", 0, 85, 85},
        {"with no left offset, at its x in its line",
         "<p style=\"margin:0;height:1200px\">top</p><p style=\"margin:0\">WWWWWWWWWW<input "
         "style=\"position:absolute;top:10px;background-color:#FFFF00\" size=10></p>",
         0, 0, 85},
        {"from the positioned block around its table, its line on the second page",
         "<p style=\"margin:0;height:200px\">top</p><div style=\"position:relative;margin:0 0 0 100px\">"
         "<table cellspacing=0 cellpadding=0><tr><td><p style=\"margin:0;height:1000px\">cell</p>in the cell" +
             control + "</table></div>",
         0, 185, 285},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir folder;
        WriteBytes(folder / L"placed.htm", "<body bgcolor=white style=\"margin:0\"><form>" + c.Body + "</form>");
        THtmlViewer viewer(nullptr);
        viewer.LoadFromFile(folder / L"placed.htm");
        TMetaFilePrinter printer;
        const int pages = viewer.Print(&printer);
        ASSERT_GE(pages, 2);
        for (int page = 0; page < pages; ++page) {
            const RECT field = ColourExtent(*printer.PageBitmap(page), kYellow);
            if (page != c.Page) {
                EXPECT_TRUE(IsRectEmpty(&field)) << "printed on page " << page + 1;
                continue;
            }
            if (IsRectEmpty(&field)) {
                ADD_FAILURE() << "missing from page " << page + 1;
                continue;
            }
            if (c.Left > 0) EXPECT_NEAR(field.left, c.Left + 3, 3);
            else EXPECT_GT(field.left, 75 + 40) << "after the text before it";
            EXPECT_NEAR(field.top, c.Top + 3, 3);
            EXPECT_GT(field.right - field.left, 30);
        }
    }
}

// An HTML header is a page of its own: a control placed there prints in
// the header.
TEST(FormPictures, AControlPlacedInAnHtmlHeaderPrintsThere) {
    struct THeader : TObject {
        void Header(TObject*, THtmlViewer* viewer, int, bool, int&, int&, bool&) {
            viewer->LoadStringDocument(L"<body bgcolor=white style=\"margin:0\">head<form><input "
                                       L"style=\"position:absolute;top:2px;left:10px;background-color:#FFFF00\"></form>",
                                       L"header.htm");
        }
    } header;
    TempDir folder;
    WriteBytes(folder / L"page.htm", "<body bgcolor=white>text");
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"page.htm");
    viewer.OnPrintHTMLHeader = ThtmlPagePrinted::Bind<&THeader::Header>(&header);
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.Print(&printer), 1);
    const RECT field = ColourExtent(*printer.PageBitmap(0), kYellow);
    EXPECT_FALSE(IsRectEmpty(&field));
    EXPECT_LT(field.top, 75) << "in the top margin, where the header is";
    EXPECT_NEAR(field.left, 75 + 10 + 3, 3);
}
