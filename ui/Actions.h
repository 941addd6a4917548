#pragma once
// Action lists and their actions, as form files carry them: a list with its
// actions as children, and controls whose Action names one. A control
// linked to an action takes the action's caption, hint, enabled and visible
// state (and, where it has one, its checked state) and follows their
// changes; a click on the control executes the action.
#include <algorithm>
#include <vector>

#include "ui/Component.h"

namespace kf {

class TActionList;
class TBasicAction;

// A client's tie to an action: the action tells each link of a property
// about to change (while the action still holds the old value), and a link
// runs the action for its client.
class TBasicActionLink {
public:
    explicit TBasicActionLink(TBasicAction& action);
    TBasicActionLink(const TBasicActionLink&) = delete;
    TBasicActionLink& operator=(const TBasicActionLink&) = delete;
    virtual ~TBasicActionLink();

    // None once the action has begun to go.
    TBasicAction* Action() const { return action_; }
    virtual void SetCaption(const std::wstring&) {}
    virtual void SetHint(const std::wstring&) {}
    virtual void SetEnabled(bool) {}
    virtual void SetVisible(bool) {}
    virtual void SetChecked(bool) {}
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
    // Calls Tell for every link, also when one is dropped meanwhile.
    template <typename Tell>
    void ForLinks(Tell tell) {
        for (TBasicActionLink* link : std::vector(links_))
            if (std::find(links_.begin(), links_.end(), link) != links_.end()) tell(*link);
    }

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
    void SetCaption(const std::wstring& value) { Store(caption_, value, &TBasicActionLink::SetCaption); }
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& value) { Store(hint_, value, &TBasicActionLink::SetHint); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { Store(enabled_, value, &TBasicActionLink::SetEnabled); }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { Store(visible_, value, &TBasicActionLink::SetVisible); }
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
    template <typename T, typename Tell>
    void Store(T& field, const T& value, Tell tell) {
        if (field == value) return;
        ForLinks([&](TBasicActionLink& link) { (link.*tell)(value); });
        field = value;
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
