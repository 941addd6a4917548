#include "designer/PropertyInterface.h"

#include <utility>

namespace kf {

const TClassInfo& TCustomPropertyInterface::StaticClassInfo() {
    static const TClassInfo info{L"TCustomPropertyInterface", &TComponent::StaticClassInfo()};
    return info;
}

const TClassInfo& TPropertyInterface::StaticClassInfo() {
    using P = TCustomPropertyInterface;
    static const TPropInfo props[] = {
        Prop<&P::Instance, &P::SetInstance>(L"Instance", TypeComponent),
        Prop<&P::Root, &P::SetRoot>(L"Root", TypeComponent),
    };
    static const TClassInfo info{L"TPropertyInterface", &TCustomPropertyInterface::StaticClassInfo(),
                                 &Construct<TPropertyInterface>, props};
    return info;
}

TCustomPropertyInterface::TCustomPropertyInterface(TComponent* owner) : TComponent(owner) {
    SetRoot(owner);
    SetInstance(owner);
}

TPropertyList& TCustomPropertyInterface::List() {
    if (!list_) {
        list_ = CreatePropertyList();
        list_->SetRoot(root_);
        list_->SetInstance(instance_);
    }
    return *list_;
}

// Root and instance are watched so that the list never refers to a freed one.
void TCustomPropertyInterface::Watch(TComponent* old, TComponent* now) {
    if (old && old != root_ && old != instance_) old->RemoveFreeNotification(this);
    if (now) now->FreeNotification(this);
}

void TCustomPropertyInterface::SetRoot(TComponent* root) {
    if (root == root_) return;
    TComponent* old = std::exchange(root_, root);
    Watch(old, root);
    if (list_) list_->SetRoot(root);
}

void TCustomPropertyInterface::SetInstance(TComponent* instance) {
    if (instance == instance_) return;
    TComponent* old = std::exchange(instance_, instance);
    Watch(old, instance);
    if (list_) list_->SetInstance(instance);
}

void TCustomPropertyInterface::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::Remove) return;
    if (component == instance_) SetInstance(nullptr);
    if (component == root_) SetRoot(nullptr);
}

}  // namespace kf
