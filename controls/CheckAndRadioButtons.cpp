#include "controls/CheckAndRadioButtons.h"

#include <algorithm>

#include "controls/Composition.h"
#include "controls/ControlPainting.h"
#include "controls/FrameController.h"
#include "ui/DialogChar.h"
#include "ui/GdiObject.h"
#include "ui/PropertyTables.h"
#include "ui/StreamValue.h"

namespace kf {

namespace {

constexpr TTypeInfo TypeImageList = ClassTypeInfo(L"TCustomImageList", &TImageList::StaticClassInfo);
constexpr TTypeInfo TypeFrameController = ClassTypeInfo(L"TQzFrameController", &TQzFrameController::StaticClassInfo);

// The theme parts of the button class and the offset of each visual state
// in a part's states (normal, hot, pressed, disabled).
constexpr int RadioPart = 2, CheckPart = 3;

int StateOffset(TQzGlyphState state) {
    switch (state) {
    case TQzGlyphState::Hot: return 1;
    case TQzGlyphState::Pressed: return 2;
    case TQzGlyphState::Disabled: return 3;
    default: return 0;
    }
}

void ReplaceColor(TBitmap& bitmap, TColor from, TColor to) {
    GdiFlush();
    auto dib = [](TColor c) {
        uint32_t rgb = ColorToRGB(c);
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    };
    uint32_t key = dib(from), with = dib(to);
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = with;
    }
}

// Older files store "Flat" for hot tracking.
void ReadFlat(TObject& object, const TStreamValue& value) {
    static_cast<TQzCustomButton&>(object).SetHotTrack(value.Type == TValueType::True);
}
constexpr TDefinedProp FlatEntry[] = {{L"Flat", &ReadFlat}};

using G = TQzCustomGlyphButton;
constexpr std::array<TPropInfo, 20> GlyphPropTable = {
    Prop<&G::Alignment, &G::SetAlignment>(L"Alignment", TypeAlignment, 1),
    Prop<&G::AutoSize, &G::SetAutoSize>(L"AutoSize", TypeBoolean, 1),
    ReadOnlyProp<&G::CustomGlyphs>(L"CustomGlyphs", TypeBitmap),
    Prop<&G::CustomGlyphImages, &G::SetCustomGlyphImages>(L"CustomGlyphImages", TypeImageList),
    Prop<&G::DisabledColor, &G::SetDisabledColor>(L"DisabledColor", TypeColor, clBtnFace),
    Prop<&G::FillColor, &G::SetFillColor>(L"FillColor", TypeColor, clWindow),
    Prop<&G::FocusColor, &G::SetFocusColor>(L"FocusColor", TypeColor, clWindow),
    Prop<&G::FrameColor, &G::SetFrameColor>(L"FrameColor", TypeColor, clBtnShadow),
    Prop<&G::FrameController, &G::SetFrameController>(L"FrameController", TypeFrameController),
    Prop<&G::FrameControllerNotifications, &G::SetFrameControllerNotifications>(
        L"FrameControllerNotifications", TypeQzFrameControllerNotifications, 0xFFFF),
    Prop<&G::HotTrackStyle, &G::SetHotTrackStyle>(L"HotTrackStyle", TypeHotTrackStyle, 0),
    Prop<&G::ReadOnly, &G::SetReadOnly>(L"ReadOnly", TypeBoolean, 0),
    Prop<&G::ReadOnlyColor, &G::SetReadOnlyColor>(L"ReadOnlyColor", TypeColor, clInfoBk),
    Prop<&G::ReadOnlyColorOnFocus, &G::SetReadOnlyColorOnFocus>(L"ReadOnlyColorOnFocus", TypeBoolean, 0),
    Prop<&G::TabOnEnter, &G::SetTabOnEnter>(L"TabOnEnter", TypeBoolean, 0),
    Prop<&G::TransparentColor, &G::SetTransparentColor>(L"TransparentColor", TypeColor, 0x00008080),
    Prop<&G::UseCustomGlyphs, &G::SetUseCustomGlyphs>(L"UseCustomGlyphs", TypeBoolean, 0),
    Prop<&G::WinMaskColor, &G::SetWinMaskColor>(L"WinMaskColor", TypeColor, 0x0000FF00),
    Prop<&G::WordWrap, &G::SetWordWrap>(L"WordWrap", TypeBoolean, 0),
    ControlProps::Caption,
};

// TabStop is each class's own (its default differs).
constexpr auto SharedProps = JoinProps(
    JoinProps(CommonControlProps,
              std::array<TPropInfo, 5>{WinControlProps::TabOrder, WinControlProps::DoubleBuffered,
                                       WinControlProps::ParentDoubleBuffered, ControlProps::BiDiMode,
                                       ControlProps::ParentBiDiMode}),
    GlyphPropTable);

using K = TQzCustomCheckBox;
using R = TQzRadioButton;
constexpr auto CheckBoxProps = JoinProps(SharedProps, std::array<TPropInfo, 4>{
    Prop<&K::AllowGrayed, &K::SetAllowGrayed>(L"AllowGrayed", TypeBoolean, 0),
    Prop<&K::State, &K::SetState>(L"State", TypeCheckBoxState, 0),
    Prop<&K::Checked, &K::SetChecked>(L"Checked", TypeBoolean, 0),
    Prop<&TWinControl::TabStop, &TWinControl::SetTabStop>(L"TabStop", TypeBoolean, 1),
});
constexpr auto RadioProps = JoinProps(SharedProps, std::array<TPropInfo, 3>{
    Prop<&R::Checked, &R::SetChecked>(L"Checked", TypeBoolean, 0),
    WinControlProps::TabStop,
    Prop<&R::OnDblClick>(L"OnDblClick", TypeNotifyEvent),
});

}  // namespace

const TClassInfo& TQzCustomGlyphButton::StaticClassInfo() {
    static const TClassInfo info{L"TQzCustomGlyphButton", &TQzCustomButton::StaticClassInfo(), nullptr,
                                 QzButtonProps::List, FlatEntry};
    return info;
}

const TClassInfo& TQzRadioButton::StaticClassInfo() {
    static const TClassInfo info{L"TQzRadioButton", &TQzCustomGlyphButton::StaticClassInfo(), &Construct<R>,
                                 RadioProps};
    return info;
}

const TClassInfo& TQzCustomCheckBox::StaticClassInfo() {
    static const TClassInfo info{L"TQzCustomCheckBox", &TQzCustomGlyphButton::StaticClassInfo()};
    return info;
}

const TClassInfo& TQzCheckBox::StaticClassInfo() {
    static const TClassInfo info{L"TQzCheckBox", &TQzCustomCheckBox::StaticClassInfo(), &Construct<TQzCheckBox>,
                                 CheckBoxProps};
    return info;
}

TQzCustomGlyphButton::TQzCustomGlyphButton(TComponent* owner, int glyphCells)
    : TQzCustomButton(owner), glyphCells_(glyphCells) {
    SetAlignmentVertical(TAlignmentVertical::avTop);
    SetColor(clWindow);
    SetParentColor(true);
    customGlyphs_.OnChange = TNotifyEvent::Bind<&TQzCustomGlyphButton::CustomGlyphsChanged>(this);
}

TQzCustomGlyphButton::~TQzCustomGlyphButton() {
    Destroying();
    if (frameController_) frameController_->Unlink(this);
}

void TQzCustomGlyphButton::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustSize();
}

void TQzCustomGlyphButton::SetWordWrap(bool value) {
    Store(wordWrap_, value);
    AdjustSize();
}

void TQzCustomGlyphButton::SetCustomGlyphs(TBitmap* value) {
    if (value) customGlyphs_.Assign(*value);
}

void TQzCustomGlyphButton::CustomGlyphsChanged(TObject*) { UpdateUseCustomGlyphs(); }

void TQzCustomGlyphButton::SetCustomGlyphImages(TImageList* value) {
    if (customGlyphImages_) customGlyphImages_->RemoveFreeNotification(this);
    customGlyphImages_ = value;
    if (value) value->FreeNotification(this);
    UpdateUseCustomGlyphs();
}

void TQzCustomGlyphButton::UpdateUseCustomGlyphs() {
    TImageList* list = customGlyphImages_;
    bool fromList = list && list->Width() > 0 && list->Height() > 0 && list->Count() > 0;
    SetUseCustomGlyphs(fromList || !customGlyphs_.Empty());
}

void TQzCustomGlyphButton::SetUseCustomGlyphs(bool value) {
    useCustomGlyphs_ = value;
    TImageList* list = customGlyphImages_;
    if (!value) SetGlyphSize(QzGlyphSize, QzGlyphSize);
    else if (list && list->Count() > 0) SetGlyphSize(list->Width(), list->Height());
    else SetGlyphSize(customGlyphs_.Width() / glyphCells_, customGlyphs_.Height());
    if (!InState(csLoading)) AdjustSize();
    Invalidate();
}

void TQzCustomGlyphButton::SetFrameController(TQzFrameController* value) {
    if (frameController_ == value) return;
    if (frameController_) {
        frameController_->Unlink(this);
        frameController_->RemoveFreeNotification(this);
    }
    frameController_ = value;
    if (value) {
        value->FreeNotification(this);
        value->Link(this);
    }
}

void TQzCustomGlyphButton::SetText(const std::wstring& text) {
    TQzCustomButton::SetText(text);
    AdjustSize();
}

void TQzCustomGlyphButton::FontChanged() {
    TQzCustomButton::FontChanged();
    AdjustSize();
}

void TQzCustomGlyphButton::Notification(TComponent* component, TOperation operation) {
    TQzCustomButton::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == customGlyphImages_) SetCustomGlyphImages(nullptr);
    if (component == frameController_) frameController_ = nullptr;
}

std::unique_ptr<TControlActionLink> TQzCustomGlyphButton::CreateActionLink(TBasicAction& action) {
    return std::make_unique<TQzCheckedActionLink>(action, *this);
}

void TQzCustomGlyphButton::ActionChange(TBasicAction& sender, bool checkDefaults) {
    TQzCustomButton::ActionChange(sender, checkDefaults);
    auto* action = dynamic_cast<TAction*>(&sender);
    if (action && !(checkDefaults && Checked())) TakeChecked(action->Checked());
}

void TQzCustomGlyphButton::TakeChecked(bool value) {
    bool disabled = std::exchange(clicksDisabled_, true);
    SetChecked(value);
    clicksDisabled_ = disabled;
}

void TQzCheckedActionLink::SetChecked(bool value) { static_cast<TQzCustomGlyphButton&>(Client()).TakeChecked(value); }

bool TQzCheckedActionLink::Execute() {
    auto* action = dynamic_cast<TAction*>(Action());
    if (!action) return TControlActionLink::Execute();
    return action->ExecuteChecked(static_cast<TQzCustomGlyphButton&>(Client()).Checked());
}

void TQzCustomGlyphButton::ApplyFrameSettings(const TQzFrameController& controller) {
    const TQzFrameSettings& s = controller.Settings();
    if (!s.FrameVisible) return;
    SetHotTrack(true);
    auto wants = [this](int kind) { return (notifications_ >> kind) & 1; };
    if (wants(fcpColor)) fillColor_ = s.Color;
    if (wants(fcpFrameColor)) frameColor_ = s.FrameColor;
    if (wants(fcpFocusColor)) focusColor_ = s.FocusColor;
    if (wants(fcpDisabledColor)) disabledColor_ = s.DisabledColor;
    if (wants(fcpReadOnlyColor)) readOnlyColor_ = s.ReadOnlyColor;
    if (wants(fcpReadOnlyColorOnFocus)) readOnlyColorOnFocus_ = s.ReadOnlyColorOnFocus;
    if (wants(fcpFrameHotTrack))
        hotTrackStyle_ = s.FrameHotTrack ? TQzHotTrackStyle::htsFrame : TQzHotTrackStyle::htsInterior;
    if (wants(fcpFrameHotColor) && hotTrackStyle_ == TQzHotTrackStyle::htsFrame) SetHotTrackColor(s.FrameHotColor);
    Invalidate();
}

void TQzCustomGlyphButton::Loaded() {
    TQzCustomButton::Loaded();
    AdjustSize();
}

void TQzCustomGlyphButton::CreateWnd() {
    TQzCustomButton::CreateWnd();
    AdjustSize();
}

POINT TQzCustomGlyphButton::GlyphPosition() const {
    // Right-to-left reading swaps the sides that Alignment gives.
    int x = UseRightToLeftReading() == (alignment_ == TAlignment::taRightJustify) ? Width() - glyphWidth_ : 0;
    int y = 2;
    if (AlignmentVertical() == TAlignmentVertical::avCenter) y = (Height() - glyphHeight_) / 2;
    else if (AlignmentVertical() == TAlignmentVertical::avBottom) y = Height() - glyphHeight_ - 2;
    return {x, y};
}

void TQzCustomGlyphButton::AdjustSize() {
    if (!HandleAllocated() || InState(csReading | csLoading) || !autoSize_) return;
    RECT r = ClientRect();
    InflateRect(&r, -1, -1);
    r.right = std::max(r.right - glyphWidth_ - 4, r.left + 2);
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    canvas.Font().Assign(Font());
    DrawTextOnCanvas(canvas, Text(), r, DT_CALCRECT | DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0));
    int height = std::max(glyphHeight_ + 2, static_cast<int>(r.bottom - r.top) + 2);
    int width = static_cast<int>(r.right - r.left) + glyphWidth_ + 6;
    bool glyphRight = GlyphPosition().x > 0;
    SetBounds(glyphRight ? Left() + Width() - width : Left(), Top(), width, height);
}

bool TQzCustomGlyphButton::Focused() { return HandleAllocated() && GetFocus() == Handle(); }

TQzGlyphState TQzCustomGlyphButton::VisualState() const {
    if (!Enabled()) return TQzGlyphState::Disabled;
    if (PressedLook()) return TQzGlyphState::Pressed;
    if (MouseOver()) return TQzGlyphState::Hot;
    return TQzGlyphState::Normal;
}

TQzGlyphLook TQzCustomGlyphButton::ArtLook() const {
    TQzGlyphLook look;
    look.State = VisualState();
    auto* self = const_cast<TQzCustomGlyphButton*>(this);
    QzGlyphColors({HotTrackColor(), focusColor_, fillColor_, disabledColor_, readOnlyColor_, frameColor_,
                   HighlightColor(), HotTrackColorType(), hotTrackStyle_, self->Focused(), readOnly_,
                   readOnlyColorOnFocus_},
                  look);
    look.Transparent = Transparent();
    look.KeyColor = transparentColor_;
    look.Background = Transparent() ? transparentColor_ : Color();
    look.FullColor = IsFullColorDisplay();
    return look;
}

bool TQzCustomGlyphButton::DrawCustomGlyph(TBitmap& cell, int index) {
    if (!useCustomGlyphs_) return false;
    if (TImageList* list = customGlyphImages_; list && list->Count() > 0) {
        cell.Canvas().Brush().Color = transparentColor_;
        cell.Canvas().FillRect({0, 0, cell.Width(), cell.Height()});
        list->Draw(cell.Canvas().Handle(), 0, 0, index);
        return true;
    }
    int w = glyphWidth_, h = glyphHeight_;
    BitBlt(cell.Canvas().Handle(), 0, 0, w, h, customGlyphs_.Canvas().Handle(), w * index, 0, SRCCOPY);
    return true;
}

void TQzCustomGlyphButton::DrawGlyph(TCanvas& canvas) {
    POINT at = GlyphPosition();
    int w = glyphWidth_, h = glyphHeight_;
    if (w <= 0 || h <= 0) return;
    RECT cell{0, 0, w, h};
    TBitmap a(w, h), b(w, h);
    bool themes = UseThemes();
    if (Transparent() || themes) {
        BitBlt(b.Canvas().Handle(), 0, 0, w, h, canvas.Handle(), at.x, at.y, SRCCOPY);
        if (!themes || useCustomGlyphs_) {
            DrawGlyphImage(a);
            StretchTransparent(b.Canvas(), a, cell, transparentColor_, cell);
        } else {
            DrawGlyphImage(b);  // the theme draws over the background
        }
    } else {
        DrawGlyphImage(b);
        ReplaceColor(b, transparentColor_, Color());
    }
    if (useCustomGlyphs_) ReplaceColor(b, winMaskColor_, clWindow);
    else if (!themes && Transparent()) DrawTransparentEdge(b);
    BitBlt(canvas.Handle(), at.x, at.y, w, h, b.Canvas().Handle(), 0, 0, SRCCOPY);
}

void TQzCustomGlyphButton::Paint(HDC dc) {
    if (InState(csDestroying)) return;
    RECT client = ClientRect();
    TBitmap buffer(std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    TCanvas& canvas = buffer.Canvas();
    canvas.Font().Assign(Font());
    if (Transparent() || UseThemes()) {
        DrawParentImage(*this, canvas.Handle(), false);
    } else {
        canvas.Brush().Color = Color();
        canvas.FillRect(client);
    }
    DrawGlyph(canvas);
    RECT c = client;
    InflateRect(&c, -1, -1);
    bool glyphRight = GlyphPosition().x > 0;
    if (glyphRight) c.right -= glyphWidth_;
    else c.left += glyphWidth_ + 4;
    DrawCaption(canvas, c, DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (UseRightToLeftReading() ? DT_RIGHT : 0));
    if (!HidesFocus() && Focused() && !Text().empty()) {
        InflateRect(&c, 1, 1);
        DrawDottedFrame(canvas, c, clNone);
    }
    GdiFlush();
    BitBlt(dc, 0, 0, buffer.Width(), buffer.Height(), canvas.Handle(), 0, 0, SRCCOPY);
}

void TQzCustomGlyphButton::RepaintDisplay() {
    if (!HandleAllocated()) return;
    ::InvalidateRect(Handle(), nullptr, FALSE);
    UpdateWindow(Handle());
}

RECT TQzCustomGlyphButton::HotTrackRect() {
    POINT at = GlyphPosition();
    return {at.x, at.y, at.x + glyphWidth_, at.y + glyphHeight_};
}

void TQzCustomGlyphButton::DrawTransparentBackground(HDC dc) {
    if (Transparent()) DrawParentImage(*this, dc, true);
}

LRESULT TQzCustomGlyphButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND && !Transparent()) return 1;  // Paint covers the whole client area
    return TQzCustomButton::WndProc(message, wParam, lParam);
}

void TQzCustomGlyphButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    usingMouse_ = true;
    TQzCustomButton::MouseDown(button, shift, x, y);
}

void TQzCustomGlyphButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TQzCustomButton::MouseUp(button, shift, x, y);
    usingMouse_ = false;
}

void TQzCustomGlyphButton::KeyDown(uint16_t& key, TShiftState shift) {
    if (tabOnEnter_ && key == VK_RETURN) {
        key = 0;
        PostMessageW(Handle(), WM_KEYDOWN, VK_TAB, 0);
        return;
    }
    TQzCustomButton::KeyDown(key, shift);
}

// Radio button.

TQzRadioButton::TQzRadioButton(TComponent* owner) : TQzCustomGlyphButton(owner, 6) { SetTabStop(false); }

template <typename Fn>
void TQzRadioButton::ForSiblings(Fn fn) {
    if (!Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TQzRadioButton*>(Parent()->Controls(i)); other && other != this) fn(*other);
}

void TQzRadioButton::SetChecked(bool value) {
    if (checked_ == value) return;
    checked_ = value;
    SetTabStop(value);
    RepaintDisplay();
    Invalidate();
    if (!value) return;
    ForSiblings([](TQzRadioButton& other) { other.SetChecked(false); });
    if (!ClicksDisabled()) Click();
}

void TQzRadioButton::SetReadOnly(bool value) {
    if (ReadOnly() == value) return;
    TQzCustomGlyphButton::SetReadOnly(value);
    ForSiblings([value](TQzRadioButton& other) { other.SetReadOnly(value); });
}

void TQzRadioButton::ChangeState(bool) {
    if (!checked_ && !ReadOnly()) SetChecked(true);
}

// Its accelerator gives it the focus, which checks it.
LRESULT TQzRadioButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_GETCHECK) return checked_ ? 1 : 0;
    if (message == CM_DIALOGCHAR) {
        if (!IsAccelOf(*this, wParam)) return 0;
        SetFocus(Handle());
        return 1;
    }
    if (message == WM_SETFOCUS && !UsingMouse() && !ReadOnly()) {
        LRESULT result = TQzCustomGlyphButton::WndProc(message, wParam, lParam);
        SetChecked(true);
        return result;
    }
    return TQzCustomGlyphButton::WndProc(message, wParam, lParam);
}

// Down without shift keys reports a click of the focused button again.
void TQzRadioButton::KeyDown(uint16_t& key, TShiftState shift) {
    constexpr TShiftState kShiftKeys = 1u << ssShift | 1u << ssAlt | 1u << ssCtrl;
    if (key == VK_DOWN && (shift & kShiftKeys) == 0 && CanFocus(*this)) {
        key = 0;
        if (!ClicksDisabled()) Click();
        return;
    }
    TQzCustomGlyphButton::KeyDown(key, shift);
}

void TQzRadioButton::DrawGlyphImage(TBitmap& cell) {
    TQzGlyphState state = VisualState();
    bool hotCell = state == TQzGlyphState::Hot && HotTrack() && CustomGlyphImages() && CustomGlyphImages()->Count() > 6;
    int row = state == TQzGlyphState::Hot && !hotCell ? 0 : StateOffset(state);
    static constexpr int CellRow[] = {0, 3, 1, 2};  // normal, hot, pressed, disabled
    if (DrawCustomGlyph(cell, CellRow[row] * 2 + (checked_ ? 1 : 0))) return;
    RECT r{0, 0, cell.Width(), cell.Height()};
    if (UseThemes() &&
        Composition().DrawThemeElement(Handle(), L"BUTTON", RadioPart, 1 + (checked_ ? 4 : 0) + StateOffset(state),
                                       cell.Canvas().Handle(), r))
        return;
    if (HotTrack()) return DrawQzRadioArt(cell.Canvas(), 0, 0, ArtLook(), checked_);
    cell.Canvas().Brush().Color = TransparentColor();
    cell.Canvas().FillRect(r);
    UINT flags = DFCS_BUTTONRADIO | DFCS_TRANSPARENT | (checked_ ? DFCS_CHECKED : 0);
    if (state == TQzGlyphState::Pressed) flags |= DFCS_PUSHED;
    if (state == TQzGlyphState::Disabled) flags |= DFCS_INACTIVE;
    DrawFrameControl(cell.Canvas().Handle(), &r, DFC_BUTTON, flags);
}

void TQzRadioButton::DrawTransparentEdge(TBitmap& cell) { DrawQzRadioEdge(cell.Canvas(), 0, 0, FrameColor()); }

// Check box.

TQzCustomCheckBox::TQzCustomCheckBox(TComponent* owner) : TQzCustomGlyphButton(owner, 9) {}

void TQzCustomCheckBox::SetState(TCheckBoxState value) {
    if (state_ == value) return;
    state_ = value;
    RepaintDisplay();
    Invalidate();
    if (!ClicksDisabled()) Click();
}

void TQzCustomCheckBox::ChangeState(bool fromMouse) {
    if (fromMouse && ReadOnly()) return;
    switch (state_) {
    case TCheckBoxState::cbUnchecked:
        SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
        break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    }
}

LRESULT TQzCustomCheckBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BM_GETCHECK) return static_cast<LRESULT>(state_);
    if (message == CM_DIALOGCHAR) {
        if (!IsAccelOf(*this, wParam)) return 0;
        SetFocus(Handle());
        if (Focused() && !ReadOnly()) ChangeState(false);
        RepaintDisplay();
        return 1;
    }
    if (message == WM_KILLFOCUS) SetPressedLook(false);
    return TQzCustomGlyphButton::WndProc(message, wParam, lParam);
}

void TQzCustomCheckBox::KeyDown(uint16_t& key, TShiftState shift) {
    TQzCustomGlyphButton::KeyDown(key, shift);
    if (ReadOnly() || (key != VK_SPACE && key != VK_ESCAPE)) return;
    keyToggle_ = key == VK_SPACE;
    SetPressedLook(keyToggle_);
    RepaintDisplay();
}

void TQzCustomCheckBox::KeyUp(uint16_t& key, TShiftState shift) {
    TQzCustomGlyphButton::KeyUp(key, shift);
    if (ReadOnly() || key != VK_SPACE) return;
    SetPressedLook(false);
    if (std::exchange(keyToggle_, false)) ChangeState(false);
    RepaintDisplay();
}

void TQzCustomCheckBox::DrawGlyphImage(TBitmap& cell) {
    TQzGlyphState state = VisualState();
    int mark = static_cast<int>(state_);
    bool hotCell = state == TQzGlyphState::Hot && HotTrack() && CustomGlyphImages() && CustomGlyphImages()->Count() > 9;
    static constexpr int CellRow[] = {0, 3, 1, 2};  // normal, hot, pressed, disabled
    int row = state == TQzGlyphState::Hot && !hotCell ? 0 : CellRow[StateOffset(state)];
    if (DrawCustomGlyph(cell, row * 3 + mark)) return;
    RECT r{0, 0, cell.Width(), cell.Height()};
    if (UseThemes() && Composition().DrawThemeElement(Handle(), L"BUTTON", CheckPart, 1 + mark * 4 + StateOffset(state),
                                                      cell.Canvas().Handle(), r))
        return;
    if (HotTrack()) return DrawQzCheckArt(cell.Canvas(), 0, 0, ArtLook(), static_cast<TQzCheckMark>(mark));
    UINT flags = DFCS_BUTTONCHECK;
    if (state_ == TCheckBoxState::cbChecked) flags |= DFCS_CHECKED;
    if (state_ == TCheckBoxState::cbGrayed) flags |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (state == TQzGlyphState::Pressed) flags |= DFCS_PUSHED;
    if (state == TQzGlyphState::Disabled) flags |= DFCS_INACTIVE;
    DrawFrameControl(cell.Canvas().Handle(), &r, DFC_BUTTON, flags);
}

}  // namespace kf
