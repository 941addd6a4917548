#pragma once
// A notification-area icon: one icon with its tool tip and balloon tip,
// mouse activity on it reported as events, a popup menu on a right click,
// and an animation through the images of an image list. A hidden window of
// its own receives the shell's notices; the icon comes back by itself when
// the shell restarts. Tests replace the shell call through
// SetNotifyIconSeam.
#include <windows.h>

#include <shellapi.h>

#include "engine/WinHandle.h"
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

// Adding or removing the icon failed.
class EOutOfResources : public EEngineError {
public:
    using EEngineError::EEngineError;
};

enum class TBalloonFlags { bfNone, bfInfo, bfWarning, bfError };  // NIIF_NONE to NIIF_ERROR

inline constexpr TTypeInfo TypeMouseMoveEvent = MethodType(L"TMouseMoveEvent");
using TMouseMoveEvent = TEvent<TypeMouseMoveEvent, TObject*, TShiftState, int, int>;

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

    // The hidden window that the shell's notices go to.
    HWND Handle() const { return data_.hWnd; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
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
