#include "ui/Buttons.h"

#include "ui/DialogChar.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view CheckBoxStateNames[] = {L"cbUnchecked", L"cbChecked", L"cbGrayed"};
constexpr std::wstring_view LayoutNames[] = {L"blGlyphLeft", L"blGlyphRight", L"blGlyphTop", L"blGlyphBottom"};

}  // namespace

const TTypeInfo TypeCheckBoxState = EnumType(L"TCheckBoxState", CheckBoxStateNames);
const TTypeInfo TypeButtonLayout = EnumType(L"TButtonLayout", LayoutNames);

namespace {

constexpr std::wstring_view KindNames[] = {L"bkCustom", L"bkOK",    L"bkCancel", L"bkHelp",   L"bkYes", L"bkNo",
                                           L"bkClose",  L"bkAbort", L"bkRetry",  L"bkIgnore", L"bkAll"};
constexpr TTypeInfo TypeBitBtnKind = EnumType(L"TBitBtnKind", KindNames);

struct TKindLook {
    const wchar_t* Caption;
    TModalResult Result;
};
// Captions and modal results of the kinds (mrOk = 1 ... mrAll = 8, mrClose 11).
constexpr TKindLook KindLooks[] = {
    {L"", 0},        {L"OK", 1},     {L"Cancel", 2}, {L"&Help", 0},   {L"&Yes", 6},  {L"&No", 7},
    {L"&Close", 11}, {L"Abort", 3},  {L"&Retry", 4}, {L"&Ignore", 5}, {L"&All", 8},
};

template <typename C>
constexpr std::array<TPropInfo, 5> GlyphProps = {
    ReadOnlyProp<&C::GlyphObject>(L"Glyph", TypeBitmap),
    Prop<&C::NumGlyphs, &C::SetNumGlyphs>(L"NumGlyphs", TypeInteger, 1),
    Prop<&C::Layout, &C::SetLayout>(L"Layout", TypeButtonLayout, 0),
    Prop<&C::Spacing, &C::SetSpacing>(L"Spacing", TypeInteger, 4),
    Prop<&C::Margin, &C::SetMargin>(L"Margin", TypeInteger, -1),
};

constexpr TPropInfo WordWrapProp =
    Prop<&TButtonControl::WordWrap, &TButtonControl::SetWordWrap>(L"WordWrap", TypeBoolean, 0);

using B = TButton;
constexpr auto ButtonPropTable = JoinProps(CommonWinControlProps, std::array<TPropInfo, 5>{
    ControlProps::Caption,
    WordWrapProp,
    Prop<&B::Default, &B::SetDefault>(L"Default", TypeBoolean, 0),
    Prop<&B::Cancel, &B::SetCancel>(L"Cancel", TypeBoolean, 0),
    Prop<&B::ModalResult, &B::SetModalResult>(L"ModalResult", TypeModalResult, 0),
});

DWORD TextSideStyle(TAlignment alignment) { return alignment == TAlignment::taLeftJustify ? BS_LEFTTEXT : 0; }

}  // namespace

void TGlyph::Draw(TCanvas& canvas, RECT r, const std::wstring& caption, int index) const {
    int gw = Bitmap.Empty() ? 0 : Bitmap.Width() / NumGlyphs, gh = Bitmap.Empty() ? 0 : Bitmap.Height();
    RECT textRect{0, 0, r.right - r.left, 0};
    canvas.DrawText(caption, textRect, DT_CALCRECT | DT_SINGLELINE);
    int tw = caption.empty() ? 0 : textRect.right, th = textRect.bottom;
    bool horizontal = Layout == TButtonLayout::blGlyphLeft || Layout == TButtonLayout::blGlyphRight;
    int gap = gw && tw ? Spacing : 0;
    int total = horizontal ? gw + gap + tw : gh + gap + th;
    int room = horizontal ? r.right - r.left : r.bottom - r.top;
    int start = (horizontal ? r.left : r.top) + (Margin >= 0 ? Margin : (room - total) / 2);
    bool glyphFirst = Layout == TButtonLayout::blGlyphLeft || Layout == TButtonLayout::blGlyphTop;
    int glyphAt = glyphFirst ? start : start + total - (horizontal ? gw : gh);
    int textAt = glyphFirst ? start + total - (horizontal ? tw : th) : start;
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    RECT glyphRect = horizontal ? RECT{glyphAt, cy - gh / 2, glyphAt + gw, cy - gh / 2 + gh}
                                : RECT{cx - gw / 2, glyphAt, cx - gw / 2 + gw, glyphAt + gh};
    if (gw) Bitmap.DrawPart(canvas, glyphRect, {index * gw, 0, (index + 1) * gw, gh});
    RECT text = horizontal ? RECT{textAt, cy - th / 2, textAt + tw, cy - th / 2 + th}
                           : RECT{cx - tw / 2, textAt, cx - tw / 2 + tw, textAt + th};
    canvas.DrawText(caption, text, DT_SINGLELINE);
}

const TClassInfo& TButtonControl::StaticClassInfo() {
    static const TClassInfo info{L"TButtonControl", &TWinControl::StaticClassInfo()};
    return info;
}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButtonControl::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.UseSystemClass(L"BUTTON");
    if (wordWrap_) params.Style |= BS_MULTILINE;
}

void TButtonControl::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    RecreateWnd();
}

// Its accelerator presses it as a click would: a push button acts, a box
// turns, a radio button is chosen.
LRESULT TButtonControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND) {
        if (HIWORD(wParam) == BN_CLICKED) Clicked();
        return 0;
    }
    if (message == CM_DIALOGCHAR) {
        if (!IsAccelOf(*this, wParam)) return 0;
        SendMessageW(Handle(), BM_CLICK, 0, 0);
        return 1;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

const TClassInfo& TButton::StaticClassInfo() {
    static const TClassInfo info{L"TButton", &TButtonControl::StaticClassInfo(), &Construct<TButton>, ButtonPropTable};
    return info;
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click() {
    if (TCustomForm* form = modalResult_ ? GetParentForm(this) : nullptr) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

const TClassInfo& TCheckBox::StaticClassInfo() {
    using C = TCheckBox;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 6>{
        ControlProps::Caption,
        WordWrapProp,
        Prop<&C::Checked, &C::SetChecked>(L"Checked", TypeBoolean, 0),
        Prop<&C::State, &C::SetState>(L"State", TypeCheckBoxState, 0),
        Prop<&C::AllowGrayed, &C::SetAllowGrayed>(L"AllowGrayed", TypeBoolean, 0),
        Prop<&C::Alignment, &C::SetAlignment>(L"Alignment", TypeAlignment, 1),
    });
    static const TClassInfo info{L"TCheckBox", &TButtonControl::StaticClassInfo(), &Construct<TCheckBox>, props};
    return info;
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.Style |= (allowGrayed_ ? BS_3STATE : BS_CHECKBOX) | TextSideStyle(alignment_);
}

void TCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

TCheckBoxState TCheckBox::State() const { return state_; }

void TCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, static_cast<WPARAM>(state), 0);
    if (!InState(csLoading)) Click();
}

void TCheckBox::Clicked() {
    switch (state_) {
    case TCheckBoxState::cbUnchecked: SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked); break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    }
}

void TCheckBox::SetAllowGrayed(bool allow) {
    allowGrayed_ = allow;
    RecreateWnd();
}

void TCheckBox::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    RecreateWnd();
}

const TClassInfo& TRadioButton::StaticClassInfo() {
    using R = TRadioButton;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 4>{
        ControlProps::Caption,
        WordWrapProp,
        Prop<&R::Checked, &R::SetChecked>(L"Checked", TypeBoolean, 0),
        Prop<&R::Alignment, &R::SetAlignment>(L"Alignment", TypeAlignment, 1),
    });
    static const TClassInfo info{L"TRadioButton", &TButtonControl::StaticClassInfo(), &Construct<TRadioButton>, props};
    return info;
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.Style |= BS_RADIOBUTTON | TextSideStyle(alignment_);
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TRadioButton::Checked() const { return checked_; }

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!checked) return;
    if (Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); other && other != this)
                other->SetChecked(false);
    if (!InState(csLoading)) Click();
}

void TRadioButton::Clicked() { SetChecked(true); }

void TRadioButton::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    RecreateWnd();
}

const TClassInfo& TBitBtn::StaticClassInfo() {
    static constexpr auto props = JoinProps(GlyphProps<TGlyphButton<TButton>>, std::array<TPropInfo, 1>{
        Prop<&TBitBtn::Kind, &TBitBtn::SetKind>(L"Kind", TypeBitBtnKind, 0),
    });
    static const TClassInfo info{L"TBitBtn", &TButton::StaticClassInfo(), &Construct<TBitBtn>, props};
    return info;
}

TBitBtn::TBitBtn(TComponent* owner) : TGlyphButton<TButton>(owner) {
    glyph_.Bitmap.OnChange = TNotifyEvent::Bind<&TBitBtn::GlyphChanged>(this);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    if (kind == TBitBtnKind::bkCustom) return;
    const TKindLook& look = KindLooks[static_cast<int>(kind)];
    if (!InState(csReading) || Text().empty()) SetText(look.Caption);
    SetModalResult(look.Result);
}

void TBitBtn::CreateParams(TCreateParams& params) {
    TButton::CreateParams(params);
    params.Style = (params.Style & ~(BS_DEFPUSHBUTTON | BS_PUSHBUTTON)) | BS_OWNERDRAW;
}

LRESULT TBitBtn::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_BASE + WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    // Drawn by itself, it answers as the push button it is: whether it is
    // the default one (the system's owner-drawn button says neither).
    if (message == WM_GETDLGCODE) return DLGC_BUTTON | (Default() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    return TButton::WndProc(message, wParam, lParam);
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
    TCanvas canvas(item.hDC);
    RECT r = item.rcItem;
    bool down = (item.itemState & ODS_SELECTED) != 0;
    UINT edge = down ? EDGE_SUNKEN : EDGE_RAISED;
    canvas.Brush().Color = Color();
    canvas.FillRect(r);
    DrawEdge(item.hDC, &r, edge, BF_RECT | BF_ADJUST);
    if (Default() && !down) FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (down) OffsetRect(&r, 1, 1);
    canvas.Font().Assign(Font());
    if (!Enabled()) canvas.Font().SetColor(SystemColor(COLOR_GRAYTEXT));
    int index = !Enabled() && glyph_.NumGlyphs > 1 ? 1 : down && glyph_.NumGlyphs > 2 ? 2 : 0;
    glyph_.Draw(canvas, r, Text(), index);
    if (item.itemState & ODS_FOCUS) {
        InflateRect(&r, -2, -2);
        DrawFocusRect(item.hDC, &r);
    }
}

const TClassInfo& TSpeedButton::StaticClassInfo() {
    using S = TSpeedButton;
    static constexpr auto own = JoinProps(CommonControlProps, std::array<TPropInfo, 5>{
        ControlProps::Caption,
        Prop<&S::Down, &S::SetDown>(L"Down", TypeBoolean, 0),
        Prop<&S::GroupIndex, &S::SetGroupIndex>(L"GroupIndex", TypeInteger, 0),
        Prop<&S::AllowAllUp, &S::SetAllowAllUp>(L"AllowAllUp", TypeBoolean, 0),
        Prop<&S::Flat, &S::SetFlat>(L"Flat", TypeBoolean, 0),
    });
    static constexpr auto props = JoinProps(own, GlyphProps<TGlyphButton<TGraphicControl>>);
    static const TClassInfo info{L"TSpeedButton", &TGraphicControl::StaticClassInfo(), &Construct<TSpeedButton>, props};
    return info;
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGlyphButton<TGraphicControl>(owner) {
    SetBounds(0, 0, 23, 22);
    glyph_.Bitmap.OnChange = TNotifyEvent::Bind<&TSpeedButton::GlyphChanged>(this);
}

void TSpeedButton::SetDown(bool down) {
    if (down == down_) return;
    if (!down && groupIndex_ && !allowAllUp_ && !InState(csLoading)) return;  // one of the group stays down
    down_ = down;
    if (down && groupIndex_ && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                other && other != this && other->groupIndex_ == groupIndex_)
                other->down_ = false, other->Invalidate();
    Invalidate();
}

void TSpeedButton::SetFlat(bool flat) {
    flat_ = flat;
    Invalidate();
}

void TSpeedButton::Paint(TCanvas& canvas) {
    RECT r = ClientRect();
    bool sunken = down_ || pressed_;
    canvas.Brush().Color = Color();
    canvas.FillRect(r);
    if (!flat_ || sunken) DrawEdge(canvas.Handle(), &r, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    if (sunken) OffsetRect(&r, 1, 1);
    if (!Enabled()) canvas.Font().SetColor(SystemColor(COLOR_GRAYTEXT));
    int index = !Enabled() && glyph_.NumGlyphs > 1 ? 1 : sunken && glyph_.NumGlyphs > 2 ? 2 : 0;
    if (down_ && glyph_.NumGlyphs > 3) index = 3;
    glyph_.Draw(canvas, r, Text(), index);
}

void TSpeedButton::MouseDown(TMouseButton button, int x, int y) {
    if (button == TMouseButton::mbLeft) pressed_ = true, Repaint();
    TGraphicControl::MouseDown(button, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, int x, int y) {
    bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (button == TMouseButton::mbLeft) {
        pressed_ = false;
        if (inside && groupIndex_) SetDown(!down_ || !allowAllUp_ ? true : false);
        Repaint();
    }
    TGraphicControl::MouseUp(button, x, y);
}

}  // namespace kf
