#include "ui/Actions.h"

#include "ui/ClassInfo.h"
#include "ui/PropertyTables.h"
#include "ui/ShortCuts.h"

namespace kf {

namespace {

constexpr TTypeInfo TypeActionEvent = MethodType(L"TActionEvent");
constexpr TTypeInfo TypeHintEvent = MethodType(L"THintEvent");
constexpr std::wstring_view HelpTypeNames[] = {L"htKeyword", L"htContext"};
constexpr TTypeInfo TypeHelpType = EnumType(L"THelpType", HelpTypeNames);
constexpr std::wstring_view ListStateNames[] = {L"asNormal", L"asSuspended", L"asSuspendedEnabled"};
constexpr TTypeInfo TypeActionListState = EnumType(L"TActionListState", ListStateNames);

}  // namespace

TBasicActionLink::TBasicActionLink(TBasicAction& action) : action_(&action) { action.links_.push_back(this); }

TBasicActionLink::~TBasicActionLink() {
    if (action_) std::erase(action_->links_, this);
}

bool TBasicActionLink::Execute() { return action_ && action_->Execute(); }

const TClassInfo& TBasicAction::StaticClassInfo() {
    static const TClassInfo info{L"TBasicAction", &TComponent::StaticClassInfo()};
    return info;
}

// The links are cut here, while the list is still whole; each client drops
// its link when the free notification reaches it.
TBasicAction::~TBasicAction() {
    for (TBasicActionLink* link : links_) link->action_ = nullptr;
}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

const TClassInfo& TAction::StaticClassInfo() {
    using A = TAction;
    static constexpr TPropInfo props[] = {
        Prop<&A::AutoCheck, &A::SetAutoCheck>(L"AutoCheck", TypeBoolean, 0),
        Prop<&A::Caption, &A::SetCaption>(L"Caption", TypeString),
        KeptProp<L"Category", TypeString>(),
        Prop<&A::Checked, &A::SetChecked>(L"Checked", TypeBoolean, 0),
        Prop<&A::Enabled, &A::SetEnabled>(L"Enabled", TypeBoolean, 1),
        Prop<&A::GroupIndex, &A::SetGroupIndex>(L"GroupIndex", TypeInteger, 0),
        KeptProp<L"HelpContext", TypeInteger>(),
        KeptProp<L"HelpKeyword", TypeString>(),
        KeptProp<L"HelpType", TypeHelpType, 1>(),
        Prop<&A::Hint, &A::SetHint>(L"Hint", TypeString),
        KeptProp<L"ImageIndex", TypeInteger, -1>(),
        KeptProp<L"ShortCut", TypeShortCut>(),
        Prop<&A::Visible, &A::SetVisible>(L"Visible", TypeBoolean, 1),
        Prop<&A::OnExecute>(L"OnExecute", TypeNotifyEvent),
        KeptProp<L"OnHint", TypeHintEvent>(),
        KeptProp<L"OnUpdate", TypeNotifyEvent>(),
    };
    static const TClassInfo info{L"TAction", &TBasicAction::StaticClassInfo(), &Construct<TAction>, props};
    return info;
}

TComponent* TAction::GetParentComponent() const { return list_; }

void TAction::SetParentComponent(TComponent* parent) {
    if (list_) RemoveFreeNotification(list_);
    list_ = dynamic_cast<TActionList*>(parent);
    if (list_) FreeNotification(list_);
}

void TAction::Notification(TComponent* component, TOperation operation) {
    TBasicAction::Notification(component, operation);
    if (operation == TOperation::Remove && component == list_) list_ = nullptr;
}

void TAction::SetChecked(bool value) {
    if (checked_ == value) return;
    ForLinks([value](TBasicActionLink& link) { link.SetChecked(value); });
    checked_ = value;
    // A file's actions stand as it gives them (checking the group on each
    // of thousands read would cost their square).
    if (value && groupIndex_ > 0 && list_ && Owner() && !InState(csLoading))
        for (int i = 0; i < Owner()->ComponentCount(); ++i) {
            auto* other = dynamic_cast<TAction*>(Owner()->Components(i));
            if (other && other != this && other->list_ == list_ && other->groupIndex_ == groupIndex_)
                other->SetChecked(false);
        }
}

bool TAction::ExecuteChecked(bool checked) {
    if (!enabled_) return false;
    if (autoCheck_ && (checked || groupIndex_ == 0)) SetChecked(checked);
    return TBasicAction::Execute();
}

const TClassInfo& TActionList::StaticClassInfo() {
    static constexpr TPropInfo props[] = {
        KeptProp<L"Images", TypeCustomImageList>(),
        KeptProp<L"State", TypeActionListState>(),
        KeptProp<L"OnChange", TypeNotifyEvent>(),
        KeptProp<L"OnExecute", TypeActionEvent>(),
        KeptProp<L"OnUpdate", TypeActionEvent>(),
    };
    static const TClassInfo info{L"TActionList", &TComponent::StaticClassInfo(), &Construct<TActionList>, props};
    return info;
}

}  // namespace kf
