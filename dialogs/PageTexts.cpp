#include "dialogs/PageTexts.h"

#include <map>

#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "ui/Control.h"
#include "ui/Font.h"

namespace kf {

namespace {

std::map<std::wstring, std::wstring>& TextCache() {
    static std::map<std::wstring, std::wstring> cache;
    return cache;
}

std::wstring CacheKey(const std::wstring& form, const std::wstring& component) {
    return UpperCase(form) + L"." + UpperCase(component);
}

// The translation of the current language's list, empty when none.
std::wstring ListTranslation(const std::wstring& form, const std::wstring& component) {
    const TranslationLists& lists = Engine().Translations;
    const std::wstring key = form + L"." + component;
    for (size_t i = 0; i < lists.Map.Count() && i < lists.Texts.Count(); ++i)
        if (SameText(lists.Map.At(static_cast<long long>(i)), key)) return lists.Texts.At(static_cast<long long>(i));
    return {};
}

// The page controls whose font follows the override, by the first class of
// the preparation's order that a component is of: progress bars, track
// bars, plain and image buttons, tab sheets, images, shapes and animations
// keep theirs.
struct TCharsetRow {
    const wchar_t* ClassName;
    bool TakesCharset;
};
constexpr TCharsetRow kCharsetRows[] = {
    {L"TForm", true},          {L"TListView", false},       {L"TFileListBox", true},     {L"TPTShellList", true},
    {L"TDirectoryListBox", true}, {L"TPTShellTree", true},  {L"TFilterComboBox", true},  {L"TDriveComboBox", true},
    {L"TPTShellCombo", true},  {L"TLabel", true},           {L"TGlowLabel", true},       {L"TFlashFrame", true},
    {L"TPanel", true},         {L"TGroupBox", true},        {L"TStaticText", true},      {L"TProgressBar", false},
    {L"TPageControl", true},   {L"TGauge", true},           {L"TTrackBar", false},       {L"TAeroButton", true},
    {L"TButton", false},       {L"TAeroBackButton", false}, {L"TAeroPngButton", false},  {L"TQzBmpButton", true},
    {L"TTabSheet", false},     {L"TSpeedButton", true},     {L"TBitBtn", true},          {L"TImage", false},
    {L"TShape", false},        {L"TMemo", true},            {L"TRichEdit", true},        {L"TQzCheckBox", true},
    {L"TQzRadioButton", true}, {L"TCheckBox", true},     {L"TRadioButton", true}, {L"TListBox", true},         {L"THtmlViewer", false},     {L"TAnimate", false},
    {L"TTreeView", true},      {L"TCheckListBox", true},    {L"TComboBox", true},        {L"TEdit", true},
    {L"TMaskEdit", true},
};

bool IsOfClass(const TComponent& component, std::wstring_view name) {
    for (const TClassInfo* type = &component.ClassInfo(); type; type = type->Parent)
        if (SameText(type->Name, name)) return true;
    return false;
}

bool TakesCharset(const TComponent& component) {
    for (const TCharsetRow& row : kCharsetRows)
        if (IsOfClass(component, row.ClassName)) return row.TakesCharset;
    return false;
}

std::wstring CharsetOverrideName() {
    return UpperCase(CollapseDoubleBackslashes(ExpandScriptVariables(L"$CHARSET_OVERRIDE$")));
}

int CharsetValueOf(const std::wstring& name) {
    // Only the names count, not character-set numbers.
    if (!name.ends_with(L"_CHARSET")) return 0;
    try {
        return IdentToCharset(name);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

void RememberOriginalText(const std::wstring& form, const std::wstring& component, const std::wstring& text) {
    std::wstring key = CacheKey(form, component);
    if (TextCache().contains(key)) return;
    std::wstring translation = IsLanguageSelected() ? ListTranslation(form, component) : std::wstring();
    TextCache().emplace(std::move(key), translation.empty() ? text : translation);
}

std::wstring GetCachedText(const std::wstring& form, const std::wstring& component) {
    auto found = TextCache().find(CacheKey(form, component));
    return found == TextCache().end() ? std::wstring() : found->second;
}

void ClearTextCache() { TextCache().clear(); }

std::wstring TranslateText(const std::wstring& form, const std::wstring& component) {
    std::wstring translation = ListTranslation(form, component);
    return translation.empty() ? GetCachedText(form, component) : translation;
}

bool IsLanguageSelected() { return !GetScriptVariable(L"LANGUAGE").empty(); }

std::wstring PreparedCaption(const std::wstring& form, const std::wstring& component, const std::wstring& current) {
    RememberOriginalText(form, component, current);
    return ExpandScriptVariables(IsLanguageSelected() ? TranslateText(form, component) : GetCachedText(form, component));
}

void RefreshControlCaption(TControl& control, const std::wstring& form) {
    std::wstring caption = ExpandScriptVariables(GetCachedText(form, control.Name()));
    if (control.Text() != caption) control.SetText(caption);
}

std::wstring CollapseDoubleBackslashes(const std::wstring& text) {
    std::wstring collapsed = ReplaceAll(text, L"\\\\", L"\\", true);
    if (text.starts_with(L"\\\\")) collapsed.insert(0, L"\\");
    return collapsed;
}

int CharsetOverrideValue() { return CharsetValueOf(CharsetOverrideName()); }

bool IsCharsetOverridden() {
    std::wstring name = CharsetOverrideName();
    return name == L"ANSI_CHARSET" || CharsetValueOf(name) != 0;
}

void ApplyCharsetOverride(TComponent& component) {
    auto* control = dynamic_cast<TControl*>(&component);
    // The class table is the costlier test, so it comes last.
    if (!control || !IsCharsetOverridden() || !TakesCharset(component)) return;
    control->Font().SetCharset(CharsetOverrideValue());
}

}  // namespace kf
