// A document printed by the viewer to a metafile printer under Wine: two
// A4 pages whose images are saved next to the fixtures, a table's head
// and foot repeated on the second page, and the printing errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "html/HtmlErrors.h"
#include "html/HtmlPrinter.h"
#include "html/HtmlViewer.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/paint/Pixels.h"
#include "tests/html/print/PaperTexts.h"
#include "tests/ui/TestImages.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

std::string LongTable() {
    std::string rows;
    for (int i = 1; i <= 45; ++i) rows += "<tr><td>Row " + std::to_string(i) + "</td><td>Value " + std::to_string(i * 7) + "</td></tr>\n";
    return "<html><head><title>Printed table</title></head><body>\n<h2>A printed table</h2>\n"
           "<p>The head and the foot of the table below repeat on every page it crosses.</p>\n"
           "<table border=1 cellspacing=0 cellpadding=4 width=100%>\n"
           "<thead><tr bgcolor=\"#C0C0FF\"><td>Head name</td><td>Head value</td></tr></thead>\n"
           "<tfoot><tr bgcolor=\"#C0FFC0\"><td>Foot name</td><td>Foot value</td></tr></tfoot>\n<tbody>\n" +
           rows + "</tbody></table>\n<p>After the table.</p></body></html>";
}

// Loads a plain-text header and footer naming the page.
struct THeadersAndFooters : TObject {
    void Header(TObject*, THtmlViewer* viewer, int page, bool, int&, int&, bool&) {
        viewer->LoadTextFromString(L"Header of page " + std::to_wstring(page));
    }
    void Footer(TObject*, THtmlViewer* viewer, int page, bool last, int&, int&, bool&) {
        viewer->LoadTextFromString(L"Footer of page " + std::to_wstring(page) + (last ? L", the last" : L""));
    }
};

}  // namespace

TEST(PrintToMetafile, ImagesPrintFromTheShownDocumentsFolder) {
    TempDir folder;
    CreateDirectoryW((folder / L"pictures").c_str(), nullptr);
    WriteBytes(folder / L"pictures\\red.png", MakePng(60, 60, [](int, int) { return 0xFF0000u; }, [](int, int) { return 255; }));
    WriteBytes(folder / L"page.htm", "<p>A picture: <img src=\"pictures/red.png\" width=60 height=60>");
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"page.htm");
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.Print(&printer), 1);
    const std::unique_ptr<TBitmap> page = printer.PageBitmap(0);
    SaveCapture(*page, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-image.png");
    EXPECT_GT(CountPixels(*page, clRed), 60 * 60 / 2);
    EXPECT_EQ(CountPixels(*page, clYellow), 0);  // no error picture
}

TEST(PrintToMetafile, TwoPagesWithTheTableHeadRepeated) {
    TempDir folder;
    WriteBytes(folder / L"table.htm", LongTable());
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"table.htm");
    TMetaFilePrinter printer;
    EXPECT_EQ(viewer.PrintOrCount(&printer, true, 1, 9999), 2);
    EXPECT_EQ(viewer.Print(&printer), 2);
    ASSERT_EQ(printer.PageCount(), 2);
    EXPECT_EQ(printer.Title, L"Printed table");
    for (int page = 0; page < 2; ++page)
        SaveCapture(*printer.PageBitmap(page),
                    std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-page" + std::to_wstring(page + 1) + L".png");
    // The second page starts with the head and ends with the foot.
    const std::wstring second = PageText(printer.Page(1));
    EXPECT_TRUE(second.starts_with(L"Head name Head value")) << second;
    EXPECT_NE(second.find(L"Foot name Foot value After the table."), std::wstring::npos) << second;
    const std::wstring first = PageText(printer.Page(0));
    EXPECT_TRUE(first.starts_with(L"A printed table")) << first;
    EXPECT_NE(first.find(L"Foot name"), std::wstring::npos) << first;
    // No row is printed twice or left out.
    for (int row = 1; row <= 45; ++row) {
        const std::wstring name = L"Row " + std::to_wstring(row) + L" ";
        const size_t count = (first.find(name) != std::wstring::npos) + (second.find(name) != std::wstring::npos);
        EXPECT_EQ(count, 1u) << row;
    }
    // The head's colour at the top of the second page's text area, the
    // foot's in both of its cells at the end of the first.
    auto image = printer.PageBitmap(1);
    EXPECT_EQ(PixelAt(*image, 75 + 20, 75 + 8), static_cast<TColor>(0xFFC0C0));
    auto firstImage = printer.PageBitmap(0);
    int footCells = 0;
    for (int x : {200, 600})
        for (int y = 900; y < 1123 - 75; ++y)
            if (PixelAt(*firstImage, x, y) == static_cast<TColor>(0xC0FFC0)) {
                ++footCells;
                break;
            }
    EXPECT_EQ(footCells, 2);
}

TEST(PrintToMetafile, HtmlHeadersAndFootersOnEveryPage) {
    TempDir folder;
    WriteBytes(folder / L"table.htm", LongTable());
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"table.htm");
    THeadersAndFooters parts;
    viewer.OnPrintHTMLHeader = ThtmlPagePrinted::Bind<&THeadersAndFooters::Header>(&parts);
    viewer.OnPrintHTMLFooter = ThtmlPagePrinted::Bind<&THeadersAndFooters::Footer>(&parts);
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.Print(&printer), 2);
    const std::wstring first = PageText(printer.Page(0)), second = PageText(printer.Page(1));
    EXPECT_TRUE(first.starts_with(L"A printed table")) << first;
    EXPECT_TRUE(first.ends_with(L"Header of page 1 Footer of page 1")) << first;
    EXPECT_TRUE(second.ends_with(L"Header of page 2 Footer of page 2, the last")) << second;
    SaveCapture(*printer.PageBitmap(1), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-footer.png");
}

// At twice the size on paper a box that hides its overflow still cuts its
// content at its own (doubled) edges, and a table cell shows all of its
// content.
TEST(PrintToMetafile, ClipsAtTheScaledBoxes) {
    TempDir folder;
    WriteBytes(folder / L"red.png", MakePng(300, 50, [](int, int) { return 0xFF0000u; }, [](int, int) { return 255; }));
    const struct {
        const char* html;
        int width;  // of the red area on the page
    } cases[] = {
        {"<div style=\"overflow:hidden;width:100px;height:50px\"><img src=\"red.png\" width=300 height=50></div>", 200},
        {"<table><tr><td><img src=\"red.png\" width=100 height=50></td></tr></table>", 200},
    };
    for (const auto& c : cases) {
        WriteBytes(folder / L"page.htm", c.html);
        THtmlViewer viewer(nullptr);
        viewer.LoadFromFile(folder / L"page.htm");
        viewer.SetPrintScale(0.5);
        TMetaFilePrinter printer;
        ASSERT_EQ(viewer.Print(&printer), 1);
        const int red = CountPixels(*printer.PageBitmap(0), clRed);
        EXPECT_GT(red, c.width * 100 * 3 / 4) << c.html;
        EXPECT_LT(red, c.width * 100 * 5 / 4) << c.html;
    }
}

int CALLBACK FindGreyText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
    if (record->iType == EMR_SETTEXTCOLOR &&
        (reinterpret_cast<const EMRSETTEXTCOLOR*>(record)->crColor & 0xFFFFFF) == 0xA0A0A0)
        *reinterpret_cast<bool*>(data) = true;
    return 1;
}

bool HasGreyText(HENHMETAFILE page) {
    bool found = false;
    EnumEnhMetaFile(nullptr, page, &FindGreyText, &found, nullptr);
    return found;
}

// A block's colour goes on paper only when backgrounds print; a table
// cell's also when table backgrounds do. Near-white text prints grey
// unless table backgrounds print.
TEST(PrintToMetafile, BackgroundColoursPrintByTheViewersOptions) {
    TempDir folder;
    WriteBytes(folder / L"page.htm", "<div style=\"background-color:#00FF00;height:40px\">green</div>"
                                     "<table><tr><td bgcolor=\"#0000FF\"><font color=\"#F0F0F0\">blue</font>"
                                     "</td></tr></table>");
    THtmlViewer viewer(nullptr);
    viewer.LoadFromFile(folder / L"page.htm");
    const struct {
        THtmlViewerOptions options;
        bool green, blue, greyText;
    } cases[] = {{0, false, false, true},
                 {DefaultHtOptions, false, true, false},
                 {1u << htPrintBackground, true, true, false},
                 {(1u << htPrintBackground) | (1u << htPrintTableBackground), true, true, false}};
    for (const auto& c : cases) {
        viewer.SetHtOptions(c.options);
        TMetaFilePrinter printer;
        ASSERT_EQ(viewer.Print(&printer), 1);
        const std::unique_ptr<TBitmap> page = printer.PageBitmap(0);
        EXPECT_EQ(CountPixels(*page, clLime) > 0, c.green) << c.options;
        EXPECT_EQ(CountPixels(*page, clBlue) > 0, c.blue) << c.options;
        EXPECT_EQ(HasGreyText(printer.Page(0)), c.greyText) << c.options;
    }
}
