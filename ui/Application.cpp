#include "ui/Application.h"

#include "engine/core/EngineError.h"
#include "engine/core/ThreadScope.h"
#include "ui/DialogChar.h"
#include "ui/DialogKey.h"
#include "ui/Form.h"
#include "ui/UiError.h"

namespace kf {

namespace {

std::wstring ProgramBaseName() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, n);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.find_last_of(L'.'));
}

std::wstring CurrentExceptionMessage() {
    try {
        throw;
    } catch (const EEngineError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        std::string what = e.what();
        return std::wstring(what.begin(), what.end());
    } catch (...) {
        return L"Unknown exception";
    }
}

}  // namespace

const TClassInfo& TApplication::StaticClassInfo() {
    static const TClassInfo info{L"TApplication", &TComponent::StaticClassInfo()};
    return info;
}

TApplication& Application() {
    static TApplication application;
    return application;
}

TApplication::~TApplication() {
    if (handle_) DestroyWindow(handle_);
}

HWND TApplication::Handle() {
    if (handle_) return handle_;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TApplication";
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw EInvalidOperation(L"Error registering the application window class");
    handle_ = CreateWindowExW(0, L"TApplication", ProgramBaseName().c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!handle_) throw EInvalidOperation(L"Error creating the application window");
    return handle_;
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!ProcessMessage(msg)) break;
}

void TApplication::HandleMessage() {
    MSG msg;
    if (OnIdle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) OnIdle();
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) return;
    if (got == 0) terminated_ = true;
    else ProcessMessage(msg);
}

void TApplication::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (cursor != crDefault) ::SetCursor(CursorHandle(cursor));
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& msg) {
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    try {
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        if (handled || PreviewKey(msg) || MenuShortCut(msg) || DispatchDialogEnter(msg) || DispatchDialogChar(msg))
            return true;
    } catch (...) {
        HandleException();
        return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

// A form with KeyPreview sees key presses before its controls; a key it
// clears is not passed on.
bool TApplication::PreviewKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    TCustomForm* form = GetParentForm(TWinControl::FindControl(msg.hwnd));
    if (!form || !form->KeyPreview() || form->Handle() == msg.hwnd) return false;
    WORD key = static_cast<WORD>(msg.wParam);
    TThreadScope target(previewedKeyWindow_, msg.hwnd);
    form->KeyDown(key, KeyboardShiftState());
    return key == 0;
}

// A key that is a shortcut of a popup menu of the control or one of its
// parents, or else of the form's main menu, clicks that item.
bool TApplication::MenuShortCut(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    TWinControl* control = TWinControl::FindControl(msg.hwnd);
    TShortCut shortCut = ShortCutOf(static_cast<uint16_t>(msg.wParam), KeyboardShiftState());
    for (TControl* c = control; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(shortCut)) return true;
    TCustomForm* form = GetParentForm(control);
    return form && form->IsShortCut(shortCut);
}

void TApplication::HandleException() {
    std::wstring message = CurrentExceptionMessage();
    if (OnException) return OnException(message);
    MessageBoxW(nullptr, message.c_str(), ProgramBaseName().c_str(), MB_OK | MB_ICONSTOP);
}

}  // namespace kf
