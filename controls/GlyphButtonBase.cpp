#include "controls/GlyphButtonBase.h"

#include <windowsx.h>

#include "controls/Composition.h"
#include "controls/ControlPainting.h"
#include "ui/Form.h"
#include "ui/MouseKeys.h"

namespace kf {

namespace {

constexpr std::wstring_view AlignmentVerticalNames[] = {L"avTop", L"avCenter", L"avBottom"};
constexpr std::wstring_view TextStyleNames[] = {L"tsNormal", L"tsRaised", L"tsRecessed", L"tsShadow"};
constexpr std::wstring_view HotTrackColorTypeNames[] = {L"htctComplement", L"htctActual"};
constexpr std::wstring_view HotTrackStyleNames[] = {L"htsInterior", L"htsFrame"};
constexpr std::wstring_view AboutNames[] = {L"aiQuornComponents"};

}  // namespace

const TTypeInfo TypeAlignmentVertical = EnumType(L"TAlignmentVertical", AlignmentVerticalNames);
const TTypeInfo TypeQzTextStyle = EnumType(L"TTextStyle", TextStyleNames);
const TTypeInfo TypeHotTrackColorType = EnumType(L"THotTrackColorType", HotTrackColorTypeNames);
const TTypeInfo TypeHotTrackStyle = EnumType(L"THotTrackStyle", HotTrackStyleNames);
const TTypeInfo TypeQzAboutInfo = EnumType(L"TQzAboutInfo", AboutNames);

const TClassInfo& TQzCustomButton::StaticClassInfo() {
    static const TClassInfo info{L"TQzCustomButton", &TWinControl::StaticClassInfo()};
    return info;
}

TQzCustomButton::TQzCustomButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 115, 17);
    SetTabStop(true);
}

bool TQzCustomButton::UseThemes() const { return themeAware_ && Composition().ThemeActive(); }

void TQzCustomButton::CreateWnd() {
    TWinControl::CreateWnd();
    // Focus rectangles and accelerators stay hidden until the keyboard is used.
    Perform(WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void TQzCustomButton::SetEnabled(bool enabled) {
    if (!enabled && HandleAllocated() && GetFocus() == Handle())
        if (TCustomForm* form = GetParentForm(this); form && form->HandleAllocated()) SetFocus(form->Handle());
    TWinControl::SetEnabled(enabled);
    Invalidate();
}

void TQzCustomButton::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    RepaintDisplay();
}

bool TQzCustomButton::HidesFocus() { return HandleAllocated() && (Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS); }
bool TQzCustomButton::HidesAccelerators() {
    return HandleAllocated() && (Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL);
}

LRESULT TQzCustomButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        FocusChanged();
        return result;
    }
    case WM_ERASEBKGND:
        if (!transparent_) break;
        DrawTransparentBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_LBUTTONDOWN: MouseDown(TMouseButton::mbLeft, MouseShift(wParam), x, y); return 0;
    case WM_LBUTTONUP: MouseUp(TMouseButton::mbLeft, MouseShift(wParam), x, y); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(); return 0;
    case WM_MOUSEMOVE: MouseMove(MouseShift(wParam), x, y); return 0;
    case WM_MOUSELEAVE: MouseHover(false); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        auto key = static_cast<uint16_t>(wParam);
        if (message == WM_KEYDOWN) KeyDown(key, KeyboardShiftState());
        else KeyUp(key, KeyboardShiftState());
        // KeyDown and KeyUp raised the key's event already.
        return key ? DefaultHandler(message, wParam, lParam) : 0;
    }
    case WM_UPDATEUISTATE: {
        LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        Invalidate();
        return result;
    }
    case WM_GETDLGCODE: return DLGC_BUTTON;
    case WM_CONTEXTMENU:
        if (ContextPopupTaken(lParam)) return 0;
        break;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TQzCustomButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbLeft && Enabled()) {
        SetFocus(Handle());
        if (GetFocus() == Handle()) {
            pressed_ = true;
            RepaintDisplay();
            dragging_ = true;
            SetCapture(Handle());
        }
    }
    OnMouseDown(this, button, shift, x, y);
}

void TQzCustomButton::MouseMove(TShiftState shift, int x, int y) {
    if (!mouseOver_) MouseHover(true);
    if (dragging_) {
        RECT client = ClientRect();
        bool inside = x >= 0 && x < client.right && y >= 0 && y <= client.bottom;
        if (inside != pressed_) {
            pressed_ = inside;
            RepaintDisplay();
        }
    }
    OnMouseMove(this, shift, x, y);
}

void TQzCustomButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (dragging_) {
        dragging_ = pressed_ = false;
        ReleaseCapture();
        RECT client = ClientRect();
        POINT at{x, y};
        if (PtInRect(&client, at)) ChangeState(true);
        RepaintDisplay();
    }
    OnMouseUp(this, button, shift, x, y);
}

void TQzCustomButton::MouseHover(bool over) {
    if (InState(csDesigning)) return;
    if (over) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&track);
        MouseEnter();
    } else {
        MouseLeave();
    }
}

void TQzCustomButton::MouseEnter() {
    mouseOver_ = true;
    OnMouseEnter(this);
    RECT r = HotTrackRect();
    if ((hotTrack_ || UseThemes()) && HandleAllocated()) ::InvalidateRect(Handle(), &r, FALSE);
}

void TQzCustomButton::MouseLeave() {
    mouseOver_ = false;
    OnMouseLeave(this);
    RECT r = HotTrackRect();
    if ((hotTrack_ || UseThemes()) && HandleAllocated()) ::InvalidateRect(Handle(), &r, FALSE);
}

bool TQzCustomButton::ContextPopupTaken(LPARAM screenPoint) {
    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (at.x != -1 || at.y != -1) ScreenToClient(Handle(), &at);
    bool handled = false;
    OnContextPopup(this, at, handled);
    return handled;
}

void TQzCustomButton::KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TQzCustomButton::KeyUp(uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }

void TQzCustomButton::DrawCaption(TCanvas& canvas, RECT rect, UINT flags) {
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.Font().Assign(Font());
    std::wstring text = Text();
    if (HidesAccelerators()) {
        text = StripAccelerators(text);
        flags |= DT_NOPREFIX;
    }
    if (UseRightToLeftReading()) flags |= DT_RTLREADING;
    RECT measure = rect;
    int h = DrawTextOnCanvas(canvas, text, measure,
                             DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_CENTER | DT_VCENTER | (flags & DT_NOPREFIX));
    RECT t = rect;
    switch (alignmentVertical_) {
    case TAlignmentVertical::avTop: t.bottom = t.top + h; break;
    case TAlignmentVertical::avCenter:
        t.top = (rect.top + rect.bottom - h) / 2;
        t.bottom = t.top + h;
        break;
    case TAlignmentVertical::avBottom: t.top = t.bottom - h - 1; break;
    }
    TColor fontColor = Font().Color();
    if (!Enabled()) {
        canvas.Font().SetColor(ColorsAreSimilar(Color(), clGrayText) ? cl3DDkShadow : clGrayText);
    } else {
        bool raised = textStyle_ == TQzTextStyle::tsRaised, recessed = textStyle_ == TQzTextStyle::tsRecessed;
        auto drawAt = [&](int dx, int dy, TColor color) {
            RECT moved = t;
            OffsetRect(&moved, dx, dy);
            canvas.Font().SetColor(color);
            DrawTextOnCanvas(canvas, text, moved, flags);
        };
        if (raised || recessed) {
            TColor main = raised ? textHighlightColor_ : textShadowColor_;
            TColor other = raised ? textShadowColor_ : textHighlightColor_;
            if (recessed || !lightTextStyle_) drawAt(1, 1, other);
            if (raised || !lightTextStyle_) drawAt(-1, -1, main);
        } else if (textStyle_ == TQzTextStyle::tsShadow) {
            drawAt((flags & DT_RIGHT) ? 0 : textShadowDepth_, textShadowDepth_, textShadowColor_);
        }
        canvas.Font().SetColor(fontColor);
        if (flags & DT_RIGHT) OffsetRect(&t, -textShadowDepth_, 0);
    }
    DrawTextOnCanvas(canvas, text, t, flags);
    canvas.Brush().Style = TBrushStyle::Solid;
}

}  // namespace kf
