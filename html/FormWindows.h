#pragma once
// The window classes of form controls: the platform controls with their
// messages shown to the control object first (focus, keys, clicks), and a
// radio button that keeps its own checked state, since the radio buttons
// of a page group by name, not by parent window.
#include "html/FormControls.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"
#include "ui/ListControls.h"

namespace kf {

template <class Base>
class THtFormWindow : public Base, public TFormWindowLink {
public:
    THtFormWindow() : Base(nullptr) {}

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (FormOwner && FormOwner->BeforeMessage(message, wParam, lParam, result)) return result;
        result = Base::WndProc(message, wParam, lParam);
        if (FormOwner) FormOwner->AfterMessage(message, wParam, lParam);
        return result;
    }
};

class TFormRadioButton : public THtFormWindow<TButtonControl> {
public:
    TFormRadioButton() { SetBounds(0, 0, 13, 14); }
    bool Checked() const { return checked_; }
    // Stores the state and sends it to the window; a checked button is the
    // tab stop of its group.
    void SetChecked(bool checked);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    // A click, or the focus arriving by an arrow key, checks the button;
    // the focus arriving by Tab does not.
    void Clicked() override;

private:
    bool checked_ = false;
};

using TFormEdit = THtFormWindow<TEdit>;
using TFormButton = THtFormWindow<TButton>;
using TFormCheckBox = THtFormWindow<TCheckBox>;
using TFormListBox = THtFormWindow<TListBox>;
using TFormComboBox = THtFormWindow<TComboBox>;
using TFormMemo = THtFormWindow<TMemo>;

}  // namespace kf
