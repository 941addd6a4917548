#pragma once
// The designer class that page forms carry (their component "Designer") and
// the inspector that links to it: each follows the other. The designer
// shows its selection in the inspector; the inspector selects what it
// shows in the designer and makes the designer redraw the edited bounds.
#include "designer/ComponentGrid.h"
#include "designer/FormDesigner.h"

namespace kf {

class TRFInspector;

class TRFDesigner : public TFormDesigner {
    KF_CLASS_INFO
public:
    using TFormDesigner::TFormDesigner;
    TRFInspector* Inspector() const { return inspector_; }
    void SetInspector(TRFInspector* inspector);
    // Set while the designer pushes its selection into the inspector.
    bool Pushing() const { return pushing_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void DoChange() override;
    void DoSelectionChange() override;

private:
    friend class TRFInspector;
    void ShowSelection();
    // What the inspector shows for a selected control, and the control that
    // stands for what it shows.
    TComponent* ShownFor(TControl* control) const;
    TControl* ControlFor(TComponent* component) const;

    TRFInspector* inspector_ = nullptr;
    bool pushing_ = false;
};

class TRFInspector : public TComponentInspector {
    KF_CLASS_INFO
public:
    using TComponentInspector::TComponentInspector;
    TRFDesigner* Designer() const { return designer_; }
    void SetDesigner(TRFDesigner* designer);
    // What the inspector shows when the designer has nothing selected.
    TComponent* DefaultInstance() const { return defaultInstance_; }
    void SetDefaultInstance(TComponent* instance);

    void Update() override;
    void Change(int index) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TRFDesigner* designer_ = nullptr;
    TComponent* defaultInstance_ = nullptr;
};

}  // namespace kf
