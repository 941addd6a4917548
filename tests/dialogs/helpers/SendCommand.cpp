// A second process for the page's command guard: "SendCommand MODE WINDOW
// WPARAM LPARAM" gives WINDOW a WM_COMMAND, MODE being "send"
// (SendMessage), "notify" (SendNotifyMessage), "callback"
// (SendMessageCallback, waiting for the answer) or "post" (PostMessage).
// Exits 0 once the message is on its way (answered, for send and callback),
// 1 when a call failed, 2 on a bad command line.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "tests/MessagePumping.h"

namespace {

void CALLBACK Answered(HWND, UINT, ULONG_PTR done, LRESULT) { *reinterpret_cast<bool*>(done) = true; }

// The answer comes as a message to this thread: handle messages until it
// has, within a bound only a lost answer reaches.
bool SendWithCallback(HWND window, WPARAM wParam, LPARAM lParam) {
    bool done = false;
    if (!SendMessageCallbackW(window, WM_COMMAND, wParam, lParam, Answered, reinterpret_cast<ULONG_PTR>(&done)))
        return false;
    return kf::test::PumpMessagesUntil([&] { return done; }, 60000);
}

bool Deliver(const std::wstring& mode, HWND window, WPARAM wParam, LPARAM lParam) {
    if (mode == L"send") {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(window, WM_COMMAND, wParam, lParam, SMTO_NORMAL, 60000, &result) != 0;
    }
    if (mode == L"notify") return SendNotifyMessageW(window, WM_COMMAND, wParam, lParam);
    if (mode == L"callback") return SendWithCallback(window, wParam, lParam);
    if (mode == L"post") return PostMessageW(window, WM_COMMAND, wParam, lParam);
    return false;
}

ULONG_PTR NumberOf(const wchar_t* text) { return static_cast<ULONG_PTR>(wcstoull(text, nullptr, 0)); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 5) return 2;
    const HWND window = reinterpret_cast<HWND>(NumberOf(arguments[2]));
    return Deliver(arguments[1], window, NumberOf(arguments[3]), static_cast<LPARAM>(NumberOf(arguments[4]))) ? 0 : 1;
}
