#pragma once
// The engine's small modal forms (the language choice and the retry and
// proxy questions): a form read from its text form, whose buttons with a
// modal result end it, shown modally over its owner. Enter presses the
// default button, Escape and the close box the cancel button.
#include <string_view>

#include "ui/Buttons.h"
#include "ui/Form.h"

namespace kf {

class TSmallDialog : public TForm {
    KF_CLASS_INFO
public:
    // Reads FormText (the form's own properties and its children).
    TSmallDialog(std::wstring_view formText);

    // Shows the form modally over Owner (disabled meanwhile) and returns the
    // modal result of the button that ended it. With an AutoAnswer interval
    // (milliseconds, 0: none) an unanswered form ends by itself then with
    // the default button's result, after OnAutoAnswer ran.
    TModalResult ShowModal(HWND owner, unsigned autoAnswer = 0);
    TNotifyEvent OnAutoAnswer;

    // The child of that name, of the class the caller expects.
    template <typename T>
    T& Child(std::wstring_view name) {
        return static_cast<T&>(*FindComponent(std::wstring(name)));
    }

private:
    TButton* ButtonWhere(bool (TButton::*flag)() const);
    void ButtonClick(TObject* sender);
    bool HandleDialogKey(const MSG& message);

    TModalResult result_ = 0;
};

}  // namespace kf
