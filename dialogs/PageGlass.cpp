#include "dialogs/PageGlass.h"

#include <cmath>

#include "controls/Composition.h"
#include "controls/WindowEffects.h"
#include "dialogs/PageForm.h"
#include "engine/platform/SystemInfo.h"
#include "ui/Colors.h"
#include "ui/GdiObject.h"
#include "ui/Shapes.h"

namespace kf {

namespace {

constexpr TColor kGlassLineColor = 0xD6BFA9;
constexpr TColor kClassicLineColor = 0xDFDFDF;

// Builds after 19H1 and before Windows 11 blur behind the sheet instead.
bool IsBlurOnlyBuild() {
    DWORD build = Composition().WindowsBuild();
    return build > 18361 && build < 22000;
}

bool VisualStylesOn() { return Composition().ThemeActive(); }

int Scaled(int margin, int dpi) { return static_cast<int>(std::lrint(margin * static_cast<double>(dpi) / 96.0)); }

// The point lies on one of the four margins of the client area.
bool OnMargin(TPoolTemplate& page, POINT client) {
    const auto& glass = page.GlassFrame();
    return client.x < glass.Left() || client.x >= page.ClientWidth() - glass.Right() || client.y < glass.Top() ||
           client.y >= page.ClientHeight() - glass.Bottom();
}

void MakeSmartShape(TPoolTemplate& page, TColor color) {
    if (page.SmartShape || page.GlassFrame().Top() == 0) return;
    auto* shape = new TShape(&page);
    shape->SetName(L"VrynSmartShape");
    shape->SetParent(&page);
    shape->SetBounds(0, page.GlassFrame().Top(), page.Width(), 1);
    shape->Pen().Color = color;
    shape->Brush().Color = color;
    page.SmartShape = shape;
}

// Glass is wanted but composition is off: a dialog border becomes sizeable
// and a little larger, so that the frame the system draws shows round it.
void WidenForMissingGlass(TPoolTemplate& page) {
    if (page.BorderStyle() == TFormBorderStyle::bsSingle && page.GlassFrame().Top() > 0) {
        TCanResizeEvent canResize = page.OnCanResize;
        page.OnCanResize = {};
        page.SetBorderStyle(TFormBorderStyle::bsSizeable);
        page.SetBounds(page.Left(), page.Top(), page.Width() + 10, page.Height() + 10);
        page.OnCanResize = canResize;
    }
    ScaleGlassMargins(page);
    MakeSmartShape(page, kGlassLineColor);
}

}  // namespace

void FitBorderToGlass(TPoolTemplate& page) {
    if (Composition().WindowsMajorVersion() < 10 && page.SheetOfGlass() &&
        page.BorderStyle() == TFormBorderStyle::bsNone)
        page.SetBorderStyle(TFormBorderStyle::bsSingle);
}

void ScaleGlassMargins(TPoolTemplate& page) {
    if (page.GlassMarginsScaled) return;
    page.GlassMarginsScaled = true;
    int dpi = GetScreenDpi();
    if (dpi <= 0) return;
    auto& glass = page.GlassFrame();
    glass.SetBottom(Scaled(glass.Bottom(), dpi));
    glass.SetTop(Scaled(glass.Top(), dpi));
    glass.SetLeft(Scaled(glass.Left(), dpi));
    glass.SetRight(Scaled(glass.Right(), dpi));
}

void PrepareGlassFrame(TPoolTemplate& page) {
    if (!page.GlassFrame().Enabled()) return;
    if (IsPageGlassActive(page, true) && !Composition().CompositionEnabled()) WidenForMissingGlass(page);
    if (Composition().WindowsMajorVersion() < 6 || !VisualStylesOn()) {
        if (page.Color() == clWhite) page.SetColor(clBtnFace);
        MakeSmartShape(page, kClassicLineColor);
    }
}

LRESULT GlassHitTest(TPoolTemplate& page, LRESULT answer, POINT screen) {
    if (!page.GlassFrame().Enabled()) return answer;
    POINT client = screen;
    ScreenToClient(page.Handle(), &client);
    RECT area;
    GetClientRect(page.Handle(), &area);
    if (!PtInRect(&area, client)) return answer;
    return page.GlassFrame().SheetOfGlass() || OnMargin(page, client) ? HTCAPTION : answer;
}

bool DragByGlass(TPoolTemplate& page, POINT client) {
    if (!page.GlassFrame().Enabled() || !(page.GlassFrame().SheetOfGlass() || OnMargin(page, client))) return false;
    ReleaseCapture();
    SendMessageW(page.Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    return true;
}

void PaintGlassFrame(TPoolTemplate& page, HDC dc) {
    const auto& glass = page.GlassFrame();
    if (Composition().CompositionEnabled() || !VisualStylesOn() || Composition().WindowsMajorVersion() < 6 ||
        !glass.Enabled())
        return;
    RECT client;
    GetClientRect(page.Handle(), &client);
    int saved = SaveDC(dc);
    if (!glass.SheetOfGlass())
        ExcludeClipRect(dc, client.left + glass.Left(), client.top + glass.Top(), client.right - glass.Right(),
                        client.bottom - glass.Bottom());
    TGdiObject<HBRUSH> brush(
        CreateSolidBrush(ColorToRGB(page.PageIsActive ? clGradientActiveCaption : clGradientInactiveCaption)));
    FillRect(dc, &client, brush.Get());
    RestoreDC(dc, saved);
}

bool WantsGlassReset(TPoolTemplate& page) {
    return Composition().WindowsMajorVersion() >= 10 && IsBlurOnlyBuild() && IsPageGlassActive(page, false) &&
           page.SheetOfGlass() && page.BorderStyle() != TFormBorderStyle::bsNone;
}

void ResetGlassOnMove(TPoolTemplate& page) {
    if (Composition().WindowsMajorVersion() < 10 || !IsBlurOnlyBuild() || !IsPageGlassActive(page, false) ||
        !page.SheetOfGlass())
        return;
    Composition().ExtendFrameIntoClientArea(page.Handle(), MARGINS{0, 0, 0, 0});
}

}  // namespace kf
