#include "controls/FrameController.h"

#include <algorithm>

#include "controls/CheckAndRadioButtons.h"
#include "ui/StreamValue.h"

namespace kf {

namespace {

constexpr std::wstring_view FrameStyleNames[] = {L"fsNone",   L"fsFlat",       L"fsGroove",  L"fsBump",
                                                 L"fsLowered", L"fsButtonDown", L"fsRaised",  L"fsButtonUp",
                                                 L"fsStatus",  L"fsPopup",      L"fsFlatBold"};
constexpr std::wstring_view FrameSideNames[] = {L"sdLeft", L"sdTop", L"sdRight", L"sdBottom"};
constexpr std::wstring_view FramingPreferenceNames[] = {L"fpCustomFraming", L"fpXPThemes"};
constexpr std::wstring_view NotificationNames[] = {
    L"fcpColor",          L"fcpFocusColor",     L"fcpDisabledColor", L"fcpReadOnlyColor",
    L"fcpReadOnlyColorOnFocus", L"fcpParentColor", L"fcpFlatButtonColor", L"fcpFlatButtons",
    L"fcpFrameColor",     L"fcpFrameHotColor",  L"fcpFrameHotTrack", L"fcpFrameHotStyle",
    L"fcpFrameSides",     L"fcpFrameStyle",     L"fcpFrameVisible",  L"fcpFramingPreference",
    L"fcpAll"};
constexpr TTypeInfo TypeFrameSide = EnumType(L"TFrameSide", FrameSideNames);
constexpr TTypeInfo TypeNotification = EnumType(L"TQzFrameControllerNotification", NotificationNames);

constexpr std::wstring_view PathTypeNames[] = {L"ptIniFile", L"ptRegistry"};
constexpr std::wstring_view RegKeyNames[] = {L"hkeyClassesRoot", L"hkeyCurrentUser",     L"hkeyLocalMachine",
                                             L"hkeyUsers",       L"hkeyPerformanceData", L"hkeyCurrentConfig",
                                             L"hkeyDynData"};
constexpr std::wstring_view RegAccessNames[] = {L"keyQueryValue", L"keySetValue",  L"keyCreateSubKey",
                                                L"keyEnumerateSubKeys", L"keyNotify", L"keyCreateLink",
                                                L"keyRead",       L"keyWrite",     L"keyExecute", L"keyAllAccess"};
constexpr std::wstring_view SpecialFolderNames[] = {L"sfNone", L"sfUserAppDataRoaming", L"sfUserAppDataLocal",
                                                    L"sfUserDocuments", L"sfProgramData"};
constexpr std::wstring_view FileEncodingNames[] = {L"feDefault", L"feUTF8", L"feUnicode"};
constexpr TTypeInfo TypePathType = EnumType(L"TQzPathType", PathTypeNames);
constexpr TTypeInfo TypeRegKey = EnumType(L"TQzRegKey", RegKeyNames);
constexpr TTypeInfo TypeRegAccessKind = EnumType(L"TQzRegAccessKind", RegAccessNames);
constexpr TTypeInfo TypeRegAccess = SetType(L"TQzRegAccess", TypeRegAccessKind);
constexpr TTypeInfo TypeSpecialFolder = EnumType(L"TQzSpecialFolder", SpecialFolderNames);
constexpr TTypeInfo TypeFileEncoding = EnumType(L"TQzFileEncoding", FileEncodingNames);
constexpr TTypeInfo TypeRegIniFile = ClassTypeInfo(L"TQzRegIniFile", &TQzRegIniFile::StaticClassInfo);

using C = TQzFrameController;
using S = TQzFrameSettings;

template <auto Member>
TValue GetSetting(const TObject& object) {
    return detail::ToValue(static_cast<const C&>(object).Settings().*Member);
}

template <auto Member, TQzFrameKind Kind>
void SetSetting(TObject& object, const TValue& value) {
    using T = std::remove_cvref_t<decltype(std::declval<S>().*Member)>;
    static_cast<C&>(object).Set<Member, Kind>(detail::FromValue<T>(value));
}

template <auto Member, TQzFrameKind Kind>
constexpr TPropInfo Setting(std::wstring_view name, const TTypeInfo& type, std::optional<int64_t> value = {}) {
    return {name, &type, &GetSetting<Member>, &SetSetting<Member, Kind>, value};
}

// Older files: "FrameFlat" set hot tracking with a status frame and a
// lowered hot frame; "FrameFocusStyle" named the hot style; "FrameFlatStyle"
// is read and dropped.
void ReadFrameFlat(TObject& object, const TStreamValue& value) {
    auto& controller = static_cast<C&>(object);
    bool flat = value.Type == TValueType::True;
    controller.SetFrameHotTrack(flat);
    if (!flat) return;
    controller.Set<&S::FrameStyle, fcpFrameStyle>(TFrameStyle::fsStatus);
    controller.Set<&S::FrameHotStyle, fcpFrameHotStyle>(TFrameStyle::fsLowered);
}

void ReadFrameFocusStyle(TObject& object, const TStreamValue& value) {
    int64_t style = EnumValue(TypeFrameStyle, value.Text);
    if (style >= 0) static_cast<C&>(object).Set<&S::FrameHotStyle, fcpFrameHotStyle>(static_cast<TFrameStyle>(style));
}

void IgnoreValue(TObject&, const TStreamValue&) {}

}  // namespace

const TTypeInfo TypeFrameStyle = EnumType(L"TFrameStyle", FrameStyleNames);
const TTypeInfo TypeFrameSides = SetType(L"TFrameSides", TypeFrameSide);
const TTypeInfo TypeFramingPreference = EnumType(L"TFramingPreference", FramingPreferenceNames);
const TTypeInfo TypeQzFrameControllerNotifications = SetType(L"TQzFrameControllerNotifications", TypeNotification);

const TClassInfo& TQzFrameController::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&C::About, &C::SetAbout>(L"About", TypeQzAboutInfo, 0),
        Prop<&C::Color, &C::SetColor>(L"Color", TypeColor),
        Setting<&S::FocusColor, fcpFocusColor>(L"FocusColor", TypeColor, clWindow),
        Setting<&S::DisabledColor, fcpDisabledColor>(L"DisabledColor", TypeColor, clBtnFace),
        Setting<&S::ReadOnlyColor, fcpReadOnlyColor>(L"ReadOnlyColor", TypeColor, clInfoBk),
        Setting<&S::ReadOnlyColorOnFocus, fcpReadOnlyColorOnFocus>(L"ReadOnlyColorOnFocus", TypeBoolean, 0),
        Prop<&C::ParentColor, &C::SetParentColor>(L"ParentColor", TypeBoolean, 0),
        Setting<&S::FlatButtonColor, fcpFlatButtonColor>(L"FlatButtonColor", TypeColor, clBtnFace),
        Setting<&S::FlatButtons, fcpFlatButtons>(L"FlatButtons", TypeBoolean, 1),
        Setting<&S::FrameColor, fcpFrameColor>(L"FrameColor", TypeColor, clBtnShadow),
        Setting<&S::FrameHotColor, fcpFrameHotColor>(L"FrameHotColor", TypeColor, clBtnShadow),
        Prop<&C::FrameHotTrack, &C::SetFrameHotTrack>(L"FrameHotTrack", TypeBoolean, 0),
        Setting<&S::FrameHotStyle, fcpFrameHotStyle>(L"FrameHotStyle", TypeFrameStyle, 10),
        Setting<&S::FrameSides, fcpFrameSides>(L"FrameSides", TypeFrameSides, AllFrameSides),
        Setting<&S::FrameStyle, fcpFrameStyle>(L"FrameStyle", TypeFrameStyle, 1),
        Setting<&S::FrameVisible, fcpFrameVisible>(L"FrameVisible", TypeBoolean, 0),
        Setting<&S::FramingPreference, fcpFramingPreference>(L"FramingPreference", TypeFramingPreference, 1),
        Prop<&C::RegIniFile, &C::SetRegIniFile>(L"RegIniFile", TypeRegIniFile),
    };
    static const TDefinedProp defined[] = {
        {L"FrameFlat", &ReadFrameFlat}, {L"FrameFocusStyle", &ReadFrameFocusStyle}, {L"FrameFlatStyle", &IgnoreValue}};
    static const TClassInfo info{L"TQzFrameController", &TComponent::StaticClassInfo(), &Construct<C>, props, defined};
    return info;
}

TQzFrameController::~TQzFrameController() {
    Destroying();
    for (TQzCustomGlyphButton* control : std::vector(controls_)) control->SetFrameController(nullptr);
}

void TQzFrameController::SetColor(TColor value) {
    if (settings_.FocusColor == settings_.Color) settings_.FocusColor = value;
    settings_.ParentColor = false;
    if (settings_.Color == value) return;
    settings_.Color = value;
    NotifyControls(fcpColor);
}

void TQzFrameController::SetParentColor(bool value) {
    if (settings_.ParentColor == value) return;
    settings_.ParentColor = value;
    NotifyControls(fcpParentColor);
    if (!value) NotifyControls(fcpColor);
}

void TQzFrameController::SetFrameHotTrack(bool value) {
    if (value) {
        settings_.FrameVisible = true;
        if (!InState(csLoading)) settings_.FrameSides = AllFrameSides;
    }
    if (settings_.FrameHotTrack == value) return;
    settings_.FrameHotTrack = value;
    NotifyControls(fcpFrameHotTrack);
}

void TQzFrameController::SetRegIniFile(TQzRegIniFile* value) {
    regIniFile_ = value;
    if (value) value->FreeNotification(this);
}

void TQzFrameController::Link(TQzCustomGlyphButton* control) {
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
    control->ApplyFrameSettings(*this);
}

void TQzFrameController::Unlink(TQzCustomGlyphButton* control) { std::erase(controls_, control); }

void TQzFrameController::EndUpdate() {
    if (--updates_ > 0) return;
    updates_ = 0;
    NotifyControls(fcpAll);
}

void TQzFrameController::NotifyControls(int) {
    if (updates_ > 0) return;
    // The glyph buttons take every setting their mask lets through at once.
    for (TQzCustomGlyphButton* control : controls_) control->ApplyFrameSettings(*this);
}

void TQzFrameController::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TQzFrameController*>(&source);
    if (!other) return TComponent::Assign(source);
    BeginUpdate();
    settings_ = other->settings_;
    EndUpdate();
}

void TQzFrameController::Loaded() {
    TComponent::Loaded();
    NotifyControls(fcpAll);
}

void TQzFrameController::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::Remove && component == regIniFile_) regIniFile_ = nullptr;
}

const TClassInfo& TQzRegIniFile::StaticClassInfo() {
    using R = TQzRegIniFile;
    static const TPropInfo props[] = {
        Prop<&R::About, &R::SetAbout>(L"About", TypeQzAboutInfo, 0),
        Prop<&R::Path>(L"Path", TypeString),
        Prop<&R::PathType>(L"PathType", TypePathType, 0),
        Prop<&R::RegKey>(L"RegKey", TypeRegKey, 1),
        Prop<&R::RegAccess>(L"RegAccess", TypeRegAccess, 1u << 9),
        Prop<&R::SpecialFolder>(L"SpecialFolder", TypeSpecialFolder, 0),
        Prop<&R::FileEncoding>(L"FileEncoding", TypeFileEncoding, 0),
        Prop<&R::AutoUpdateIniFile>(L"AutoUpdateIniFile", TypeBoolean, 1),
    };
    static const TClassInfo info{L"TQzRegIniFile", &TComponent::StaticClassInfo(), &Construct<R>, props};
    return info;
}

}  // namespace kf
