#include "designer/PageDesigner.h"

#include <utility>

#include "designer/ComponentContainer.h"

namespace kf {

namespace {

constexpr TTypeInfo TypeRFInspector = ClassTypeInfo(L"TRFInspector", &TRFInspector::StaticClassInfo);
constexpr TTypeInfo TypeRFDesigner = ClassTypeInfo(L"TRFDesigner", &TRFDesigner::StaticClassInfo);

// Holds a flag set for a scope, errors or not.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

const TClassInfo& TRFDesigner::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TRFDesigner::Inspector, &TRFDesigner::SetInspector>(L"Inspector", TypeRFInspector),
    };
    static const TClassInfo info{L"TRFDesigner", &TFormDesigner::StaticClassInfo(), &Construct<TRFDesigner>, props};
    return info;
}

void TRFDesigner::SetInspector(TRFInspector* inspector) {
    if (inspector == inspector_) return;
    TRFInspector* old = std::exchange(inspector_, inspector);
    if (inspector) {
        inspector->SetDesigner(this);
        inspector->FreeNotification(this);
    } else if (old) {
        old->SetDesigner(nullptr);
    }
}

void TRFDesigner::Notification(TComponent* component, TOperation operation) {
    TFormDesigner::Notification(component, operation);
    if (operation != TOperation::Remove || InState(csDestroying) || component != inspector_) return;
    if (inspector_->InState(csDestroying)) inspector_ = nullptr;
    else SetInspector(nullptr);
}

void TRFDesigner::DoChange() {
    TFormDesigner::DoChange();
    if (UpdateCount() == 0 && inspector_) inspector_->Update();
}

void TRFDesigner::DoSelectionChange() {
    TFormDesigner::DoSelectionChange();
    if (UpdateCount() > 0 || !inspector_) return;
    FlagScope pushing(pushing_);
    ShowSelection();
}

// The inspector shows the selected components (the one a container stands
// for in its place), or its default instance when nothing is selected.
void TRFDesigner::ShowSelection() {
    TRFInspector& inspector = *inspector_;
    if (ControlCount() <= 1) {
        inspector.SetInstance(ControlCount() == 1 ? SelectedComponent() : inspector.DefaultInstance());
        return;
    }
    for (int i = 0; i < ControlCount(); ++i)
        if (TComponent* shown = ShownFor(Controls(i)); inspector.IndexOfInstance(shown) < 0) inspector.AddInstance(shown);
    if (inspector.InstanceCount() > 1 && inspector.DefaultInstance())
        inspector.RemoveInstance(inspector.DefaultInstance());
    for (int i = 0; i < inspector.InstanceCount();) {
        TControl* control = ControlFor(dynamic_cast<TComponent*>(inspector.Instances(i)));
        if (!control || IndexOfSelected(control) < 0) inspector.RemoveInstance(inspector.Instances(i));
        else ++i;
    }
}

TComponent* TRFDesigner::ShownFor(TControl* control) const {
    auto* container = dynamic_cast<TComponentContainer*>(control);
    return container ? container->Component() : control;
}

TControl* TRFDesigner::ControlFor(TComponent* component) const {
    if (auto* control = dynamic_cast<TControl*>(component)) return control;
    return FindContainer(component);
}

const TClassInfo& TRFInspector::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TRFInspector::Designer, &TRFInspector::SetDesigner>(L"Designer", TypeRFDesigner),
        Prop<&TRFInspector::DefaultInstance, &TRFInspector::SetDefaultInstance>(L"DefaultInstance", TypeComponent),
    };
    static const TClassInfo info{L"TRFInspector", &TComponentInspector::StaticClassInfo(), &Construct<TRFInspector>,
                                 props};
    return info;
}

void TRFInspector::SetDesigner(TRFDesigner* designer) {
    if (designer == designer_) return;
    TRFDesigner* old = std::exchange(designer_, designer);
    if (designer) {
        designer->SetInspector(this);
        designer->FreeNotification(this);
    } else {
        if (old) old->SetInspector(nullptr);
        SetInstance(defaultInstance_);
    }
}

void TRFInspector::SetDefaultInstance(TComponent* instance) {
    if (instance == defaultInstance_) return;
    defaultInstance_ = instance;
    if (!Instance()) SetInstance(instance);
    if (instance) instance->FreeNotification(this);
}

void TRFInspector::Notification(TComponent* component, TOperation operation) {
    TComponentInspector::Notification(component, operation);
    if (operation != TOperation::Remove || InState(csDestroying)) return;
    if (component == designer_) {
        if (designer_->InState(csDestroying)) designer_ = nullptr;
        else SetDesigner(nullptr);
    }
    if (component == defaultInstance_) defaultInstance_ = nullptr;
}

// The designer selects what the inspector shows (unless the designer is the
// one pushing its selection here).
void TRFInspector::Update() {
    TComponentInspector::Update();
    if (!designer_ || designer_->Pushing()) return;
    // Updating and busy, so that the designer neither pushes back nor
    // handles input meanwhile.
    struct Quiet {
        TRFDesigner& designer;
        explicit Quiet(TRFDesigner& d) : designer(d) {
            designer.BeginUpdate();
            ++designer.busy_;
        }
        ~Quiet() {
            designer.EndUpdate();
            --designer.busy_;
        }
    };
    {
        Quiet quiet(*designer_);
        auto* shown = InstanceCount() == 1 ? dynamic_cast<TComponent*>(Instance()) : nullptr;
        if (InstanceCount() == 0) designer_->Select(nullptr);
        else if (auto* control = dynamic_cast<TControl*>(shown); control && control != designer_->SelectedControl())
            designer_->Select(control);
        else if (!control && shown && shown != designer_->SelectedComponent())
            designer_->SelectComponent(shown);  // through its container
    }
    if (TCustomForm* form = designer_->DesignedForm(); form && GetCapture() == form->ExistingHandle()) ReleaseCapture();
}

void TRFInspector::Change(int index) {
    TComponentInspector::Change(index);
    if (designer_) designer_->UpdateSelectionView();
}

}  // namespace kf
