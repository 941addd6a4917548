// Grab handles and selection markers drawn with the designer's glyphs, the
// pixels of the transparent colour left out, and the handles' own sizing
// cursor while the pointer is on them.
#include <gtest/gtest.h>

#include "DesignedPage.h"
#include "tests/ui/HeldKeys.h"
#include "ui/Application.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, KeyColour = 0xFF00FF;  // 0xRRGGBB

// A GrabSize glyph of one colour with the transparent colour in its middle.
void Paint(TBitmap& glyph, uint32_t colour) {
    glyph.SetSize(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) glyph.ScanLine(y)[x] = x == 2 && y == 2 ? KeyColour : colour;
    glyph.SetTransparent(false);
}

uint32_t Pixel(const TBitmap& shot, int x, int y) { return shot.ScanLine(y)[x] & 0xFFFFFF; }

class GlyphPage : public DesignedPage {
protected:
    void Click(TWinControl& control, WPARAM keys = 0) {
        Mouse(control.Handle(), WM_LBUTTONDOWN, 3, 3, MK_LBUTTON | keys);
        Mouse(control.Handle(), WM_LBUTTONUP, 3, 3, keys);
        Pump();
    }
    std::unique_ptr<TBitmap> Shot(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return CaptureScreen(r);
    }
};

}  // namespace

TEST_F(GlyphPage, HandlesShowTheirGlyphWithoutItsTransparentPixels) {
    TWinControl& edit = Control(L"TargetEdit");
    Click(edit);
    Paint(page.designer->GrabGlyph(0), Red);
    Paint(page.designer->GrabGlyph(2), Green);
    page.designer->SetGrabsTransparentColor(clFuchsia);
    page.designer->SetUseGrabGlyphs(true);
    Pump();
    auto shot = Shot(GrabWindow(1));
    EXPECT_EQ(Pixel(*shot, 0, 0), Red);
    EXPECT_NE(Pixel(*shot, 2, 2), KeyColour);  // left out: the background shows
    EXPECT_NE(Pixel(*shot, 2, 2), Red);

    page.designer->Locked.Names.Add(L"TargetEdit");  // the locked glyph
    Click(edit);
    Pump();
    EXPECT_EQ(Pixel(*Shot(GrabWindow(8)), 4, 4), Green);
    page.designer->GrabGlyph(2).SetSize(0, 0);  // no glyph: black
    Pump();
    EXPECT_EQ(Pixel(*Shot(GrabWindow(8)), 4, 4), 0u);
    SaveWindowScreenshot(page.Handle(), kf::test::Shot(L"designer-grab-glyphs.png"));
}

TEST_F(GlyphPage, SelectionMarkersUseTheMultiGlyph) {
    TWinControl& edit = Control(L"TargetEdit");
    TWinControl& next = Control(L"NextButton");
    Paint(page.designer->GrabGlyph(1), Blue);
    page.designer->SetGrabsTransparentColor(clFuchsia);
    page.designer->SetUseGrabGlyphs(true);
    Click(edit);
    {
        HeldKeys shift{VK_SHIFT};
        Click(next, MK_SHIFT);
    }
    ASSERT_EQ(page.designer->ControlCount(), 2);
    SetFocus(page.Handle());
    page.designer->UpdateSelectionView();
    for (TWinControl* control : {&edit, &next}) {
        RECT client;
        GetClientRect(control->Handle(), &client);
        MapWindowPoints(control->Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
        // The drawing reaches the screen a moment after it is made, one
        // marker after another: wait for both corners the test reads.
        const int right = client.right - client.left - 1, bottom = client.bottom - client.top - 1;
        std::unique_ptr<TBitmap> shot;
        PumpMessagesUntil([&] {
            shot = CaptureScreen(client);
            return Pixel(*shot, 4, 0) == Blue && Pixel(*shot, right, bottom) == Blue;
        });
        EXPECT_EQ(Pixel(*shot, 4, 0), Blue);  // clear of an edit's caret
        EXPECT_EQ(Pixel(*shot, right, bottom), Blue);
        EXPECT_NE(Pixel(*shot, 2, 2), KeyColour);
        EXPECT_NE(Pixel(*shot, right - 2, bottom - 2), KeyColour);
    }
    SaveWindowScreenshot(page.Handle(), kf::test::Shot(L"designer-multi-glyphs.png"));
}

TEST_F(GlyphPage, TheHandleShowsItsSizingCursorWhileThePointerIsOnIt) {
    Click(Control(L"TargetEdit"));
    HWND handle = GrabWindow(1);
    Application().SetCursor(crArrow);
    SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Application().Cursor(), crDefault);
    SendMessageW(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENWSE));
    SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Application().Cursor(), crArrow);
    HWND edit = Control(L"TargetEdit").Handle();
    SendMessageW(edit, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    Application().SetCursor(crDefault);
}
