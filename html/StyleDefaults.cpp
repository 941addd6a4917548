// The built-in style sheet every document load starts with.
#include <initializer_list>
#include <utility>

#include "html/StyleColors.h"
#include "html/StyleList.h"

namespace kf {
namespace {

using TDeclarations = std::initializer_list<std::pair<TPropIndex, TPropValue>>;

void Declare(TProperties& rule, TDeclarations declarations) {
    for (const auto& [index, value] : declarations) rule.Props[index] = value;
}

TProperties& AddRule(TStyleList& list, const std::wstring& key, TDeclarations declarations) {
    TProperties fresh(list.QuirksLayout);
    Declare(fresh, declarations);
    return list.AddCopy(key, fresh);
}

void AddCopies(TStyleList& list, const TProperties& source, std::initializer_list<const wchar_t*> keys) {
    for (const wchar_t* key : keys) list.AddCopy(key, source);
}

void AddQuirksTableRules(TStyleList& list, const TStyleDefaults& s) {
    TProperties& td = AddRule(list, L"td", {{piFontSize, s.FontSize}, {piFontStyle, L"none"},
                                            {piFontWeight, L"normal"}, {piColor, s.FontColor}});
    TProperties& table = list.AddCopy(L"table", td);
    Declare(list.AddCopy(L"th", table), {{piFontWeight, L"bold"}});
}

void AddLinkRules(TStyleList& list, const TStyleDefaults& s) {
    const TColor flag = PaletteRelativeFlag();
    AddRule(list, L"::link", {{piColor, s.LinkColor | flag},
                              {piTextDecoration, s.UnderlineLinks ? L"underline" : L"none"}});
    AddRule(list, L"::visited", {{piColor, s.VisitedColor | flag}});
    AddRule(list, L"::hover", {{piColor, s.HoverColor | flag}});
}

void AddBlockRules(TStyleList& list, const TStyleDefaults& s) {
    const TPropValue auto_ = AutoParagraphValue;
    AddRule(list, L"null", {});
    AddRule(list, L"pre", {{piFontFamily, s.PreFontName}, {piFontSize, s.FontSize * 10 / 12},
                           {piFontStyle, L"none"}, {piFontWeight, L"normal"}, {piTextDecoration, L"none"},
                           {piMarginTop, auto_}, {piMarginBottom, auto_}});
    AddRule(list, L"p", {{piMarginTop, auto_}, {piMarginBottom, auto_}});
    AddRule(list, L"p 11pre", {{piMarginTop, 0}});
    for (const wchar_t* key : {L"ul", L"ol", L"menu", L"dir"})
        AddRule(list, key, {{piListStyleType, L"blank"}, {piMarginTop, auto_}, {piMarginBottom, auto_},
                            {piPaddingLeft, UnsetValue}});
    AddRule(list, L"dl", {{piListStyleType, L"none"}, {piMarginLeft, 0}, {piMarginTop, 0}, {piMarginBottom, 0},
                          {piPaddingLeft, 0}});
    AddRule(list, L"dd", {{piMarginTop, 0}, {piMarginBottom, 0}, {piMarginLeft, 40}});
    AddRule(list, L"blockquote", {{piMarginTop, auto_}, {piMarginBottom, 14}, {piPaddingLeft, 40}});
}

void AddInlineRules(TStyleList& list, const TStyleDefaults& s) {
    AddCopies(list, AddRule(list, L"code", {{piFontFamily, s.PreFontName}, {piFontSize, L"0.83em"}}),
              {L"tt", L"kbd", L"samp"});
    TProperties& bold = AddRule(list, L"b", {{piFontWeight, L"bold"}});
    list.AddCopy(L"strong", bold);
    if (!list.QuirksLayout) {
        list.AddCopy(L"th", bold);
        AddRule(list, L"table", {{piTextAlign, L"none"}});
    }
    AddRule(list, L"sup", {{piFontSize, L"0.83em"}, {piVerticalAlign, L"super"}});
    AddRule(list, L"sub", {{piFontSize, L"0.83em"}, {piVerticalAlign, L"sub"}});
    AddRule(list, L"big", {{piFontSize, L"1.17em"}});
    AddRule(list, L"small", {{piFontSize, L"0.83em"}});
    AddCopies(list, AddRule(list, L"i", {{piFontStyle, L"italic"}}), {L"em", L"cite", L"var", L"address"});
    AddRule(list, L"u", {{piTextDecoration, L"underline"}});
    list.AddCopy(L"strike", AddRule(list, L"s", {{piTextDecoration, L"line-through"}}));
    list.AddCopy(L"caption", AddRule(list, L"center", {{piTextAlign, L"center"}}));
}

void AddFormAndHeadingRules(TStyleList& list, const TStyleDefaults& s) {
    TProperties& input = AddRule(list, L"input", {{piFontFamily, L"Arial Unicode MS, Arial"}, {piFontSize, L"10pt"},
                                                  {piFontStyle, L"none"}, {piFontWeight, L"normal"},
                                                  {piTextAlign, L"left"}, {piTextDecoration, L"none"},
                                                  {piColor, s.FontColor}});
    list.AddCopy(L"select", input);
    Declare(list.AddCopy(L"textarea", input), {{piFontFamily, s.PreFontName}});
    AddRule(list, L"hr", {{piMarginLeft, 0}, {piMarginRight, 0}, {piMarginTop, 10}, {piMarginBottom, 10}});
    static constexpr int kHeadingSizes[] = {24, 18, 14, 12, 10, 8};
    for (int level = 1; level <= 6; ++level)
        AddRule(list, L"h" + std::to_wstring(level),
                {{piFontSize, s.FontSize / 12 * kHeadingSizes[level - 1]}, {piMarginTop, 19}, {piMarginBottom, 19},
                 {piFontWeight, L"bold"}});
    AddRule(list, L"mark", {{piFontStyle, L"none"}, {piBackgroundColor, clYellow}, {piColor, clBlack}});
}

}  // namespace

void TStyleList::AddDefaultRules(const TStyleDefaults& settings) {
    if (QuirksLayout) AddQuirksTableRules(*this, settings);
    AddLinkRules(*this, settings);
    AddBlockRules(*this, settings);
    AddInlineRules(*this, settings);
    AddFormAndHeadingRules(*this, settings);
}

}  // namespace kf
