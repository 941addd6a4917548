#include "dialogs/PageRules.h"

#include "designer/PropertyInterface.h"
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "ui/Component.h"
#include "ui/StringList.h"

namespace kf {

namespace {

constexpr std::wstring_view kEqual = L" = ";
constexpr std::wstring_view kNotEqual = L" <> ";
constexpr std::wstring_view kThen = L")  THEN  ";
constexpr std::wstring_view kAssign = L" := ";

// The text before Separator, removed from the front of Rest together with
// the separator; without one, an empty field and as many characters dropped.
std::wstring TakeField(std::wstring_view& rest, std::wstring_view separator) {
    size_t at = rest.find(separator);
    if (at == std::wstring_view::npos) {
        rest.remove_prefix(std::min(separator.size(), rest.size()));
        return {};
    }
    std::wstring field(rest.substr(0, at));
    rest.remove_prefix(at + separator.size());
    return field;
}

// The operator is the first of " = " and " <> " after the tested property,
// so that an assigned value holding " <> " does not turn the comparison.
std::wstring_view OperatorOf(std::wstring_view rest) {
    size_t equal = rest.find(kEqual);
    size_t notEqual = rest.find(kNotEqual);
    return notEqual < equal ? kNotEqual : kEqual;
}

// Calls Action with the first property named Property of the first
// component named Control that has one.
template <typename Action>
bool WithControlProperty(TComponent& page, std::wstring_view control, std::wstring_view property, Action action) {
    for (int i = 0; i < page.ComponentCount(); ++i) {
        TComponent* component = page.Components(i);
        if (!SameText(component->Name(), control)) continue;
        TPropertyInterface properties(nullptr);
        properties.SetInstance(component);
        TPropertyList& list = properties.List();
        for (int p = 0; p < list.Count(); ++p) {
            TProperty* found = list.Properties(p);
            if (!SameText(found->Name(), property)) continue;
            action(*found);
            return true;
        }
    }
    return false;
}

}  // namespace

TPageRule ParsePageRule(std::wstring_view line) {
    std::wstring_view rest = line.substr(std::min<size_t>(4, line.size()));
    TPageRule rule;
    rule.CondControl = TakeField(rest, L".");
    std::wstring_view op = OperatorOf(rest);
    rule.IsNotEqual = op == kNotEqual;
    rule.CondProperty = TakeField(rest, op);
    rule.CompareValue = TakeField(rest, kThen);
    rule.TargetControl = TakeField(rest, L".");
    rule.TargetProperty = TakeField(rest, kAssign);
    rule.AssignValue = TakeField(rest, L";");
    return rule;
}

std::vector<std::wstring> LoadPageRulesFile(const std::wstring& formFile) {
    const std::wstring path = formFile + L".zovf";
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) throw EEngineError(L"Cannot open file \"" + path + L"\".");
    std::string_view body = bytes;
    if (body.starts_with(kUtf8Bom)) body.remove_prefix(kUtf8Bom.size());
    TStringList lines;
    lines.SetText(Utf8ToWide(body));
    return lines.Lines();
}

std::wstring GetControlProperty(TComponent& page, std::wstring_view control, std::wstring_view property) {
    std::wstring value;
    WithControlProperty(page, control, property, [&](TProperty& found) { value = found.Value(); });
    return value;
}

void SetControlProperty(TComponent& page, std::wstring_view control, std::wstring_view property,
                        const std::wstring& value) {
    WithControlProperty(page, control, property, [&](TProperty& found) { found.SetValue(value); });
}

std::wstring ResolvePropertyReference(TComponent& page, const std::wstring& value) {
    size_t dot = value.find(L'.');
    if (dot == std::wstring::npos) return value;
    std::wstring_view control = std::wstring_view(value).substr(0, dot);
    std::wstring_view property = std::wstring_view(value).substr(dot + 1);
    if (!IsValidIdent(control) || !IsValidIdent(property)) return value;
    // A file name such as "readme.txt" has the same form: only a control and
    // property the page has make the value a reference.
    std::wstring resolved = value;
    try {
        WithControlProperty(page, control, property, [&](TProperty& found) { resolved = found.Value(); });
    } catch (const std::exception&) {
        return value;
    }
    return resolved;
}

void ApplyPageRules(TComponent& page, const std::vector<std::wstring>& rules) {
    for (const std::wstring& line : rules) {
        TPageRule rule = ParsePageRule(line);
        std::wstring compare = ResolvePropertyReference(page, rule.CompareValue);
        std::wstring current = GetControlProperty(page, rule.CondControl, rule.CondProperty);
        if ((current == compare) == rule.IsNotEqual) continue;
        SetControlProperty(page, rule.TargetControl, rule.TargetProperty,
                           ResolvePropertyReference(page, rule.AssignValue));
    }
}

}  // namespace kf
