#include "html/HtmlForm.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "ui/WinControl.h"

namespace kf {

ThtmlForm::ThtmlForm(ThtDocument& document, const TAttributeList& attributes) : Document(document) {
    for (const TAttribute& attribute : attributes.Items()) {
        switch (attribute.Sym) {
        case Symbol::MethodSy: Method = attribute.Text; break;
        case Symbol::ActionSy: Action = attribute.Text; break;
        case Symbol::TargetSy: Target = attribute.Text; break;
        case Symbol::EnctypeSy: EncType = attribute.Text; break;
        default: break;
        }
    }
}

ThtmlForm::~ThtmlForm() = default;

TFormControlObj& ThtmlForm::InsertControl(std::unique_ptr<TFormControlObj> control) {
    Controls.push_back(std::move(control));
    return *Controls.back();
}

void ThtmlForm::ResetControls() {
    for (const auto& control : Controls) control->ResetValue();
}

std::vector<std::wstring> ThtmlForm::Items(bool withDisabled) {
    std::vector<std::wstring> items;
    for (const auto& control : Controls) {
        if (control->Disabled && !withDisabled) continue;
        std::wstring item;
        for (int i = 0; control->SubmissionItem(i, item); ++i)
            if (!item.empty()) items.push_back(item);
    }
    return items;
}

void ThtmlForm::SubmitTheForm(const std::wstring& extraField) {
    const auto& hook = Document.FormHooks.SubmitForm;
    if (!hook) return;
    TFormSubmission submission{Action, Target, EncType, Method, Items(false)};
    if (!extraField.empty()) submission.Results.push_back(extraField);
    hook(submission);
}

std::vector<std::wstring> ThtmlForm::FormData() { return Items(true); }

void ThtmlForm::UncheckOtherRadios(TRadioButtonFormControlObj& radio) {
    if (radio.Name.empty()) return;
    for (const auto& control : Controls) {
        auto* other = dynamic_cast<TRadioButtonFormControlObj*>(control.get());
        if (!other || other == &radio || !SameText(other->Name, radio.Name)) continue;
        other->SetChecked(false);
        other->SetTabStop(false);
        other->CheckChanged();
    }
}

bool ThtmlForm::ControlKeyDown(TFormControlObj& sender, uint16_t key) {
    const bool back = key == VK_LEFT || key == VK_UP, forward = key == VK_RIGHT || key == VK_DOWN;
    auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(&sender);
    if (!radio || (!back && !forward)) {
        if (Document.FormHooks.ViewerKey) Document.FormHooks.ViewerKey(key);
        return false;
    }
    bool metSender = false;
    auto visit = [&](TFormControlObj& control) {
        auto* other = dynamic_cast<TRadioButtonFormControlObj*>(&control);
        if (!other || !SameText(other->Name, radio->Name)) return false;
        if (other == radio) {
            metSender = true;
            return false;
        }
        if (!metSender) return false;
        if (TWinControl* window = other->TheControl()) ::SetFocus(window->Handle());
        return true;
    };
    if (forward) {
        for (const auto& control : Controls)
            if (visit(*control)) break;
    } else {
        for (auto it = Controls.rbegin(); it != Controls.rend(); ++it)
            if (visit(**it)) break;
    }
    return true;
}

void PrepareFormLayout(ThtDocument& document, IHtmlDevice& device) {
    for (const auto& form : document.Forms)
        for (const auto& control : form->Controls) control->SizeControl(device);
    auto& list = document.TabOrderList;
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int order = 0;
    for (const auto& entry : list)
        if (TWinControl* window = entry.second->TheControl()) window->SetTabOrder(order++);
    list.clear();
}

void ClearPlacedControls(ThtDocument& document) {
    for (TFormControlObj* control : document.FormControls) control->Placed = false;
}

// A control placed by its offsets stands at its layout's place whether the
// paint reached its line or not; the others the paint did not reach go
// out of sight.
void ParkUnplacedControls(ThtDocument& document, int scrollLeft, int scrollTop) {
    for (TFormControlObj* control : document.FormControls) {
        const TWinControl* window = control->TheControl();
        if (control->Placed) continue;
        if (control->LaidOut && window && window->Parent())
            control->ShowAt(control->LaidOutAt.x - scrollLeft, control->LaidOutAt.y - scrollTop);
        else
            control->Park();
    }
}

ThtmlForm& AddForm(ThtDocument& document, const TAttributeList& attributes) {
    document.Forms.push_back(std::make_unique<ThtmlForm>(document, attributes));
    return *document.Forms.back();
}

}  // namespace kf
