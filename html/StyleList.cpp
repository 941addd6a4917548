#include "html/StyleList.h"

#include <cmath>

#include "engine/core/Text.h"
#include "html/StyleColors.h"
#include "html/StyleSelectors.h"
#include "html/StyleValues.h"

namespace kf {

TProperties& TStyleList::NewRule(const std::wstring& key) {
    auto rule = std::make_unique<TProperties>(QuirksLayout);
    rule->ElemTag = key;
    if (const std::vector<TSelectorRecord> records = SplitSelectorKey(key);
        !records.empty() && records[0].Class.find(L'.') != std::wstring::npos)
        IndexCompound(records[0].Class);
    TProperties& added = *rule;
    rules_.insert_or_assign(key, std::move(rule));
    return added;
}

// A compound is filed under the one of its classes that the fewest
// compounds had so far: rules that share a class (.a.b1 .. .a.bN) go under
// their other classes, and an element of class "a" does not try them all.
void TStyleList::IndexCompound(const std::wstring& compound) {
    if (!indexedCompounds_.insert(compound).second) return;
    const std::vector<std::wstring> classes = SplitClasses(compound);
    const std::wstring* home = nullptr;
    int fewest = 0;
    for (const std::wstring& c : classes) {
        int& uses = classUses_[c];
        if (!home || uses < fewest) home = &c, fewest = uses;
    }
    for (const std::wstring& c : classes) ++classUses_[c];
    classCompounds_[*home].insert(compound);
}

const std::set<std::wstring>& TStyleList::ClassCompounds(const std::wstring& filedUnder) const {
    static const std::set<std::wstring> none;
    const auto it = classCompounds_.find(filedUnder);
    return it == classCompounds_.end() ? none : it->second;
}

TProperties& TStyleList::Rule(const std::wstring& key) {
    const auto it = rules_.find(key);
    return it != rules_.end() ? *it->second : NewRule(key);
}

const TProperties* TStyleList::Find(std::wstring_view key) const {
    const auto it = rules_.find(LowerCase(key));
    return it == rules_.end() ? nullptr : it->second.get();
}

void TStyleList::AddOrModify(const std::wstring& key, std::wstring_view propName, const std::wstring& value,
                             bool important) {
    const auto index = LookupPropName(propName);
    if (!index) return;
    std::wstring lowerKey = LowerCase(key);
    // "::before" is the newer spelling of ":before".
    for (size_t at = lowerKey.find(L"::before"); at != std::wstring::npos; at = lowerKey.find(L"::before", at))
        lowerKey.erase(at, 1);
    if (!important && Rule(lowerKey).DeclaredImportant(*index)) return;
    if (*index == piClear && lowerKey.find(L":before") != std::wstring::npos) BeforeClearFound = true;
    if (*index == piColor) {
        TColor color = 0;
        if (!ParseColor(value, false, color)) return;
        // A link colour given for one state is the default of the states after it.
        if (lowerKey == L":link") {
            SetPseudoColor(L"hover", color);
            SetPseudoColor(L"visited", color);
        } else if (lowerKey == L":visited") {
            SetPseudoColor(L"hover", color);
        }
        Rule(lowerKey).Props[piColor] = color;
    } else {
        Rule(lowerKey).SetValueByIndex(*index, value);
    }
    Rule(lowerKey).Declare(*index, ++declarations_, important);
    if (lowerKey.find(L":hover") != std::wstring::npos) SetHoverRulesFound(true);
    if (lowerKey == L"a") AddOrModify(L"::link", propName, value, important);
    if (QuirksLayout && lowerKey == L"body" && *index == piColor) PropagateBodyColor(Rule(lowerKey));
}

TProperties& TStyleList::AddCopy(const std::wstring& key, const TProperties& source) {
    TProperties& rule = NewRule(LowerCase(key));
    rule.CopyValuesFrom(source);
    return rule;
}

void TStyleList::SetPseudoColor(std::wstring_view pseudo, TColor color) {
    if (auto it = rules_.find(L"::" + std::wstring(pseudo)); it != rules_.end()) it->second->Props[piColor] = color;
}

void TStyleList::PropagateBodyColor(const TProperties& bodyRule) {
    static constexpr TPropIndex kBorderColors[] = {piBorderTopColor, piBorderRightColor, piBorderBottomColor,
                                                   piBorderLeftColor};
    auto copy = [&](TProperties& rule, TPropIndex index) { rule.Props[index] = bodyRule.Props[index]; };
    for (const wchar_t* key : {L"table", L"td", L"th"}) {
        const auto it = rules_.find(key);
        if (it == rules_.end()) continue;
        TProperties& rule = *it->second;
        if (it->first == L"table")
            for (TPropIndex index : {piFontSize, piFontStyle, piFontWeight, piFontVariant}) copy(rule, index);
        copy(rule, piColor);
        for (TPropIndex index : kBorderColors) copy(rule, index);
    }
}

void TStyleList::Clear() {
    rules_.clear();
    classCompounds_.clear();
    indexedCompounds_.clear();
    classUses_.clear();
    DefaultProps = nullptr;
    BeforeClearFound = false;
    seqNo_ = 10;
    declarations_ = 0;
}

void TStyleList::LoadDefaults(const TStyleDefaults& settings) {
    Clear();
    DefaultFontSize = settings.FontSize;
    TProperties& defaults = NewRule(L"default");
    defaults.DefaultFontName = settings.FontName;
    auto& p = defaults.Props;
    p[piFontFamily] = settings.FontName;
    p[piFontSize] = static_cast<int32_t>(std::lround(settings.FontSize));
    p[piFontStyle] = L"none";
    p[piFontWeight] = L"normal";
    p[piTextAlign] = L"left";
    p[piTextDecoration] = L"none";
    p[piTextTransform] = 0;
    p[piWordWrap] = L"normal";
    p[piFontVariant] = L"normal";
    p[piColor] = settings.FontColor;
    p[piMarginTop] = p[piMarginBottom] = settings.MarginHeight;
    p[piMarginLeft] = p[piMarginRight] = settings.MarginWidth;
    p[piVisibility] = 2;
    p[piLetterSpacing] = 0;
    p[piBoxSizing] = bxContentBox;
    defaults.SetCharSet(settings.CharSet);
    DefaultProps = &defaults;
    AddDefaultRules(settings);
}

}  // namespace kf
