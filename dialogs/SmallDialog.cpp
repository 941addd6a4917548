#include "dialogs/SmallDialog.h"

#include "engine/MessageTable.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

#include <string>

namespace kf {

namespace {

constexpr UINT_PTR kAutoAnswerTimer = 1;

}  // namespace

const TClassInfo& TSmallDialog::StaticClassInfo() {
    static const TClassInfo info{L"TSmallDialog", &TForm::StaticClassInfo()};
    return info;
}

TSmallDialog::TSmallDialog(std::wstring_view formText) : TForm(nullptr) {
    RegisterStandardClasses();
    ReadComponentText(*this, formText);
}

void TSmallDialog::ApplyMessageTexts(std::span<const TMessageCaption> captions) {
    for (const TMessageCaption& caption : captions) {
        TControl* control = caption.Component.empty() ? this : &Child<TControl>(caption.Component);
        control->SetText(MessageText(caption.Line));
    }
}

TModalResult TSmallDialog::ShowModal(HWND owner, unsigned autoAnswer) {
    if (owner) SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (autoAnswer) SetTimer(Handle(), kAutoAnswerTimer, autoAnswer, nullptr);
    TModalResult result = TForm::ShowModal();
    if (autoAnswer) KillTimer(Handle(), kAutoAnswerTimer);
    return result;
}

// An unanswered form ends by itself with its default button's result.
LRESULT TSmallDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || wParam != kAutoAnswerTimer) return TForm::WndProc(message, wParam, lParam);
    KillTimer(Handle(), kAutoAnswerTimer);
    if (AutoAnswerChoice) AutoAnswerChoice->SetChecked(true);
    TButton* ok = ButtonWhere(&TButton::Default);
    SetModalResult(ok && ok->ModalResult() ? ok->ModalResult() : 1);
    return 0;
}

}  // namespace kf
