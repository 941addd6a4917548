#pragma once
// A notification-area icon whose balloon the engine draws itself when the
// shell cannot show it: a text beyond the shell's 255 characters, a system
// without shell balloons, or UseOwnInfo. Otherwise the shell's balloon
// shows. The shell call goes through the tray icons' seam
// (SetNotifyIconSeam).
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>

#include "controls/TaskbarPlacement.h"
#include "controls/TrayBalloon.h"
#include "ui/Control.h"
#include "ui/Icon.h"
#include "ui/TrayIcon.h"

namespace kf {

inline constexpr TTypeInfo TypeSxTrayIconFailEvent = MethodType(L"TSxTrayIconFailEvent");
// The shell refused a change; setting Retry asks for the call again.
using TSxTrayIconFailEvent = TEvent<TypeSxTrayIconFailEvent, TObject*, bool&>;

// The message the shell sends to the icon's window.
inline constexpr UINT WM_SXTRAYICON = 0xB05A;

class TSxTrayIcon : public TComponent {
    KF_CLASS_INFO
public:
    explicit TSxTrayIcon(TComponent* owner);
    ~TSxTrayIcon() override;

    // Shown in the notification area.
    bool Active() const { return active_; }
    void SetActive(bool active);
    const std::wstring& Tip() const { return tip_; }
    void SetTip(const std::wstring& tip);
    unsigned InfoTimeout = 10000;  // milliseconds
    bool UseOwnInfo = false;
    TIcon* IconObject() { return &icon_; }
    bool ShowDesignTime = false;
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    std::wstring InfoText;
    const std::wstring& InfoTitle() const { return infoTitle_; }
    void SetInfoTitle(const std::wstring& title);
    TSxTrayIconInfoFlags InfoFlags = TSxTrayIconInfoFlags::niifNone;
    // Whether the own balloon fades in and out; starts as the system's
    // tool-tip animation setting.
    bool FadeEffect = SystemFadesToolTips();

    // Shows InfoText with InfoTitle and InfoFlags.
    void ShowBalloon();
    // Icon: shown in the own balloon in place of the flags' icon (not owned).
    void ShowBalloonEx(const std::wstring& text, const std::wstring& title, HICON icon, TSxTrayIconInfoFlags flags);

    // Finds what the own balloon points at; replaceable for tests.
    std::function<TBalloonAnchor(HWND window, UINT id)> FindAnchor = TrayIconAnchor;

    TNotifyEvent OnBalloonShow, OnBalloonHide, OnBalloonTimeout, OnBalloonUserClick;
    TSxTrayIconFailEvent OnFail;
    TNotifyEvent OnClick, OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown, OnMouseUp;

    // The hidden window the shell's notices go to, and its messages.
    HWND Handle() const { return window_; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Notification(TComponent* component, TOperation operation) override;

private:
    void MouseMessage(UINT message);
    void BalloonNotice(UINT notice);
    void ClickDefaultItem();
    void ShowPopupMenu(POINT at);
    void IconChanged(TObject*) { UpdateIcon(); }
    void FillNotifyData();
    bool NotifyShell(DWORD message);
    void AddIcon();
    void DeleteIcon();
    void UpdateIcon();
    void ShowOwnBalloon(const std::wstring& text, const std::wstring& title, HICON icon, TSxTrayIconInfoFlags flags);
    void ShowShellBalloon(const std::wstring& text, const std::wstring& title, TSxTrayIconInfoFlags flags);

    NOTIFYICONDATAW data_{};
    HWND window_ = nullptr;
    bool active_ = false;
    std::wstring tip_, infoTitle_;
    TIcon icon_;
    TPopupMenu* popupMenu_ = nullptr;
    bool leftDown_ = false, rightDown_ = false;
    bool menuOpen_ = false;
};

}  // namespace kf
