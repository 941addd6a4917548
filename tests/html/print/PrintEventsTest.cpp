// The printing events a page file binds, raised by a two-page document
// printed to a metafile printer, and a header that moves the text area of
// the following pages by the top print margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "html/HtmlPrinter.h"
#include "tests/html/ViewerEventPage.h"
#include "tests/html/print/PaperTexts.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::test;

namespace {

// The smallest y of the texts a recorded page draws on the paper.
int TextTop(HENHMETAFILE page) {
    int top = INT_MAX;
    for (const TPaperText& text : PaperTexts(page)) top = std::min(top, text.Y);
    return top;
}


class PrintEvents : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterStandardClasses();
        RegisterHtmlViewerClass();
    }
    void SetUp() override {
        viewer.LoadTextFromString(LongText());
        page.Log.clear();
    }
    TViewerEventPage page{nullptr};
    THtmlViewer& viewer = LoadViewerEventPage(page);
};

}  // namespace

TEST_F(PrintEvents, ATwoPageDocumentRaisesThemWithTheirPages) {
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.Print(&printer), 2);
    // OnPrinting before the layout, after it and after each page.
    EXPECT_EQ(page.Log, (std::vector<std::wstring>{L"OnPrinting", L"OnPrinting", L"OnPrintHeader 1",
                                                   L"OnPrintFooter 1", L"OnPrinting", L"OnPrintHeader 2",
                                                   L"OnPrintFooter 2", L"OnPrinting", L"OnPrinted"}));
}

TEST_F(PrintEvents, AHeaderMovesTheFollowingPagesByTheTopMargin) {
    TMetaFilePrinter plain;
    ASSERT_EQ(viewer.Print(&plain), 2);
    page.HeaderMarginTop = 3.0;
    TMetaFilePrinter moved;
    ASSERT_EQ(viewer.Print(&moved), 2);
    EXPECT_EQ(TextTop(moved.Page(0)), TextTop(plain.Page(0)));
    // A centimetre at 96 pixels per inch.
    EXPECT_NEAR(TextTop(moved.Page(1)) - TextTop(plain.Page(1)), 38, 2);
    EXPECT_DOUBLE_EQ(viewer.PrintMarginTop, 2.0);
}
