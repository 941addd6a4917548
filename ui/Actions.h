#pragma once
// Action lists and their actions, as form files carry them: a list with its
// actions as children, and controls whose Action names one. A control
// linked to an action shows the action's caption, hint, enabled and visible
// state (and, where it has one, its checked state) and follows every change
// of them; a click on the control executes the action.
#include <vector>

#include "ui/Component.h"

namespace kf {

class TActionList;
class TBasicAction;

// A client's tie to an action: the action tells each link of a change, and
// a link runs the action for its client.
class TBasicActionLink {
public:
    explicit TBasicActionLink(TBasicAction& action);
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;
    virtual ~TBasicActionLink();

    // None once the action has begun to go.
    TBasicAction* Action() const { return action_; }
    // The action's properties changed.
    virtual void Change() {}
    virtual bool Execute();

private:
    friend class TBasicAction;
    TBasicAction* action_;
};

class TBasicAction : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;
    ~TBasicAction() override;

    // Runs OnExecute (with the action as sender); false when it has none.
    virtual bool Execute();
    TNotifyEvent OnExecute;

protected:
    // Tells every linked client.
    void Change();

private:
    friend class TBasicActionLink;
    std::vector<TBasicActionLink*> links_;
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

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& value) { Store(caption_, value); }
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& value) { Store(hint_, value); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { Store(enabled_, value); }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { Store(visible_, value); }
    bool Checked() const { return checked_; }
    // Checking an action of a group (GroupIndex above 0) unchecks the
    // others of its list with that group.
    void SetChecked(bool value);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool value) { autoCheck_ = value; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }

    // Nothing while disabled. An AutoCheck action first turns its Checked
    // over.
    bool Execute() override { return ExecuteChecked(!checked_); }
    // Execute for a client that was clicked into state Checked: an
    // AutoCheck action takes that state (so a client that drifted from the
    // action brings it along rather than turning back), but an action of a
    // group is never unchecked by a click.
    bool ExecuteChecked(bool checked);

private:
    template <typename T>
    void Store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Change();
    }

    TActionList* list_ = nullptr;
    std::wstring caption_, hint_;
    bool enabled_ = true, visible_ = true, checked_ = false, autoCheck_ = false;
    int groupIndex_ = 0;
};

class TActionList : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;
};

inline constexpr TTypeInfo TypeBasicAction = ClassTypeInfo(L"TBasicAction", &TBasicAction::StaticClassInfo);

}  // namespace kf
