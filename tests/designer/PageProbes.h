#pragma once
// Small windowed controls over system and own window classes, and a page
// form that carries a designer as the wizard's pages do, for the loader tests.
#include "designer/PageDesigner.h"

namespace kf::probe {

class TProbeButton : public TWinControl {
    KF_CLASS_INFO
public:
    using TWinControl::TWinControl;

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class TProbeEdit : public TWinControl {
    KF_CLASS_INFO
public:
    using TWinControl::TWinControl;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TProbePanel : public TWinControl {
    KF_CLASS_INFO
public:
    using TWinControl::TWinControl;
};

// A component that is no control and has no picture of its own.
class TProbeComponent : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;
};

class TProbePage : public TForm {
    KF_CLASS_INFO
public:
    explicit TProbePage(TComponent* owner);
    void ButtonClick(TObject* sender) { clicked.push_back(sender); }

    TRFDesigner* designer;
    std::vector<TObject*> clicked;
};

void RegisterPageProbes();

}  // namespace kf::probe
