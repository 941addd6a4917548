// How an element's values come about: what it inherits from its parent and
// which rules of the document's style list it takes, in what order.
#include <algorithm>

#include "engine/core/Text.h"
#include "html/StyleList.h"
#include "html/StyleSelectors.h"
#include "html/StyleValues.h"

namespace kf {
namespace {

enum class TInherit { Copy, Unset, None };

constexpr TInherit InheritanceOf(int index) {
    switch (index) {
    case piBackgroundColor: case piBackgroundImage: case piBackgroundPosition: case piBackgroundRepeat:
    case piBackgroundAttachment: case piPosition: case piFloat: case piClear: case piPageBreakBefore:
    case piPageBreakAfter: case piPageBreakInside: case piBorderCollapse: case piOverflow: case piDisplay:
        return TInherit::None;
    default:
        return index >= piMarginTop && index <= kLastBoxProp ? TInherit::Unset : TInherit::Copy;
    }
}

bool IsLinkFontProp(int index) { return index <= piBackgroundColor && index != piTextAlign; }

// The element's classes one by one, then each compound of several classes
// that the rules name (sorted, the form a rule key gives it) and the element
// has all of; one empty entry when it has none.
std::vector<std::wstring> ClassRuns(std::wstring_view classes, const TStyleList& styles) {
    const std::wstring lower = LowerCase(Trim(classes));
    std::vector<std::wstring> runs = SplitClasses(lower);
    const auto single = runs.end() - runs.begin();
    // A compound is found under one of its classes, which the element has once or more.
    for (ptrdiff_t i = 0; single > 1 && i < single; ++i) {
        if (std::find(runs.begin(), runs.begin() + i, runs[static_cast<size_t>(i)]) != runs.begin() + i) continue;
        for (const std::wstring& compound : styles.ClassCompounds(runs[static_cast<size_t>(i)]))
            if (ClassesContained(compound, lower)) runs.push_back(compound);
    }
    if (runs.empty()) runs.emplace_back();
    return runs;
}

}  // namespace

const TProperties* TProperties::StackEntry(int index) const {
    return PropStack && index >= 0 && index < PropStack->Count() ? &PropStack->GetProp(index) : nullptr;
}

void TProperties::CopyLinkFontsFrom(const TProperties& parent) {
    HasLinkFonts = parent.HasLinkFonts;
    LinkFonts = HasLinkFonts ? parent.LinkFonts : nullptr;
}

TFontInfoArray& TProperties::OwnLinkFonts() {
    if (LinkFonts.use_count() > 1) LinkFonts = MakeLinkFonts(*LinkFonts);
    return *LinkFonts;
}

void TProperties::InheritFrom(std::wstring_view tag, const TProperties& parent) {
    if (parent.ElemTag == L"span") {
        Props = parent.Props;
    } else if (parent.ElemTag == L"thead" || parent.ElemTag == L"tbody" || parent.ElemTag == L"tfoot") {
        Props = parent.Props;
        IsSet = parent.IsSet;
    } else {
        for (int i = 0; i < kPropCount; ++i) {
            if (InheritanceOf(i) == TInherit::Copy) Props[i] = parent.Props[i];
            if (InheritanceOf(i) == TInherit::Unset) Props[i] = UnsetValue;
        }
        if (tag == L"table") Props[piWordWrap] = L"normal";
    }
    DefaultFontName = parent.DefaultFontName;
    FontBG = parent.FontBG;
    ElemTitle = parent.ElemTitle;
    EmSize = parent.EmSize;
    ExSize = parent.ExSize;
    ElemCharSet = parent.ElemCharSet;
    ElemCodePage = parent.ElemCodePage;
    CopyLinkFontsFrom(parent);
}

double TProperties::FontSizeBase(std::wstring_view tag) const {
    if (QuirksLayout && (tag == L"td" || tag == L"th")) return DefaultFontSize;
    const TPropValue& inherited = Props[piFontSize];
    return inherited.IsNumeric() && inherited.Number() > 0 ? inherited.Number() : DefaultFontSize;
}

std::vector<std::pair<int, const TProperties*>> TProperties::MatchingRules(const TStyleList& styles,
                                                                           const TElementIdentity& e,
                                                                           int index) const {
    std::vector<std::pair<int, const TProperties*>> found;  // with the rule's specificity
    auto add = [&](const TProperties* rule) {
        if (!rule) return;
        for (const auto& [specificity, known] : found)
            if (known == rule) return;
        found.emplace_back(KeySpecificity(rule->ElemTag), rule);
    };
    const TSelectorSubject subject{LowerCase(e.Tag), L"", LowerCase(e.ID), LowerCase(e.Pseudo)};
    if (subject.Tag == L"a" && !subject.Pseudo.empty()) add(styles.Find(L"::" + subject.Pseudo));
    const std::vector<std::wstring> runs = ClassRuns(e.Classes, styles);
    for (const std::wstring& c : runs)
        for (const std::wstring& key : ExactRuleKeys({subject.Tag, c, subject.ID, subject.Pseudo}))
            add(styles.Find(key));
    for (const std::wstring& c : runs) {
        const TSelectorSubject run{subject.Tag, c, subject.ID, subject.Pseudo};
        for (const std::wstring& key : ExactRuleKeys(run)) {
            const std::wstring prefix = key + L" ";
            for (auto it = styles.Rules().lower_bound(prefix); it != styles.Rules().end() && it->first.starts_with(prefix);
                 ++it)
                if (MatchesDescendantKey(it->first, run, index)) add(it->second.get());
        }
    }
    return found;
}

bool TProperties::MatchesDescendantKey(const std::wstring& key, const TSelectorSubject& element, int index) const {
    const std::vector<TSelectorRecord> records = SplitSelectorKey(key);
    if (records.size() < 2 || !records[0].MatchesSubject(element)) return false;
    size_t k = 1;
    bool child = records[0].Child;
    // The root at position 0 never takes part.
    for (int j = index - 1; j >= 1 && k < records.size(); --j) {
        const TProperties* e = StackEntry(j);
        if (!e) return false;
        if (records[k].MatchesAncestor(e->ElemTag, e->ElemClasses, e->ElemID, e->ElemPseudo)) {
            if (k + 1 == records.size()) return true;
            child = records[k].Child;
            ++k;
        } else if (child) {
            return false;
        }
    }
    return false;
}

void TProperties::ApplyStyles(const TStyleList& styles, const TElementIdentity& element,
                              std::shared_ptr<const TProperties> styleProps, int index) {
    const double base = FontSizeBase(element.Tag);
    Cascade(MatchingRules(styles, element, index), styleProps.get());
    // A relative size is taken once, against what the element inherited.
    if (!Props[piFontSize].IsNumeric()) Props[piFontSize] = ParseFontSize(Props[piFontSize].AsText(), QuirksLayout, base);
    ElemTag = element.Tag;
    ElemClasses = element.Classes;
    ElemID = element.ID;
    ElemPseudo = element.Pseudo;
    ElemStyle = std::move(styleProps);
    if (!element.Title.empty()) ElemTitle = element.Title;
    if (element.Pseudo == L"link") {
        BuildLinkFonts(styles, index);
        HasLinkFonts = true;
    }
}

// Per property the declaration that wins: an important one over a normal
// one, then the one of the more specific rule, then the later one. The
// style attribute is more specific than any rule.
void TProperties::Cascade(const std::vector<std::pair<int, const TProperties*>>& rules, const TProperties* attribute) {
    const auto rank = [](const TProperties& rule, int index, uint64_t specificity) {
        const uint32_t declared = index < static_cast<int>(rule.Declared.size()) ? rule.Declared[index] : 0;
        return (uint64_t{(declared & kImportant) != 0} << 62) | (specificity << 32) | (declared & ~kImportant);
    };
    constexpr uint64_t kAttribute = uint64_t{1} << 20;  // above any rule's specificity
    for (int i = 0; i < kPropCount; ++i) {
        const TProperties* winner = nullptr;
        uint64_t best = 0;
        for (const auto& [specificity, rule] : rules) {
            if (!Gives(*rule, i)) continue;
            // Of equal ranks (the built-in sheet's) the one found later.
            if (const uint64_t r = rank(*rule, i, static_cast<uint64_t>(specificity)); !winner || r >= best)
                winner = rule, best = r;
        }
        if (attribute && Gives(*attribute, i) && (!winner || rank(*attribute, i, kAttribute) >= best))
            winner = attribute;
        if (winner) MergeValue(i, winner->Props[i]);
    }
}

bool TProperties::Gives(const TProperties& rule, int index) {
    const TPropValue& value = rule.Props[index];
    const bool boxValue = index >= piMarginTop && index <= kLastBoxProp;
    return value.IsPresent() && !(boxValue && !value.IsText() && value.IsOrdinal(UnsetValue));
}

void TProperties::MergeValue(int index, const TPropValue& value) {
    Props[index] = value;
    IsSet[index] = true;
    if (HasLinkFonts && IsLinkFontProp(index)) MergeIntoLinkFonts(static_cast<TPropIndex>(index), value);
}

void TProperties::Declare(TPropIndex index, uint32_t order, bool important) {
    if (Declared.empty()) Declared.resize(kPropCount);
    Declared[index] = std::min(order, kImportant - 1) | (important ? kImportant : 0);
}

bool TProperties::DeclaredImportant(int index) const {
    return index < static_cast<int>(Declared.size()) && (Declared[index] & kImportant);
}

void TProperties::MergeIntoLinkFonts(TPropIndex index, const TPropValue& value) {
    const std::wstring text = value.AsText();
    for (ThtFontInfo& info : OwnLinkFonts()) {
        auto setStyle = [&](TFontStyle style, bool on) {
            info.Style = on ? info.Style | (1u << style) : info.Style & ~(1u << style);
        };
        switch (index) {
        case piFontFamily:
            if (std::wstring face = ResolveFontFamily(text); !face.empty()) info.Name = face;
            break;
        case piFontSize:
            info.Size = value.IsNumeric() ? value.Number() : ParseFontSize(text, QuirksLayout, info.Size);
            break;
        case piFontStyle:
            if (text == L"italic" || text == L"oblique") setStyle(fsItalic, true);
            if (text == L"normal") setStyle(fsItalic, false);
            break;
        case piFontWeight:
            if (text.find(L"bold") != std::wstring::npos || value.AsInteger(0) >= 600) setStyle(fsBold, true);
            if (text.find(L"normal") != std::wstring::npos) setStyle(fsBold, false);
            break;
        case piTextDecoration:
            if (text == L"underline") setStyle(fsUnderline, true);
            if (text == L"line-through") setStyle(fsStrikeOut, true);
            if (text == L"none") info.Style &= ~((1u << fsUnderline) | (1u << fsStrikeOut));
            break;
        case piLetterSpacing:
            info.LetterSpacing = value;
            break;
        case piColor:
            info.Color = value.AsInteger(info.Color);
            break;
        case piBackgroundColor:
            info.BackColor = value.AsInteger(info.BackColor);
            break;
        default:
            break;
        }
    }
}

void TProperties::BuildLinkFonts(const TStyleList& styles, int index) {
    LinkFonts = MakeLinkFonts({});
    RefreshTextBackground();
    FillFontInfo((*LinkFonts)[lkNormal]);
    if (!PropStack) {
        LinkFonts->fill((*LinkFonts)[lkNormal]);
        return;
    }
    // Each state is styled like the link itself with its own pseudo-class,
    // on a temporary entry above it; visited-hover above the visited state.
    auto pushState = [&](int position, const wchar_t* pseudo) -> TProperties& {
        auto state = MakeProperties(PropStack, QuirksLayout);
        TProperties& s = *state;
        PropStack->Insert(position, std::move(state));
        s.InheritFrom(L"", PropStack->GetProp(position - 1));
        s.ApplyStyles(styles, {ElemTag, ElemClasses, ElemID, pseudo, ElemTitle}, ElemStyle, index);
        s.RefreshTextBackground();
        return s;
    };
    pushState(index + 1, L"visited").FillFontInfo((*LinkFonts)[lkVisited]);
    pushState(index + 2, L"hover").FillFontInfo((*LinkFonts)[lkVisitedHover]);
    PropStack->Delete(index + 2);
    PropStack->Delete(index + 1);
    pushState(index + 1, L"hover").FillFontInfo((*LinkFonts)[lkHover]);
    PropStack->Delete(index + 1);
}

void TProperties::Reinherit(const TProperties& parent, const TStyleList& styles, int index) {
    for (int i = 0; i < kPropCount; ++i)
        if (!IsSet[i]) Props[i] = parent.Props[i];
    CachedFont.reset();
    if (parent.HasLinkFonts) {
        CopyLinkFontsFrom(parent);
    } else if (ElemPseudo == L"link") {
        BuildLinkFonts(styles, index);
    } else {
        LinkFonts.reset();
        HasLinkFonts = false;
    }
}

}  // namespace kf
