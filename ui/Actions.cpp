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

const TClassInfo& TBasicAction::StaticClassInfo() {
    static const TClassInfo info{L"TBasicAction", &TComponent::StaticClassInfo()};
    return info;
}

const TClassInfo& TAction::StaticClassInfo() {
    static constexpr TPropInfo props[] = {
        KeptProp<L"AutoCheck", TypeBoolean>(),
        KeptProp<L"Caption", TypeString>(),
        KeptProp<L"Category", TypeString>(),
        KeptProp<L"Checked", TypeBoolean>(),
        KeptProp<L"Enabled", TypeBoolean, 1>(),
        KeptProp<L"GroupIndex", TypeInteger>(),
        KeptProp<L"HelpContext", TypeInteger>(),
        KeptProp<L"HelpKeyword", TypeString>(),
        KeptProp<L"HelpType", TypeHelpType, 1>(),
        KeptProp<L"Hint", TypeString>(),
        KeptProp<L"ImageIndex", TypeInteger, -1>(),
        KeptProp<L"ShortCut", TypeShortCut>(),
        KeptProp<L"Visible", TypeBoolean, 1>(),
        KeptProp<L"OnExecute", TypeNotifyEvent>(),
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
