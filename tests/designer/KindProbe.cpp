#include "KindProbe.h"

#include "ui/Control.h"
#include "ui/Cursors.h"
#include "ui/Form.h"
#include "ui/ShortCuts.h"

namespace kf::probe {

namespace {

constexpr std::wstring_view ShapeNames[] = {L"psCircle", L"psSquare", L"bsDialog"};
constexpr TTypeInfo TypeShape = EnumType(L"TShape", ShapeNames);
constexpr std::wstring_view StyleNames[] = {L"ksBold", L"ksWide", L"ksDim"};
constexpr TTypeInfo TypeStyle = EnumType(L"TKindStyle", StyleNames);
constexpr TTypeInfo TypeStyles = SetType(L"TKindStyles", TypeStyle);
constexpr TTypeInfo TypeKindProbe = ClassTypeInfo(L"TKindProbe", &TKindProbe::StaticClassInfo);

}  // namespace

const TClassInfo& TKindProbe::StaticClassInfo() {
    using P = TKindProbe;
    static const TPropInfo props[] = {
        Prop<&P::Count>(L"Count", TypeInteger),
        Prop<&P::Big>(L"Big", TypeInt64),
        Prop<&P::Letter>(L"Letter", TypeChar),
        Prop<&P::Shape>(L"Shape", TypeShape),
        Prop<&P::Flag>(L"Flag", TypeBoolean),
        Prop<&P::Styles>(L"Styles", TypeStyles),
        Prop<&P::Ratio>(L"Ratio", TypeDouble),
        Prop<&P::When>(L"When", TypeDateTime),
        Prop<&P::Day>(L"Day", TypeDate),
        Prop<&P::Clock>(L"Clock", TypeTime),
        Prop<&P::Caption, &P::SetCaption>(L"Caption", TypeString),
        Prop<&P::Color>(L"Color", TypeColor),
        Prop<&P::Cursor>(L"Cursor", TypeCursor),
        Prop<&P::Key>(L"Key", TypeShortCut),
        Prop<&P::Result>(L"Result", TypeModalResult),
        ReadOnlyProp<&P::FontObject>(L"Font", TypeFont),
        ReadOnlyProp<&P::LinesObject>(L"Lines", TypeStrings),
        Prop<&P::Partner>(L"Partner", TypeKindProbe),
        Prop<&P::OnPing>(L"OnPing", TypeNotifyEvent),
    };
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &P::Ping>(L"Ping"),
        PublishedMethod<TKeyEvent, &P::Other>(L"Other"),
    };
    static const TClassInfo info{L"TKindProbe", &TComponent::StaticClassInfo(), &Construct<TKindProbe>, props, {},
                                 methods};
    return info;
}

}  // namespace kf::probe
