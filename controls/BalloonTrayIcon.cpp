#include "controls/BalloonTrayIcon.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Platform.h"

namespace kf {

namespace {

constexpr std::wstring_view InfoFlagNames[] = {L"niifError", L"niifInfo", L"niifNone", L"niifWarning",
                                               L"niifApplication"};
constexpr TTypeInfo TypeInfoFlags = EnumType(L"TSxTrayIconInfoFlags", InfoFlagNames);
constexpr TTypeInfo TypeIconObject = ClassTypeInfo(L"TIcon", &TIcon::StaticClassInfo);
constexpr wchar_t TrayWindowClass[] = L"TSxTrayIconWindow";
constexpr UINT IconId = 1;
constexpr size_t ShellBalloonText = 255;
const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

DWORD ShellInfoFlags(TSxTrayIconInfoFlags flags) {
    switch (flags) {
    case TSxTrayIconInfoFlags::niifError: return NIIF_ERROR;
    case TSxTrayIconInfoFlags::niifWarning: return NIIF_WARNING;
    case TSxTrayIconInfoFlags::niifNone: return NIIF_NONE;
    default: return NIIF_INFO;
    }
}

}  // namespace

const TClassInfo& TSxTrayIcon::StaticClassInfo() {
    using T = TSxTrayIcon;
    static const TPropInfo props[] = {
        Prop<&T::Active, &T::SetActive>(L"Active", TypeBoolean, 0),
        Prop<&T::Tip, &T::SetTip>(L"Tip", TypeString),
        Prop<&T::InfoTimeout>(L"InfoTimeout", TypeInteger, 10000),
        Prop<&T::UseOwnInfo>(L"UseOwnInfo", TypeBoolean, 0),
        Prop<&T::OnBalloonShow>(L"OnBalloonShow", TypeNotifyEvent),
        Prop<&T::OnBalloonHide>(L"OnBalloonHide", TypeNotifyEvent),
        Prop<&T::OnBalloonTimeout>(L"OnBalloonTimeout", TypeNotifyEvent),
        Prop<&T::OnBalloonUserClick>(L"OnBalloonUserClick", TypeNotifyEvent),
        Prop<&T::OnFail>(L"OnFail", TypeSxTrayIconFailEvent),
        ReadOnlyProp<&T::IconObject>(L"Icon", TypeIconObject),
        Prop<&T::ShowDesignTime>(L"ShowDesignTime", TypeBoolean, 0),
        Prop<&T::PopupMenu, &T::SetPopupMenu>(L"PopupMenu", TypePopupMenu),
        Prop<&T::InfoText>(L"InfoText", TypeString),
        Prop<&T::InfoTitle, &T::SetInfoTitle>(L"InfoTitle", TypeString),
        Prop<&T::InfoFlags>(L"InfoFlags", TypeInfoFlags, static_cast<int>(TSxTrayIconInfoFlags::niifNone)),
        Prop<&T::FadeEffect>(L"FadeEffect", TypeBoolean, 1),
        Prop<&T::OnClick>(L"OnClick", TypeNotifyEvent),
        Prop<&T::OnDblClick>(L"OnDblClick", TypeNotifyEvent),
        Prop<&T::OnMouseMove>(L"OnMouseMove", TypeMouseMoveEvent),
        Prop<&T::OnMouseDown>(L"OnMouseDown", TypeMouseEvent),
        Prop<&T::OnMouseUp>(L"OnMouseUp", TypeMouseEvent),
    };
    static const TClassInfo info{L"TSxTrayIcon", &TComponent::StaticClassInfo(), &Construct<TSxTrayIcon>, props};
    return info;
}

TSxTrayIcon::TSxTrayIcon(TComponent* owner) : TComponent(owner) {
    icon_.OnChange = TNotifyEvent::Bind<&TSxTrayIcon::IconChanged>(this);
    window_ = CreateNoticeWindow(TrayWindowClass, this, &NoticeWindowProc<TSxTrayIcon>);
}

TSxTrayIcon::~TSxTrayIcon() {
    Destroying();
    BalloonManager().Close(this, true);
    if (active_) DeleteIcon();
    DestroyWindow(window_);
}

void TSxTrayIcon::FillNotifyData() {
    data_.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data_.hWnd = window_;
    data_.uID = IconId;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = WM_SXTRAYICON;
    data_.hIcon = icon_.Handle();
    CopyNotifyText(data_.szTip, tip_);
}

// A refused call is made again only while OnFail asks for it.
bool TSxTrayIcon::NotifyShell(DWORD message) {
    if (InState(csDesigning) && !ShowDesignTime) return true;
    for (;;) {
        if (CurrentNotifyIconSeam().Notify(message, data_)) return true;
        bool retry = false;
        OnFail(this, retry);
        if (!retry) return false;
    }
}

void TSxTrayIcon::AddIcon() {
    FillNotifyData();
    NotifyShell(NIM_ADD);
}

void TSxTrayIcon::DeleteIcon() { NotifyShell(NIM_DELETE); }

void TSxTrayIcon::UpdateIcon() {
    if (!active_) return;
    FillNotifyData();
    NotifyShell(NIM_MODIFY);
}

void TSxTrayIcon::SetActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) AddIcon();
    else DeleteIcon();
}

void TSxTrayIcon::SetTip(const std::wstring& tip) {
    tip_ = tip;
    UpdateIcon();
}

void TSxTrayIcon::SetInfoTitle(const std::wstring& title) {
    if (title == infoTitle_) return;
    infoTitle_ = title;
    UpdateIcon();
}

void TSxTrayIcon::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TSxTrayIcon::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == popupMenu_) popupMenu_ = nullptr;
}

void TSxTrayIcon::ShowBalloon() { ShowBalloonEx(InfoText, infoTitle_, nullptr, InfoFlags); }

void TSxTrayIcon::ShowBalloonEx(const std::wstring& text, const std::wstring& title, HICON icon,
                                TSxTrayIconInfoFlags flags) {
    if (UseOwnInfo || !IsBalloonTipOs() || text.size() > ShellBalloonText) ShowOwnBalloon(text, title, icon, flags);
    else ShowShellBalloon(text, title, flags);
}

// A shell balloon of this icon would stand beside the own one: it goes first.
void TSxTrayIcon::ShowOwnBalloon(const std::wstring& text, const std::wstring& title, HICON icon,
                                 TSxTrayIconInfoFlags flags) {
    if (active_) {
        data_.uFlags = NIF_INFO;
        data_.szInfo[0] = data_.szInfoTitle[0] = L'\0';
        NotifyShell(NIM_MODIFY);
    }
    TBalloonRequest request;
    request.Title = title;
    request.Text = text;
    request.Flags = flags;
    request.Icon = icon;
    request.Fade = FadeEffect;
    request.TimeoutSeconds = InfoTimeout / 1000;
    request.Anchor = FindAnchor(window_, IconId);
    request.AeroLook = IsAeroThemeStyle();
    request.Owner = this;
    request.OnShow = [this] { OnBalloonShow(this); };
    request.OnHide = [this] { OnBalloonHide(this); };
    request.OnTimeout = [this] { OnBalloonTimeout(this); };
    request.OnUserClick = [this] { OnBalloonUserClick(this); };
    BalloonManager().Show(std::move(request));
}

void TSxTrayIcon::ShowShellBalloon(const std::wstring& text, const std::wstring& title, TSxTrayIconInfoFlags flags) {
    BalloonManager().Close();
    data_.uFlags = NIF_INFO;
    data_.dwInfoFlags = ShellInfoFlags(flags);
    CopyNotifyText(data_.szInfo, text);
    CopyNotifyText(data_.szInfoTitle, title);
    data_.uTimeout = InfoTimeout;
    NotifyShell(NIM_MODIFY);
}

LRESULT TSxTrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TaskbarCreated) {
        if (active_) AddIcon();
        return 0;
    }
    if (message != WM_SXTRAYICON) return DefWindowProcW(window_, message, wParam, lParam);
    auto notice = static_cast<UINT>(lParam);
    if (notice >= NIN_BALLOONSHOW && notice <= NIN_BALLOONUSERCLICK) BalloonNotice(notice);
    else MouseMessage(notice);
    return 0;
}

void TSxTrayIcon::BalloonNotice(UINT notice) {
    switch (notice) {
    case NIN_BALLOONSHOW: OnBalloonShow(this); break;
    case NIN_BALLOONHIDE: OnBalloonHide(this); break;
    case NIN_BALLOONTIMEOUT: OnBalloonTimeout(this); break;
    case NIN_BALLOONUSERCLICK: OnBalloonUserClick(this); break;
    }
}

void TSxTrayIcon::MouseMessage(UINT message) {
    POINT at;
    GetCursorPos(&at);
    TShiftState shift = KeyboardShiftState();
    auto report = [&](const TMouseEvent& event, TMouseButton button, TShiftStateBit bit) {
        event(this, button, shift | (1u << bit), at.x, at.y);
    };
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(this, shift, at.x, at.y); break;
    case WM_LBUTTONDOWN:
        leftDown_ = true;
        report(OnMouseDown, TMouseButton::mbLeft, ssLeft);
        break;
    case WM_LBUTTONUP:
        if (std::exchange(leftDown_, false)) OnClick(this);
        report(OnMouseUp, TMouseButton::mbLeft, ssLeft);
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        ClickDefaultItem();
        OnDblClick(this);
        break;
    case WM_RBUTTONDOWN:
        rightDown_ = true;
        report(OnMouseDown, TMouseButton::mbRight, ssRight);
        break;
    case WM_RBUTTONUP:
        if (std::exchange(rightDown_, false)) ShowPopupMenu(at);
        report(OnMouseUp, TMouseButton::mbRight, ssRight);
        break;
    }
}

void TSxTrayIcon::ClickDefaultItem() {
    if (!popupMenu_) return;
    TMenuItem& items = popupMenu_->Items();
    for (int i = 0; i < items.Count(); ++i) {
        if (items.Items(i)->Default) return items.Items(i)->Click();
    }
}

void TSxTrayIcon::ShowPopupMenu(POINT at) {
    if (!popupMenu_ || menuOpen_) return;
    menuOpen_ = true;
    struct TMenuClosed {
        bool& open;
        ~TMenuClosed() { open = false; }
    } closed{menuOpen_};
    PopUpTrayMenu(*popupMenu_, at, window_);
}

}  // namespace kf
