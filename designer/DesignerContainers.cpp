// The designer's component containers: one for every component of the form
// that the user cannot click otherwise, while the designer is active.
#include <unordered_set>

#include "designer/ComponentContainer.h"
#include "designer/FormDesigner.h"
#include "designer/GrabHandles.h"

namespace kf {

namespace {

bool NeedsContainer(const TComponent* component) {
    return !dynamic_cast<const TControl*>(component) && !dynamic_cast<const TMenuItem*>(component) &&
           !dynamic_cast<const TCustomFormDesigner*>(component);
}

}  // namespace

void TCustomFormDesigner::SetShowNonVisual(bool show) {
    if (show == showNonVisual_) return;
    showNonVisual_ = show;
    if (show) ShowNonVisualContainers();
    else HideNonVisualContainers();
}

void TCustomFormDesigner::SetShowComponentCaptions(bool show) {
    if (show == showComponentCaptions_) return;
    showComponentCaptions_ = show;
    if (InState(csDesigning)) return;
    HideNonVisualContainers();
    if (showNonVisual_) ShowNonVisualContainers();
}

// Only while active: a container on a form that runs would be a square
// nobody can use.
void TCustomFormDesigner::ShowNonVisualContainers() {
    TCustomForm* form = DesignedForm();
    if (!active_ || !form || !showNonVisual_ || InState(csDesigning)) return;
    std::unordered_set<const TComponent*> shown;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* container = dynamic_cast<TComponentContainer*>(form->Components(i))) shown.insert(container->Component());
    int count = form->ComponentCount();
    for (int i = 0; i < count; ++i) {
        TComponent* component = form->Components(i);
        if (!NeedsContainer(component) || shown.contains(component)) continue;
        bool editable = true;
        OnComponentEditable(this, component, editable);
        if (editable) TComponentContainer::CreateContainer(form, this, component);
    }
    containersFor_ = form->InsertionCount();
}

void TCustomFormDesigner::HideNonVisualContainers() {
    TCustomForm* form = DesignedForm();
    if (!form) return;
    for (int i = form->ComponentCount() - 1; i >= 0; --i)
        if (i < form->ComponentCount())
            if (auto* container = dynamic_cast<TComponentContainer*>(form->Components(i))) delete container;
}

void TCustomFormDesigner::UpdateContainerCaptions() {
    TCustomForm* form = DesignedForm();
    if (!form) return;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* container = dynamic_cast<TComponentContainer*>(form->Components(i)))
            container->UpdateContainerCaption();
}

TComponentContainer* TCustomFormDesigner::FindContainer(const TComponent* component) const {
    TCustomForm* form = DesignedForm();
    if (!form || !component) return nullptr;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* container = dynamic_cast<TComponentContainer*>(form->Components(i));
            container && container->Component() == component)
            return container;
    return nullptr;
}

// The library tells a form's components of removals only: components added
// while active get their containers when the designer next sees that the
// form took in components (at its next message or idle time).
void TCustomFormDesigner::AddMissingContainers() {
    TCustomForm* form = DesignedForm();
    if (form && form->InsertionCount() != containersFor_ && !form->InState(csLoading | csReading))
        ShowNonVisualContainers();
}

void TCustomFormDesigner::DropContainer(TComponentContainer* container) {
    RemoveFromSelection(container);
    DoSelectionChange();
    if (grabs_) grabs_->Update();
    delete container;
}

}  // namespace kf
