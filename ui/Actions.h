#pragma once
// Action lists and their actions, as form files carry them: a list with its
// actions as children, and controls whose Action names one. This class
// layer keeps them without acting on them: no control follows an action
// and no action runs.
#include "ui/Component.h"

namespace kf {

class TActionList;

class TBasicAction : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;
};

class TAction : public TBasicAction {
    KF_CLASS_INFO
public:
    using TBasicAction::TBasicAction;
    TActionList* ActionList() const { return list_; }
    // The list the action belongs to (written as its container).
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TActionList* list_ = nullptr;
};

class TActionList : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;
};

inline constexpr TTypeInfo TypeBasicAction = ClassTypeInfo(L"TBasicAction", &TBasicAction::StaticClassInfo);

}  // namespace kf
