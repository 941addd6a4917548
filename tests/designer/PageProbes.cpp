#include "PageProbes.h"

#include "ui/ClassRegistry.h"

namespace kf::probe {

namespace {

constexpr TPropInfo ButtonProps[] = {ControlProps::Caption, ControlProps::Font, ControlProps::Visible,
                                     ControlProps::Enabled, ControlProps::OnClick, WinControlProps::TabOrder};
constexpr TPropInfo EditProps[] = {ControlProps::Text, ControlProps::Font, ControlProps::Color};
constexpr TPropInfo PanelProps[] = {ControlProps::Caption, ControlProps::Color};

}  // namespace

const TClassInfo& TProbeButton::StaticClassInfo() {
    static const TClassInfo info{L"TProbeButton", &TWinControl::StaticClassInfo(), &Construct<TProbeButton>,
                                 ButtonProps};
    return info;
}

void TProbeButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.UseSystemClass(L"BUTTON");
    params.Style |= BS_PUSHBUTTON;
}

LRESULT TProbeButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Click();
        return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

const TClassInfo& TProbeEdit::StaticClassInfo() {
    static const TClassInfo info{L"TProbeEdit", &TWinControl::StaticClassInfo(), &Construct<TProbeEdit>, EditProps};
    return info;
}

void TProbeEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.UseSystemClass(L"EDIT");
    params.Style |= WS_BORDER | ES_AUTOHSCROLL;
}

const TClassInfo& TProbePanel::StaticClassInfo() {
    static const TClassInfo info{L"TProbePanel", &TWinControl::StaticClassInfo(), &Construct<TProbePanel>,
                                 PanelProps};
    return info;
}

const TClassInfo& TProbeComponent::StaticClassInfo() {
    static const TClassInfo info{L"TProbeComponent", &TComponent::StaticClassInfo(), &Construct<TProbeComponent>};
    return info;
}

const TClassInfo& TProbePage::StaticClassInfo() {
    static const TMethodInfo methods[] = {PublishedMethod<TNotifyEvent, &TProbePage::ButtonClick>(L"ButtonClick")};
    static const TClassInfo info{L"TProbePage", &TForm::StaticClassInfo(), &Construct<TProbePage>, {}, {}, methods};
    return info;
}

TProbePage::TProbePage(TComponent* owner) : TForm(owner), designer(new TRFDesigner(this)) {
    designer->SetName(L"Designer");
    designer->SetClearBeforeLoad(false);
}

void RegisterPageProbes() {
    RegisterClasses({&TProbeButton::StaticClassInfo(), &TProbeEdit::StaticClassInfo(),
                     &TProbePanel::StaticClassInfo(), &TProbeComponent::StaticClassInfo(),
                     &TRFDesigner::StaticClassInfo()});
}

}  // namespace kf::probe
