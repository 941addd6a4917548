// Check boxes and radio buttons, and the choice of a control's kind by its
// element and TYPE.
#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "html/FormControls.h"
#include "html/FormWindows.h"
#include "html/HtmlDevice.h"

namespace kf {

namespace {

constexpr int kCheckSize = 13;

bool HighDpiScreen() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 100;
}

bool IsArrowKey(WPARAM key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

}  // namespace

void TFormRadioButton::CreateParams(TCreateParams& params) {
    TButtonControl::CreateParams(params);
    params.Style |= BS_RADIOBUTTON;
}

void TFormRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TFormRadioButton::SetChecked(bool checked) {
    checked_ = checked;
    SetTabStop(checked);
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TFormRadioButton::Clicked() {
    if (checked_ || (GetKeyState(VK_TAB) & 0x8000)) return;
    SetChecked(true);
    if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(FormOwner)) radio->RadioClick();
}

TToggleFormControlObj::TToggleFormControlObj(ThtDocument& document, ThtmlForm& form,
                                             const TAttributeList& attributes, TPropsPtr style)
    : TFormControlObj(document, form, attributes, std::move(style)) {
    VertAlign = kAlignBaseline;
    InitiallyChecked = Has(Symbol::CheckedSy);
}

bool TToggleFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index != 0 || !Checked()) return false;
    item = Name + L"=" + Value;
    return true;
}

void TToggleFormControlObj::CheckChanged() {
    if (Checked() != SavedChecked) RaiseChange();
}

// Arrow keys reach the control: they move the focus in a radio group, and
// the viewer scrolls with the others.
bool TToggleFormControlObj::BeforeMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_GETDLGCODE) {
        result = DLGC_WANTARROWS;
        return true;
    }
    if (message == WM_KEYDOWN && IsArrowKey(wParam)) {
        Form.ControlKeyDown(*this, static_cast<uint16_t>(wParam));
        result = 0;
        return true;
    }
    return false;
}

TCheckBoxFormControlObj::TCheckBoxFormControlObj(ThtDocument& document, ThtmlForm& form,
                                                 const TAttributeList& attributes, TPropsPtr style)
    : TToggleFormControlObj(document, form, attributes, std::move(style)),
      CheckBoxControl(&Own(std::make_unique<TFormCheckBox>())) {
    if (Value.empty()) Value = L"on";
    CheckBoxControl->SetChecked(InitiallyChecked);
}

bool TCheckBoxFormControlObj::Checked() const { return CheckBoxControl->Checked(); }
void TCheckBoxFormControlObj::SetChecked(bool checked) { CheckBoxControl->SetChecked(checked); }

void TCheckBoxFormControlObj::SizeControl(IHtmlDevice&) { SetSize(kCheckSize, kCheckSize); }

bool TCheckBoxFormControlObj::FocusFrame(int left, int top, RECT& frame) const {
    frame = {left - 3, top - 3, left + 16, top + 16};
    return true;
}

void TCheckBoxFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == CN_COMMAND && HIWORD(wParam) == BN_CLICKED) ClickHandler();
}

// Of the initially checked buttons of a group the last one stays checked;
// the group's tab stop is its checked button, or its first one.
TRadioButtonFormControlObj::TRadioButtonFormControlObj(ThtDocument& document, ThtmlForm& form,
                                                       const TAttributeList& attributes, TPropsPtr style)
    : TToggleFormControlObj(document, form, attributes, std::move(style)),
      RadioControl(&Own(std::make_unique<TFormRadioButton>())) {
    auto [group, first] = Form.RadioTabStops.try_emplace(UpperCase(Name), this);
    if (!first && InitiallyChecked) {
        TRadioButtonFormControlObj& holder = *group->second;
        holder.InitiallyChecked = false;
        holder.SetChecked(false);
        holder.SetTabStop(false);
        group->second = this;
    }
    RadioControl->SetChecked(InitiallyChecked);
    SetTabStop(group->second == this);
}

bool TRadioButtonFormControlObj::Checked() const { return RadioControl->Checked(); }
void TRadioButtonFormControlObj::SetChecked(bool checked) { RadioControl->SetChecked(checked); }
void TRadioButtonFormControlObj::SetTabStop(bool stop) { RadioControl->SetTabStop(stop); }

void TRadioButtonFormControlObj::SizeControl(IHtmlDevice&) {
    static const bool high = HighDpiScreen();
    SetSize(high ? 16 : kCheckSize, high ? 16 : 14);
}

bool TRadioButtonFormControlObj::FocusFrame(int left, int top, RECT& frame) const {
    static const bool high = HighDpiScreen();
    frame = high ? RECT{left - 2, top - 2, left + 18, top + 18} : RECT{left - 3, top - 2, left + 16, top + 16};
    return true;
}

void TRadioButtonFormControlObj::RadioClick() {
    Form.UncheckOtherRadios(*this);
    ClickHandler();
}

namespace {

std::wstring InputType(const TAttributeList& attributes) {
    const TAttribute* type = attributes.Find(Symbol::TypeSy);
    return type ? LowerCase(type->Text) : L"";
}

template <class Kind, class... Extra>
Kind& Make(ThtmlForm& form, ThtDocument& document, const TAttributeList& attributes, TPropsPtr style,
           Extra&&... extra) {
    auto control = std::make_unique<Kind>(document, form, attributes, std::move(style), std::forward<Extra>(extra)...);
    return static_cast<Kind&>(form.InsertControl(std::move(control)));
}

TNewFormControls CreateInput(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                             TPropsPtr style) {
    const std::wstring type = InputType(attributes);
    TFormControlObj* control = nullptr;
    if (type == L"submit" || type == L"reset" || type == L"button")
        control = &Make<TButtonFormControlObj>(form, document, attributes, style, type);
    else if (type == L"radio") control = &Make<TRadioButtonFormControlObj>(form, document, attributes, style);
    else if (type == L"checkbox") control = &Make<TCheckBoxFormControlObj>(form, document, attributes, style);
    else if (type == L"hidden") return {&Make<THiddenFormControlObj>(form, document, attributes, style), {}};
    else if (type == L"image") return {&Make<TImageFormControlObj>(form, document, attributes, style), {}};
    if (control) return {control, {control}};
    auto& edit = Make<TEditFormControlObj>(form, document, attributes, style);
    if (type != L"file") return {&edit, {&edit}};
    edit.Value.clear();
    edit.SetText(L"");
    auto& browse = Make<TButtonFormControlObj>(form, document, attributes, style, type);
    browse.FileEdit = &edit;
    if (const std::wstring id = attributes.IdName(); !id.empty()) document.IDNameList.AddObject(id, &edit);
    return {&edit, {&edit, &browse}};
}

}  // namespace

TNewFormControls CreateFormControls(Symbol element, ThtDocument& document, ThtmlForm& form,
                                    const TAttributeList& attributes, TPropsPtr style) {
    if (element == Symbol::TextareaSy) {
        auto& area = Make<TTextAreaFormControlObj>(form, document, attributes, style);
        return {&area, {&area}};
    }
    if (element == Symbol::SelectSy) {
        const TAttribute* size = attributes.Find(Symbol::SizeSy);
        TFormControlObj* list = nullptr;
        if (attributes.Find(Symbol::MultipleSy) || (size && size->IntValue > 1))
            list = &Make<TListBoxFormControlObj>(form, document, attributes, style);
        else
            list = &Make<TComboFormControlObj>(form, document, attributes, style);
        return {list, {list}};
    }
    return CreateInput(document, form, attributes, std::move(style));
}

}  // namespace kf
