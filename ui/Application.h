#pragma once
// The application: the message loop of the GUI thread, the hidden
// application window, and the boundary where exceptions escaping a message
// handler end up.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Component.h"
#include "ui/Cursors.h"

namespace kf {

class TApplication : public TComponent {
    KF_CLASS_INFO
public:
    TApplication() : TComponent(nullptr) {}
    ~TApplication() override;

    // The hidden top-level window of class "TApplication", titled with the
    // program file's base name; created when first asked for.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }

    // Dispatches every pending message and returns.
    void ProcessMessages();
    // Waits for one message and dispatches it.
    void HandleMessage();
    bool Terminated() const { return terminated_; }
    void Terminate();

    // Called inside a catch block: hands the exception to OnException when
    // set, else shows its message in a message box.
    void HandleException();
    std::function<void(const std::wstring& message)> OnException;
    // Sees every message the application's loop retrieves before it is
    // dispatched; setting Handled keeps it from its window.
    std::function<void(MSG& msg, bool& handled)> OnMessage;
    // Runs when HandleMessage finds no message waiting, before it waits.
    std::function<void()> OnIdle;

    // The cursor that every control of the program shows while it is not
    // crDefault (a form designer's arrow over the controls it edits).
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    // Milliseconds the pointer rests on something before its hint shows,
    // and how long a hint then stays.
    unsigned HintPause = 500;
    unsigned HintHidePause = 2500;

    // While a form previews a key: the window the key was sent to. A user's
    // key goes to the focused window, but a key posted to a control of a
    // form that has just lost the focus still goes to that control.
    HWND PreviewedKeyWindow() const { return previewedKeyWindow_; }

private:
    bool ProcessMessage(MSG& msg);
    bool PreviewKey(const MSG& msg);
    static bool MenuShortCut(const MSG& msg);

    HWND handle_ = nullptr;
    HWND previewedKeyWindow_ = nullptr;
    bool terminated_ = false;
    TCursor cursor_ = crDefault;
};

TApplication& Application();

}  // namespace kf
