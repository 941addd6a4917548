#pragma once
// A notification-area icon: one icon with its tool tip and balloon tip,
// mouse activity on it reported as events, a popup menu on a right click,
// and an animation through the images of an image list. A hidden window of
// its own receives the shell's notices; the icon comes back by itself when
// the shell restarts. Tests replace the shell call through
// SetNotifyIconSeam.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "engine/core/WinHandle.h"
#include "ui/Control.h"
#include "ui/Icon.h"
#include "ui/ImageList.h"
#include "ui/Timer.h"

namespace kf {

// Shell_NotifyIconW, argument for argument.
class INotifyIconSeam {
public:
    virtual ~INotifyIconSeam() = default;
    virtual BOOL Notify(DWORD message, const NOTIFYICONDATAW& data) = 0;
};
// Replaces the seam (null restores the real call); returns the previous one.
INotifyIconSeam* SetNotifyIconSeam(INotifyIconSeam* seam);
// The seam in force, for every notification-area icon of the program.
INotifyIconSeam& CurrentNotifyIconSeam();

// Text cut to a notification field's capacity less its terminating zero.
template <size_t N>
void CopyNotifyText(wchar_t (&field)[N], const std::wstring& text) {
    size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), length, field);
    field[length] = L'\0';
}

// A hidden window of class WindowClass for the shell's notices to Icon, whose
// HandleMessage answers them; raises EOutOfResources when none can be made.
HWND CreateNoticeWindow(const wchar_t* windowClass, void* icon, WNDPROC windowProc);
// Reports an error raised while a notice was answered.
void HandleNoticeException();
// The window procedure of an icon's notice window.
template <typename Icon>
LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* icon = reinterpret_cast<Icon*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    try {
        if (icon) return icon->HandleMessage(message, wParam, lParam);
    } catch (...) {
        HandleNoticeException();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
// An icon's popup menu at the cursor's point At, over the icon's window.
void PopUpTrayMenu(TPopupMenu& menu, POINT at, HWND owner);

// Adding or removing the icon failed.
class EOutOfResources : public EEngineError {
public:
    using EEngineError::EEngineError;
};

enum class TBalloonFlags { bfNone, bfInfo, bfWarning, bfError };  // NIIF_NONE to NIIF_ERROR

struct TIconHandleTraits {
    using Type = HICON;
    static HICON Invalid() { return nullptr; }
    static void Close(HICON icon) { DestroyIcon(icon); }
};

// The message the shell sends to the hidden window for mouse activity.
inline constexpr UINT WM_TRAYICON = WM_USER + 1;

class TTrayIcon : public TComponent {
    KF_CLASS_INFO
public:
    explicit TTrayIcon(TComponent* owner);
    ~TTrayIcon() override;

    bool Visible() const { return visible_; }
    // Raises EOutOfResources, and stays as it was, when the shell refuses to
    // add or remove the icon.
    void SetVisible(bool visible);
    const std::wstring& Hint() const { return hint_; }
    // The tool tip: its first 127 characters.
    void SetHint(const std::wstring& hint);
    const std::wstring& BalloonHint() const { return balloonHint_; }
    void SetBalloonHint(const std::wstring& text);
    const std::wstring& BalloonTitle() const { return balloonTitle_; }
    void SetBalloonTitle(const std::wstring& title);
    unsigned BalloonTimeout() const { return data_.uTimeout; }
    void SetBalloonTimeout(unsigned milliseconds) { data_.uTimeout = milliseconds; }
    TBalloonFlags BalloonFlags = TBalloonFlags::bfNone;
    // The icon shown; empty: the program's own.
    TIcon& Icon() { return icon_; }
    void IconChanged();
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    // The images the animation steps through (not owned); IconIndex is the
    // one shown, in place of Icon.
    TImageList* Icons() const { return icons_; }
    void SetIcons(TImageList* icons);
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int index);
    // While shown with Icons, steps to the next image every AnimateInterval
    // milliseconds (after the last, the first), raising OnAnimate first.
    bool Animate() const { return animate_; }
    void SetAnimate(bool animate);
    unsigned AnimateInterval() const { return timer_->Interval(); }
    void SetAnimateInterval(unsigned milliseconds) { timer_->SetInterval(milliseconds); }
    // Shows the balloon with BalloonHint, BalloonTitle and BalloonFlags.
    void ShowBalloonHint();

    TNotifyEvent OnClick, OnDblClick, OnAnimate;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // The hidden window that the shell's notices go to, and its messages.
    HWND Handle() const { return data_.hWnd; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Notification(TComponent* component, TOperation operation) override;

private:
    void MouseMessage(UINT message);
    void ShowPopupMenu(POINT at);
    BOOL Notify(DWORD message);
    // The icon to show: the image of Icons at IconIndex, else Icon, else the
    // program's own.
    void TakeIcon();
    void AnimateTick(TObject*);
    void RunAnimation();
    // Takes the icon and tells the shell of changes while shown.
    void Refresh();

    NOTIFYICONDATAW data_{};
    bool visible_ = false;
    bool clicked_ = false;  // the left button went down on the icon
    std::wstring hint_, balloonHint_, balloonTitle_;
    TIcon icon_;
    TPopupMenu* popupMenu_ = nullptr;
    TImageList* icons_ = nullptr;
    int iconIndex_ = 0;
    bool animate_ = false;
    TUniqueResource<TIconHandleTraits> listIcon_;  // the image of Icons shown
    TTimer* timer_;                                  // owned
};

}  // namespace kf
