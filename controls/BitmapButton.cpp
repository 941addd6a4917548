#include "controls/BitmapButton.h"

#include <windowsx.h>

#include <memory>

#include "controls/ControlPainting.h"
#include "ui/DialogChar.h"
#include "ui/DialogKey.h"
#include "ui/Form.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view BorderNames[] = {L"bbNone", L"bbSingle", L"bbButton"};
constexpr std::wstring_view StyleNames[] = {L"bsAutoDetect", L"bsWin31", L"bsNew"};
constexpr std::wstring_view SizeNames[] = {L"bszNeither", L"bszButtonToBitmap", L"bszStretchToButton",
                                           L"bszTileToButton"};
constexpr TTypeInfo TypeButtonBorder = EnumType(L"TButtonBorder", BorderNames);
constexpr TTypeInfo TypeQzButtonStyle = EnumType(L"TButtonStyle", StyleNames);
constexpr TTypeInfo TypeButtonSize = EnumType(L"TButtonSize", SizeNames);
constexpr TTypeInfo TypeButtonBitmaps = ClassTypeInfo(L"TQzButtonBitmaps", &TQzButtonBitmaps::StaticClassInfo);

// The checker pattern of stay-down buttons, shared while any button exists.
struct TCheckerPattern {
    int Buttons = 0;
    std::unique_ptr<TBitmap> Pattern;
};
TCheckerPattern& Checker() {
    static TCheckerPattern checker;
    return checker;
}

const TBitmap& MakeCheckerPattern() {
    auto& pattern = Checker().Pattern;
    if (pattern) return *pattern;
    pattern = std::make_unique<TBitmap>(8, 8);
    COLORREF face = ColorToRGB(clBtnFace);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(pattern->Canvas().Handle(), x, y, (x % 2) == (y % 2) ? RGB(255, 255, 255) : face);
    return *pattern;
}

// Up in one colour: its dark pixels in button-shadow on button-face, the
// key colour kept.
void MakeDisabled(const TBitmap& up, TColor key, TBitmap& result) {
    result.Assign(up);
    GdiFlush();
    uint32_t rgbKey = ColorToRGB(key);
    uint32_t dibKey = ((rgbKey & 0xFF) << 16) | (rgbKey & 0xFF00) | ((rgbKey >> 16) & 0xFF);
    auto dib = [](TColor c) {
        uint32_t rgb = ColorToRGB(c);
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    };
    uint32_t shadow = dib(clBtnShadow), face = dib(clBtnFace);
    for (int y = 0; y < result.Height(); ++y) {
        uint32_t* row = result.ScanLine(y);
        for (int x = 0; x < result.Width(); ++x) {
            uint32_t p = row[x] & 0xFFFFFF;
            if (p == dibKey) continue;
            int luminance = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
            row[x] = luminance < 128 ? shadow : face;
        }
    }
}

using B = TQzBmpButton;
constexpr auto BmpButtonProps = JoinProps(CommonWinControlProps, std::to_array<TPropInfo>({
    Prop<&B::About, &B::SetAbout>(L"About", TypeQzAboutInfo, 0),
    ReadOnlyProp<&B::Bitmaps>(L"Bitmaps", TypeButtonBitmaps),
    Prop<&B::ButtonBorder, &B::SetButtonBorder>(L"ButtonBorder", TypeButtonBorder, 0),
    Prop<&B::ButtonStyle, &B::SetButtonStyle>(L"ButtonStyle", TypeQzButtonStyle, 0),
    Prop<&B::ButtonSize, &B::SetButtonSize>(L"ButtonSize", TypeButtonSize, 1),
    Prop<&B::Layout, &B::SetLayout>(L"Layout", TypeButtonLayout, 0),
    Prop<&B::Margin, &B::SetMargin>(L"Margin", TypeInteger, -1),
    Prop<&B::Spacing, &B::SetSpacing>(L"Spacing", TypeInteger, 4),
    Prop<&B::CaptionDownOffset, &B::SetCaptionDownOffset>(L"CaptionDownOffset", TypeInteger, 1),
    Prop<&B::Down, &B::SetDown>(L"Down", TypeBoolean, 0),
    Prop<&B::GroupIndex, &B::SetGroupIndex>(L"GroupIndex", TypeInteger, 0),
    Prop<&B::AllowAllUp, &B::SetAllowAllUp>(L"AllowAllUp", TypeBoolean, 0),
    Prop<&B::ShowDownPattern, &B::SetShowDownPattern>(L"ShowDownPattern", TypeBoolean, 1),
    Prop<&B::ShowFocus, &B::SetShowFocus>(L"ShowFocus", TypeBoolean, 1),
    Prop<&B::WordWrap, &B::SetWordWrap>(L"WordWrap", TypeBoolean, 0),
    Prop<&B::ModalResult, &B::SetModalResult>(L"ModalResult", TypeModalResult, 0),
    ControlProps::Caption,
    Prop<&B::OnMouseEnter>(L"OnMouseEnter", TypeNotifyEvent),
    Prop<&B::OnMouseLeave>(L"OnMouseLeave", TypeNotifyEvent),
}));

}  // namespace

const TClassInfo& TQzButtonBitmaps::StaticClassInfo() {
    using Q = TQzButtonBitmaps;
    static const TPropInfo props[] = {
        ReadOnlyProp<&Q::Get<Q::Up>>(L"Up", TypeBitmap),
        ReadOnlyProp<&Q::Get<Q::UpAndFocused>>(L"UpAndFocused", TypeBitmap),
        ReadOnlyProp<&Q::Get<Q::Disabled>>(L"Disabled", TypeBitmap),
        ReadOnlyProp<&Q::Get<Q::Down>>(L"Down", TypeBitmap),
        ReadOnlyProp<&Q::Get<Q::StayDown>>(L"StayDown", TypeBitmap),
        ReadOnlyProp<&Q::Get<Q::Hot>>(L"Hot", TypeBitmap),
        Prop<&Q::TransparentColor, &Q::SetTransparentColor>(L"TransparentColor", TypeColor, 0x00008080),
        Prop<&Q::OnChange>(L"OnChange", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TQzButtonBitmaps", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

TQzButtonBitmaps::TQzButtonBitmaps() {
    for (TBitmap& bitmap : bitmaps_) bitmap.OnChange = TNotifyEvent::Bind<&TQzButtonBitmaps::Changed>(this);
}

void TQzButtonBitmaps::SetTransparentColor(TColor color) {
    if (transparentColor_ == color) return;
    transparentColor_ = color;
    OnChange(this);
}

const TClassInfo& TQzBmpButton::StaticClassInfo() {
    static const TClassInfo info{L"TQzBmpButton", &TWinControl::StaticClassInfo(), &Construct<TQzBmpButton>,
                                 BmpButtonProps};
    return info;
}

TQzBmpButton::TQzBmpButton(TComponent* owner) : TWinControl(owner) {
    ++Checker().Buttons;
    SetBounds(0, 0, 80, 30);
    SetTabStop(true);
    bitmaps_.OnChange = TNotifyEvent::Bind<&TQzBmpButton::BitmapsChanged>(this);
}

TQzBmpButton::~TQzBmpButton() {
    Destroying();
    if (--Checker().Buttons == 0) Checker().Pattern.reset();
}

const TBitmap* TQzBmpButton::CheckerPattern() { return Checker().Pattern.get(); }

void TQzBmpButton::SetButtonBorder(TQzButtonBorder value) {
    Store(border_, value);
    Resize();
}

void TQzBmpButton::SetButtonStyle(TQzButtonStyle value) {
    Store(style_, value);
    Resize();
}

void TQzBmpButton::SetButtonSize(TQzButtonSize value) {
    Store(size_, value);
    Resize();
}

void TQzBmpButton::SetMargin(int value) {
    if (value >= -1) Store(margin_, value);
}

void TQzBmpButton::SetGroupIndex(int value) {
    Store(groupIndex_, value);
    UpdateExclusive();
}

void TQzBmpButton::SetAllowAllUp(bool value) {
    Store(allowAllUp_, value);
    UpdateExclusive();
}

void TQzBmpButton::SetDown(bool value) {
    // A page file may name Down before GroupIndex: Loaded decides.
    if (InState(csReading | csLoading)) {
        down_ = value;
        return;
    }
    if (groupIndex_ == 0) value = false;
    if (value == down_ || (down_ && !allowAllUp_)) return;
    down_ = value;
    SetState(value ? TState::StayDown : TState::Up);
    if (value) UpdateExclusive();
}

void TQzBmpButton::SetState(TState state) {
    if (state_ == state) return;
    state_ = state;
    Invalidate();
}

void TQzBmpButton::SetEnabled(bool enabled) {
    TWinControl::SetEnabled(enabled);
    Invalidate();
}

void TQzBmpButton::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    Invalidate();
}

void TQzBmpButton::Loaded() {
    TWinControl::Loaded();
    if (groupIndex_ == 0) down_ = false;
    state_ = down_ ? TState::StayDown : TState::Up;
    Resize();
}

void TQzBmpButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent()) {
        if (groupIndex_ == 0) SetState(TState::Up);
        return;
    }
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TQzBmpButton*>(Parent()->Controls(i)); other && other != this)
            other->GroupPressed(groupIndex_, *this);
}

void TQzBmpButton::GroupPressed(int groupIndex, TQzBmpButton& sender) {
    if (groupIndex != groupIndex_) return;
    if (sender.down_ && down_) {
        down_ = false;
        SetState(TState::Up);
    }
    allowAllUp_ = sender.allowAllUp_;
}

void TQzBmpButton::Resize() {
    const TBitmap& up = bitmaps_.Bitmap(TQzButtonBitmaps::Up);
    if (InState(csLoading | csReading) || size_ == TQzButtonSize::bszNeither || up.Empty()) return;
    if (size_ == TQzButtonSize::bszButtonToBitmap) {
        int b = border_ == TQzButtonBorder::bbNone ? 0 : border_ == TQzButtonBorder::bbSingle ? 1 : NewFace() ? 2 : 3;
        SetBounds(Left(), Top(), up.Width() + 2 * b, up.Height() + 2 * b);
    }
    Invalidate();
}

void TQzBmpButton::BitmapsChanged(TObject*) { Resize(); }

bool TQzBmpButton::NewFace() const {
    // Every system this engine runs on has the new-style controls.
    return style_ != TQzButtonStyle::bsWin31;
}

bool TQzBmpButton::Inside(int x, int y) {
    RECT client = ClientRect();
    return x >= 0 && x < client.right && y >= 0 && y <= client.bottom;
}

// A dialog closed by the button returns its modal result.
void TQzBmpButton::Click() {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TWinControl::Click();
}

void TQzBmpButton::FinishClick(bool clicked) {
    if (groupIndex_ != 0) {
        if (clicked) SetDown(!down_);
        else if (down_) SetState(TState::StayDown);
    }
    Invalidate();
    if (clicked) Click();
}

// The focus and mouse messages go on to the class layer, which raises their
// events after the button has changed its state.
LRESULT TQzBmpButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        Invalidate();
        break;
    case WM_SIZE: Invalidate(); break;
    case WM_GETDLGCODE: return EnterClickingButtonCode(lParam);
    case CM_DIALOGCHAR:
        // A hidden button neither runs its handler nor takes the character
        // from a visible one that it names too.
        if (!IsAccelOf(*this, wParam)) break;
        Click();
        return 1;
    case WM_KEYDOWN: {
        auto key = static_cast<uint16_t>(wParam);
        OnKeyDown(this, key, KeyboardShiftState());
        if (key == VK_RETURN) Click();
        if (key == VK_SPACE && Enabled()) {
            if (!down_) SetState(TState::Pressed);
            tracking_ = true;
        }
        return 0;
    }
    case WM_KEYUP: {
        auto key = static_cast<uint16_t>(wParam);
        OnKeyUp(this, key, KeyboardShiftState());
        if (tracking_) {
            tracking_ = false;
            SetState(TState::Up);
            FinishClick(true);
        }
        return 0;
    }
    case WM_LBUTTONDOWN: MouseDown(); break;
    case WM_MOUSEMOVE: MouseMove(x, y); break;
    case WM_LBUTTONUP: MouseUp(x, y); break;
    case WM_LBUTTONDBLCLK:
        if (down_) OnDblClick(this);
        return 0;
    case WM_MOUSELEAVE:
        mouseOver_ = false;
        OnMouseLeave(this);
        if (!bitmaps_.Bitmap(TQzButtonBitmaps::Hot).Empty()) Invalidate();
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TQzBmpButton::MouseDown() {
    if (Enabled() && !focused_ && IsWindowVisible(Handle())) SetFocus(Handle());
    if (Enabled() && focused_) {
        if (!down_) SetState(TState::Pressed);
        tracking_ = true;
        SetCapture(Handle());
    }
}

void TQzBmpButton::MouseMove(int x, int y) {
    if (!mouseOver_ && !InState(csDesigning)) {
        mouseOver_ = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&track);
        OnMouseEnter(this);
        if (!bitmaps_.Bitmap(TQzButtonBitmaps::Hot).Empty()) Invalidate();
    }
    if (tracking_) SetState(down_ ? TState::StayDown : Inside(x, y) ? TState::Pressed : TState::Up);
}

void TQzBmpButton::MouseUp(int x, int y) {
    if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
        bool inside = Inside(x, y);
        if (!down_) SetState(TState::Up);
        UpdateExclusive();
        FinishClick(inside);
    }
}

TQzBmpButton::TLayout TQzBmpButton::CalcLayout(const RECT& client, const TBitmap* bitmap) {
    int cw = client.right - client.left, ch = client.bottom - client.top;
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    canvas.Font().Assign(Font());
    RECT text{0, 0, cw, 0};
    std::wstring caption = Text();
    if (!caption.empty()) DrawTextOnCanvas(canvas, caption, text, DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : 0));
    int tw = caption.empty() ? 0 : text.right - text.left, th = caption.empty() ? 0 : text.bottom - text.top;
    bool counts = size_ == TQzButtonSize::bszNeither && bitmap && !bitmap->Empty();
    int gw = counts ? bitmap->Width() : 0, gh = counts ? bitmap->Height() : 0;
    bool horizontal = layout_ == TButtonLayout::blGlyphLeft || layout_ == TButtonLayout::blGlyphRight;
    POINT g{}, t{};
    if (horizontal) g.y = ch / 2 - gh / 2, t.y = ch / 2 - th / 2;
    else g.x = cw / 2 - gw / 2, t.x = cw / 2 - tw / 2;
    int s = (tw == 0 && th == 0) || (gw == 0 && gh == 0) ? 0 : spacing_, m = margin_;
    int size = horizontal ? cw : ch, glyphExtent = horizontal ? gw : gh, textExtent = horizontal ? tw : th;
    int total = glyphExtent + textExtent;
    if (m == -1 && s == -1) m = s = (size - total) / 3;
    else if (m == -1) m = size / 2 - (total + s) / 2;
    else if (s == -1) s = (size - m - glyphExtent) / 2 - textExtent / 2;
    switch (layout_) {
    case TButtonLayout::blGlyphLeft: g.x = m, t.x = m + gw + s; break;
    case TButtonLayout::blGlyphRight: g.x = cw - m - gw, t.x = g.x - s - tw; break;
    case TButtonLayout::blGlyphTop: g.y = m, t.y = m + gh + s; break;
    case TButtonLayout::blGlyphBottom: g.y = ch - m - gh, t.y = g.y - s - th; break;
    }
    TLayout layout{};
    layout.Caption = {client.left + t.x, client.top + t.y, client.left + t.x + tw, client.top + t.y + th};
    if (gw && gh) layout.Bitmap = {client.left + g.x, client.top + g.y, client.left + g.x + gw, client.top + g.y + gh};
    return layout;
}

const TBitmap* TQzBmpButton::ChosenBitmap(TBitmap& generated) {
    using K = TQzButtonBitmaps;
    auto has = [this](K::TKind kind) { return !bitmaps_.Bitmap(kind).Empty(); };
    const TBitmap* up = &bitmaps_.Bitmap(K::Up);
    switch (state_) {
    case TState::Disabled:
        if (has(K::Disabled)) return &bitmaps_.Bitmap(K::Disabled);
        if (!has(K::Up)) return nullptr;
        MakeDisabled(*up, bitmaps_.TransparentColor(), generated);
        return &generated;
    case TState::Pressed: return has(K::Down) ? &bitmaps_.Bitmap(K::Down) : up;
    case TState::StayDown:
        return has(K::StayDown) ? &bitmaps_.Bitmap(K::StayDown) : has(K::Down) ? &bitmaps_.Bitmap(K::Down) : up;
    case TState::Up:
        if (mouseOver_ && has(K::Hot)) return &bitmaps_.Bitmap(K::Hot);
        if (focused_ && showFocus_ && has(K::UpAndFocused)) return &bitmaps_.Bitmap(K::UpAndFocused);
        return up;
    }
    return up;
}

void TQzBmpButton::PaintBorder(TCanvas& canvas, RECT& r, int bevel) {
    switch (border_) {
    case TQzButtonBorder::bbNone:
        DrawParentImage(*this, canvas.Handle(), false);
        if (InState(csDesigning)) {
            canvas.Pen().Style = TPenStyle::Dot;
            canvas.Brush().Style = TBrushStyle::Clear;
            canvas.Rectangle(r);
            canvas.Brush().Style = TBrushStyle::Solid;
        }
        break;
    case TQzButtonBorder::bbSingle:
        canvas.Brush().Color = Color();
        canvas.FillRect(r);
        canvas.Brush().Color = clBlack;
        canvas.FrameRect(r);
        InflateRect(&r, -1, -1);
        break;
    case TQzButtonBorder::bbButton: {
        bool pressed = state_ == TState::Pressed || state_ == TState::StayDown;
        RECT face = r;
        DrawFrameControl(canvas.Handle(), &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        InflateRect(&r, -1, -1);
        break;
    }
    }
    if (state_ != TState::StayDown || !showDownPattern_ || border_ == TQzButtonBorder::bbNone) return;
    RECT area{r.left - bevel, r.top - bevel, r.right - 1 + bevel, r.bottom - 1 + bevel};
    if (NewFace()) --area.right, --area.bottom;
    TGdiObject<HBRUSH> brush(CreatePatternBrush(MakeCheckerPattern().Handle()));
    FillRect(canvas.Handle(), &area, brush.Get());
}

void TQzBmpButton::PaintCaption(TCanvas& canvas, RECT r) {
    if (Text().empty()) return;
    canvas.Brush().Style = TBrushStyle::Clear;
    UINT format = DT_CENTER | DT_VCENTER | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
    if (state_ == TState::Disabled) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        canvas.Font().SetColor(clWhite);
        DrawTextOnCanvas(canvas, Text(), shadow, format);
        canvas.Font().SetColor(clGray);
    } else if (state_ == TState::Pressed || state_ == TState::StayDown) {
        OffsetRect(&r, captionDownOffset_, captionDownOffset_);
    }
    DrawTextOnCanvas(canvas, Text(), r, format);
    canvas.Brush().Style = TBrushStyle::Solid;
    if (focused_ && showFocus_) {
        InflateRect(&r, 2, 2);
        DrawFocusRect(canvas.Handle(), &r);
    }
}

void TQzBmpButton::Paint(HDC dc) {
    if (!Enabled() && !InState(csDesigning)) state_ = TState::Disabled, tracking_ = false;
    else if (state_ == TState::Disabled) state_ = down_ ? TState::StayDown : TState::Up;
    RECT client = ClientRect();
    TBitmap buffer(std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    TCanvas& canvas = buffer.Canvas();
    canvas.Font().Assign(Font());
    canvas.Brush().Color = Color();
    RECT r = client;
    PaintBorder(canvas, r, NewFace() ? 1 : 2);
    TBitmap generated;
    const TBitmap* bitmap = ChosenBitmap(generated);
    TLayout layout = CalcLayout(r, bitmap);
    TColor key = bitmaps_.TransparentColor();
    if (bitmap && !bitmap->Empty()) {
        switch (size_) {
        case TQzButtonSize::bszNeither:
            CopyTransparent(canvas, *bitmap, layout.Bitmap, key, {0, 0, bitmap->Width(), bitmap->Height()});
            break;
        case TQzButtonSize::bszButtonToBitmap:
            StretchTransparent(canvas, *bitmap, r, key, {0, 0, bitmap->Width(), bitmap->Height()});
            break;
        case TQzButtonSize::bszStretchToButton: StretchCopyTransparent(canvas, *bitmap, r, key); break;
        case TQzButtonSize::bszTileToButton: TileTransparent(canvas, *bitmap, r, key); break;
        }
    }
    PaintCaption(canvas, layout.Caption);
    GdiFlush();
    BitBlt(dc, 0, 0, buffer.Width(), buffer.Height(), canvas.Handle(), 0, 0, SRCCOPY);
}

}  // namespace kf
