#include "controls/VistaGlass.h"

#include <array>

#include "controls/Win11Forms.h"
#include "ui/ClassInfo.h"

namespace kf {

namespace {

// Tested in this order; the first class the component is (or descends
// from) decides. Names, as some of the classes live in folders above this.
constexpr std::wstring_view BufferedClasses[] = {
    L"TEdit",           L"TMemo",         L"TButton",          L"TListBox",         L"TComboBox",
    L"TGroupBox",       L"TPanel",        L"TBitBtn",          L"TQzBmpButton",     L"TMaskEdit",
    L"TStaticText",     L"TPageControl",  L"TUpDown",          L"TAnimate",         L"TCheckListBox",
    L"TTreeView",       L"THtmlViewer",   L"TFlashFrame",      L"TFileListBox",     L"TDirectoryListBox",
    L"TDriveComboBox",  L"TFilterComboBox", L"TPTShellTree",   L"TPTShellList",     L"TPTShellCombo",
};

bool IsOrDescends(const TClassInfo& type, std::wstring_view name) {
    for (const TClassInfo* c = &type; c; c = c->Parent)
        if (c->Name == name) return true;
    return false;
}

using Glass = TVistaGlass;
constexpr TPropInfo GlassProps[] = {
    Prop<&Glass::Margin<3>, &Glass::SetMargin<3>>(L"GlassBottom", TypeInteger),
    Prop<&Glass::Margin<1>, &Glass::SetMargin<1>>(L"GlassTop", TypeInteger),
    Prop<&Glass::Margin<0>, &Glass::SetMargin<0>>(L"GlassLeft", TypeInteger),
    Prop<&Glass::Margin<2>, &Glass::SetMargin<2>>(L"GlassRight", TypeInteger),
    Prop<&Glass::GlassEnabled, &Glass::SetGlassEnabled>(L"GlassEnabled", TypeBoolean),
    Prop<&Glass::SheetofGlass, &Glass::SetSheetofGlass>(L"SheetofGlass", TypeBoolean),
};

}  // namespace

bool BuffersWithGlass(const TComponent& component) {
    const TClassInfo& type = component.ClassInfo();
    if (IsOrDescends(type, L"TAeroButton")) return false;  // it draws itself
    for (std::wstring_view name : BufferedClasses)
        if (IsOrDescends(type, name)) return true;
    return false;
}

const TClassInfo& TVistaGlass::StaticClassInfo() {
    static const TClassInfo info{L"TVistaGlass", &TComponent::StaticClassInfo(), &Construct<TVistaGlass>, GlassProps};
    return info;
}

Win11Forms::TForm* TVistaGlass::Form() const { return dynamic_cast<Win11Forms::TForm*>(Owner()); }

int TVistaGlass::GlassMargin(int index) const {
    Win11Forms::TForm* form = Form();
    if (!form) return heldMargins_[index];
    const Win11Forms::TGlassFrame& glass = form->GlassFrame();
    std::array<int, 4> margins{glass.Left(), glass.Top(), glass.Right(), glass.Bottom()};
    return margins[static_cast<size_t>(index)];
}

void TVistaGlass::SetGlassMargin(int index, int value) {
    Win11Forms::TForm* form = Form();
    if (InState(csLoading) || !form) {
        heldMargins_[index] = value;
        return;
    }
    Win11Forms::TGlassFrame& glass = form->GlassFrame();
    switch (index) {
    case 0: glass.SetLeft(value); break;
    case 1: glass.SetTop(value); break;
    case 2: glass.SetRight(value); break;
    default: glass.SetBottom(value); break;
    }
}

bool TVistaGlass::SheetofGlass() const {
    Win11Forms::TForm* form = Form();
    return form ? form->GlassFrame().SheetOfGlass() : heldSheet_;
}

void TVistaGlass::SetSheetofGlass(bool value) {
    Win11Forms::TForm* form = Form();
    if (InState(csLoading) || !form) heldSheet_ = value;
    else form->GlassFrame().SetSheetOfGlass(value);
}

void TVistaGlass::SetGlassEnabled(bool value) {
    glassEnabled_ = value;
    Win11Forms::TForm* form = Form();
    if (!form || form->Tag() == 1) return;
    form->GlassFrame().SetEnabled(value);
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TWinControl*>(form->Components(i)); control && BuffersWithGlass(*control))
            control->SetDoubleBuffered(value);
}

}  // namespace kf
