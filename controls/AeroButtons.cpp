#include "controls/AeroButtons.h"

#include <windowsx.h>

#include "controls/Composition.h"
#include "controls/ControlPainting.h"
#include "controls/PngFunctions.h"
#include "controls/Win11Forms.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RawResource.h"
#include "ui/DialogKey.h"
#include "ui/GdiObject.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

// The push-button part of the button theme class and its states.
constexpr int PushButtonPart = 1;
enum { PbsNormal = 1, PbsHot, PbsPressed, PbsDisabled, PbsDefaulted };

using P = TAeroPngButton;
constexpr TPropInfo PngButtonProps[] = {
    ReadOnlyProp<&P::Get<P::piNormal>>(L"PngImage", TypePngImage),
    ReadOnlyProp<&P::Get<P::piDisabled>>(L"PngImageDisabled", TypePngImage),
    ReadOnlyProp<&P::Get<P::piDown>>(L"PngImageDown", TypePngImage),
    ReadOnlyProp<&P::Get<P::piHot>>(L"PngImageHot", TypePngImage),
    Prop<&TControl::Width, &TControl::SetWidth>(L"Width", TypeInteger, 36),
    Prop<&TControl::Height, &TControl::SetHeight>(L"Height", TypeInteger, 36),
    ControlProps::Enabled,
    ControlProps::ParentShowHint,
    ControlProps::PopupMenu,
    ControlProps::ShowHint,
    ControlProps::Visible,
    ControlProps::OnClick,
    WinControlProps::TabOrder,
    Prop<&TWinControl::TabStop, &TWinControl::SetTabStop>(L"TabStop", TypeBoolean, 1),
};

bool HidesFocusRect(TWinControl& control) {
    return control.HandleAllocated() && (control.Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

Win11Forms::TForm* GlassForm(TControl& control) {
    return dynamic_cast<Win11Forms::TForm*>(GetParentForm(&control));
}

bool VisualStylesOn(const TControl& control) {
    return Composition().ThemeActive() && !control.InState(csDesigning);
}

// The parent's pixels under Control into Dc (its origin the control's corner).
void DrawParentBackground(TControl& control, HDC dc) { DrawParentImage(control, dc, false); }

// The value of a Boolean property the form publishes, if it has one.
std::optional<bool> PublishedFlag(TObject& object, std::wstring_view name) {
    const TPropInfo* prop = FindPropInfo(object.ClassInfo(), name);
    if (!prop || prop->Type != &TypeBoolean) return std::nullopt;
    return std::get<int64_t>(prop->Get(object)) != 0;
}

}  // namespace

bool ReachesGlassMargin(TWinControl& form, TControl& button) {
    auto* glassForm = dynamic_cast<Win11Forms::TForm*>(&form);
    if (!glassForm) return false;
    const Win11Forms::TGlassFrame& glass = glassForm->GlassFrame();
    if (glass.SheetOfGlass()) return true;
    RECT client = form.ClientRect();
    RECT inner{client.left + glass.Left(), client.top + glass.Top(), client.right - glass.Right(),
               client.bottom - glass.Bottom()};
    POINT corners[2] = {{0, 0}, {button.Width(), button.Height()}};
    for (const TControl* c = &button; c && c != &form; c = c->Parent())
        for (POINT& p : corners) p.x += c->Left(), p.y += c->Top();
    auto inside = [&](POINT p) { return p.x >= inner.left && p.y >= inner.top && p.x < inner.right && p.y < inner.bottom; };
    return !(inside(corners[0]) && inside(corners[1]));
}

const TClassInfo& TAeroPngButton::StaticClassInfo() {
    static const TClassInfo info{L"TAeroPngButton", &TWinControl::StaticClassInfo(), &Construct<TAeroPngButton>,
                                 PngButtonProps};
    return info;
}

TAeroPngButton::TAeroPngButton(TComponent* owner) : TWinControl(owner) {
    for (TPngImage& image : images_) image.OnChange = TNotifyEvent::Bind<&TAeroPngButton::ImageChanged>(this);
    SetBounds(0, 0, 36, 36);
    SetTabStop(true);
}

void TAeroPngButton::ImageChanged(TObject*) {
    const TPngImage& normal = images_[piNormal];
    if (normal.Width() > 0 && normal.Height() > 0) SetBounds(Left(), Top(), normal.Width() + 4, normal.Height() + 4);
    Invalidate();
}

void TAeroPngButton::UpdateDoubleBuffered() { SetDoubleBuffered(!Win11Forms::IsOnGlassFrame(*this)); }

void TAeroPngButton::SetParent(TWinControl* parent) {
    TWinControl::SetParent(parent);
    UpdateDoubleBuffered();
}

void TAeroPngButton::Loaded() {
    TWinControl::Loaded();
    UpdateDoubleBuffered();
}

void TAeroPngButton::SetEnabled(bool enabled) {
    TWinControl::SetEnabled(enabled);
    Invalidate();
}

void TAeroPngButton::SetPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    Invalidate();
}

void TAeroPngButton::Paint(HDC dc) {
    TCanvas canvas(dc);
    RECT client = ClientRect();
    if (InState(csDesigning) && images_[piNormal].Empty()) {
        canvas.Pen().Style = TPenStyle::Dash;
        canvas.Brush().Style = TBrushStyle::Clear;
        canvas.Rectangle(client);
    }
    RECT target{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    const TPngImage& normal = images_[piNormal];
    if (Visible() || InState(csDesigning)) {
        if (!Enabled()) {
            if (!images_[piDisabled].Empty()) DrawPngImage(images_[piDisabled], canvas, target, 0);
            else if (!normal.Empty()) DrawPngImage(normal, canvas, target, pngGrayscaleOnDisabled);
        } else if (pressed_) {
            if (!images_[piDown].Empty()) DrawPngImage(images_[piDown], canvas, target, 0);
            else if (!normal.Empty()) DrawPngDarkened(normal, canvas, target, 20);
        } else if (hot_) {
            if (!images_[piHot].Empty()) DrawPngImage(images_[piHot], canvas, target, 0);
            else if (!normal.Empty()) DrawPngLightened(normal, canvas, target, 20);
        } else if (!normal.Empty()) {
            DrawPngImage(normal, canvas, target, 0);
        }
    }
    if (HandleAllocated() && GetFocus() == Handle() && !HidesFocusRect(*this)) {
        canvas.Brush().Color = Color();
        DrawFocusRect(dc, &client);
    }
}

// Without composition, a button on its form's glass area shows the
// caption's gradient colour there, as the frame around it does.
bool TAeroPngButton::EraseOnGlass(HDC dc) {
    if (Composition().WindowsMajorVersion() < 6 || !VisualStylesOn(*this) || !Parent()) return false;
    if (Composition().CompositionEnabled()) {
        if (!Parent()->DoubleBuffered() || !Win11Forms::IsOnGlassFrame(*this)) return false;
        DrawParentBackground(*this, dc);
        return true;
    }
    auto* form = GlassForm(*this);
    if (!form || Parent() != form || !ReachesGlassMargin(*form, *this)) return false;
    std::optional<bool> active = PublishedFlag(*form, L"WindowIsActive");
    if (!active) return false;
    RECT client = ClientRect();
    FillRect(dc, &client, GetSysColorBrush(*active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
    return true;
}

// The focus and mouse messages go on to the class layer, which raises their
// events after the button has changed its look.
LRESULT TAeroPngButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_ERASEBKGND:
        if (EraseOnGlass(reinterpret_cast<HDC>(wParam))) return 1;
        DrawParentBackground(*this, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_GETDLGCODE: return EnterClickingButtonCode(lParam);
    case WM_KEYDOWN: {
        auto key = static_cast<uint16_t>(wParam);
        OnKeyDown(this, key, KeyboardShiftState());
        KeyDown(key);
        return 0;
    }
    case WM_KEYUP: {
        auto key = static_cast<uint16_t>(wParam);
        OnKeyUp(this, key, KeyboardShiftState());
        if (!tracking_) return 0;
        tracking_ = false;
        pressed_ = false;
        Click();
        Invalidate();
        return 0;
    }
    case WM_LBUTTONDOWN: MouseDown(x, y); break;
    case WM_MOUSEMOVE: MouseMove(x, y); break;
    case WM_LBUTTONUP: MouseUp(x, y); break;
    case WM_MOUSELEAVE:
        hot_ = false;
        Invalidate();
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TAeroPngButton::KeyDown(uint16_t key) {
    if (key == VK_RETURN) Click();
    if (key == VK_SPACE && Enabled()) {
        SetPressed(true);
        tracking_ = true;
    }
}

void TAeroPngButton::MouseDown(int, int) {
    if (!Enabled()) return;
    SetFocus(Handle());
    if (GetFocus() != Handle()) return;
    SetPressed(true);
    tracking_ = true;
    SetCapture(Handle());
}

void TAeroPngButton::MouseMove(int x, int y) {
    if (!hot_ && !InState(csDesigning)) {
        hot_ = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&track);
        Invalidate();
    }
    if (!tracking_) return;
    RECT client = ClientRect();
    SetPressed(x >= 0 && x < client.right && y >= 0 && y <= client.bottom);
}

void TAeroPngButton::MouseUp(int x, int y) {
    if (!tracking_) return;
    tracking_ = false;
    pressed_ = false;
    ReleaseCapture();
    RECT client = ClientRect();
    POINT at{x, y};
    if (PtInRect(&client, at)) Click();
    Invalidate();
}

// The back button.

const TClassInfo& TAeroBackButton::StaticClassInfo() {
    static const TClassInfo info{L"TAeroBackButton", &TAeroPngButton::StaticClassInfo(),
                                 &Construct<TAeroBackButton>};
    return info;
}

std::array<std::wstring, 4> TAeroBackButton::BackImageNames(int pixelsPerInch, DWORD major, DWORD minor) {
    std::wstring base = pixelsPerInch >= 120 ? L"AEROBUTTONS_BACK_125" : L"AEROBUTTONS_BACK_100";
    // After Windows 7 the flat arrow of the newer systems.
    std::wstring look = major > 6 || (major == 6 && minor > 1) ? L"_8" : L"";
    return {base + look, base + L"_DISABLED" + look, base + L"_DOWN" + look, base + L"_HOT" + look};
}

void TAeroBackButton::CreateWnd() {
    TAeroPngButton::CreateWnd();
    LoadBackImages();
}

void TAeroBackButton::LoadBackImages() {
    HDC dc = GetDC(Handle());
    int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(Handle(), dc);
    TVersionRecord version = ReadVersionRecord();
    auto names = BackImageNames(dpi, version.major, version.minor);
    for (int i = 0; i < ImageCount; ++i) {
        std::string_view data = RawDataResource(nullptr, names[i].c_str());
        if (data.empty()) continue;  // a program built without the images shows none
        Image(static_cast<TImageKind>(i)).LoadFromBytes({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
    }
    int side = dpi >= 120 ? 42 : 34;
    SetBounds(Left(), Top(), side, side);
}

// The glass push button.

const TClassInfo& TAeroButton::StaticClassInfo() {
    static const TClassInfo info{L"TAeroButton", &TButton::StaticClassInfo(), &Construct<TAeroButton>};
    return info;
}

TAeroButton::TAeroButton(TComponent* owner) : TButton(owner) {}

void TAeroButton::UpdateDoubleBuffered() { SetDoubleBuffered(!Win11Forms::IsOnGlassFrame(*this)); }

void TAeroButton::SetParent(TWinControl* parent) {
    TButton::SetParent(parent);
    UpdateDoubleBuffered();
}

void TAeroButton::Loaded() {
    TButton::Loaded();
    UpdateDoubleBuffered();
}

void TAeroButton::CreateParams(TCreateParams& params) {
    TButton::CreateParams(params);
    params.Style = (params.Style & ~(BS_DEFPUSHBUTTON | BS_PUSHBUTTON)) | BS_OWNERDRAW;
}

LRESULT TAeroButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_BASE + WM_DRAWITEM: DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_LBUTTONDBLCLK: return TButton::WndProc(WM_LBUTTONDOWN, wParam, lParam);
    case WM_ERASEBKGND:
        if (VisualStylesOn(*this) && Composition().CompositionEnabled() && Parent() && Parent()->DoubleBuffered() &&
            Win11Forms::IsOnGlassFrame(*this)) {
            DrawParentBackground(*this, reinterpret_cast<HDC>(wParam));
            return 1;
        }
        break;
    case WM_MOUSEMOVE:
        if (!hot_ && VisualStylesOn(*this)) {
            hot_ = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&track);
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
        if (hot_ && Composition().ThemeActive()) {
            hot_ = false;
            Invalidate();
        }
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) Invalidate();  // the accelerator underlines appear
        break;
    }
    return TButton::WndProc(message, wParam, lParam);
}

bool TAeroButton::HidesFocus() { return HidesFocusRect(*this); }

std::wstring TAeroButton::ShownCaption() {
    bool hidesAccelerators = HandleAllocated() && (Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL);
    return hidesAccelerators ? StripAccelerators(Text()) : Text();
}

int TAeroButton::ThemeState(const DRAWITEMSTRUCT& item) const {
    if (!Enabled()) return PbsDisabled;
    if (item.itemState & ODS_SELECTED) return PbsPressed;
    if (hot_) return PbsHot;
    if (Default() || (item.itemState & ODS_FOCUS)) return PbsDefaulted;
    return PbsNormal;
}

void TAeroButton::DrawItem(const DRAWITEMSTRUCT& item) {
    if (Win11Forms::IsOnGlassFrame(*this)) DrawGlassButton(item);
    else DrawPlainButton(item);
}

void TAeroButton::DrawPlainButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    TCanvas canvas(dc);
    canvas.Font().Assign(Font());
    RECT r = item.rcItem;
    bool selected = item.itemState & ODS_SELECTED, focused = item.itemState & ODS_FOCUS;
    bool showFocus = !HidesFocus() && Default() && focused;
    std::wstring caption = ShownCaption();
    UINT format = DT_CENTER | DT_SINGLELINE;
    if (VisualStylesOn(*this)) {
        DrawParentBackground(*this, dc);
        Composition().DrawThemeElement(Handle(), L"BUTTON", PushButtonPart, ThemeState(item), dc, r);
        RECT content = r;
        InflateRect(&content, -3, -3);
        RECT measure = content;
        int h = DrawTextOnCanvas(canvas, caption, measure, format | DT_CALCRECT);
        RECT text{content.left, (content.top + content.bottom - h) / 2, content.right, 0};
        text.bottom = text.top + h;
        canvas.Brush().Style = TBrushStyle::Clear;
        DrawTextOnCanvas(canvas, caption, text, format);
        if (showFocus) DrawFocusRect(dc, &content);
        return;
    }
    UINT flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (selected ? DFCS_PUSHED : 0) |
                 ((item.itemState & ODS_DISABLED) ? DFCS_INACTIVE : 0);
    if (Default() || focused) {
        canvas.Brush().Color = SystemColor(COLOR_WINDOWFRAME);
        canvas.FrameRect(r);
        InflateRect(&r, -1, -1);
    }
    if (selected) {
        canvas.Pen().Color = SystemColor(COLOR_BTNSHADOW);
        canvas.Brush().Color = clBtnFace;
        canvas.Rectangle(r);
        InflateRect(&r, -1, -1);
    } else {
        DrawFrameControl(dc, &r, DFC_BUTTON, flags);
    }
    RECT client = item.rcItem, measure = client;
    int h = DrawTextOnCanvas(canvas, caption, measure, format | DT_CALCRECT);
    RECT text{client.left, (client.top + client.bottom - h) / 2, client.right, 0};
    text.bottom = text.top + h;
    canvas.Brush().Style = TBrushStyle::Clear;
    if (Enabled()) {
        DrawTextOnCanvas(canvas, caption, text, format);
    } else {
        RECT shadow = text;
        OffsetRect(&shadow, 1, 1);
        canvas.Font().SetColor(SystemColor(COLOR_BTNHIGHLIGHT));
        DrawTextOnCanvas(canvas, caption, shadow, format);
        canvas.Font().SetColor(SystemColor(COLOR_BTNSHADOW));
        DrawTextOnCanvas(canvas, caption, text, format);
    }
    if (showFocus) {
        InflateRect(&client, -4, -4);
        DrawFocusRect(dc, &client);
    }
}

// On glass: the face drawn into a transparent 32-bit bitmap, the caption as
// composited theme text, the whole copied onto the button.
void TAeroButton::DrawGlassButton(const DRAWITEMSTRUCT& item) {
    if (!Composition().ThemeActive()) return;
    RECT r = item.rcItem;
    TBitmap layer(r.right - r.left, r.bottom - r.top);  // all zero: transparent black
    HDC dc = layer.Canvas().Handle();
    Composition().DrawThemeElement(Handle(), L"BUTTON", PushButtonPart, ThemeState(item), dc, r);
    TSelectObject font(dc, Font().Handle());
    RECT content = r;
    InflateRect(&content, -3, -3);
    std::wstring caption = ShownCaption();
    UINT format = DT_CENTER | DT_SINGLELINE;
    RECT measure = content;
    DrawTextW(dc, caption.c_str(), -1, &measure, format | DT_CALCRECT);
    int h = measure.bottom - measure.top;
    RECT text{content.left, (content.top + content.bottom - h) / 2, content.right, 0};
    text.bottom = text.top + h;
    Composition().DrawCompositedText(dc, caption, text, format, ColorToRGB(Font().Color()), 0);
    if (!HidesFocus() && Default() && (item.itemState & ODS_FOCUS)) DrawFocusRect(dc, &content);
    GdiFlush();
    BitBlt(item.hDC, 0, 0, layer.Width(), layer.Height(), dc, 0, 0, SRCCOPY);
}

}  // namespace kf
