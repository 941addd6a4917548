#include "dialogs/SmallDialog.h"

#include "engine/MessageTable.h"
#include "ui/FormText.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

#include <string>

namespace kf {

namespace {

constexpr UINT_PTR kAutoAnswerTimer = 1;

// The owner stays disabled while the form is up, as under any modal box.
class TDisabledOwner {
public:
    explicit TDisabledOwner(HWND owner) : owner_(owner && IsWindowEnabled(owner) ? owner : nullptr) {
        if (owner_) EnableWindow(owner_, FALSE);
    }
    ~TDisabledOwner() {
        if (owner_) EnableWindow(owner_, TRUE);
    }
    TDisabledOwner(const TDisabledOwner&) = delete;
    TDisabledOwner& operator=(const TDisabledOwner&) = delete;

private:
    HWND owner_;
};

}  // namespace

const TClassInfo& TSmallDialog::StaticClassInfo() {
    static const TClassInfo info{L"TSmallDialog", &TForm::StaticClassInfo()};
    return info;
}

TSmallDialog::TSmallDialog(std::wstring_view formText) : TForm(nullptr) {
    RegisterStandardClasses();
    std::string stream = ObjectTextToBinary(formText);
    TReader reader({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
    reader.ReadRootComponent(*this);
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(Components(i)); button && button->ModalResult() != 0)
            button->OnClick = TNotifyEvent::Bind<&TSmallDialog::ButtonClick>(this);
}

void TSmallDialog::ApplyMessageTexts(std::span<const TMessageCaption> captions) {
    for (const TMessageCaption& caption : captions) {
        TControl* control = caption.Component.empty() ? this : &Child<TControl>(caption.Component);
        control->SetText(MessageText(caption.Line));
    }
}

TButton* TSmallDialog::ButtonWhere(bool (TButton::*flag)() const) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(Components(i)); button && (button->*flag)()) return button;
    return nullptr;
}

void TSmallDialog::ButtonClick(TObject* sender) { result_ = static_cast<TButton*>(sender)->ModalResult(); }

// Enter and Escape reach the focused control, not the form: they are
// taken before they are dispatched (an open drop-down list keeps them;
// no other control answers its message).
bool TSmallDialog::HandleDialogKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE)) return false;
    if (!IsChild(Handle(), message.hwnd) && message.hwnd != Handle()) return false;
    if (SendMessageW(message.hwnd, CB_GETDROPPEDSTATE, 0, 0)) return false;
    TButton* button = ButtonWhere(message.wParam == VK_RETURN ? &TButton::Default : &TButton::Cancel);
    if (!button) return false;
    result_ = button->ModalResult();
    return true;
}

TModalResult TSmallDialog::ShowModal(HWND owner, unsigned autoAnswer) {
    result_ = 0;
    TDisabledOwner disabled(owner);
    if (owner) SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    Show();
    SetForegroundWindow(Handle());
    if (autoAnswer) SetTimer(Handle(), kAutoAnswerTimer, autoAnswer, nullptr);
    MSG message;
    while (result_ == 0) {
        if (!IsWindowVisible(Handle())) {  // the close box hid it
            TButton* cancel = ButtonWhere(&TButton::Cancel);
            result_ = cancel ? cancel->ModalResult() : 2;
            break;
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            result_ = 2;
            break;
        }
        if (message.message == WM_TIMER && message.hwnd == Handle() && message.wParam == kAutoAnswerTimer) {
            if (AutoAnswerChoice) AutoAnswerChoice->SetChecked(true);
            TButton* ok = ButtonWhere(&TButton::Default);
            result_ = ok ? ok->ModalResult() : 1;
            break;
        }
        if (HandleDialogKey(message)) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (autoAnswer) KillTimer(Handle(), kAutoAnswerTimer);
    Hide();
    return result_;
}

}  // namespace kf
