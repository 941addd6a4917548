#include "dialogs/PageSnapshot.h"

#include "controls/AeroButtons.h"
#include "controls/AeroPngImage.h"
#include "controls/CheckAndRadioButtons.h"
#include "controls/Composition.h"
#include "controls/GlowLabel.h"
#include "controls/Win11Forms.h"
#include "ui/Bitmap.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"
#include "ui/GdiObject.h"
#include "ui/Label.h"
#include "ui/PngImage.h"
#include "ui/Shapes.h"
#include "ui/TreeView.h"

namespace kf {

namespace {

bool ThemedDrawing() { return Composition().WindowsMajorVersion() > 5 && Composition().ThemeActive(); }
bool ThemedGlow() { return Composition().CompositionEnabled() && TTransparentCanvas::CanUseDrawThemeTextEx(); }

TTextAlignment TextAlignmentOf(TAlignment alignment) {
    return alignment == TAlignment::taRightJustify ? TTextAlignment::Right
           : alignment == TAlignment::taCenter     ? TTextAlignment::Centre
                                                   : TTextAlignment::Left;
}

// The control and its visible windowed children paint themselves into Dc
// (its origin the control's corner). Asking them to paint, rather than
// copying the screen, also works for a page that is transparent or covered.
void PrintControl(TWinControl& control, HDC dc) {
    auto given = reinterpret_cast<WPARAM>(dc);
    control.Perform(WM_ERASEBKGND, given, static_cast<LPARAM>(given));
    control.Perform(WM_PRINTCLIENT, given, PRF_CLIENT);
    for (int i = 0; i < control.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(control.Controls(i));
        if (!child || !child->Visible() || !child->HandleAllocated()) continue;
        POINT origin;
        OffsetViewportOrgEx(dc, child->Left(), child->Top(), &origin);
        PrintControl(*child, dc);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    }
}

// Into the bitmap less Inset pixels on every side.
void CaptureWindow(TWinControl& control, TBitmap& into, int inset = 0) {
    HDC dc = into.Canvas().Handle();
    int saved = SaveDC(dc);
    IntersectClipRect(dc, inset, inset, into.Width() - inset, into.Height() - inset);
    SetViewportOrgEx(dc, inset, inset, nullptr);
    PrintControl(control, dc);
    RestoreDC(dc, saved);
    GdiFlush();
}

// A single-bordered edit or tree view gets the theme's border over the
// whole picture; the result is the border's width, 0 for other controls.
int DrawThemedBorder(TCustomForm& form, TWinControl& control, TBitmap& picture) {
    constexpr int kEditBackground = 6, kEditNormal = 1, kTreeBorder = 38, kTreeState = 2;
    if (!ThemedDrawing() || !control.HandleAllocated() ||
        !(GetWindowLongPtrW(control.Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
        return 0;
    const RECT all{0, 0, picture.Width(), picture.Height()};
    HDC dc = picture.Canvas().Handle();
    if (dynamic_cast<TCustomEdit*>(&control))
        Composition().DrawThemeElement(form.Handle(), L"EDIT", kEditBackground, kEditNormal, dc, all);
    else if (dynamic_cast<TTreeView*>(&control))
        Composition().DrawThemeElementEdge(form.Handle(), L"WINDOW", kTreeBorder, kTreeState, dc, all, EDGE_ETCHED,
                                           BF_RECT);
    else return 0;
    return 2;
}

void DrawLabel(TCustomLabel& label, TTransparentCanvas& canvas) {
    canvas.Font().Assign(label.Font());
    if (!label.Enabled()) canvas.Font().SetColor(SystemColor(COLOR_GRAYTEXT));
    RECT r = label.BoundsRect();
    TTextAlignment alignment = TextAlignmentOf(label.Alignment());
    auto* glow = dynamic_cast<TGlowLabel*>(&label);
    if (glow && glow->Glow()) {
        int g = glow->GlowSize(), half = (g + 1) / 2;
        r = {r.left + half + 1, r.top + half + 1, r.right - half + 1, r.bottom - half - 1};
        if (ThemedGlow()) return canvas.GlowTextOut(r, g, label.Text(), alignment, true, 255);
        r.bottom += g;
        return canvas.DrawTextAlpha(r, label.Text(), alignment, true, 255);
    }
    if (ThemedGlow()) canvas.GlowTextOut(r, 0, label.Text(), alignment, true, 255);
    else canvas.DrawTextAlpha(r, label.Text(), alignment, true, 255);
}

void DrawPng(const TPngImage& png, const RECT& bounds, TTransparentCanvas& canvas) {
    TCanvas gdi(canvas.Handle());
    gdi.StretchDraw(bounds, png);
}

void DrawBevelLine(TCustomForm& form, TBevel& bevel, TTransparentCanvas& canvas) {
    TBitmap line(bevel.Width(), 2);
    bool raised = bevel.Style() == TBevelStyle::bsRaised;
    TColor first = raised ? SystemColor(COLOR_BTNHIGHLIGHT) : SystemColor(COLOR_BTNSHADOW);
    TColor second = raised ? SystemColor(COLOR_BTNSHADOW) : SystemColor(COLOR_BTNHIGHLIGHT);
    line.Canvas().Brush().Color = first;
    line.Canvas().FillRect({0, 0, line.Width(), 1});
    line.Canvas().Brush().Color = second;
    line.Canvas().FillRect({0, 1, line.Width(), 2});
    int y = bevel.Shape() == TBevelShape::bsTopLine ? bevel.Top() : bevel.Top() + bevel.Height() - 2;
    canvas.DrawCanvas(bevel.Left(), y, line.Canvas().Handle(), line.Width(), 2);
}

// The control paints itself over what the canvas holds there; the form's
// colour is keyed out where it paints nothing.
void DrawPaintedControl(TCustomForm& form, TGraphicControl& control, TTransparentCanvas& canvas) {
    TBitmap picture(control.Width(), control.Height());
    picture.Canvas().Brush().Color = form.Color();
    picture.Canvas().FillRect({0, 0, picture.Width(), picture.Height()});
    canvas.DrawToDC(-control.Left(), -control.Top(), picture.Canvas().Handle(), picture.Width(), picture.Height(), 255);
    TCanvas shifted(picture.Canvas().Handle());
    SetViewportOrgEx(shifted.Handle(), -control.Left(), -control.Top(), nullptr);
    control.PaintAt(shifted);
    SetViewportOrgEx(shifted.Handle(), 0, 0, nullptr);
    GdiFlush();
    canvas.DrawCanvasKeyed(control.Left(), control.Top(), picture.Canvas().Handle(), picture.Width(), picture.Height(),
                           {form.Color()}, -1);
}

void DrawGraphicControl(TCustomForm& form, TGraphicControl& control, TTransparentCanvas& canvas) {
    if (control.Width() < 1 || control.Height() < 1) return;
    if (auto* label = dynamic_cast<TCustomLabel*>(&control)) return DrawLabel(*label, canvas);
    if (auto* image = dynamic_cast<TImage*>(&control)) {
        if (auto* png = dynamic_cast<TPngImage*>(image->Picture().Graphic())) return DrawPng(*png, image->BoundsRect(), canvas);
        if (!image->Picture().Graphic()) return;
    }
    if (auto* aero = dynamic_cast<TAeroPngImage*>(&control); aero && !aero->PngImage().Empty())
        return DrawPng(aero->PngImage(), aero->BoundsRect(), canvas);
    if (auto* bevel = dynamic_cast<TBevel*>(&control);
        bevel && (bevel->Shape() == TBevelShape::bsTopLine || bevel->Shape() == TBevelShape::bsBottomLine))
        return DrawBevelLine(form, *bevel, canvas);
    DrawPaintedControl(form, control, canvas);
}

void DrawThemedCheck(TCustomForm& form, TWinControl& control, TTransparentCanvas& canvas, bool qz, bool radio,
                     int mark) {
    SIZE glyph{GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK)};
    int alignment = 1;
    if (auto* qzButton = dynamic_cast<TQzCustomButton*>(&control); qz && qzButton)
        alignment = static_cast<int>(qzButton->AlignmentVertical());
    RECT r = ThemedCheckRect(control.BoundsRect(), glyph, alignment);
    // Radio and check parts of the button class, normal state of each mark.
    Composition().DrawThemeElement(form.Handle(), L"BUTTON", radio ? 2 : 3, 1 + 4 * mark, canvas.Handle(), r);
    canvas.Font().Assign(control.Font());
    bool hidesPrefix = control.HandleAllocated() && (control.Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL);
    int y = alignment == 0 ? r.top - 1 : r.top;
    canvas.TextOutAlpha(r.right + (qz ? 5 : 3), y, control.Text(), TTextAlignment::Left, !hidesPrefix, 255);
}

bool DrawCheckControl(TCustomForm& form, TWinControl& control, TTransparentCanvas& canvas) {
    if (auto* qzCheck = dynamic_cast<TQzCheckBox*>(&control))
        DrawThemedCheck(form, control, canvas, true, false, static_cast<int>(qzCheck->State()));
    else if (auto* qzRadio = dynamic_cast<TQzRadioButton*>(&control))
        DrawThemedCheck(form, control, canvas, true, true, qzRadio->Checked() ? 1 : 0);
    else if (auto* check = dynamic_cast<TCheckBox*>(&control))
        DrawThemedCheck(form, control, canvas, false, false, static_cast<int>(check->State()));
    else if (auto* radio = dynamic_cast<TRadioButton*>(&control))
        DrawThemedCheck(form, control, canvas, false, true, radio->Checked() ? 1 : 0);
    else return false;
    return true;
}

void DrawWinControl(TCustomForm& form, TWinControl& control, TTransparentCanvas& canvas) {
    if (control.Width() < 1 || control.Height() < 1) return;
    if (dynamic_cast<TAeroPngButton*>(&control)) {
        TTransparentCanvas own(control.Width(), control.Height());
        auto dc = reinterpret_cast<WPARAM>(own.Handle());
        control.Perform(WM_PAINT, dc, static_cast<LPARAM>(dc));
        own.BlendToDC(control.Left(), control.Top(), canvas.Handle(), 255);
        return;
    }
    if (DrawCheckControl(form, control, canvas)) return;
    TBitmap picture(control.Width(), control.Height());
    picture.Canvas().Brush().Color = clWindow;
    picture.Canvas().FillRect({0, 0, picture.Width(), picture.Height()});
    CaptureWindow(control, picture, DrawThemedBorder(form, control, picture));
    // A button's face has rounded corners: black and the form's colour
    // there are cut out.
    if (dynamic_cast<TButton*>(&control))
        canvas.DrawCanvasKeyed(control.Left(), control.Top(), picture.Canvas().Handle(), picture.Width(),
                               picture.Height(), {clBlack, form.Color()}, 2);
    else canvas.DrawCanvas(control.Left(), control.Top(), picture.Canvas().Handle(), picture.Width(), picture.Height());
}

}  // namespace

RECT ThemedCheckRect(const RECT& bounds, SIZE glyph, int verticalAlignment) {
    int height = bounds.bottom - bounds.top;
    RECT r{bounds.left, 0, bounds.left + glyph.cx, 0};
    if (verticalAlignment == 0) r.top = bounds.top + 2;
    else if (verticalAlignment == 2) r.top = bounds.top + height - 2 - glyph.cy;
    else r.top = bounds.top + height / 2 - (glyph.cy + 1) / 2 + (height % 2);
    r.bottom = r.top + glyph.cy;
    return r;
}

void DrawFormToCanvas(TCustomForm& form, TTransparentCanvas& canvas) {
    if (!ThemedDrawing()) {
        RECT client = form.ClientRect();
        if (client.right <= 0 || client.bottom <= 0) return;
        TBitmap picture(client.right, client.bottom);
        CaptureWindow(form, picture);
        canvas.DrawCanvas(0, 0, picture.Canvas().Handle(), picture.Width(), picture.Height());
        return;
    }
    // Controls nested in panels or group boxes come with their parent's capture.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* graphic = dynamic_cast<TGraphicControl*>(form.Components(i));
            graphic && graphic->Parent() == &form && graphic->Visible())
            DrawGraphicControl(form, *graphic, canvas);
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* windowed = dynamic_cast<TWinControl*>(form.Components(i));
            windowed && windowed->Parent() == &form && windowed->Visible())
            DrawWinControl(form, *windowed, canvas);
}

RECT GetGlassRect(TCustomForm& form, int index) {
    auto* glassForm = dynamic_cast<Win11Forms::TForm*>(&form);
    if (!glassForm || !glassForm->GlassFrame().Enabled()) return {};
    const Win11Forms::TGlassFrame& glass = glassForm->GlassFrame();
    RECT client = form.ClientRect();
    int w = client.right, h = client.bottom;
    bool sheet = glass.SheetOfGlass();
    switch (index) {
    case 0: return glass.Left() && !sheet ? RECT{0, 0, glass.Left(), h} : RECT{};
    case 1: return glass.Top() && !sheet ? RECT{0, 0, w, glass.Top()} : RECT{};
    case 2: return glass.Right() && !sheet ? RECT{w - glass.Right(), 0, w, h} : RECT{};
    case 3: return glass.Bottom() && !sheet ? RECT{0, h - glass.Bottom() + 1, w, h} : RECT{};
    default: return sheet ? client : RECT{};
    }
}

void ClearGlassAreas(TCustomForm& form, TTransparentCanvas& canvas) {
    if (Composition().CompositionEnabled() || !ThemedDrawing()) return;
    canvas.Brush().Color = clGradientActiveCaption;
    for (int index = 0; index <= 4; ++index) {
        RECT r = GetGlassRect(form, index);
        if (IsRectEmpty(&r)) continue;
        InflateRect(&r, 1, 1);
        canvas.FillRectAlpha(r, 255);
    }
}

}  // namespace kf
