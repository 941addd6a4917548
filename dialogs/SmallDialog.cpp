#include "dialogs/SmallDialog.h"

#include "engine/core/MessageTable.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

#include <string>

namespace kf {

namespace {

constexpr UINT_PTR kAutoAnswerTimer = 1;

constexpr int kButtonWidth = 75;
constexpr int kButtonGap = 6;
constexpr int kFormMargin = 12;

std::wstring ClosingButtonText(int index, int left, const TClosingButtons& buttons) {
    const bool accept = index == 1;
    std::wstring text = L"  object BitBtn" + std::to_wstring(index) + L": TBitBtn\n    Left = " +
                        std::to_wstring(left) + L"\n    Top = " + std::to_wstring(buttons.Top) +
                        L"\n    Width = " + std::to_wstring(kButtonWidth) + L"\n    Height = 25\n";
    if (!accept) text += L"    Cancel = True\n";
    text += L"    Caption = '" + std::wstring(accept ? buttons.Accept : buttons.Decline) + L"'\n";
    if (accept) text += L"    Default = True\n";
    text += L"    ModalResult = " + std::to_wstring(accept ? buttons.AcceptResult : buttons.DeclineResult) +
            L"\n    TabOrder = " + std::to_wstring(buttons.TabOrder + index - 1) + L"\n  end\n";
    return text;
}

}  // namespace

std::wstring SmallFormText(const TSmallFormFrame& frame, std::wstring_view children, const TClosingButtons& buttons) {
    std::wstring text = SmallFormFrameText(frame);
    text += children;
    const int cancelLeft = frame.ClientWidth - kFormMargin - kButtonWidth;
    text += ClosingButtonText(1, cancelLeft - kButtonGap - kButtonWidth, buttons);
    text += ClosingButtonText(2, cancelLeft, buttons);
    return text + L"end\n";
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
