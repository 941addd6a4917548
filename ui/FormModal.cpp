// The modal loop of forms.
#include <vector>

#include "ui/Buttons.h"
#include "ui/DialogChar.h"
#include "ui/DialogKey.h"
#include "ui/Form.h"

namespace kf {

namespace {

// The thread's other enabled top-level windows stay disabled while a modal
// form is up, as under any modal box.
class TDisabledWindows {
public:
    explicit TDisabledWindows(HWND modal) : modal_(modal) {
        EnumThreadWindows(GetCurrentThreadId(), &Disable, reinterpret_cast<LPARAM>(this));
    }
    ~TDisabledWindows() {
        for (HWND window : disabled_)
            if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;

private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self) {
        auto& windows = *reinterpret_cast<TDisabledWindows*>(self);
        if (window != windows.modal_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            windows.disabled_.push_back(window);
        }
        return TRUE;
    }

    HWND modal_;
    std::vector<HWND> disabled_;
};

}  // namespace

TButton* TCustomForm::ButtonWhere(bool (TButton::*flag)() const) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(Components(i)); button && (button->*flag)()) return button;
    return nullptr;
}

void TCustomForm::CancelModal() {
    TButton* cancel = ButtonWhere(&TButton::Cancel);
    modalResult_ = cancel && cancel->ModalResult() ? cancel->ModalResult() : 2;
}

// Escape in the form presses its cancel button (Enter goes the way of every
// form's, DispatchDialogEnter).
bool TCustomForm::ModalKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE) return false;
    if (!IsChild(Handle(), message.hwnd) && message.hwnd != Handle()) return false;
    if (ControlKeepsKey(message, KeyDownDialogCode(message))) return false;  // the focused control takes Escape itself
    TButton* button = ButtonWhere(&TButton::Cancel);
    if (!button || !button->ModalResult()) return false;
    modalResult_ = button->ModalResult();
    return true;
}

// Once a result is set: OnCloseQuery may refuse it and OnClose may keep the
// form open (caNone); either clears the result.
bool TCustomForm::ModalEnds() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    TCloseAction action = TCloseAction::caHide;
    if (canClose) OnClose(this, action);
    if (canClose && action != TCloseAction::caNone) return true;
    modalResult_ = 0;
    return false;
}

TModalResult TCustomForm::ShowModal() {
    modalResult_ = 0;
    TDisabledWindows disabled(Handle());
    struct ModalScope {
        bool& modal;
        explicit ModalScope(bool& flag) : modal(flag) { modal = true; }
        ~ModalScope() { modal = false; }
    } scope(modal_);
    Show();
    MSG message;
    while (true) {
        if (modalResult_ == 0 && !IsWindowVisible(Handle())) Close();  // hidden some other way
        if (modalResult_ != 0 && ModalEnds()) break;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            modalResult_ = 2;
            break;
        }
        if (ModalKey(message) || DispatchDialogEnter(message) || DispatchDialogChar(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Hide();
    return modalResult_;
}

}  // namespace kf
