#include "designer/PropertyList.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Text.h"
#include "ui/Cursors.h"
#include "ui/Font.h"
#include "ui/Form.h"
#include "ui/FormatSettings.h"
#include "ui/ShortCuts.h"

namespace kf {

namespace {

constexpr std::wstring_view ModalResultNames[] = {
    L"mrNone", L"mrOk", L"mrCancel", L"mrAbort", L"mrRetry", L"mrIgnore", L"mrYes", L"mrNo",
    L"mrClose", L"mrHelp", L"mrTryAgain", L"mrContinue", L"mrAll", L"mrNoToAll", L"mrYesToAll"};
constexpr TColor StandardColors[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                     clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};

[[noreturn]] void Refuse(const std::wstring& cause) { throw EPropertyException(cause); }

std::wstring NotAnInteger(const std::wstring& text) { return L"'" + text + L"' is not a valid integer value"; }

// The shortcut texts offered for a shortcut property, in their order.
std::vector<std::wstring> ShortCutValues() {
    std::vector<std::wstring> values{L"(None)"};
    auto add = [&](TShortCut s) { values.push_back(ShortCutToText(s)); };
    for (int c = 'A'; c <= 'Z'; ++c) add(static_cast<TShortCut>(scCtrl | c));
    for (TShortCut modifiers : {TShortCut(0), scCtrl, scShift, TShortCut(scShift | scCtrl)})
        for (int f = VK_F1; f <= VK_F12; ++f) add(static_cast<TShortCut>(modifiers | f));
    for (int key : {VK_INSERT, VK_DELETE})
        for (TShortCut modifiers : {TShortCut(0), scShift, scCtrl}) add(static_cast<TShortCut>(modifiers | key));
    add(static_cast<TShortCut>(scAlt | VK_BACK));
    add(static_cast<TShortCut>(scShift | scAlt | VK_BACK));
    return values;
}

int CALLBACK AddFontName(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names) {
    // "@" names are the vertical variants of East Asian fonts.
    if (font->lfFaceName[0] != L'@') reinterpret_cast<std::set<std::wstring>*>(names)->insert(font->lfFaceName);
    return 1;
}

std::vector<std::wstring> ScreenFonts() {
    std::set<std::wstring> names;
    HDC dc = GetDC(nullptr);
    LOGFONTW filter{};
    filter.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &filter, &AddFontName, reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(nullptr, dc);
    return {names.begin(), names.end()};
}

std::vector<std::wstring> IdentValues(const TTypeInfo& type, int64_t from, int64_t to) {
    std::vector<std::wstring> values;
    for (int64_t v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1)
        if (std::wstring ident; IntToIdent(type, v, ident)) values.push_back(ident);
    return values;
}

}  // namespace

EPropertyException::EPropertyException(const std::wstring& cause)
    : EEngineError(L"Invalid property value. " + cause) {}

// ---- TProperty ----

TProperty::TProperty(TPropertyList* ownerList, const TPropInfo* propInfo, TObject* instance, TComponent* root)
    : ownerList_(ownerList), propInfo_(propInfo), instance_(instance), root_(root) {}

TProperty::TProperty(TPropertyList* ownerList, int elementIndex, TComponent* root)
    : ownerList_(ownerList), root_(root), elementIndex_(elementIndex) {}

TProperty::~TProperty() = default;

std::unique_ptr<TPropertyList> TProperty::CreatePropertyList() { return std::make_unique<TPropertyList>(this); }

void TProperty::Initialize() {
    properties_ = CreatePropertyList();
    properties_->SetRoot(root_);
    if (IsSetElement()) return;
    if (Kind() == TTypeKind::Set) {
        properties_->AddSubProperties(*this);
    } else if (Kind() == TTypeKind::Class && !InheritsFromType(TComponent::StaticClassInfo())) {
        properties_->SetInstance(AsObject());
    }
}

std::wstring TProperty::Name() const {
    if (IsSetElement()) return std::wstring(EnumName(*ElementType(), elementIndex_));
    return std::wstring(propInfo_->Name);
}

std::wstring TProperty::FullName() const {
    TProperty* parent = Parent();
    return parent ? parent->FullName() + L"." + Name() : Name();
}

TProperty* TProperty::Parent() const { return ownerList_ ? ownerList_->Property() : nullptr; }

int TProperty::Level() const {
    int level = 0;
    for (TProperty* p = Parent(); p; p = p->Parent()) ++level;
    return level;
}

TTypeKind TProperty::Kind() const { return IsSetElement() ? TTypeKind::Enumeration : propInfo_->Type->Kind; }

const TTypeInfo* TProperty::PropType() const { return IsSetElement() ? &TypeBoolean : propInfo_->Type; }

const TTypeInfo* TProperty::ElementType() const {
    if (IsSetElement()) return SetOwner()->ElementType();
    return Kind() == TTypeKind::Set ? propInfo_->Type->ElementType : nullptr;
}

int64_t TProperty::MinValue() const {
    if (Kind() == TTypeKind::Set) return ElementType()->MinValue;
    return PropType()->MinValue;
}

int64_t TProperty::MaxValue() const {
    if (Kind() == TTypeKind::Set) return ElementType()->MaxValue;
    return PropType()->MaxValue;
}

std::wstring TProperty::Names(int64_t value) const {
    return Kind() == TTypeKind::Enumeration ? std::wstring(EnumName(*PropType(), value)) : std::wstring();
}

int64_t TProperty::Values(std::wstring_view name) const {
    return Kind() == TTypeKind::Enumeration ? std::max<int64_t>(EnumValue(*PropType(), name), 0) : 0;
}

TProperty* TProperty::SetOwner() const { return ownerList_->Property(); }

TValue TProperty::Get() const { return propInfo_->Get(*instance_); }

void TProperty::Put(const TValue& value) {
    if (propInfo_->Set) propInfo_->Set(*instance_, value);
}

int64_t TProperty::AsOrdinal() const {
    if (IsSetElement()) return AsBoolean();
    TValue v = Get();
    return std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
}

void TProperty::SetOrdinal(int64_t value) {
    if (IsSetElement()) return SetBoolean(value != 0);
    if (std::holds_alternative<int64_t>(Get())) Put(value);
}

bool TProperty::AsBoolean() const {
    if (IsSetElement()) return (SetOwner()->AsOrdinal() >> elementIndex_) & 1;
    return AsOrdinal() != 0;
}

void TProperty::SetBoolean(bool value) {
    if (!IsSetElement()) return SetOrdinal(value);
    int64_t bits = SetOwner()->AsOrdinal();
    int64_t bit = int64_t{1} << elementIndex_;
    SetOwner()->SetOrdinal(value ? (bits | bit) : (bits & ~bit));
}

double TProperty::AsFloat() const {
    if (IsSetElement()) return 0;
    TValue v = Get();
    return std::holds_alternative<double>(v) ? std::get<double>(v) : 0;
}

void TProperty::SetFloat(double value) {
    if (!IsSetElement() && Kind() == TTypeKind::Float) Put(value);
}

TObject* TProperty::AsObject() const {
    return !IsSetElement() && Kind() == TTypeKind::Class ? std::get<TObject*>(Get()) : nullptr;
}

TMethod TProperty::AsMethod() const {
    return !IsSetElement() && Kind() == TTypeKind::Method ? std::get<TMethod>(Get()) : TMethod();
}

void TProperty::SetMethod(const TMethod& method) {
    if (!IsSetElement() && Kind() == TTypeKind::Method) Put(method);
}

bool TProperty::AcceptsClass(const TClassInfo& type) const {
    return Kind() == TTypeKind::Class && kf::InheritsFrom(type, PropType()->ClassType());
}

bool TProperty::InheritsFromType(const TClassInfo& type) const {
    return Kind() == TTypeKind::Class && kf::InheritsFrom(PropType()->ClassType(), type);
}

bool TProperty::SameType(const TProperty& other) const { return PropType() == other.PropType(); }

void TProperty::SetValue(const std::wstring& text) {
    if (text != AsText()) SetAsText(text);
}

// ---- reading as text ----

std::wstring TProperty::IntegerText(int64_t value) const {
    const TTypeInfo* type = PropType();
    if (type == &TypeCursor) return CursorToString(static_cast<TCursor>(value));
    if (type == &TypeColor) return ColorToString(static_cast<TColor>(value));
    if (type == &TypeShortCut) {
        std::wstring text = ShortCutToText(static_cast<TShortCut>(value));
        return text.empty() ? L"(None)" : text;
    }
    if (type == &TypeModalResult && value >= 0 && value < static_cast<int64_t>(std::size(ModalResultNames)))
        return std::wstring(ModalResultNames[value]);
    return IntToText(value);
}

std::wstring TProperty::FloatText() const {
    double value = AsFloat();
    const TTypeInfo* type = PropType();
    bool isDate = type == &TypeDateTime || type == &TypeDate || type == &TypeTime;
    if (!isDate) return FloatToStr(value);
    if (value == 0) return {};
    if (type == &TypeDate) return DateToStr(value);
    if (type == &TypeTime) return TimeToStr(value);
    return DateTimeToStr(value);
}

std::wstring TProperty::SetText() const {
    std::wstring text = L"[";
    int64_t bits = AsOrdinal();
    const TTypeInfo& element = *ElementType();
    for (int64_t i = 0; i < static_cast<int64_t>(element.Names.size()) && i < 32; ++i)
        if ((bits >> i) & 1) text += (text.size() > 1 ? L"," : L"") + std::wstring(element.Names[i]);
    return text + L"]";
}

std::wstring TProperty::ClassText() const {
    TObject* object = AsObject();
    if (InheritsFromType(TComponent::StaticClassInfo()))
        return object ? static_cast<TComponent*>(object)->Name() : std::wstring();
    return IntToText(static_cast<long long>(reinterpret_cast<intptr_t>(object)));
}

std::wstring TProperty::AsText() const {
    if (IsSetElement()) return AsBoolean() ? L"True" : L"False";
    switch (Kind()) {
    case TTypeKind::Integer: return IntegerText(AsOrdinal());
    case TTypeKind::Char: return std::wstring(1, static_cast<wchar_t>(AsOrdinal()));
    case TTypeKind::Enumeration: return Names(AsOrdinal());
    case TTypeKind::Float: return FloatText();
    case TTypeKind::String: return std::get<std::wstring>(Get());
    case TTypeKind::Set: return SetText();
    case TTypeKind::Class: return ClassText();
    case TTypeKind::Method: {
        TMethod method = AsMethod();
        const TMethodInfo* info = root_ && method.Code ? FindMethodByCode(root_->ClassInfo(), method.Code) : nullptr;
        return info ? std::wstring(info->Name) : std::wstring();
    }
    default: return {};  // 64-bit integers have no text
    }
}

std::wstring TProperty::DisplayValue() const {
    if (IsSetElement() || Kind() != TTypeKind::Class) return AsText();
    TObject* object = AsObject();
    if (!object) return {};
    if (auto* component = dynamic_cast<TComponent*>(object)) return component->Name();
    return L"(" + std::wstring(object->ClassName()) + L")";
}

// ---- writing from text ----

int64_t TProperty::IntegerFromText(const std::wstring& text) const {
    const TTypeInfo* type = PropType();
    if (type == &TypeCursor) return StringToCursor(text);
    if (type == &TypeColor) return StringToColor(text);
    if (type == &TypeShortCut) return TextToShortCut(text);
    if (type == &TypeModalResult)
        for (size_t i = 0; i < std::size(ModalResultNames); ++i)
            if (SameText(ModalResultNames[i], text)) return static_cast<int64_t>(i);
    if (type == &TypeFontCharset) return IdentToCharset(text);
    long long value = 0;
    if (!TryTextToInt(text, value) || value < type->MinValue || value > type->MaxValue) Refuse(NotAnInteger(text));
    return value;
}

double TProperty::FloatFromText(const std::wstring& text) const {
    const TTypeInfo* type = PropType();
    double value = 0;
    bool ok = type == &TypeDateTime ? TryStrToDateTime(text, value)
              : type == &TypeDate   ? TryStrToDate(text, value)
              : type == &TypeTime   ? TryStrToTime(text, value)
                                    : TryStrToFloat(text, value);
    bool isDate = type == &TypeDateTime || type == &TypeDate || type == &TypeTime;
    if (!ok) Refuse(L"'" + text + (isDate ? L"' is not a valid date and time" : L"' is not a valid floating point value"));
    return value;
}

// "[a,b]": members by name without regard to case; "[]" (or nothing) clears.
int64_t TProperty::SetFromText(const std::wstring& text) const {
    std::wstring_view body = text;
    if (body.starts_with(L'[')) body.remove_prefix(1);
    if (body.ends_with(L']')) body.remove_suffix(1);
    int64_t bits = 0;
    if (body.empty()) return bits;
    for (size_t start = 0;;) {
        size_t comma = body.find(L',', start);
        std::wstring_view part = body.substr(start, comma == std::wstring_view::npos ? std::wstring_view::npos : comma - start);
        int64_t bit = EnumValue(*ElementType(), part);
        if (bit < 0 || bit > 31) Refuse(L"'" + std::wstring(part) + L"' is not a member of " + std::wstring(PropType()->Name));
        bits |= int64_t{1} << bit;
        if (comma == std::wstring_view::npos) return bits;
        start = comma + 1;
    }
}

void TProperty::SetClassText(const std::wstring& text) {
    if (!propInfo_->Set) return;
    if (!InheritsFromType(TComponent::StaticClassInfo())) Refuse(L"An object cannot be given as text");
    if (!root_) return;
    TComponent* found = root_->FindComponent(text);
    if (found && !AcceptsClass(found->ClassInfo()))
        Refuse(L"'" + text + L"' is not a " + std::wstring(PropType()->Name));
    Put(static_cast<TObject*>(found));
}

void TProperty::SetMethodText(const std::wstring& text) {
    if (!root_) return;
    const TMethodInfo* method = text.empty() ? nullptr : FindMethod(root_->ClassInfo(), text);
    if (method && method->Type != PropType())
        Refuse(L"'" + text + L"' is not a handler of type " + std::wstring(PropType()->Name));
    SetMethod(method ? TMethod{method->Code, root_} : TMethod{});
}

void TProperty::WriteText(const std::wstring& text) {
    if (IsSetElement()) return SetBoolean(!SameText(text, L"False"));
    switch (Kind()) {
    case TTypeKind::Integer: return SetOrdinal(IntegerFromText(text));
    case TTypeKind::Char: return SetOrdinal(text.empty() ? 0 : text[0]);
    case TTypeKind::Enumeration: {
        int64_t value = EnumValue(*PropType(), text);
        if (value < 0) Refuse(L"");
        return SetOrdinal(value);
    }
    case TTypeKind::Float: return SetFloat(FloatFromText(text));
    case TTypeKind::String: return Put(text);
    case TTypeKind::Set: return SetOrdinal(SetFromText(text));
    case TTypeKind::Class: return SetClassText(text);
    case TTypeKind::Method: return SetMethodText(text);
    default: return;  // 64-bit integers have no text
    }
}

void TProperty::SetAsText(const std::wstring& text) {
    try {
        WriteText(text);
    } catch (const EPropertyException&) {
        throw;
    } catch (const EEngineError& e) {
        throw EPropertyException(e.Message());
    }
}

std::vector<std::wstring> TProperty::GetValues() const {
    const TTypeInfo* type = PropType();
    std::vector<std::wstring> values;
    if (type == &TypeColor) {
        for (TColor c : StandardColors) values.push_back(ColorToString(c));
        for (int i = 0; i <= 32; ++i)
            if (std::wstring ident; IntToIdent(TypeColor, SystemColor(i), ident)) values.push_back(ident);
    } else if (type == &TypeCursor) {
        values = IdentValues(TypeCursor, 0, -32);
    } else if (type == &TypeFontCharset) {
        values = IdentValues(TypeFontCharset, 0, 255);
    } else if (type == &TypeShortCut) {
        values = ShortCutValues();
    } else if (type == &TypeModalResult) {
        values.assign(std::begin(ModalResultNames), std::end(ModalResultNames));
    } else if (type == &TypeFontName) {
        values = ScreenFonts();
    } else if (Kind() == TTypeKind::Enumeration) {
        values.assign(type->Names.begin(), type->Names.end());
    } else if (Kind() == TTypeKind::Class && root_) {
        for (int i = 0; i < root_->ComponentCount(); ++i) {
            TComponent* c = root_->Components(i);
            if (!c->Name().empty() && AcceptsClass(c->ClassInfo())) values.push_back(c->Name());
        }
    }
    return values;
}

// ---- TPropertyList ----

void TPropertyList::SetRoot(TComponent* root) {
    if (root == root_) return;
    root_ = root;
    Refresh();
}

void TPropertyList::SetInstance(TObject* instance) {
    if (instance == instance_) return;
    instance_ = instance;
    Refresh();
}

int TPropertyList::Level() const { return property_ ? property_->Level() + 1 : 0; }

TProperty* TPropertyList::Properties(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

std::unique_ptr<TProperty> TPropertyList::CreateProperty(const TPropInfo* propInfo) {
    return std::make_unique<TProperty>(this, propInfo, instance_, root_);
}

void TPropertyList::Add(std::unique_ptr<TProperty> property) {
    property->Initialize();
    if (Accept(*property)) items_.push_back(std::move(property));
}

void TPropertyList::Refresh() {
    Clear();
    if (!instance_) return;
    for (const TPropInfo* info : GetPropList(instance_->ClassInfo())) Add(CreateProperty(info));
    Sort();
}

void TPropertyList::AddSubProperties(TProperty& property) {
    if (property.Kind() != TTypeKind::Set) return;
    size_t members = std::min<size_t>(property.ElementType()->Names.size(), 32);
    for (size_t i = 0; i < members; ++i) Add(std::make_unique<TProperty>(this, static_cast<int>(i), root_));
}

int TPropertyList::Compare(const TProperty& a, const TProperty& b) const {
    if (property_ && property_->OwnerList()) return property_->OwnerList()->Compare(a, b);
    return a.Name().compare(b.Name());
}

void TPropertyList::Sort() {
    std::sort(items_.begin(), items_.end(),
              [this](const auto& a, const auto& b) { return Compare(*a, *b) < 0; });
}

int TPropertyList::IndexOfName(std::wstring_view name) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)]->Name() == name) return i;
    return -1;
}

TProperty* TPropertyList::FindProperty(std::wstring_view path) const {
    if (path.empty()) return nullptr;
    size_t dot = path.find(L'.');
    TProperty* found = Properties(IndexOfName(path.substr(0, dot)));
    if (!found || dot == std::wstring_view::npos) return found;
    return found->Properties().FindProperty(path.substr(dot + 1));
}

}  // namespace kf
