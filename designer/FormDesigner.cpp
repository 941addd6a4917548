#include "designer/FormDesigner.h"

#include <algorithm>
#include <functional>

#include <commctrl.h>

#include "designer/AlignmentPalette.h"
#include "designer/ComponentContainer.h"
#include "designer/DesignerHint.h"
#include "designer/GrabHandles.h"
#include "ui/Application.h"
#include "ui/Colors.h"
#include "ui/GdiObject.h"
#include "ui/Timer.h"

namespace kf {

namespace {

constexpr std::wstring_view MessageProcessorNames[] = {L"mpEvent", L"mpHook"};
constexpr TTypeInfo TypeMessageProcessor = EnumType(L"TMessageProcessor", MessageProcessorNames);
constexpr std::wstring_view ProtectModeNames[] = {L"pmUnselect", L"pmLockKeyboard"};
constexpr TTypeInfo TypeProtectMode = EnumType(L"TProtectMode", ProtectModeNames);
constexpr std::wstring_view GrabModeNames[] = {L"gmMiddle", L"gmInside", L"gmOutside"};
constexpr TTypeInfo TypeGrabMode = EnumType(L"TGrabMode", GrabModeNames);
constexpr std::wstring_view MoveLimitModeNames[] = {L"lmCursor", L"lmControls"};
constexpr TTypeInfo TypeMoveLimitMode = EnumType(L"TMoveLimitMode", MoveLimitModeNames);
constexpr std::wstring_view PaletteOptionNames[] = {L"apAutoShow", L"apStayOnTop", L"apShowHints", L"apFlatButtons"};
constexpr TTypeInfo TypePaletteOption = EnumType(L"TAlignmentPaletteOption", PaletteOptionNames);
constexpr TTypeInfo TypePaletteOptions = SetType(L"TAlignmentPaletteOptions", TypePaletteOption);
constexpr std::wstring_view ChildrenModeNames[] = {L"cmNone", L"cmNormal", L"cmRecurse"};
constexpr TTypeInfo TypeChildrenMode = EnumType(L"TChildrenMode", ChildrenModeNames);
constexpr std::wstring_view LinePositionNames[] = {L"lpLeft", L"lpTop", L"lpRight", L"lpBottom"};
constexpr TTypeInfo TypeLinePosition = EnumType(L"TLinePosition", LinePositionNames);
constexpr TTypeInfo TypeLinePositions = SetType(L"TLinePositions", TypeLinePosition);
constexpr TTypeInfo TypeStringList = ClassTypeInfo(L"TStringList", &TStringList::StaticClassInfo);

// The designers that are active and what routes messages to them while
// there are any (GUI thread only): for mpHook designers the thread's message
// hook, for mpEvent designers the application's message handler, which
// then calls the handler it replaced; the application's idle handler for
// all of them.
struct ActiveDesignerState {
    std::vector<TCustomFormDesigner*> Designers;
    HHOOK Hook = nullptr;
    bool EventRoad = false, IdleRoad = false;
    std::function<void(MSG&, bool&)> PreviousMessageHandler;
    std::function<void()> PreviousIdleHandler;
};

ActiveDesignerState& ActiveDesigners() {
    static ActiveDesignerState state;
    return state;
}

// Hands Msg to the active designers of one road in turn, until one
// swallows it (it becomes the null message). An earlier designer's handler
// may deactivate or destroy a later one: only those still active are called.
void RouteToDesigners(MSG& msg, TMessageProcessor road) {
    const std::vector<TCustomFormDesigner*>& active = ActiveDesigners().Designers;
    for (TCustomFormDesigner* designer : std::vector(active)) {
        if (msg.message == WM_NULL) break;
        if (std::find(active.begin(), active.end(), designer) == active.end() ||
            designer->MessageProcessor() != road)
            continue;
        try {
            if (designer->RouteMessage(msg)) msg.message = WM_NULL;
        } catch (...) {
            msg.message = WM_NULL;
            Application().HandleException();
        }
    }
}

LRESULT CALLBACK RouteHookedMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE)
        RouteToDesigners(*reinterpret_cast<MSG*>(lParam), TMessageProcessor::mpHook);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void RouteApplicationMessage(MSG& msg, bool& handled) {
    MSG copy = msg;
    RouteToDesigners(copy, TMessageProcessor::mpEvent);
    msg = copy;
    if (msg.message == WM_NULL) handled = true;
    if (auto& previous = ActiveDesigners().PreviousMessageHandler) previous(msg, handled);
}

void DesignersIdle() {
    const std::vector<TCustomFormDesigner*>& active = ActiveDesigners().Designers;
    for (TCustomFormDesigner* designer : std::vector(active))
        if (std::find(active.begin(), active.end(), designer) != active.end()) designer->DesignerIdle();
    if (auto& previous = ActiveDesigners().PreviousIdleHandler) previous();
}

bool IsButtonRelease(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP || message == WM_NCRBUTTONUP;
}

}  // namespace

const TClassInfo& TCustomFormDesigner::StaticClassInfo() {
    static const TClassInfo info{L"TCustomFormDesigner", &TComponent::StaticClassInfo()};
    return info;
}

const TClassInfo& TFormDesigner::StaticClassInfo() {
    using D = TCustomFormDesigner;
    static const TPropInfo props[] = {
        Prop<&D::ClearBeforeLoad, &D::SetClearBeforeLoad>(L"ClearBeforeLoad", TypeBoolean, 1),
        Prop<&D::ShowNonVisual, &D::SetShowNonVisual>(L"ShowNonVisual", TypeBoolean, 1),
        Prop<&D::ShowComponentCaptions, &D::SetShowComponentCaptions>(L"ShowComponentCaptions", TypeBoolean, 0),
        Prop<&D::MessageProcessor, &D::SetMessageProcessor>(L"MessageProcessor", TypeMessageProcessor, 0),
        ReadOnlyProp<&D::RuleNames<&D::Locked>>(L"LockedControls", TypeStringList),
        ReadOnlyProp<&D::RuleNames<&D::Protected>>(L"ProtectedControls", TypeStringList),
        ReadOnlyProp<&D::RuleNames<&D::Transparent>>(L"TransparentControls", TypeStringList),
        Prop<&D::RuleInverse<&D::Locked>, &D::SetRuleInverse<&D::Locked>>(L"LockedInverse", TypeBoolean, 0),
        Prop<&D::RuleInverse<&D::Protected>, &D::SetRuleInverse<&D::Protected>>(L"ProtectedInverse", TypeBoolean, 0),
        Prop<&D::RuleInverse<&D::Transparent>, &D::SetRuleInverse<&D::Transparent>>(L"TransparentInverse", TypeBoolean, 0),
        Prop<&D::RuleChildren<&D::Locked>, &D::SetRuleChildren<&D::Locked>>(L"LockChildren", TypeChildrenMode, 0),
        Prop<&D::RuleChildren<&D::Protected>, &D::SetRuleChildren<&D::Protected>>(L"ProtectChildren", TypeChildrenMode, 0),
        Prop<&D::RuleChildren<&D::Transparent>, &D::SetRuleChildren<&D::Transparent>>(L"TransparentChildren", TypeChildrenMode, 0),
        Prop<&D::ProtectMode, &D::SetProtectMode>(L"ProtectMode", TypeProtectMode, 0),
        Prop<&D::PopupMenu, &D::SetPopupMenu>(L"PopupMenu", TypePopupMenu),
        Prop<&D::DesignerColor>(L"DesignerColor", TypeColor, clNone),
        Prop<&D::GridColor>(L"GridColor", TypeColor, clNone),
        Prop<&D::GridStep, &D::SetGridStep>(L"GridStep", TypeInteger, 8),
        Prop<&D::SnapToGrid>(L"SnapToGrid", TypeBoolean, 0),
        Prop<&D::SnapToGridKey>(L"SnapToGridKey", TypeBoolean, 0),
        Prop<&D::DisplayGrid, &D::SetDisplayGrid>(L"DisplayGrid", TypeBoolean, 0),
        Prop<&D::ShowMoveSizeHint, &D::SetShowMoveSizeHint>(L"ShowMoveSizeHint", TypeBoolean, 1),
        Prop<&D::ShowComponentHint, &D::SetShowComponentHint>(L"ShowComponentHint", TypeBoolean, 0),
        Prop<&D::GrabSize, &D::SetGrabSize>(L"GrabSize", TypeInteger, 5),
        Prop<&D::GrabMode, &D::SetGrabMode>(L"GrabMode", TypeGrabMode, 0),
        ReadOnlyProp<&D::GlyphObject<0>>(L"NormalGrabGlyph", TypeBitmap),
        ReadOnlyProp<&D::GlyphObject<1>>(L"MultiGrabGlyph", TypeBitmap),
        ReadOnlyProp<&D::GlyphObject<2>>(L"LockedGrabGlyph", TypeBitmap),
        Prop<&D::UseGrabGlyphs, &D::SetUseGrabGlyphs>(L"UseGrabGlyphs", TypeBoolean, 0),
        Prop<&D::GrabsTransparentColor, &D::SetGrabsTransparentColor>(L"GrabsTransparentColor", TypeColor, clBlack),
        Prop<&D::AlignmentPalette, &D::SetAlignmentPalette>(L"AlignmentPalette", TypePaletteOptions, 6),
        Prop<&D::NormalGrabBorder>(L"NormalGrabBorder", TypeColor, clBlack),
        Prop<&D::NormalGrabFill>(L"NormalGrabFill", TypeColor, clBlack),
        Prop<&D::MultiGrabBorder>(L"MultiGrabBorder", TypeColor, clGray),
        Prop<&D::MultiGrabFill>(L"MultiGrabFill", TypeColor, clGray),
        Prop<&D::LockedGrabBorder>(L"LockedGrabBorder", TypeColor, clBlack),
        Prop<&D::LockedGrabFill>(L"LockedGrabFill", TypeColor, clGray),
        Prop<&D::KeySelect>(L"KeySelect", TypeBoolean, 1),
        Prop<&D::KeyMove>(L"KeyMove", TypeBoolean, 1),
        Prop<&D::MultiSelect>(L"MultiSelect", TypeBoolean, 1),
        Prop<&D::DesignControl, &D::SetDesignControl>(L"DesignControl", TypeWinControl),
        Prop<&D::EnableAxisDrag>(L"EnableAxisDrag", TypeBoolean, 0),
        Prop<&D::DirectMove>(L"DirectMove", TypeBoolean, 0),
        Prop<&D::MoveLimitMode>(L"MoveLimitMode", TypeMoveLimitMode, 0),
        Prop<&D::AlignmentEntireForm>(L"AlignmentEntireForm", TypeBoolean, 0),
        Prop<&D::AlignmentLines>(L"AlignmentLines", TypeLinePositions, 0),
        Prop<&D::AlignmentColorLeft>(L"AlignmentColorLeft", TypeColor, clGray),
        Prop<&D::AlignmentColorTop>(L"AlignmentColorTop", TypeColor, clGray),
        Prop<&D::AlignmentColorRight>(L"AlignmentColorRight", TypeColor, clGray),
        Prop<&D::AlignmentColorBottom>(L"AlignmentColorBottom", TypeColor, clGray),
        Prop<&D::AlignmentLineWidth>(L"AlignmentLineWidth", TypeInteger, 1),
        Prop<&D::OnMoveSizeControl>(L"OnMoveSizeControl", TypeControlNotifyEvent),
        Prop<&D::OnChange>(L"OnChange", TypeNotifyEvent),
        Prop<&D::OnSelectControl>(L"OnSelectControl", TypeControlNotifyEvent),
        Prop<&D::OnSelectionChange>(L"OnSelectionChange", TypeNotifyEvent),
        Prop<&D::OnControlDblClick>(L"OnControlDblClick", TypeControlNotifyEvent),
        Prop<&D::OnAddControl>(L"OnAddControl", TypeControlNotifyEvent),
        Prop<&D::OnDeleteControl>(L"OnDeleteControl", TypeControlNotifyEvent),
        Prop<&D::OnActivate>(L"OnActivate", TypeNotifyEvent),
        Prop<&D::OnDeactivate>(L"OnDeactivate", TypeNotifyEvent),
        Prop<&D::OnKeyDown>(L"OnKeyDown", TypeKeyEvent),
        Prop<&D::OnKeyUp>(L"OnKeyUp", TypeKeyEvent),
        Prop<&D::OnMoveLimit>(L"OnMoveLimit", TypeMoveLimitEvent),
        Prop<&D::OnEndSelecting>(L"OnEndSelecting", TypeRectEvent),
        Prop<&D::OnShowAlignmentPalette>(L"OnShowAlignmentPalette", TypeFormEvent),
        Prop<&D::OnSizeLimit>(L"OnSizeLimit", TypeSizeLimitEvent),
        Prop<&D::OnReadError>(L"OnReadError", TypeReaderError),
        Prop<&D::OnCustomizeGrabs>(L"OnCustomizeGrabs", TypeCustomizeGrabsEvent),
        Prop<&D::OnEditBehaviour>(L"OnEditBehaviour", TypeComponentBehaviourEvent),
        Prop<&D::OnValidateSelection>(L"OnValidateSelection", TypeValidateSelectionEvent),
        Prop<&D::OnComponentHint>(L"OnComponentHint", TypeComponentTextEvent),
        Prop<&D::OnComponentCaption>(L"OnComponentCaption", TypeComponentTextEvent),
        Prop<&D::OnComponentBitmap>(L"OnComponentBitmap", TypeComponentBitmapEvent),
        Prop<&D::OnComponentEditable>(L"OnComponentEditable", TypeComponentEditableEvent),
        Prop<&D::OnContextPopup>(L"OnContextPopup", TypeComponentPopupEvent),
        Prop<&D::OnMessage>(L"OnMessage", TypeDesignerMessageEvent),
    };
    static const TClassInfo info{L"TFormDesigner", &TCustomFormDesigner::StaticClassInfo(),
                                 &Construct<TFormDesigner>, props};
    return info;
}

TCustomFormDesigner::TCustomFormDesigner(TComponent* owner) : TComponent(owner) {
    for (TControlRule* rule : {&Locked, &Protected})
        rule->Names.OnChange = TNotifyEvent::Bind<&TCustomFormDesigner::RuleListChanged>(this);
    palette_ = new TfrmAlignmentPalette(this);
    for (TBitmap& glyph : glyphs_) glyph.OnChange = TNotifyEvent::Bind<&TCustomFormDesigner::GlyphChanged>(this);
    hint_ = new TDesignerHintWindow(this);
    hintTimer_ = new TTimer(this);
    hintTimer_->SetEnabled(false);
    hintTimer_->OnTimer = TNotifyEvent::Bind<&TCustomFormDesigner::HintTimerTick>(this);
}

TCustomFormDesigner::~TCustomFormDesigner() {
    Destroying();
    Deactivate();
}

TCustomForm* TCustomFormDesigner::DesignedForm() const {
    return designedForm_ ? designedForm_ : dynamic_cast<TCustomForm*>(Owner());
}

void TCustomFormDesigner::SetDesignedForm(TCustomForm* form) {
    if (form == designedForm_) return;
    bool wasActive = active_;
    SetActive(false);
    Unlink(std::exchange(designedForm_, form));
    if (form) form->FreeNotification(this);
    SetActive(wasActive && DesignedForm());
}

TControl* TCustomFormDesigner::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) throw EFormDesigner(L"Index of Controls array is out or range.");
    return selection_[static_cast<size_t>(index)];
}

void TCustomFormDesigner::SetMessageProcessor(TMessageProcessor processor) {
    if (processor == messageProcessor_) return;
    if (active_) throw EFormDesigner(L"Cannot change message processor when TFormDesigner is active");
    messageProcessor_ = processor;
}

void TCustomFormDesigner::SetGridStep(int step) {
    gridStep_ = std::clamp(step, 2, 128);
    SetDisplayGrid(displayGrid_);
}

void TCustomFormDesigner::SetGrabSize(int size) {
    grabSize_ = std::clamp(size, 3, 32);
    UpdateSelectionView();
}

void TCustomFormDesigner::SetGrabMode(TGrabMode mode) {
    grabMode_ = mode;
    UpdateSelectionView();
}

void TCustomFormDesigner::SetUseGrabGlyphs(bool use) {
    useGrabGlyphs_ = use;
    GlyphChanged(nullptr);
}

void TCustomFormDesigner::SetGrabsTransparentColor(TColor color) {
    grabsTransparentColor_ = color;
    GlyphChanged(nullptr);
}

void TCustomFormDesigner::GlyphChanged(TObject*) {
    if (!grabs_) return;
    grabs_->Repaint();
    DrawSelectionMarkers();
}

void TCustomFormDesigner::SetDisplayGrid(bool display) {
    displayGrid_ = display;
    if (TCustomForm* form = DesignedForm(); form && form->HandleAllocated())
        InvalidateRect(form->Handle(), nullptr, TRUE);
}

void TCustomFormDesigner::SetAlignmentPalette(TAlignmentPaletteOptions options) {
    paletteOptions_ = options;
    palette_->ApplyOptions(options);
}

void TCustomFormDesigner::SetPopupMenu(TPopupMenu* menu) {
    Unlink(std::exchange(popupMenu_, menu));
    if (menu) menu->FreeNotification(this);
}

void TCustomFormDesigner::SetDesignControl(TWinControl* control) {
    Unlink(std::exchange(designControl_, control));
    if (control) {
        control->FreeNotification(this);
        EndMouseOperation();
    }
}

// The designer hears of the end of every component it keeps a pointer to,
// whoever owns it; one component may be in several of its fields.
void TCustomFormDesigner::Unlink(TComponent* component) {
    if (!component || component == designedForm_ || component == designControl_ || component == popupMenu_ ||
        component == hintControl_ || IndexOfSelected(component) >= 0)
        return;
    component->RemoveFreeNotification(this);
}

void TCustomFormDesigner::SetActive(bool active) {
    if (active == active_) return;
    if (active) Activate();
    else Deactivate();
}

void TCustomFormDesigner::Activate() {
    if (!Owner()) throw EFormDesigner(L"TFormDesigner has no parent window.");
    if (!dynamic_cast<TCustomForm*>(Owner()) && !designedForm_)
        throw EFormDesigner(L"Owner of TFormDesigner must be TCustomForm descendant.");
    TCustomForm* form = DesignedForm();
    grabs_ = new TGrabHandles(this);
    selection_.clear();
    JoinRoads();
    active_ = true;
    modified_ = false;
    ClearFocusedControl();
    SetDesignState(true);
    SetWindowSubclass(form->Handle(), &DesignerWindowProc, reinterpret_cast<UINT_PTR>(this),
                      reinterpret_cast<DWORD_PTR>(this));
    InvalidateRect(form->Handle(), nullptr, TRUE);
    DoSelectionChange();
    UpdateSelectionView();
    ShowNonVisualContainers();
    if (paletteOptions_ & (1u << apAutoShow)) ShowAlignmentPalette();
    OnActivate(this);
}

// Adds the designer to the active ones and makes sure its message road and
// the idle road are in place.
void TCustomFormDesigner::JoinRoads() {
    ActiveDesignerState& state = ActiveDesigners();
    state.Designers.push_back(this);
    if (messageProcessor_ == TMessageProcessor::mpHook && !state.Hook)
        state.Hook = SetWindowsHookExW(WH_GETMESSAGE, &RouteHookedMessage, nullptr, GetCurrentThreadId());
    if (messageProcessor_ == TMessageProcessor::mpEvent && !state.EventRoad) {
        state.PreviousMessageHandler = std::exchange(Application().OnMessage, &RouteApplicationMessage);
        state.EventRoad = true;
    }
    if (!state.IdleRoad) {
        state.PreviousIdleHandler = std::exchange(Application().OnIdle, &DesignersIdle);
        state.IdleRoad = true;
    }
}

// Removes the designer; a road that no active designer uses any more is
// taken away and what it replaced put back.
void TCustomFormDesigner::LeaveRoads() {
    ActiveDesignerState& state = ActiveDesigners();
    std::erase(state.Designers, this);
    auto uses = [&](TMessageProcessor road) {
        return std::any_of(state.Designers.begin(), state.Designers.end(),
                           [road](const TCustomFormDesigner* d) { return d->MessageProcessor() == road; });
    };
    if (state.Hook && !uses(TMessageProcessor::mpHook)) UnhookWindowsHookEx(std::exchange(state.Hook, nullptr));
    if (state.EventRoad && !uses(TMessageProcessor::mpEvent)) {
        Application().OnMessage = std::move(state.PreviousMessageHandler);
        state.EventRoad = false;
    }
    if (state.IdleRoad && state.Designers.empty()) {
        Application().OnIdle = std::move(state.PreviousIdleHandler);
        state.IdleRoad = false;
    }
}

// One message through the designer. A button release that arrives while
// the designer is busy with another message (it processes messages in the
// middle of its work) is handled once more with the busy mark lowered, so
// that it still ends the drag or band it belongs to.
bool TCustomFormDesigner::RouteMessage(MSG& msg) {
    if (ProcessMessage(msg)) return true;
    TCustomForm* form = DesignedForm();
    if (busy_ == 0 || !IsButtonRelease(msg.message) || !form || !form->HandleAllocated()) return false;
    if (messageProcessor_ == TMessageProcessor::mpEvent && !IsFormWindow(msg.hwnd) &&
        !IsChild(form->Handle(), msg.hwnd))
        return false;
    int busy = std::exchange(busy_, busy_ - 1);
    if (GetCapture() == form->Handle()) ReleaseCapture();
    bool swallowed = false;
    try {
        swallowed = ProcessMessage(msg);
    } catch (...) {
        busy_ = busy;
        throw;
    }
    busy_ = busy;
    return swallowed;
}

// A designer freed while active takes its containers off a form that stays.
void TCustomFormDesigner::Deactivate() {
    if (!active_) return;
    LeaveRoads();
    TCustomForm* form = DesignedForm();
    if (!InState(csDestroying)) {
        palette_->Hide();
        HideDesignerHint();
        hintTimer_->SetEnabled(false);
        SetHintControl(nullptr);
        EndMouseOperation();
    }
    selection_.clear();
    if (form && !form->InState(csDestroying)) HideNonVisualContainers();
    delete std::exchange(grabs_, nullptr);
    active_ = false;
    SetDesignState(false);
    if (form && form->HandleAllocated()) {
        RemoveWindowSubclass(form->Handle(), &DesignerWindowProc, reinterpret_cast<UINT_PTR>(this));
        InvalidateRect(form->Handle(), nullptr, TRUE);
    }
    Application().SetCursor(crDefault);
    if (!InState(csDestroying)) {
        DoSelectionChange();
        OnDeactivate(this);
    }
}

LRESULT CALLBACK TCustomFormDesigner::DesignerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                         UINT_PTR, DWORD_PTR data) {
    auto* designer = reinterpret_cast<TCustomFormDesigner*>(data);
    switch (message) {
    case WM_MOVE:
    case WM_SIZE: {
        LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        designer->modified_ = true;
        designer->UpdateSelectionView();
        return result;
    }
    case WM_MOUSEACTIVATE: return LOWORD(lParam) == HTCAPTION ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_ERASEBKGND:
        if (designer->displayGrid_) {
            LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            designer->EraseGrid(reinterpret_cast<HDC>(wParam));
            return result;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) designer->EndMouseOperation();
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The grid tiled over the client area from its top left corner: one dot of
// GridColor (else the form's font colour) every GridStep pixels on
// DesignerColor (else the form's colour). Windowless controls keep their
// own background.
void TCustomFormDesigner::EraseGrid(HDC dc) {
    TCustomForm* form = DesignedForm();
    TBitmap tile(gridStep_, gridStep_);
    TColor background = DesignerColor == clNone ? form->Color() : DesignerColor;
    TColor dot = GridColor == clNone ? form->Font().Color() : GridColor;
    tile.Canvas().Brush().Color = background;
    tile.Canvas().FillRect(RECT{0, 0, gridStep_, gridStep_});
    SetPixelV(tile.Canvas().Handle(), 0, 0, ColorToRGB(dot));
    GdiFlush();
    TGdiObject<HBRUSH> brush(CreatePatternBrush(tile.Handle()));
    int saved = SaveDC(dc);
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->Controls(i);
        if (!dynamic_cast<TWinControl*>(c) && (c->Visible() || c->InState(csDesigning)))
            ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
    }
    SetBrushOrgEx(dc, 0, 0, nullptr);
    RECT client = form->ClientRect();
    FillRect(dc, &client, brush.Get());
    RestoreDC(dc, saved);
}

void TCustomFormDesigner::Notification(TComponent* component, kf::TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != kf::TOperation::Remove) {
        if (active_ && !InState(csLoading | csReading | csDestroying) && component->Owner() == DesignedForm())
            modified_ = true;
        return;
    }
    if (component == designedForm_) designedForm_ = nullptr;
    if (component == designControl_) designControl_ = nullptr;
    if (component == popupMenu_) popupMenu_ = nullptr;
    if (component == rightClickTarget_) rightClickTarget_ = nullptr;
    if (InState(csDestroying)) return;
    if (component == hintControl_) {
        hintControl_ = nullptr;
        hintTimer_->SetEnabled(false);
    }
    // The component is already partly destroyed: only its address is used.
    if (int index = IndexOfSelected(component); index >= 0) {
        selection_.erase(selection_.begin() + index);
        if (grabs_) grabs_->Update();
        DoSelectionChange();
    }
}

void TCustomFormDesigner::DoMoveSizeControl() {
    for (TControl* control : std::vector(selection_)) OnMoveSizeControl(this, control);
}

void TCustomFormDesigner::DoChange() {
    modified_ = true;
    if (updateCount_ == 0) OnChange(this);
}

void TCustomFormDesigner::DoSelectControl(TControl* control) { OnSelectControl(this, control); }

void TCustomFormDesigner::DoSelectionChange() {
    if (updateCount_ == 0) OnSelectionChange(this);
}

bool TCustomFormDesigner::DoValidateSelection(TControl* control) {
    bool valid = true;
    OnValidateSelection(this, control, valid);
    return valid;
}

TEditBehaviour TCustomFormDesigner::GetEditBehaviour(TComponent* component) {
    if (auto* container = dynamic_cast<TComponentContainer*>(component)) component = container->Component();
    TEditBehaviour behaviour = TEditBehaviour::ebDefault;
    OnEditBehaviour(this, component, behaviour);
    return behaviour;
}

void TCustomFormDesigner::DrawGrab(HDC dc, const RECT& rect, int kind) const {
    const TColor border[] = {NormalGrabBorder, MultiGrabBorder, LockedGrabBorder};
    const TColor fill[] = {NormalGrabFill, MultiGrabFill, LockedGrabFill};
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(fill[kind])));
    TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, ColorToRGB(border[kind])));
    TSelectObject useBrush(dc, brush.Get()), usePen(dc, pen.Get());
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void TCustomFormDesigner::UpdateSelectionView() {
    if (!active_) return;
    if (grabs_) grabs_->Update();
    UpdateContainerCaptions();
    DrawSelectionMarkers();
}

void TCustomFormDesigner::ShowAlignmentPalette() {
    palette_->ApplyOptions(paletteOptions_);
    OnShowAlignmentPalette(this, palette_);
    palette_->Show();
}

}  // namespace kf
