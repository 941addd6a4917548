#include <gtest/gtest.h>

#include <windows.h>

#include "controls/AeroButtons.h"
#include "controls/AeroPngImage.h"
#include "controls/BalloonTrayIcon.h"
#include "controls/BitmapButton.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/FlashFrame.h"
#include "controls/FormShapeImage.h"
#include "controls/GlowLabel.h"
#include "controls/VistaGlass.h"
#include "controls/Win11Forms.h"
#include "engine/core/Text.h"
#include "tests/controls/ShownForm.h"

namespace kf {
namespace {

using Fixture = test::TDialogControlsFixture;
constexpr uint32_t Ground = Fixture::Ground, Disc = Fixture::Disc;
constexpr int PageWidth = Fixture::Width, PageHeight = Fixture::Height, Corner = Fixture::Corner;

// The screen's colour at a client point of Window as 0xRRGGBB.
uint32_t ScreenRgb(HWND window, int x, int y) {
    auto c = static_cast<COLORREF>(test::ScreenPixel(window, x, y));
    return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// Every control class a page file may name beyond the standard ones, on one
// page read from its page file and shown.
class DialogControlsPage : public test::ShownFormSuite<Win11Forms::TForm> {
protected:
    void SetUp() override { ShowForm(test::DialogControlsFormText(), L"dialog-controls-page.png"); }
    static RECT WindowBounds(TWinControl& control) {
        RECT r;
        GetWindowRect(control.Handle(), &r);
        MapWindowPoints(HWND_DESKTOP, page->Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static std::wstring WindowText(TWinControl& control) {
        wchar_t text[64] = {};
        GetWindowTextW(control.Handle(), text, 64);
        return text;
    }
};

TEST_F(DialogControlsPage, StreamedPropertiesShowInTheWindows) {
    auto& check = Find<TQzCheckBox>(L"QzCheck");
    auto& radio = Find<TQzRadioButton>(L"QzRadio");
    auto& qzButton = Find<TQzBmpButton>(L"QzButton");
    auto& next = Find<TAeroButton>(L"NextButton");
    auto& png = Find<TAeroPngButton>(L"PngButton");
    auto& back = Find<TAeroBackButton>(L"BackButton");
    auto& movie = Find<TFlashFrame>(L"Movie");
    auto& glass = Find<TVistaGlass>(L"Glass");
    const LONG_PTR pageStyle = GetWindowLongPtrW(page->Handle(), GWL_STYLE);
    struct Row {
        const char* What;
        std::wstring Streamed, Shown;
    } rows[] = {
        {"QzCheck State", std::to_wstring(static_cast<int>(check.State())), std::to_wstring(Send(check, BM_GETCHECK))},
        {"QzCheck Caption", check.Text(), WindowText(check)},
        {"QzRadio Checked", std::to_wstring(radio.Checked()), std::to_wstring(Send(radio, BM_GETCHECK))},
        {"QzButton Enabled", std::to_wstring(qzButton.Enabled()), std::to_wstring(IsWindowEnabled(qzButton.Handle()))},
        {"NextButton Caption", next.Text(), WindowText(next)},
        {"NextButton draws itself", L"11", std::to_wstring(GetWindowLongPtrW(next.Handle(), GWL_STYLE) & BS_TYPEMASK)},
        {"PngButton width: its image and the inset", L"28", std::to_wstring(WindowBounds(png).right - WindowBounds(png).left)},
        {"PngButton TabStop", std::to_wstring(png.TabStop()), std::to_wstring((GetWindowLongPtrW(png.Handle(), GWL_STYLE) & WS_TABSTOP) != 0)},
        {"BackButton side at 96 dpi", L"34", std::to_wstring(WindowBounds(back).bottom - WindowBounds(back).top)},
        {"Movie Caption", movie.Text(), WindowText(movie)},
        {"Movie bounds", L"250,56", std::to_wstring(WindowBounds(movie).left) + L"," + std::to_wstring(WindowBounds(movie).top)},
        {"Shape: the form has no caption", L"0", std::to_wstring((pageStyle & WS_CAPTION) != 0)},
        {"Glass GlassTop: the page's own", std::to_wstring(glass.Margin<1>()), std::to_wstring(page->GlassFrame().Top())},
        {"Glass GlassEnabled", std::to_wstring(glass.GlassEnabled()), std::to_wstring(page->GlassFrame().Enabled())},
    };
    for (const Row& row : rows) EXPECT_EQ(row.Streamed, row.Shown) << row.What;

    // What has no window of its own.
    EXPECT_EQ(Find<TAeroPngImage>(L"PngPicture").Width(), 24) << "sized to its image";
    auto& title = Find<TGlowLabel>(L"Title");
    EXPECT_TRUE(title.GlowActive());
    EXPECT_LT(title.BoundsRect().bottom, 44) << "the label lies on the glass band";
    EXPECT_TRUE(movie.Loop());
    EXPECT_FALSE(movie.AutoRegisterFlash());
    auto& balloon = Find<TSxTrayIcon>(L"Balloon");
    EXPECT_EQ(balloon.Tip(), L"Setup");
    EXPECT_FALSE(balloon.Active());
}

TEST_F(DialogControlsPage, ThePictureShapesTheWindowAndTheControlsPaintOnIt) {
    auto& shape = Find<TQzFormShape>(L"Shape");
    EXPECT_TRUE(shape.RegionBuilt());
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(page->Handle(), region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 1, 1)) << "a cut corner";
    EXPECT_TRUE(PtInRegion(region, Corner, 1));
    EXPECT_TRUE(PtInRegion(region, PageWidth / 2, PageHeight / 2));
    DeleteObject(region);

    // The PNG button's and the PNG picture's discs, the picture's ground
    // between them.
    auto& png = Find<TAeroPngButton>(L"PngButton");
    EXPECT_EQ(ScreenRgb(png.Handle(), 14, 14), Disc);
    const RECT picture = Find<TAeroPngImage>(L"PngPicture").BoundsRect();
    EXPECT_EQ(ScreenRgb(page->Handle(), picture.left + 12, picture.top + 12), Disc);
    EXPECT_EQ(ScreenRgb(page->Handle(), picture.left + 1, picture.top + 1), Ground) << "its transparent corner";
}

}  // namespace
}  // namespace kf
