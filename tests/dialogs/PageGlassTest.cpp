#include <gtest/gtest.h>

#include "PageFixture.h"
#include "controls/GlowLabel.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "engine/core/ScriptVariables.h"
#include "tests/controls/FakeComposition.h"
#include "ui/ListControls.h"
#include "ui/Shapes.h"

using namespace kf;
using namespace kf::test;

namespace {

// The licence page with a glass frame of a 20-pixel top margin.
class PageGlass : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        page = GetDialogPage(L"0");
        page->GlassFrame().SetEnabled(true);
        page->GlassFrame().SetTop(20);
    }
    void TearDown() override {
        HideDialogPage(L"temp");
        PageTest::TearDown();
    }
    std::vector<TShape*> SmartShapes() {
        std::vector<TShape*> shapes;
        for (int i = 0; i < page->ComponentCount(); ++i)
            if (page->Components(i)->Name() == L"VrynSmartShape") shapes.push_back(dynamic_cast<TShape*>(page->Components(i)));
        return shapes;
    }
    LRESULT HitTest(int x, int y) {
        POINT point{x, y};
        ClientToScreen(page->Handle(), &point);
        return SendMessageW(page->Handle(), WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    }

    TFakeComposition fake;
    TPoolTemplate* page = nullptr;
};

}  // namespace

TEST_F(PageGlass, WithoutVisualStylesAWhitePageTurnsButtonFaceAndGetsOneLineUnderItsMargin) {
    page->SetColor(clWhite);
    PrepareDialogPage(L"0");
    PrepareDialogPage(L"0");
    EXPECT_EQ(page->Color(), clBtnFace);
    std::vector<TShape*> shapes = SmartShapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->Top(), 20);
    EXPECT_EQ(shapes[0]->Height(), 1);
    EXPECT_EQ(shapes[0]->Width(), page->Width());
    EXPECT_EQ(shapes[0]->Pen().Color, 0xDFDFDF);
    EXPECT_EQ(shapes[0]->Brush().Color, 0xDFDFDF);
}

// Black text cannot be read on dark glass: a label in the window-text
// colour turns white where the glass shows dark.
TEST_F(PageGlass, AGlowLabelTurnsWhiteOnDarkGlass) {
    fake.Composited = true;
    const struct {
        const char* What;
        DWORD Major, Build;
        bool Sheet;
        const wchar_t *Dark, *Mica;
        TColor Designed;
        bool White;
    } cases[] = {
        {"a sheet of glass", 10, 19045, true, L"", L"", clWindowText, true},
        {"a frame of glass with the dark title bar", 10, 19045, false, L"true", L"", clWindowText, true},
        {"a frame of glass in the light title bar", 10, 19045, false, L"", L"", clWindowText, false},
        {"Windows 11's backdrop without the dark title bar", 10, 22621, true, L"", L"MICA", clWindowText, false},
        {"Windows 11's backdrop with the dark title bar", 10, 22621, true, L"TRUE", L"MICA", clWindowText, true},
        {"a colour of the page file's own", 10, 19045, true, L"", L"", clNavy, false},
        {"Windows 7", 6, 7601, true, L"TRUE", L"", clWindowText, false},
    };
    page->GlassFrame().SetTop(40);
    for (const auto& c : cases) {
        fake.Major = c.Major;
        fake.Build = c.Build;
        page->GlassFrame().SetSheetOfGlass(c.Sheet);
        OverrideScriptVariable(L"DARK", c.Dark, L"test");
        OverrideScriptVariable(L"MICA", c.Mica, L"test");
        auto* glow = new TGlowLabel(page);
        glow->Font().SetColor(c.Designed);
        PrepareDialogPage(L"0");
        EXPECT_EQ(glow->Font().Color(), c.White ? clWhite : c.Designed) << c.What;
        delete glow;
    }
    DeleteScriptVariable(L"DARK");
    DeleteScriptVariable(L"MICA");
}

// On glass a list box draws in its own colours; elsewhere in the system's.
TEST_F(PageGlass, AListBoxTakesItsOwnColoursOnlyOnGlass) {
    auto* list = new TListBox(page);
    list->SetParent(page);
    list->SetColor(clYellow);
    list->Font().SetColor(clRed);
    HDC dc = CreateCompatibleDC(nullptr);
    auto colour = [&] {
        return SendMessageW(page->Handle(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                            reinterpret_cast<LPARAM>(list->Handle()));
    };
    EXPECT_NE(colour(), 0);
    EXPECT_EQ(GetBkColor(dc), static_cast<COLORREF>(clYellow));
    EXPECT_EQ(GetTextColor(dc), static_cast<COLORREF>(clRed));
    page->GlassFrame().SetEnabled(false);
    EXPECT_EQ(colour(), 0);
    DeleteDC(dc);
}

TEST_F(PageGlass, GlassWantedButNotComposedWidensASingleBorderOnce) {
    fake.Themed = true;
    page->SetBorderStyle(TFormBorderStyle::bsSingle);
    const int width = page->Width(), height = page->Height();
    PrepareDialogPage(L"0");
    PrepareDialogPage(L"0");
    EXPECT_EQ(page->BorderStyle(), TFormBorderStyle::bsSizeable);
    EXPECT_EQ(page->Width(), width + 10);
    EXPECT_EQ(page->Height(), height + 10);
    ASSERT_EQ(SmartShapes().size(), 1u);
    EXPECT_EQ(SmartShapes()[0]->Pen().Color, 0xD6BFA9);
}

TEST_F(PageGlass, TheMarginsAndASheetOfGlassDragTheWindow) {
    PrepareDialogPage(L"0");
    std::wstring action;
    ShowDialogPage(L"0", action, false);
    EXPECT_EQ(HitTest(100, 5), HTCAPTION);
    EXPECT_EQ(HitTest(100, 100), HTCLIENT);
    page->GlassFrame().SetSheetOfGlass(true);
    EXPECT_EQ(HitTest(100, 100), HTCAPTION);
    page->GlassFrame().SetEnabled(false);
    EXPECT_EQ(HitTest(100, 5), HTCLIENT);
}

TEST_F(PageGlass, ABorderlessSheetOfGlassKeepsASingleBorderBeforeWindows10) {
    page->SetBorderStyle(TFormBorderStyle::bsNone);
    page->SetSheetOfGlass(true);
    fake.Major = 10;
    page->RecreateWnd();
    EXPECT_EQ(page->BorderStyle(), TFormBorderStyle::bsNone);
    fake.Major = 6;
    page->RecreateWnd();
    EXPECT_EQ(page->BorderStyle(), TFormBorderStyle::bsSingle);
    EXPECT_TRUE(GetWindowLongPtrW(page->Handle(), GWL_STYLE) & WS_BORDER);
}

// A page file of the newer creation order that names the form's own
// handlers: they bind, and its glass margin is painted through OnPaint.
TEST_F(PageTest, APageFileNamingTheFormHandlersPaintsItsGlassThroughThem) {
    TFakeComposition fake;
    fake.Themed = true;
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"glass.dfm", {}, L"glass.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    EXPECT_FALSE(page->OldCreateOrder);
    std::wstring action;
    ShowDialogPage(L"0", action, false);
    UpdateWindow(page->Handle());
    HDC dc = GetDC(page->Handle());
    COLORREF margin = GetPixel(dc, 200, 10), below = GetPixel(dc, 200, 120);
    ReleaseDC(page->Handle(), dc);
    HideDialogPage(L"temp");
    EXPECT_TRUE(margin == ColorToRGB(clGradientActiveCaption) || margin == ColorToRGB(clGradientInactiveCaption))
        << std::hex << margin;
    EXPECT_NE(below, margin);
}
