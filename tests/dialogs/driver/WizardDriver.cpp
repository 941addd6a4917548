#include "tests/dialogs/driver/WizardDriver.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Text.h"
#include "engine/platform/SystemInfo.h"
#include "tests/MessagePumping.h"
#include "ui/Screenshot.h"

namespace kf::test {

namespace {


std::wstring WithoutAccelerators(std::wstring_view text) {
    std::wstring plain(text);
    std::erase(plain, L'&');
    return plain;
}

// A start-up window by its form class, with the last picture taken of it.
struct TWatchedWindow {
    const wchar_t* FormClass;
    const wchar_t* ShotName;
    bool TStartupSighting::*Seen;
    bool TStartupSighting::*Drawn;
    std::unique_ptr<TBitmap> LastShot = nullptr;
};

// How often the start-up windows are looked at: each shows for a few tens
// of milliseconds, and its painting reaches the screen some time after it.
constexpr DWORD kStartupLookMs = 2;

RECT WholeScreen() {
    const SIZE screen = GetScreenSize();
    return {0, 0, screen.cx, screen.cy};
}

// Whether each row of a shot of the screen at r shows something the screen
// did not show there before the window came. Under load a window's painting
// reaches the screen in parts: a shot with only its top drawn is not drawn.
bool DiffersInEveryRow(const TBitmap& shot, const TBitmap& before, const RECT& r) {
    for (int y = std::max(0L, -r.top); y < shot.Height() && r.top + y < before.Height(); ++y) {
        const uint32_t* now = shot.ScanLine(y);
        const uint32_t* then = before.ScanLine(r.top + y);
        bool differs = false;
        for (int x = std::max(0L, -r.left); x < shot.Width() && r.left + x < before.Width() && !differs; ++x)
            differs = now[x] != then[r.left + x];
        if (!differs) return false;
    }
    return true;
}

}  // namespace

std::wstring WindowText(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kFaultBoundMs, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        kFaultBoundMs, &copied);
    text.resize(copied);
    return text;
}

// Under Wine with Linux's address randomization a new process now and then
// finds the place of its shared user data taken and ends while it is still
// being started, before any code of its own ran: CreateProcess fails with
// ERROR_INTERNAL_ERROR. scripts/wine-run turns the randomization off, but
// an author may run the driver under any Wine. Nothing of the setup ran,
// so that failure alone is tried again, and said.
bool StartSetup(std::wstring commandLine, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3) return false;
        std::fputs("the setup ended while it was being started (error 1359); starting it again\n", stderr);
    }
}

HWND TWizardDriver::FindTopLevel(const std::function<bool(HWND)>& wanted) const {
    for (HWND window : TopLevelWindows(processId_))
        if (IsWindowVisible(window) && wanted(window)) return window;
    return nullptr;
}

// The driver's own windows are served meanwhile.
void TWizardDriver::WaitUntil(const std::function<bool()>& condition, std::string_view waiting, DWORD boundMs,
                              DWORD periodMs) const {
    if (!PumpMessagesUntil(condition, boundMs, periodMs))
        throw std::runtime_error("timed out waiting for " + std::string(waiting));
}

HWND TWizardDriver::FindPage(std::wstring_view caption) const {
    return FindTopLevel([&](HWND w) { return StartsWithText(ShownCaption(w), caption); });
}

HWND TWizardDriver::FindOfClass(const wchar_t* windowClass) const {
    return FindTopLevel([&](HWND w) { return WindowClass(w) == windowClass; });
}

void TWizardDriver::Settle(HWND window) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kFaultBoundMs, &ignored);
}

HWND TWizardDriver::WaitForPage(std::wstring_view caption) const {
    HWND page = nullptr;
    WaitUntil([&] { return (page = FindPage(caption)); }, "the page " + WideToUtf8(caption));
    Settle(page);
    return page;
}

HWND TWizardDriver::WaitForFirstPage(std::wstring_view caption, const std::wstring& shotFolder,
                                     TStartupSighting& seen) const {
    TWatchedWindow watched[] = {
        {L"TSetupSplash", L"splash.png", &TStartupSighting::Splash, &TStartupSighting::SplashDrawn},
        {L"TSetupInit", L"startup-window.png", &TStartupSighting::StartupWindow, &TStartupSighting::StartupWindowDrawn}};
    // The setup paints these windows without answering messages, so they
    // are read from the screen while they show, never asked. A window shows
    // on the screen before its painting does, and may be gone before the
    // next look under load: a shot that still shows what was there before
    // the window is kept only until one shows the window drawn.
    const std::unique_ptr<TBitmap> before = CaptureScreen(WholeScreen());
    auto look = [&](TWatchedWindow& w) {
        HWND window = FindOfClass(w.FormClass);
        RECT r;
        if (!window || !GetWindowRect(window, &r)) return;
        seen.*w.Seen = true;
        std::unique_ptr<TBitmap> shot = CaptureScreen(r);
        if (!IsWindowVisible(window)) return;
        const bool drawn = DiffersInEveryRow(*shot, *before, r);
        if (drawn || !(seen.*w.Drawn)) w.LastShot = std::move(shot);
        seen.*w.Drawn |= drawn;
    };
    HWND page = nullptr;
    WaitUntil([&] {
        for (TWatchedWindow& w : watched) look(w);
        if (!(page = FindPage(caption))) return false;
        for (TWatchedWindow& w : watched) seen.LeftOpen |= FindOfClass(w.FormClass) != nullptr;
        return true;
    }, "the page " + WideToUtf8(caption), kFaultBoundMs, kStartupLookMs);
    for (TWatchedWindow& w : watched)
        if (w.LastShot) SaveCapture(*w.LastShot, shotFolder + L"\\" + w.ShotName);
    Settle(page);
    return page;
}

bool TWizardDriver::ShowsAWindow() const {
    return FindTopLevel([](HWND) { return true; }) != nullptr;
}

HWND TWizardDriver::ShownWindow(const std::function<bool(HWND)>& wanted) const { return FindTopLevel(wanted); }

HWND TWizardDriver::DefaultButton(HWND window) const {
    if (WindowClass(window) == L"#32770") {
        DWORD_PTR id = 0;
        SendMessageTimeoutW(window, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kFaultBoundMs, &id);
        return HIWORD(id) == DC_HASDEFID ? GetDlgItem(window, LOWORD(id)) : nullptr;
    }
    // A button drawn by its owner says it is the default when asked.
    for (HWND button : Children(window, L"Button")) {
        DWORD_PTR code = 0;
        SendMessageTimeoutW(button, WM_GETDLGCODE, 0, 0, SMTO_ABORTIFHUNG, kFaultBoundMs, &code);
        if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON || (code & DLGC_DEFPUSHBUTTON))
            return button;
    }
    return nullptr;
}

HWND TWizardDriver::ButtonNamed(HWND window, std::wstring_view caption) const {
    const std::wstring wanted = WithoutAccelerators(caption);
    for (HWND button : Children(window, L"Button"))
        if (WithoutAccelerators(WindowText(button)) == wanted) return button;
    return nullptr;
}

HWND TWizardDriver::ControlNamed(HWND window, std::wstring_view caption) const {
    const std::wstring wanted = WithoutAccelerators(caption);
    for (HWND control : Children(window, nullptr))
        if (WithoutAccelerators(WindowText(control)) == wanted) return control;
    return nullptr;
}

std::vector<HWND> TWizardDriver::MultiLineEdits(HWND window) const {
    std::vector<HWND> edits = Children(window, L"Edit");
    std::erase_if(edits, [](HWND edit) { return !(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE); });
    return edits;
}

HWND TWizardDriver::WaitForDialogBox() const {
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindTopLevel([](HWND w) { return WindowClass(w) == L"#32770"; })); }, "a dialog box");
    Settle(box);
    return box;
}

// A window found shown may still be making its children (its thread answers
// sent messages while it waits on others), so the child is waited for.
HWND TWizardDriver::Child(HWND parent, const wchar_t* windowClass, std::wstring_view text) const {
    HWND child = nullptr;
    WaitUntil([&] {
        std::vector<HWND> found = Children(parent, windowClass);
        std::erase_if(found, [&](HWND w) { return WindowText(w) != text; });
        return (child = found.empty() ? nullptr : found.front()) != nullptr;
    }, WideToUtf8(windowClass) + " \"" + WideToUtf8(text) + "\"");
    return child;
}

HWND TWizardDriver::OnlyChild(HWND parent, const wchar_t* windowClass) const {
    std::vector<HWND> found;
    WaitUntil([&] { return (found = Children(parent, windowClass)).size() == 1; },
              "exactly one " + WideToUtf8(windowClass));
    return found.front();
}

std::vector<HWND> TWizardDriver::Children(HWND parent, const wchar_t* windowClass) {
    std::vector<HWND> found;
    for (HWND child : ChildWindows(parent))
        if (!windowClass || SameText(WindowClass(child), windowClass)) found.push_back(child);
    return found;
}

void TWizardDriver::Click(HWND button) const { PostMessageW(button, BM_CLICK, 0, 0); }

void TWizardDriver::ClickInto(HWND window) const {
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void TWizardDriver::PressKey(HWND window, WORD key) const {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void TWizardDriver::ScrollToEnd(HWND memo) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(memo, WM_VSCROLL, SB_BOTTOM, 0, SMTO_ABORTIFHUNG, kFaultBoundMs, &ignored);
}

void TWizardDriver::Type(HWND edit, std::wstring_view text) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, kFaultBoundMs, &ignored);
    // A backspace clears the selection, also when nothing is typed after it.
    PostMessageW(edit, WM_CHAR, VK_BACK, 1);
    for (wchar_t c : text) PostMessageW(edit, WM_CHAR, c, 1);
    WaitUntil([&] { return WindowText(edit) == text; }, "the typed text " + WideToUtf8(text));
}

void TWizardDriver::CloseBox(HWND window) const { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// The redraw has the setup paint the window before it returns; Wine puts
// a program's painted windows on the screen when its thread next waits for
// messages, which the second settling waits for.
void TWizardDriver::Screenshot(HWND window, const std::wstring& pngPath) const {
    Settle(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle(window);
    SaveWindowScreenshot(window, pngPath);
}

}  // namespace kf::test
