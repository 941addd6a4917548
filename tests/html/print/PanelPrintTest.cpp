// Panels printed by the viewer to a metafile printer under Wine: through
// the application's print event in the printed size, else as a box in the
// panel's colour with the ALT text; a panel the application hides does not
// print.
#include <gtest/gtest.h>

#include "html/HtmlPrinter.h"
#include "html/HtmlViewer.h"
#include "html/PanelObj.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/paint/Pixels.h"
#include "tests/html/print/PaperTexts.h"
#include "ui/Bitmap.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

// Colours each panel as it is made (the one named "hidden", green, is not
// to be shown) and paints the printed ones red, noting their size then.
struct TPanelApplication : TObject {
    void Create(TObject*, const std::wstring& name, const std::wstring&, const std::wstring&, TObject* panel) {
        auto& window = dynamic_cast<ThvPanel&>(*panel);
        window.ShowPanel = name != L"hidden";
        window.SetColor(window.ShowPanel ? clYellow : clLime);
    }
    void Object(TObject*, TObject*, const std::vector<std::wstring>&, const std::vector<std::wstring>&,
                bool& wantPanel) {
        wantPanel = true;
    }
    void Print(TObject*, TObject* panel, TBitmap* bitmap) {
        const RECT bounds = dynamic_cast<ThvPanel&>(*panel).BoundsRect();
        printedSizes.push_back({bounds.right - bounds.left, bounds.bottom - bounds.top});
        bitmap->Canvas().Brush().Color = clRed;
        bitmap->Canvas().FillRect({0, 0, bitmap->Width(), bitmap->Height()});
    }
    std::vector<SIZE> printedSizes;
};

class PanelPrint : public ::testing::Test {
protected:
    void Load() {
        WriteBytes(folder / L"page.htm",
                   "<p>Panels: <panel width=120 height=60 alt=\"Clock face\"> <panel name=hidden width=50 height=50>"
                   "<object width=40 height=30>fallback</object></p>");
        viewer.OnPanelCreate = TPanelCreateEvent::Bind<&TPanelApplication::Create>(&application);
        viewer.OnObjectTag = TObjectTagEvent::Bind<&TPanelApplication::Object>(&application);
        viewer.LoadFromFile(folder / L"page.htm");
    }
    std::unique_ptr<TBitmap> PrintFirstPage() {
        EXPECT_EQ(viewer.Print(&printer), 1);
        return printer.PageBitmap(0);
    }

    TempDir folder;
    THtmlViewer viewer{nullptr};
    TPanelApplication application;
    TMetaFilePrinter printer;
};

}  // namespace

TEST_F(PanelPrint, ThroughThePrintEventInThePrintedSize) {
    Load();
    viewer.OnPanelPrint = TPanelPrintEvent::Bind<&TPanelApplication::Print>(&application);
    const std::unique_ptr<TBitmap> page = PrintFirstPage();
    SaveCapture(*page, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-print-panels.png");
    ASSERT_EQ(application.printedSizes.size(), 2u) << "the panel and the object, not the hidden panel";
    EXPECT_EQ(application.printedSizes[0].cx, 120);
    EXPECT_EQ(application.printedSizes[0].cy, 60);
    EXPECT_EQ(application.printedSizes[1].cx, 40);
    const int red = CountPixels(*page, clRed);
    EXPECT_GT(red, (120 * 60 + 40 * 30) / 2);
    EXPECT_EQ(CountPixels(*page, clYellow), 0);
    EXPECT_EQ(CountPixels(*page, clLime), 0);
    EXPECT_EQ(PageText(printer.Page(0)).find(L"fallback"), std::wstring::npos);
}

TEST_F(PanelPrint, WithoutThePrintEventAsABoxWithTheAltText) {
    Load();
    const std::unique_ptr<TBitmap> page = PrintFirstPage();
    EXPECT_GT(CountPixels(*page, clYellow), (120 * 60 + 40 * 30) / 2);
    EXPECT_EQ(CountPixels(*page, clLime), 0) << "the hidden panel does not print";
    EXPECT_NE(PageText(printer.Page(0)).find(L"Clock face"), std::wstring::npos);
}
