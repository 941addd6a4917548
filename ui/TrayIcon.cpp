#include "ui/TrayIcon.h"

#include <algorithm>
#include <utility>

#include "engine/core/EngineError.h"
#include "ui/Application.h"

namespace kf {

namespace {

constexpr std::wstring_view BalloonFlagNames[] = {L"bfNone", L"bfInfo", L"bfWarning", L"bfError"};
constexpr TTypeInfo TypeBalloonFlags = EnumType(L"TBalloonFlags", BalloonFlagNames);
constexpr TTypeInfo TypeImageList = ClassTypeInfo(L"TImageList", &TImageList::StaticClassInfo);
constexpr wchar_t WindowClass[] = L"TTrayIconWindow";
// The shell tells every top-level window that it started again.
const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

class TShellNotifyIcon : public INotifyIconSeam {
public:
    BOOL Notify(DWORD message, const NOTIFYICONDATAW& data) override {
        return Shell_NotifyIconW(message, const_cast<NOTIFYICONDATAW*>(&data));
    }
};

TShellNotifyIcon shellNotifyIcon;
INotifyIconSeam* trayIconSeam = &shellNotifyIcon;

std::wstring ApplicationTitle() {
    wchar_t title[128] = {};
    GetWindowTextW(Application().Handle(), title, 128);
    return title;
}

}  // namespace

INotifyIconSeam* SetNotifyIconSeam(INotifyIconSeam* seam) {
    INotifyIconSeam* previous = trayIconSeam;
    trayIconSeam = seam ? seam : &shellNotifyIcon;
    return previous;
}

INotifyIconSeam& CurrentNotifyIconSeam() { return *trayIconSeam; }

// The procedure is set once the object is in the window data, so that no
// notice reaches an icon not yet there.
HWND CreateNoticeWindow(const wchar_t* windowClass, void* icon, WNDPROC windowProc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = windowClass;
    RegisterClassExW(&wc);  // a class registered before is fine
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) throw EOutOfResources(L"Cannot create shell notification icon");
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(icon));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    return window;
}

void HandleNoticeException() { Application().HandleException(); }

const TClassInfo& TTrayIcon::StaticClassInfo() {
    using T = TTrayIcon;
    static const TPropInfo props[] = {
        Prop<&T::Hint, &T::SetHint>(L"Hint", TypeString),
        Prop<&T::BalloonHint, &T::SetBalloonHint>(L"BalloonHint", TypeString),
        Prop<&T::BalloonTitle, &T::SetBalloonTitle>(L"BalloonTitle", TypeString),
        Prop<&T::BalloonTimeout, &T::SetBalloonTimeout>(L"BalloonTimeout", TypeCardinal, 3000),
        Prop<&T::BalloonFlags>(L"BalloonFlags", TypeBalloonFlags, 0),
        Prop<&T::PopupMenu, &T::SetPopupMenu>(L"PopupMenu", TypePopupMenu),
        Prop<&T::Animate, &T::SetAnimate>(L"Animate", TypeBoolean, 0),
        Prop<&T::AnimateInterval, &T::SetAnimateInterval>(L"AnimateInterval", TypeCardinal, 1000),
        Prop<&T::Icons, &T::SetIcons>(L"Icons", TypeImageList),
        Prop<&T::IconIndex, &T::SetIconIndex>(L"IconIndex", TypeInteger, 0),
        Prop<&T::Visible, &T::SetVisible>(L"Visible", TypeBoolean, 0),
        Prop<&T::OnClick>(L"OnClick", TypeNotifyEvent),
        Prop<&T::OnDblClick>(L"OnDblClick", TypeNotifyEvent),
        Prop<&T::OnMouseMove>(L"OnMouseMove", TypeMouseMoveEvent),
        Prop<&T::OnMouseUp>(L"OnMouseUp", TypeMouseEvent),
        Prop<&T::OnMouseDown>(L"OnMouseDown", TypeMouseEvent),
        Prop<&T::OnAnimate>(L"OnAnimate", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TTrayIcon", &TComponent::StaticClassInfo(), &Construct<TTrayIcon>, props};
    return info;
}

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner), timer_(new TTimer(this)) {
    timer_->SetEnabled(false);
    timer_->OnTimer = TNotifyEvent::Bind<&TTrayIcon::AnimateTick>(this);
    data_.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data_.hWnd = CreateNoticeWindow(WindowClass, this, &NoticeWindowProc<TTrayIcon>);
    data_.uID = static_cast<UINT>(reinterpret_cast<uintptr_t>(data_.hWnd));
    data_.uTimeout = 3000;
    data_.uFlags = NIF_MESSAGE | NIF_ICON;
    data_.uCallbackMessage = WM_TRAYICON;
    std::wstring title = ApplicationTitle();
    CopyNotifyText(data_.szTip, title);
    if (!title.empty()) data_.uFlags |= NIF_TIP;
    Refresh();
}

TTrayIcon::~TTrayIcon() {
    Destroying();
    if (visible_) Notify(NIM_DELETE);
    DestroyWindow(data_.hWnd);
}

BOOL TTrayIcon::Notify(DWORD message) { return trayIconSeam->Notify(message, data_); }

void TTrayIcon::TakeIcon() {
    data_.hIcon = listIcon_ ? listIcon_.Get()
                  : icon_.Handle() ? icon_.Handle()
                                   : LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    if (!data_.hIcon) data_.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
}

void TTrayIcon::Refresh() {
    TakeIcon();
    if (visible_) Notify(NIM_MODIFY);
}

// A refused change leaves Visible as it was, so that the icon's state
// never claims what the shell did not do.
void TTrayIcon::SetVisible(bool visible) {
    if (visible == visible_) return;
    TakeIcon();
    if (visible && !Notify(NIM_ADD)) throw EOutOfResources(L"Cannot create shell notification icon");
    if (!visible && !InState(csLoading) && !Notify(NIM_DELETE))
        throw EOutOfResources(L"Cannot remove shell notification icon");
    visible_ = visible;
    RunAnimation();
}

void TTrayIcon::SetIcons(TImageList* icons) {
    if (icons_) icons_->RemoveFreeNotification(this);
    icons_ = icons;
    if (icons_) icons_->FreeNotification(this);
    SetIconIndex(iconIndex_);
}

void TTrayIcon::SetIconIndex(int index) {
    iconIndex_ = index;
    bool inList = icons_ && index >= 0 && index < icons_->Count();
    listIcon_.Reset(inList ? ImageList_GetIcon(icons_->Handle(), index, ILD_NORMAL) : nullptr);
    Refresh();
}

void TTrayIcon::SetAnimate(bool animate) {
    if (animate == animate_) return;
    animate_ = animate;
    RunAnimation();
}

void TTrayIcon::RunAnimation() { timer_->SetEnabled(animate_ && visible_ && icons_ && icons_->Count() > 0); }

void TTrayIcon::AnimateTick(TObject*) {
    OnAnimate(this);
    SetIconIndex(icons_ && iconIndex_ + 1 < icons_->Count() ? iconIndex_ + 1 : 0);
}

void TTrayIcon::SetHint(const std::wstring& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    CopyNotifyText(data_.szTip, hint);
    data_.uFlags = hint.empty() ? data_.uFlags & ~NIF_TIP : data_.uFlags | NIF_TIP;
    Refresh();
}

void TTrayIcon::SetBalloonHint(const std::wstring& text) {
    if (text == balloonHint_) return;
    balloonHint_ = text;
    CopyNotifyText(data_.szInfo, text);
    Notify(NIM_MODIFY);
}

void TTrayIcon::SetBalloonTitle(const std::wstring& title) {
    if (title == balloonTitle_) return;
    balloonTitle_ = title;
    CopyNotifyText(data_.szInfoTitle, title);
    Notify(NIM_MODIFY);
}

void TTrayIcon::IconChanged() { Refresh(); }

void TTrayIcon::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TTrayIcon::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    if (component == icons_) {
        icons_ = nullptr;
        SetIconIndex(iconIndex_);
        RunAnimation();
    }
}

void TTrayIcon::ShowBalloonHint() {
    data_.uFlags |= NIF_INFO;
    data_.dwInfoFlags = static_cast<DWORD>(BalloonFlags);
    Notify(NIM_MODIFY);
}

LRESULT TTrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) return 1;
    if (message == WM_ENDSESSION && wParam) Notify(NIM_DELETE);
    if (message == TaskbarCreated && visible_) Notify(NIM_ADD);
    if (message != WM_TRAYICON) return DefWindowProcW(data_.hWnd, message, wParam, lParam);
    if (lParam == NIN_BALLOONHIDE || lParam == NIN_BALLOONTIMEOUT) data_.uFlags &= ~NIF_INFO;
    else MouseMessage(static_cast<UINT>(lParam));
    return 0;
}

void TTrayIcon::MouseMessage(UINT message) {
    POINT at;
    GetCursorPos(&at);
    TShiftState shift = KeyboardShiftState();
    auto down = [&](TMouseButton button, TShiftStateBit bit) {
        OnMouseDown(this, button, shift | (1u << bit), at.x, at.y);
    };
    auto up = [&](TMouseButton button, TShiftStateBit bit) {
        OnMouseUp(this, button, shift | (1u << bit), at.x, at.y);
    };
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(this, shift, at.x, at.y); break;
    case WM_LBUTTONDOWN:
        down(TMouseButton::mbLeft, ssLeft);
        clicked_ = true;
        break;
    case WM_LBUTTONUP:
        if (std::exchange(clicked_, false)) OnClick(this);
        up(TMouseButton::mbLeft, ssLeft);
        break;
    case WM_LBUTTONDBLCLK: OnDblClick(this); break;
    case WM_RBUTTONDOWN: down(TMouseButton::mbRight, ssRight); break;
    case WM_RBUTTONUP:
        up(TMouseButton::mbRight, ssRight);
        ShowPopupMenu(at);
        break;
    case WM_MBUTTONDOWN: down(TMouseButton::mbMiddle, ssMiddle); break;
    case WM_MBUTTONUP: up(TMouseButton::mbMiddle, ssMiddle); break;
    }
}

void TTrayIcon::ShowPopupMenu(POINT at) {
    if (popupMenu_) PopUpTrayMenu(*popupMenu_, at, data_.hWnd);
}

// The menu closes when the user clicks elsewhere only while the program's
// window is in the foreground.
void PopUpTrayMenu(TPopupMenu& menu, POINT at, HWND owner) {
    SetForegroundWindow(Application().Handle());
    Application().ProcessMessages();
    menu.Popup(at.x, at.y, owner);
}

}  // namespace kf
