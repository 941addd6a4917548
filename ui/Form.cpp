#include "ui/Form.h"

#include <utility>

#include "ui/Application.h"

namespace kf {

namespace {

constexpr std::wstring_view FormBorderStyleNames[] = {L"bsNone", L"bsSingle", L"bsSizeable",
                                                  L"bsDialog", L"bsToolWindow", L"bsSizeToolWin"};
constexpr TTypeInfo TypeFormBorderStyle = EnumType(L"TFormBorderStyle", FormBorderStyleNames);
constexpr std::wstring_view BorderIconNames[] = {L"biSystemMenu", L"biMinimize", L"biMaximize", L"biHelp"};
constexpr TTypeInfo TypeBorderIcon = EnumType(L"TBorderIcon", BorderIconNames);
constexpr TTypeInfo TypeBorderIcons = SetType(L"TBorderIcons", TypeBorderIcon);
constexpr std::wstring_view PositionNames[] = {L"poDesigned", L"poDefault", L"poDefaultPosOnly",
                                               L"poDefaultSizeOnly", L"poScreenCenter", L"poDesktopCenter",
                                               L"poMainFormCenter", L"poOwnerFormCenter"};
constexpr TTypeInfo TypePosition = EnumType(L"TPosition", PositionNames);
constexpr std::wstring_view WindowStateNames[] = {L"wsNormal", L"wsMinimized", L"wsMaximized"};
constexpr TTypeInfo TypeWindowState = EnumType(L"TWindowState", WindowStateNames);
constexpr TTypeInfo TypeMainMenu = ClassTypeInfo(L"TMainMenu", &TMainMenu::StaticClassInfo);

bool Has(TBorderIcons icons, TBorderIcon icon) { return (icons & (1u << icon)) != 0; }

}  // namespace

struct FormProps {
    using F = TCustomForm;
    static constexpr TPropInfo List[] = {
        ControlProps::Caption, ControlProps::Color, ControlProps::Font, ControlProps::Visible,
        ControlProps::Enabled, ControlProps::ShowHint, ControlProps::OnClick, WinControlProps::DoubleBuffered,
        ControlProps::BiDiMode,
        Prop<&F::BorderStyle, &F::SetBorderStyle>(L"BorderStyle", TypeFormBorderStyle, 2),
        Prop<&F::BorderIcons, &F::SetBorderIcons>(L"BorderIcons", TypeBorderIcons, 7),
        Prop<&F::Position, &F::SetPosition>(L"Position", TypePosition, 0),
        Prop<&F::WindowState, &F::SetWindowState>(L"WindowState", TypeWindowState, 0),
        Prop<&F::ClientWidth, &F::SetClientWidth>(L"ClientWidth", TypeInteger),
        Prop<&F::ClientHeight, &F::SetClientHeight>(L"ClientHeight", TypeInteger),
        Prop<&F::KeyPreview, &F::SetKeyPreview>(L"KeyPreview", TypeBoolean, 0),
        Prop<&F::Menu, &F::SetMenu>(L"Menu", TypeMainMenu),
        Prop<&F::OldCreateOrder>(L"OldCreateOrder", TypeBoolean),
        Prop<&F::PixelsPerInch>(L"PixelsPerInch", TypeInteger),
        Prop<&F::TextHeight>(L"TextHeight", TypeInteger),
        Prop<&F::Scaled>(L"Scaled", TypeBoolean, 1),
        Prop<&F::OnCreate>(L"OnCreate", TypeNotifyEvent),
        Prop<&F::OnDestroy>(L"OnDestroy", TypeNotifyEvent),
        Prop<&F::OnShow>(L"OnShow", TypeNotifyEvent),
        Prop<&F::OnHide>(L"OnHide", TypeNotifyEvent),
        Prop<&F::OnActivate>(L"OnActivate", TypeNotifyEvent),
        Prop<&F::OnDeactivate>(L"OnDeactivate", TypeNotifyEvent),
        Prop<&F::OnPaint>(L"OnPaint", TypeNotifyEvent),
        Prop<&F::OnResize>(L"OnResize", TypeNotifyEvent),
        Prop<&F::OnClose>(L"OnClose", TypeCloseEvent),
        Prop<&F::OnCloseQuery>(L"OnCloseQuery", TypeCloseQueryEvent),
        Prop<&F::OnCanResize>(L"OnCanResize", TypeCanResizeEvent),
        Prop<&F::OnHelp>(L"OnHelp", TypeHelpEvent),
    };
};

const TClassInfo& TCustomForm::StaticClassInfo() {
    static const TClassInfo info{L"TCustomForm", &TWinControl::StaticClassInfo()};
    return info;
}

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info{L"TForm", &TCustomForm::StaticClassInfo(), &Construct<TForm>, FormProps::List};
    return info;
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    TControl::SetVisible(false);
    AddGlobalComponent(this);
}

TCustomForm::~TCustomForm() {
    Destroying();
    RemoveGlobalComponent(this);
}

TCustomForm* GetParentForm(TControl* control) {
    while (control && control->Parent()) control = control->Parent();
    return dynamic_cast<TCustomForm*>(control);
}

void TCustomForm::CreateParams(TCreateParams& params) {
    params.WindowClass = ClassName();
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    switch (borderStyle_) {
    case TFormBorderStyle::bsNone: params.Style |= WS_POPUP; break;
    case TFormBorderStyle::bsSingle: params.Style |= WS_CAPTION; break;
    case TFormBorderStyle::bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case TFormBorderStyle::bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case TFormBorderStyle::bsToolWindow:
        params.Style |= WS_CAPTION;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    bool framed = borderStyle_ != TFormBorderStyle::bsNone;
    bool plainFrame = borderStyle_ == TFormBorderStyle::bsSingle || borderStyle_ == TFormBorderStyle::bsSizeable;
    if (framed && Has(borderIcons_, biSystemMenu)) params.Style |= WS_SYSMENU;
    if (plainFrame && Has(borderIcons_, biMinimize)) params.Style |= WS_MINIMIZEBOX;
    if (plainFrame && Has(borderIcons_, biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    if (framed && Has(borderIcons_, biHelp) && !(params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)))
        params.ExStyle |= WS_EX_CONTEXTHELP;
    if (!Enabled()) params.Style |= WS_DISABLED;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.Caption = TControl::Text();
}

SIZE TCustomForm::FrameSize() {
    RECT r{0, 0, 0, 0};
    if (HandleAllocated()) {
        RECT window, client;
        GetWindowRect(Handle(), &window);
        GetClientRect(Handle(), &client);
        return {window.right - window.left - client.right, window.bottom - window.top - client.bottom};
    }
    TCreateParams params;
    CreateParams(params);
    AdjustWindowRectEx(&r, params.Style, menu_ != nullptr, params.ExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

int TCustomForm::ClientWidth() { return Width() - FrameSize().cx; }
int TCustomForm::ClientHeight() { return Height() - FrameSize().cy; }
void TCustomForm::SetClientWidth(int width) { SetWidth(width + FrameSize().cx); }
void TCustomForm::SetClientHeight(int height) { SetHeight(height + FrameSize().cy); }

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    RefreshMenu();
}

void TCustomForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    int width = ClientWidth(), height = ClientHeight();
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
    RefreshMenu();
    SetClientWidth(width);
    SetClientHeight(height);
}

void TCustomForm::RefreshMenu() {
    if (!HandleAllocated()) return;
    HMENU old = GetMenu(Handle());
    ::SetMenu(Handle(), menu_ ? menu_->Items().BuildMenu(false) : nullptr);
    if (old) DestroyMenu(old);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != TOperation::Remove || component != menu_) return;
    menu_ = nullptr;
    RefreshMenu();
}

// A menu bar command (not a control's or an accelerator's) runs its item.
bool TCustomForm::MenuCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam != 0 || HIWORD(wParam) != 0 || !menu_) return false;
    TMenuItem* item = menu_->FindItem(LOWORD(wParam));
    if (item) item->Click();
    return item != nullptr;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    if (HandleAllocated() && Visible())
        ShowWindow(Handle(), state == TWindowState::wsMaximized   ? SW_SHOWMAXIMIZED
                             : state == TWindowState::wsMinimized ? SW_SHOWMINIMIZED
                                                                  : SW_SHOWNORMAL);
}

void TCustomForm::SetVisible(bool visible) {
    if (InState(csLoading)) {
        showWhenLoaded_ = visible;  // a stream that says Visible shows the form once loaded
        return;
    }
    visible ? Show() : Hide();
}

void TCustomForm::PlaceAtShow() {
    if (position_ != TPosition::poScreenCenter && position_ != TPosition::poDesktopCenter &&
        position_ != TPosition::poMainFormCenter && position_ != TPosition::poOwnerFormCenter)
        return;
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    SetBounds(area.left + (area.right - area.left - Width()) / 2, area.top + (area.bottom - area.top - Height()) / 2,
              Width(), Height());
}

void TCustomForm::Show() {
    HWND window = Handle();
    if (!Visible()) {
        OnShow(this);
        PlaceAtShow();
        TControl::SetVisible(true);
    }
    SetWindowState(windowState_);
    SetForegroundWindow(window);
}

void TCustomForm::ShowInactive() {
    HandleNeeded();
    if (Visible()) return;
    OnShow(this);
    PlaceAtShow();
    TWinControl::SetVisible(true);
}

void TCustomForm::Hide() {
    if (!Visible()) return;
    TControl::SetVisible(false);
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    OnHide(this);
}

void TCustomForm::Close() {
    if (modal_) return CancelModal();
    bool canClose = true;
    OnCloseQuery(this, canClose);
    if (!canClose) return;
    TCloseAction action = TCloseAction::caHide;
    OnClose(this, action);
    if (action == TCloseAction::caHide) Hide();
    else if (action == TCloseAction::caMinimize) SetWindowState(TWindowState::wsMinimized);
    else if (action == TCloseAction::caFree) PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (std::exchange(showWhenLoaded_, false)) Show();
}

void TCustomForm::KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }

bool TCustomForm::CanResize(WINDOWPOS& pos) {
    if ((pos.flags & SWP_NOSIZE) || (pos.cx == Width() && pos.cy == Height())) return true;
    bool resize = true;
    OnCanResize(this, pos.cx, pos.cy, resize);
    return resize;
}

LRESULT TCustomForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: Close(); return 0;
    case CM_RELEASE: delete this; return 0;
    case WM_COMMAND:
        if (MenuCommand(wParam, lParam)) return 0;
        break;
    case WM_ACTIVATE:
        (LOWORD(wParam) == WA_INACTIVE ? OnDeactivate : OnActivate)(this);
        break;
    case WM_SIZE: {
        LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        OnResize(this);
        return result;
    }
    case WM_WINDOWPOSCHANGING:
        if (!CanResize(*reinterpret_cast<WINDOWPOS*>(lParam))) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOSIZE;
        break;
    case WM_HELP: {
        bool callHelp = true, handled = false;
        auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        OnHelp(HELP_CONTEXT, static_cast<intptr_t>(info->dwContextId), callHelp, handled);
        return TRUE;
    }
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

}  // namespace kf
