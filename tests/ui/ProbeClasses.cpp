#include "ProbeClasses.h"

#include "ui/ClassRegistry.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf::probe {

namespace {

constexpr TTypeInfo TypeProbeFont = ClassTypeInfo(L"TProbeFont", &TProbeFont::StaticClassInfo);
constexpr TTypeInfo TypeProbe = ClassTypeInfo(L"TProbe", &TProbe::StaticClassInfo);

void ReadBlob(TObject& object, const TStreamValue& value) {
    if (value.Type != TValueType::Binary) throw EReadError(L"Blob data expected");
    static_cast<TProbe&>(object).Blob = value.Bytes;
}

}  // namespace

const TClassInfo& TProbeFont::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TProbeFont::Name>(L"Name", TypeString),
        Prop<&TProbeFont::Size>(L"Size", TypeInteger, 8),
    };
    static const TClassInfo info{L"TProbeFont", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

const TClassInfo& TProbeColumn::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TProbeColumn::Title>(L"Title", TypeString),
        Prop<&TProbeColumn::Width>(L"Width", TypeInteger, 50),
    };
    static const TClassInfo info{L"TProbeColumn", &TCollectionItem::StaticClassInfo(), nullptr, props};
    return info;
}

const TClassInfo& TProbe::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TProbe::Count>(L"Count", TypeInteger, 0),
        Prop<&TProbe::Level>(L"Level", TypeLevel, 1),
        Prop<&TProbe::Big>(L"Big", TypeInt64),
        Prop<&TProbe::Letter>(L"Letter", TypeChar),
        Prop<&TProbe::Shape>(L"Shape", TypeShape, 0),
        Prop<&TProbe::Flag>(L"Flag", TypeBoolean, 0),
        Prop<&TProbe::Styles>(L"Styles", TypeStyles, 0),
        Prop<&TProbe::Ratio>(L"Ratio", TypeDouble),
        Prop<&TProbe::When>(L"When", TypeDateTime),
        Prop<&TProbe::Caption>(L"Caption", TypeString),
        ReadOnlyProp<&TProbe::LinesPtr>(L"Lines", TypeStrings),
        ReadOnlyProp<&TProbe::FontPtr>(L"Font", TypeProbeFont),
        ReadOnlyProp<&TProbe::ColumnsPtr>(L"Columns", TypeCollection),
        Prop<&TProbe::Partner, &TProbe::SetPartner>(L"Partner", TypeProbe),
        Prop<&TProbe::OnPing>(L"OnPing", TypeNotifyEvent),
    };
    static const TDefinedProp defined[] = {{L"Blob", &ReadBlob}};
    static const TClassInfo info{L"TProbe", &TComponent::StaticClassInfo(), &Construct<TProbe>, props, defined};
    return info;
}

TProbe::TProbe(TComponent* owner) : TComponent(owner) {}

void TProbe::SetPartner(TProbe* partner) {
    if (partner_) partner_->RemoveFreeNotification(this);
    partner_ = partner;
    if (partner_) partner_->FreeNotification(this);
}

void TProbe::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == partner_) partner_ = nullptr;
}

void TProbe::Loaded() {
    TComponent::Loaded();
    ++LoadedCalls;
}

const TClassInfo& TProbeRoot::StaticClassInfo() {
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &TProbeRoot::Ping>(L"Ping"),
        PublishedMethod<TOtherEvent, &TProbeRoot::Other>(L"Other"),
    };
    static const TClassInfo info{L"TProbeRoot", &TComponent::StaticClassInfo(), &Construct<TProbeRoot>, {}, {},
                                 methods};
    return info;
}

void RegisterProbeClasses() { RegisterClasses({&TProbe::StaticClassInfo(), &TProbeRoot::StaticClassInfo()}); }

}  // namespace kf::probe
