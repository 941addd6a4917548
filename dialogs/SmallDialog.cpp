#include "dialogs/SmallDialog.h"

#include "engine/core/MessageTable.h"
#include "ui/FormButtonText.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

#include <string>

namespace kf {

namespace {

constexpr UINT_PTR kAutoAnswerTimer = 1;

constexpr int kButtonWidth = 75;
constexpr int kButtonGap = 6;
constexpr int kFormMargin = 12;

}  // namespace

std::wstring SmallFormText(const TSmallFormFrame& frame, std::wstring_view children, const TClosingButtons& buttons) {
    const int cancelLeft = frame.ClientWidth - kFormMargin - kButtonWidth;
    const TFormButton closing[] = {
        {.Name = L"BitBtn1", .Caption = buttons.Accept, .Left = cancelLeft - kButtonGap - kButtonWidth,
         .Top = buttons.Top, .Width = kButtonWidth, .ModalResult = buttons.AcceptResult, .Default = true,
         .Class = L"TBitBtn"},
        {.Name = L"BitBtn2", .Caption = buttons.Decline, .Left = cancelLeft, .Top = buttons.Top, .Width = kButtonWidth,
         .ModalResult = buttons.DeclineResult, .Cancel = true, .Class = L"TBitBtn"},
    };
    return SmallFormFrameText(frame) + std::wstring(children) + FormButtonsText(closing, 1, buttons.TabOrder) + L"end\n";
}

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
