#include "controls/Win11Forms.h"

#include "controls/Composition.h"

namespace kf::Win11Forms {

const TClassInfo& TGlassFrame::StaticClassInfo() {
    using G = TGlassFrame;
    static const TPropInfo props[] = {
        Prop<&G::Enabled, &G::SetEnabled>(L"Enabled", TypeBoolean, 0),
        Prop<&G::Left, &G::SetLeft>(L"Left", TypeInteger, 0),
        Prop<&G::Top, &G::SetTop>(L"Top", TypeInteger, 0),
        Prop<&G::Right, &G::SetRight>(L"Right", TypeInteger, 0),
        Prop<&G::Bottom, &G::SetBottom>(L"Bottom", TypeInteger, 0),
        Prop<&G::SheetOfGlass, &G::SetSheetOfGlass>(L"SheetOfGlass", TypeBoolean, 0),
    };
    static const TClassInfo info{L"TGlassFrame", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

void TGlassFrame::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TGlassFrame*>(&source);
    if (!other) return TPersistent::Assign(source);
    enabled_ = other->enabled_;
    sheetOfGlass_ = other->sheetOfGlass_;
    margins_ = other->margins_;
    OnChange(this);
}

const TClassInfo& TForm::StaticClassInfo() {
    static const TPropInfo props[] = {
        ReadOnlyProp<&TForm::GlassFrameObject>(L"GlassFrame", TypeGlassFrame),
    };
    static const TClassInfo info{L"TForm", &::kf::TForm::StaticClassInfo(), nullptr, props};
    return info;
}

TForm::TForm(TComponent* owner) : ::kf::TForm(owner) {
    glassFrame_.OnChange = TNotifyEvent::Bind<&TForm::GlassFrameChanged>(this);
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
    glassFrame_.SetEnabled(sheet);
    glassFrame_.SetSheetOfGlass(sheet);
}

void TForm::ApplyGlassFrame() {
    if (!glassFrame_.Enabled() || !HandleAllocated() || !Composition().CompositionEnabled()) return;
    Composition().ExtendFrameIntoClientArea(Handle(), glassFrame_.FrameMargins());
}

namespace {

RECT FormClientBounds(const TControl& control, const TControl& form) {
    RECT r = control.BoundsRect();
    for (const TControl* parent = control.Parent(); parent && parent != &form; parent = parent->Parent())
        OffsetRect(&r, parent->Left(), parent->Top());
    return r;
}

}  // namespace

bool GlassFrameReaches(TForm& form, const TControl& control) {
    const TGlassFrame& glass = form.GlassFrame();
    if (!glass.Enabled()) return false;
    if (glass.SheetOfGlass()) return true;
    RECT client = form.ClientRect();
    RECT inner{client.left + glass.Left(), client.top + glass.Top(), client.right - glass.Right(),
               client.bottom - glass.Bottom()};
    RECT bounds = FormClientBounds(control, form);
    // Glass is what lies outside the inner rectangle.
    return bounds.left < inner.left || bounds.top < inner.top || bounds.right > inner.right ||
           bounds.bottom > inner.bottom;
}

bool IsOnGlassFrame(const TControl& control) {
    auto* form = dynamic_cast<TForm*>(GetParentForm(const_cast<TControl*>(&control)));
    return form && GlassFrameReaches(*form, control) && !control.InState(csDesigning) &&
           Composition().ThemeActive() && Composition().CompositionEnabled();
}

}  // namespace kf::Win11Forms
