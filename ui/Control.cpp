#include "ui/Control.h"

#include "ui/Actions.h"
#include "ui/DragSource.h"
#include "ui/KeptProps.h"
#include "ui/UiError.h"
#include "ui/WinControl.h"

namespace kf {

namespace {

constexpr std::wstring_view AlignNames[] = {L"alNone", L"alTop", L"alBottom", L"alLeft", L"alRight", L"alClient",
                                            L"alCustom"};
constexpr std::wstring_view AnchorNames[] = {L"akLeft", L"akTop", L"akRight", L"akBottom"};
constexpr TTypeInfo TypeAnchorKind = EnumType(L"TAnchorKind", AnchorNames);

}  // namespace

const TTypeInfo TypeAlign = EnumType(L"TAlign", AlignNames);
const TTypeInfo TypeAnchors = SetType(L"TAnchors", TypeAnchorKind);

TShiftState KeyboardShiftState() {
    TShiftState state = 0;
    if (GetKeyState(VK_SHIFT) < 0) state |= 1u << ssShift;
    if (GetKeyState(VK_MENU) < 0) state |= 1u << ssAlt;
    if (GetKeyState(VK_CONTROL) < 0) state |= 1u << ssCtrl;
    return state;
}

TShortCut ShortCutOf(uint16_t key, TShiftState shift) {
    auto with = [&](TShiftStateBit bit, TShortCut modifier) { return (shift & (1u << bit)) ? modifier : 0; };
    return static_cast<TShortCut>(key | with(ssShift, scShift) | with(ssCtrl, scCtrl) | with(ssAlt, scAlt));
}

const TClassInfo& TSizeConstraints::StaticClassInfo() {
    using C = TSizeConstraints;
    static constexpr TPropInfo props[] = {
        Prop<&C::MaxHeight>(L"MaxHeight", TypeInteger, 0),
        Prop<&C::MaxWidth>(L"MaxWidth", TypeInteger, 0),
        Prop<&C::MinHeight>(L"MinHeight", TypeInteger, 0),
        Prop<&C::MinWidth>(L"MinWidth", TypeInteger, 0),
    };
    static const TClassInfo info{L"TSizeConstraints", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

// Every control publishes its bounds, cursor and hint, how it drags and
// docks, its action, and what form files carry that this layer keeps: size
// limits and a help context.
const TClassInfo& TControl::StaticClassInfo() {
    static const TPropInfo props[] = {
        ControlProps::Left,        ControlProps::Top,        ControlProps::Width,       ControlProps::Height,
        ControlProps::Cursor,      ControlProps::Hint,       ControlProps::DragMode,    ControlProps::DragKind,
        ControlProps::DragCursor,  ControlProps::OnDragOver, ControlProps::OnDragDrop,  ControlProps::OnStartDrag,
        ControlProps::OnEndDrag,   ControlProps::OnStartDock, ControlProps::OnEndDock,  ControlProps::Constraints,
        KeptProp<L"HelpContext", TypeInteger>(), Prop<&TControl::Action, &TControl::SetAction>(L"Action", TypeBasicAction),
        KeptProp<L"OnContextPopup", TypeContextPopupEvent>(), KeptProp<L"OnMouseActivate", TypeMouseActivateEvent>(),
    };
    static const TClassInfo info{L"TControl", &TComponent::StaticClassInfo(), nullptr, props};
    return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
    font_.OnChange = TNotifyEvent::Bind<&TControl::OnFontChange>(this);
}

TControl::~TControl() {
    Destroying();
    actionLink_.reset();
    ForgetDragControl(*this);
    font_.OnChange = {};
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation(L"A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
    TakeParentLook();
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* winControl = dynamic_cast<TWinControl*>(parent)) SetParent(winControl);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (parent_ && visible_) parent_->InvalidateRect(BoundsRect());
    SetBoundsFields(left, top, width, height);
    Invalidate();
}

void TControl::SetBoundsFields(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::SetText(const std::wstring& text) {
    if (text == text_) return;
    text_ = text;
    Invalidate();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (parent_) parent_->InvalidateRect(BoundsRect());
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Invalidate();
}

void TControl::SetColor(TColor color) {
    if (!takingParentLook_) parentColor_ = false;
    if (color == color_) return;
    color_ = color;
    ColorChanged();
}

void TControl::OnFontChange(TObject*) {
    if (!takingParentLook_) parentFont_ = false;
    FontChanged();
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_) parent_->AlignControls();
}

void TControl::SetParentFont(bool parentFont) {
    parentFont_ = parentFont;
    if (parentFont) TakeParentLook();
}

void TControl::SetParentColor(bool parentColor) {
    parentColor_ = parentColor;
    if (parentColor) TakeParentLook();
}

TBiDiMode TControl::BiDiMode() const {
    return parentBiDiMode_ && parent_ ? static_cast<const TControl*>(parent_)->BiDiMode() : biDiMode_;
}

void TControl::SetBiDiMode(TBiDiMode mode) {
    biDiMode_ = mode;
    parentBiDiMode_ = false;
    Invalidate();
}

void TControl::SetParentBiDiMode(bool follow) {
    parentBiDiMode_ = follow;
    Invalidate();
}

void TControl::TakeParentLook() {
    if (!parent_) return;
    takingParentLook_ = true;
    if (parentFont_) font_.Assign(parent_->Font());
    if (parentColor_ && color_ != parent_->Color()) {
        color_ = parent_->Color();
        ColorChanged();
    }
    takingParentLook_ = false;
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    if (actionLink_ && !actionLink_->Action()) actionLink_.reset();  // the action went
}

// Called before the action stores Value: the client follows while it shows
// the action's value.
void TControlActionLink::SetCaption(const std::wstring& value) {
    if (client_.Text() == Linked().Caption()) client_.SetText(value);
}

void TControlActionLink::SetHint(const std::wstring& value) {
    if (client_.Hint() == Linked().Hint()) client_.SetHint(value);
}

void TControlActionLink::SetEnabled(bool value) {
    if (client_.Enabled() == Linked().Enabled()) client_.SetEnabled(value);
}

void TControlActionLink::SetVisible(bool value) {
    if (client_.Visible() == Linked().Visible()) client_.SetVisible(value);
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink(TBasicAction& action) {
    return std::make_unique<TControlActionLink>(action, *this);
}

void TControl::SetAction(TBasicAction* action) {
    if (action == Action()) return;
    actionLink_.reset();
    if (!action) return;
    actionLink_ = CreateActionLink(*action);
    action->FreeNotification(this);
    ActionChange(*action, action->InState(csLoading));
}

void TControl::ActionChange(TBasicAction& sender, bool checkDefaults) {
    auto* action = dynamic_cast<TAction*>(&sender);
    if (!action) return;
    if (!checkDefaults || Text().empty() || Text() == Name()) SetText(action->Caption());
    if (!checkDefaults || Hint().empty()) SetHint(action->Hint());
    if (!checkDefaults || Enabled()) SetEnabled(action->Enabled());
    if (!checkDefaults || Visible()) SetVisible(action->Visible());
}

// The action runs first, so that the control's own handler sees what it did
// (the state an AutoCheck action took). A designed form runs no action.
void TControl::Click() {
    TBasicAction* action = Action();
    bool ownHandler = !action || OnClick.Method != action->OnExecute.Method;
    if (action && !InState(csDesigning)) actionLink_->Execute();
    if (ownHandler) OnClick(this);
}

void TControl::BeginDrag(bool immediate, int threshold) { kf::BeginDrag(*this, immediate, threshold); }
bool TControl::Dragging() const { return DragSourceIs(*this); }
void TControl::EndDrag(bool drop) {
    if (Dragging()) EndCurrentDrag(drop);
}

void TControl::Invalidate() {
    if (parent_ && visible_) parent_->InvalidateRect(BoundsRect());
}

}  // namespace kf
