#pragma once
// The hidden service form: a holder, on the main thread, of what the rest of
// the engine needs from a window that is never shown: the notification-area
// icon that brings the setup back from the tray, the taskbar's About button,
// the deferred no-pin-on-install marks, the task dialog of the interpreter's
// boxes and the Task Scheduler. Its watchdog timers live with the workers
// (workers/WorkerWatchdogs.h).
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/BalloonTrayIcon.h"
#include "engine/records/ShortcutLists.h"
#include "services/TaskScheduler.h"
#include "ui/Form.h"
#include "ui/ImageList.h"
#include "ui/Shapes.h"
#include "ui/TaskDialog.h"
#include "ui/TrayIcon.h"
#include "workers/ServiceTimer.h"

namespace kf {

class TImageListPool : public TObject {
public:
    TImageListPool();
    ~TImageListPool() override;

    // Applies the deferred no-pin-on-install marks every 100 ms while shortcuts
    // wait for them (Windows 8 and later; on older systems it stops at its
    // first tick). A shortcut that does not exist yet stays listed.
    TServiceTimer Brannock{100, [this] { BrannockTimer(); }};
    // Sets a shortcut's start-pin option; replaceable for tests.
    std::function<void(const std::wstring& shortcut)> SetNoPinOnInstall = MarkNoPinOnInstall;
    // Whether the system is Windows 8 (6.2) or later; replaceable for tests.
    std::function<bool()> PinOptionsExist = IsWindows8OrLater;

    // Adds the About button to the shown page's taskbar thumbnail 314 ms
    // after the page showed (the page enables it); a refused attempt is
    // made again 314 ms later.
    TServiceTimer TimerWin7{314, [this] { TimerWin7Timer(); }};
    // Answers a click on the About button with the about box; true when
    // Message was that click.
    bool ApplicationEventsMessage(const MSG& message);

    // Its first image lies over the taskbar button while the setup sits
    // in the notification area; loaded with the notification-area icon.
    TImageList ImageList7{nullptr};
    // The thumbnail toolbar's images: the About button's, loaded when the
    // button is first added. Loading the system's icon at these two sizes
    // cost every setup's start before its first page.
    TImageList ImageListWin7{nullptr};
    // 16 by 16 on the menu's colour: the picture of the pages' About item.
    TImage Image7On{nullptr};

    // Ends the taskbar's paused state once a balloon's time is up
    // ("MessageBalloon" sets its interval and enables it).
    TServiceTimer Win7Timer{10000, [this] { Win7TimerTimer(); }};

    // The notification-area icon, made at its first use: most setups never
    // show one, and its hidden window and icon would otherwise be made before
    // the first page. A click or double click on it brings the setup back
    // (RestoreMainWindow).
    TTrayIcon& Tray();
    // Whether the icon is in the notification area; makes nothing.
    bool TrayShown() const { return tray_ && tray_->Visible(); }
    // The icon that draws balloons the shell cannot show, made at its first
    // use; it stays out of the notification area.
    TSxTrayIcon& TrayEx();
    // Set when the page was minimised into the notification area.
    bool TrayRestore = false;
    // A page shown while the setup sat in the notification area: it waits
    // there, unshown, until the setup comes back.
    TForm* PendingForm = nullptr;
    // Shows the page shown without waiting again; after a minimising into
    // the notification area first shows the page waiting there and restores
    // it from its minimised state.
    void RestoreMainWindow();
    // Shows the waiting page, if any, as the page shown without waiting.
    void ShowPendingForm();
    // Shows Page on top, out of its minimised state when Restore, in the
    // foreground; nothing without a page.
    static void BringPageBack(HWND page, bool restore);

    // The scheduled-task commands' scheduler: inactive until a command opens
    // it; a task name that exists is taken rather than refused.
    TTaskScheduler TaskScheduler{nullptr};

    // The interpreter's message and task dialogs: OK, hyperlinks, Escape
    // cancels. A clicked link opens with OpenLink.
    TTaskDialog TaskDialog{nullptr};
    // Opens a link's address for the dialog Owner; replaceable for tests.
    std::function<void(HWND owner, const std::wstring& url)> OpenLink = OpenWithShell;

private:
    TUniqueResource<TIconHandleTraits> overlayIcon_;  // the first image of ImageList7
    std::unique_ptr<TTrayIcon> tray_;
    std::unique_ptr<TSxTrayIcon> trayEx_;

    static void OpenWithShell(HWND owner, const std::wstring& url);
    void MakeOverlayIcon();
    void TrayClick(TObject*) { RestoreMainWindow(); }
    void TaskDialogHyperlinkClicked(TObject* sender);
    static bool IsWindows8OrLater();
    static void MarkNoPinOnInstall(const std::wstring& shortcut);
    void BrannockTimer();
    void TimerWin7Timer();
    void Win7TimerTimer();
};

// What "Create Shortcut" does: lists the shortcut and enables Brannock.
void AddNoPinShortcut(const std::wstring& shortcut);

// The one instance, created on the main thread at its first use (the dialog
// runtime's start creates it), and freed with the dialog runtime.
TImageListPool& ImageListPool();
void FreeImageListPool();

}  // namespace kf
