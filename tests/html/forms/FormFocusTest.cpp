// Form controls on a page shown by the viewer under Wine: the focus
// rectangle around a focused check box or radio button, and an image input
// that shows its picture and is clicked through it.
#include <gtest/gtest.h>

#include "html/FormWindows.h"
#include "html/ImageObj.h"
#include "tests/html/ShownViewer.h"
#include "tests/ui/TestImages.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

struct TSubmissions : TObject {
    void Submit(TObject*, const std::wstring& action, const std::wstring&, const std::wstring&, const std::wstring&,
                const std::vector<std::wstring>& results) {
        submissions.push_back(results);
        last = action;
    }
    std::vector<std::vector<std::wstring>> submissions;
    std::wstring last;
};

class FormFocus : public ShownViewer {
protected:
    TFormControlObj& Control(size_t index) { return *viewer.Document().Tree->FormControls.at(index); }
    // The control's window in the viewer's client area.
    RECT Place(TFormControlObj& control) {
        RECT rect{};
        GetWindowRect(control.TheControl()->Handle(), &rect);
        MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // What the viewer's window shows at a client point: read from the
    // window, since the screen may not show the last paint yet.
    TColor Pixel(int x, int y) {
        HDC dc = GetDC(viewer.Handle());
        const auto colour = static_cast<TColor>(GetPixel(dc, x, y));
        ReleaseDC(viewer.Handle(), dc);
        return colour;
    }
    // Pixels of the client row Y from Left to Right that are not Colour
    // (the page's white unless given).
    int MarkedOnRow(int y, int left, int right, TColor colour = clWhite) {
        int count = 0;
        for (int x = left; x < right; ++x) count += Pixel(x, y) != colour;
        return count;
    }
    void Repaint() {
        InvalidateRect(viewer.Handle(), nullptr, TRUE);
        UpdateWindow(viewer.Handle());
    }

    TSubmissions recorder;
};

}  // namespace

// The frame lies outside the control's window, three pixels above it.
TEST_F(FormFocus, AFocusedCheckBoxOrRadioButtonIsFramed) {
    ShowViewer("<body bgcolor=white style=\"margin:20px\"><form><input type=checkbox name=c><br><br><br>"
               "<input type=radio name=r></form>",
               300, 160);
    // Pixels marked on the top side of control Index's frame.
    const auto framed = [&](size_t index) {
        const RECT place = Place(Control(index));
        return MarkedOnRow(place.top - (index == 0 ? 3 : 2), place.left - 3, place.left + 16);
    };
    for (size_t index : {0u, 1u}) {
        SCOPED_TRACE(index);
        Repaint();
        EXPECT_EQ(framed(index), 0);
        SetFocus(Control(index).TheControl()->Handle());
        ASSERT_TRUE(Control(index).Active);
        Repaint();
        EXPECT_GT(framed(index), 4);
        EXPECT_EQ(framed(1 - index), 0);  // only the control with the focus
    }
}

TEST_F(FormFocus, AnImageInputShowsItsPictureAndSubmitsWhereItWasClicked) {
    WriteBytes(folder / L"go.png", MakePng(40, 30, [](int, int) { return 0xFF0000u; }, [](int, int) { return 255; }));
    viewer.OnFormSubmit = TFormSubmitEvent::Bind<&TSubmissions::Submit>(&recorder);
    ShowViewer("<body bgcolor=white><form action=go.cgi><input name=q value=x>"
               "<input type=image name=go src=go.png alt=Go style=\"border:3px solid #0000FF\"></form>",
               300, 120);
    auto& input = dynamic_cast<TImageFormControlObj&>(Control(1));
    ASSERT_NE(input.ImageObj, nullptr);
    const TImageObj& image = *input.ImageObj;
    EXPECT_EQ(image.ImageWidth, 40 + 6);
    const int x = image.DrawXX, y = image.DrawYY;  // the page is not scrolled
    SaveWindowScreenshot(viewer.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-image-input.png");
    EXPECT_EQ(Pixel(x + 20, y + 15), clRed);
    EXPECT_EQ(Pixel(x - 2, y + 15), clBlue);  // the style's border
    // A click at (12, 7) of the picture submits the position once.
    SendMessageW(viewer.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x + 12, y + 7));
    SendMessageW(viewer.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x + 12, y + 7));
    EXPECT_TRUE(input.Active);  // the click gave the input the focus
    DispatchPendingMessages();
    ASSERT_EQ(recorder.submissions.size(), 1u);
    EXPECT_EQ(recorder.last, L"go.cgi");
    EXPECT_EQ(recorder.submissions[0], (std::vector<std::wstring>{L"q=x", L"go.x=12", L"go.y=7"}));
    input.Form.SubmitTheForm(L"");
    DispatchPendingMessages();
    ASSERT_EQ(recorder.submissions.size(), 2u);
    EXPECT_EQ(recorder.submissions[1], std::vector<std::wstring>{L"q=x"});
    // With the focus its image is framed (the focus is given again: while the
    // test handled messages, another program may have taken the activation).
    SetFocus(input.FocusButton->Handle());
    ASSERT_TRUE(input.Active);
    Repaint();
    EXPECT_GT(MarkedOnRow(y - 3, x, x + 40, clBlue), 4);
}
