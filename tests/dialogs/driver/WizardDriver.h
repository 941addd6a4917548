#pragma once
// Drives the wizard pages of another process the way a user would, through
// window messages only: finds the shown page by its caption, clicks, scrolls,
// types, answers message boxes and saves screenshots. Every wait is bounded
// and raises std::runtime_error with what it was waiting for.
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/MessagePumping.h"
#include "tests/ProcessWindows.h"

namespace kf::test {

// The setup's splash and start-up window as the driver saw them before the
// first page.
struct TStartupSighting {
    bool StartupWindow = false;
    bool Splash = false;
    // Seen with its painting on the screen: each shows for some tens of
    // milliseconds, and a driver that the machine's load kept from looking
    // then may see it only before its painting reached the screen.
    bool StartupWindowDrawn = false;
    bool SplashDrawn = false;
    bool LeftOpen = false;  // one of them still shown beside the first page
};

// Starts the setup of CommandLine; false, with the last error set, when it
// could not be started.
bool StartSetup(std::wstring commandLine, PROCESS_INFORMATION& process);

class TWizardDriver {
public:
    explicit TWizardDriver(DWORD processId) : processId_(processId) {}

    // The visible top-level window of the process whose caption starts with
    // Caption.
    HWND WaitForPage(std::wstring_view caption) const;
    // WaitForPage for the first page, watching the splash and the start-up
    // window meanwhile: the last picture of each taken while it showed is
    // saved into ShotFolder as splash.png and startup-window.png.
    HWND WaitForFirstPage(std::wstring_view caption, const std::wstring& shotFolder, TStartupSighting& seen) const;
    // Whether the process shows any top-level window.
    bool ShowsAWindow() const;
    // A shown top-level window of the process that Wanted accepts; null
    // when there is none.
    HWND ShownWindow(const std::function<bool(HWND)>& wanted) const;
    // The button a user's Enter presses: a dialog box's default button, or
    // a page's push button marked as default; null when there is none.
    HWND DefaultButton(HWND window) const;
    // The button among the window's descendants whose caption is Caption,
    // its "&" marks ignored on both sides; null when there is none.
    HWND ButtonNamed(HWND window, std::wstring_view caption) const;
    // The same among all of the window's descendants, of any class.
    HWND ControlNamed(HWND window, std::wstring_view caption) const;
    // The window's multi-line edits (a licence's text, a readme).
    std::vector<HWND> MultiLineEdits(HWND window) const;
    // The visible system dialog box of the process (a message box, the
    // folder picker).
    HWND WaitForDialogBox() const;
    // The child window of Parent of the system class WindowClass whose text
    // is Text (among all its descendants); raises when there is none.
    HWND Child(HWND parent, const wchar_t* windowClass, std::wstring_view text) const;
    // The one child of that class (a page's only edit); raises unless there
    // is exactly one.
    HWND OnlyChild(HWND parent, const wchar_t* windowClass) const;

    // A click as the button's own BM_CLICK; posted, so that a click that
    // opens a message box does not block the driver.
    void Click(HWND button) const;
    // A left click into the window (an edit takes the focus).
    void ClickInto(HWND window) const;
    // A key pressed and released in the window, as the keyboard posts them.
    void PressKey(HWND window, WORD key) const;
    // Scrolls a multi-line edit to its last line.
    void ScrollToEnd(HWND memo) const;
    // Selects the edit's whole text, deletes it and types Text, character
    // by character, then waits until the edit shows it.
    void Type(HWND edit, std::wstring_view text) const;
    // Asks the window to close as its close box does.
    void CloseBox(HWND window) const;

    // Waits until the window's thread has handled what was sent to it before.
    void Settle(HWND window) const;
    // Waits until Condition holds, asked at least every PeriodMs, at most
    // BoundMs; Waiting names it in the error.
    void WaitUntil(const std::function<bool()>& condition, std::string_view waiting,
                   DWORD boundMs = kFaultBoundMs, DWORD periodMs = kPumpPeriodMs) const;
    // Saves the window's screenshot once its queue is idle.
    void Screenshot(HWND window, const std::wstring& pngPath) const;

private:
    HWND FindTopLevel(const std::function<bool(HWND)>& wanted) const;
    HWND FindPage(std::wstring_view caption) const;
    HWND FindOfClass(const wchar_t* windowClass) const;
    // Null WindowClass: of any class.
    static std::vector<HWND> Children(HWND parent, const wchar_t* windowClass);
    DWORD processId_;
};

std::wstring WindowText(HWND window);

}  // namespace kf::test
