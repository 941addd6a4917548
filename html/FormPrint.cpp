// Pictures of form controls for a printed page: a printer has no windows,
// so each kind draws its field, its frame and what it shows now (the
// text, the visible rows, the checked state, the caption).
#include <algorithm>

#include "html/CanvasText.h"
#include "html/FormControls.h"
#include "html/FormWindows.h"
#include "html/HtmlDraw.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr int kFrameInset = 4, kBareInset = 2;
constexpr int kRadioSize = 14;

// Control frames turn into black lines on a 1-bit device.
constexpr bool kMonochrome = true;

// The control's text in its window's font, transparent, clipped to a box.
class TPrintText {
public:
    TPrintText(HDC dc, const TWinControl& window) : canvas_(dc) {
        canvas_.Font().Assign(window.Font());
        canvas_.Brush().Style = TBrushStyle::Clear;
        height_ = canvas_.TextExtent(L"A").cy;
    }
    int Height() const { return height_; }
    // One line from (X, Y), cut off at the right and bottom of Clip.
    void Line(const std::wstring& text, int x, int y, const RECT& clip) {
        RECT box{x, y, clip.right, clip.bottom};
        if (box.top < box.bottom && box.left < box.right) ClippedTextOut(canvas_, box, x, y, text);
    }
    void Centred(const std::wstring& text, const RECT& box) { CentredTextOut(canvas_, box, text); }

private:
    TCanvas canvas_;
    int height_ = 0;
};

// A sunken frame in the field's colour, or the bare field when the style
// gives the control a border of its own.
void DrawField(HDC dc, const RECT& rect, bool framed, TColor color) {
    if (framed) DrawControlFrame(dc, rect, false, kMonochrome, false, color);
    else FillSolidRect(dc, rect, color);
}

// Rows one above the other from the top of Rect, inset by Inset.
void DrawRows(HDC dc, const TWinControl& window, const RECT& rect, int inset, const std::vector<std::wstring>& rows) {
    TPrintText text(dc, window);
    const RECT clip{rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
    int y = clip.top;
    for (const std::wstring& row : rows) {
        if (y >= clip.bottom) break;
        text.Line(row, clip.left, y, clip);
        y += text.Height();
    }
}

}  // namespace

void TEditFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    const bool framed = EditControl->BorderStyle() != TBorderStyle::bsNone;
    const RECT rect{x, y, x + Width, y + Height};
    DrawField(dc, rect, framed, FieldColor());
    // A password prints as the stars the window shows.
    const wchar_t mask = EditControl->PasswordChar();
    const std::wstring shown = mask ? std::wstring(Text().size(), mask) : Text();
    TPrintText text(dc, *EditControl);
    text.Line(shown, x + (framed ? kFrameInset : kBareInset), y + (Height - text.Height()) / 2 - 1, rect);
}

void TListBoxFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    const RECT rect{x, y, x + Width, y + Height};
    DrawField(dc, rect, !HasBorderStyle, FieldColor());
    TStrings& items = ListControl->Items();
    const int top = ListControl->HandleAllocated()
                        ? static_cast<int>(SendMessageW(ListControl->Handle(), LB_GETTOPINDEX, 0, 0))
                        : 0;
    std::vector<std::wstring> rows;
    for (int i = std::max(top, 0); i < items.Count() && static_cast<int>(rows.size()) < ListSize; ++i)
        rows.push_back(items.Get(i));
    DrawRows(dc, *ListControl, rect, HasBorderStyle ? kBareInset : kFrameInset, rows);
}

void TComboFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    const RECT rect{x, y, x + Width, y + Height};
    DrawField(dc, rect, true, FieldColor());
    const int index = ComboControl->ItemIndex();
    if (index >= 0 && index < ComboControl->Items().Count())
        DrawRows(dc, *ComboControl, rect, kFrameInset, {ComboControl->Items().Get(index)});
}

void TTextAreaFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    const RECT rect{x, y, x + Width, y + Height};
    DrawField(dc, rect, !HasBorderStyle, FieldColor());
    TStrings& lines = MemoControl->Lines();
    std::vector<std::wstring> rows;
    for (int i = 0; i < std::min(lines.Count(), Rows); ++i) rows.push_back(lines.Get(i));
    DrawRows(dc, *MemoControl, rect, HasBorderStyle ? kBareInset : kFrameInset, rows);
}

void TButtonFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    const RECT rect{x, y, x + Width, y + Height};
    DrawControlFrame(dc, rect, true, kMonochrome, false, clBtnFace);
    TPrintText(dc, *ButtonControl).Centred(ButtonControl->Text(), rect);
}

// A white box with a black check mark when checked.
void TCheckBoxFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    DrawControlFrame(dc, {x, y, x + Width, y + Height}, false, kMonochrome, Disabled, clWhite);
    if (!Checked()) return;
    const int m = y + Height / 2;
    TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, 0));
    TSelectObject select(dc, pen.Get());
    const POINT mark[] = {{x + 3, m}, {x + 5, m + 2}, {x + 9, m - 2}};
    Polyline(dc, mark, 3);
}

// A white circle, shaded as sunk in, with a black dot when checked.
void TRadioButtonFormControlObj::DrawForPrint(HDC dc, int x, int y) {
    const bool mono = GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1;
    const RECT box{x, y, x + kRadioSize, y + kRadioSize};
    {
        TGdiObject<HBRUSH> fill(CreateSolidBrush(ColorToRGB(ThemedColor(Disabled && !mono ? clBtnFace : clWhite))));
        TGdiObject<HPEN> outline(CreatePen(mono ? PS_SOLID : PS_NULL, 1, 0));
        TSelectObject selectBrush(dc, fill.Get());
        TSelectObject selectPen(dc, outline.Get());
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    }
    if (!mono) {
        // Shadow over the upper left half, light grey over the lower right.
        TGdiObject<HPEN> shadow(CreatePen(PS_SOLID, 2, ColorToRGB(ThemedColor(SystemColor(COLOR_BTNSHADOW)))));
        TGdiObject<HPEN> light(CreatePen(PS_SOLID, 2, clSilver));
        TSelectObject selectPen(dc, shadow.Get());
        Arc(dc, box.left, box.top, box.right, box.bottom, box.right, box.top, box.left, box.bottom);
        SelectObject(dc, light.Get());
        Arc(dc, box.left, box.top, box.right, box.bottom, box.left, box.bottom, box.right, box.top);
    }
    if (!Checked()) return;
    TGdiObject<HBRUSH> dot(CreateSolidBrush(0));
    TSelectObject selectBrush(dc, dot.Get());
    TSelectObject selectPen(dc, GetStockObject(BLACK_PEN));
    Ellipse(dc, x + 5, y + 5, x + 9, y + 9);
}

}  // namespace kf
