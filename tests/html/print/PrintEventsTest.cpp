// The printing events a page file binds, raised by a two-page document
// printed to a metafile printer, and a header that moves the text area of
// the following pages by the top print margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "html/HtmlPrinter.h"
#include "tests/html/ViewerEventPage.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::test;

namespace {

std::wstring LongText() {
    std::wstring text;
    for (int line = 1; line <= 80; ++line) text += L"Line " + std::to_wstring(line) + L"\r\n";
    return text;
}

// The smallest y of the texts a recorded page draws on the paper.
int CALLBACK TopOfText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
    if (record->iType != EMR_EXTTEXTOUTW) return 1;
    const auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    if (out->emrtext.nChars == 0 || out->emrtext.ptlReference.x > 794) return 1;  // fills; out of sight
    int& top = *reinterpret_cast<int*>(data);
    top = std::min<int>(top, out->emrtext.ptlReference.y);
    return 1;
}

int TextTop(HENHMETAFILE page) {
    int top = INT_MAX;
    EnumEnhMetaFile(nullptr, page, &TopOfText, &top, nullptr);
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
