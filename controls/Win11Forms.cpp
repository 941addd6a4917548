#include "controls/Win11Forms.h"

#include "controls/Composition.h"

namespace kf::Win11Forms {

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info{L"TForm", &::kf::TForm::StaticClassInfo()};
    return info;
}

void TForm::CreateWnd() {
    ::kf::TForm::CreateWnd();
    ApplyCornerPreference();
    ApplyGlassFrame();
}

void TForm::SetCornerPreference(uint8_t value) {
    cornerPreference_ = value;
    ApplyCornerPreference();
}

int TForm::GetCornerPreference() const {
    return cornerPreference_ >= 1 && cornerPreference_ <= 3 ? cornerPreference_ : 0;
}

void TForm::ApplyCornerPreference() {
    if (Composition().WindowsMajorVersion() <= 9 || !HandleAllocated()) return;
    DWORD preference = static_cast<DWORD>(GetCornerPreference());
    Composition().SetWindowAttribute(Handle(), WindowCornerPreferenceAttribute, &preference, sizeof preference);
}

void TForm::SetSheetOfGlass(bool sheet) {
    sheetOfGlass_ = sheet;
    ApplyGlassFrame();
}

void TForm::ApplyGlassFrame() {
    if (!sheetOfGlass_ || !HandleAllocated() || !Composition().CompositionEnabled()) return;
    Composition().ExtendFrameIntoClientArea(Handle(), MARGINS{-1, -1, -1, -1});
}

bool IsOnGlassFrame(const TControl& control) {
    auto* form = dynamic_cast<TForm*>(GetParentForm(const_cast<TControl*>(&control)));
    return form && form->SheetOfGlass() && !control.InState(csDesigning) && Composition().ThemeActive() &&
           Composition().CompositionEnabled();
}

}  // namespace kf::Win11Forms
