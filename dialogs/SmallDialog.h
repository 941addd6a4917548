#pragma once
// The engine's small modal forms (the language choice and the retry and
// proxy questions): a form read from its text form, whose buttons with a
// modal result end it, shown modally over its owner. Enter presses the
// default button, Escape and the close box the cancel button.
#include <span>
#include <string>
#include <string_view>

#include "ui/Buttons.h"
#include "ui/Form.h"
#include "ui/SmallFormFrame.h"

namespace kf {

// A text of the message table for a component ("" names the form itself).
struct TMessageCaption {
    std::wstring_view Component;
    int Line;
};

// A small form's two closing buttons, side by side at its bottom right, 12
// pixels in from its right edge.
struct TClosingButtons {
    int Top;
    int TabOrder;  // the first button's; the second one follows it
    std::wstring_view Accept = L"OK";
    std::wstring_view Decline = L"Cancel";
    TModalResult AcceptResult = 1;
    TModalResult DeclineResult = 2;
};

// The text of a small form: its frame, then Children (the text of the
// objects inside it), then BitBtn1, the default button, and BitBtn2, the
// cancel button.
std::wstring SmallFormText(const TSmallFormFrame& frame, std::wstring_view children, const TClosingButtons& buttons);

class TSmallDialog : public TForm {
    KF_CLASS_INFO
public:
    // Reads FormText (the form's own properties and its children).
    TSmallDialog(std::wstring_view formText);

    // Shows the form modally over Owner (disabled meanwhile) and returns the
    // modal result of the button that ended it. With an AutoAnswer interval
    // (milliseconds, 0: none) an unanswered form ends by itself then with
    // the default button's result, with AutoAnswerChoice checked first when
    // there is one.
    TModalResult ShowModal(HWND owner, unsigned autoAnswer = 0);
    TRadioButton* AutoAnswerChoice = nullptr;

    // The captions in the current language; the form text holds the
    // English defaults.
    void ApplyMessageTexts(std::span<const TMessageCaption> captions);

    // The child of that name, of the class the caller expects.
    template <typename T>
    T& Child(std::wstring_view name) {
        return static_cast<T&>(*FindComponent(std::wstring(name)));
    }

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace kf
