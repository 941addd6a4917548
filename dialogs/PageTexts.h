#pragma once
// The texts a page shows in the script's language: each control's base
// text (its text at the page's first preparation, or its translation when
// a language was selected then) kept in a text cache and expanded afresh
// at every showing, the translations of the current language, and the
// character set the script may force on the page's fonts.
//
// A page text's translation is found through the map list
// ("translations.Map"): its line "<dialog file>.<control name>" (the page
// form's own caption: "<dialog file>.<dialog file>") stands at the same
// position as the translated text in the language's list.
#include <string>

namespace kf {

class TComponent;
class TControl;

// The text cache, keyed by the page's Hint and the control's Name; an entry
// is written once and never replaced.
void RememberOriginalText(const std::wstring& form, const std::wstring& component, const std::wstring& text);
std::wstring GetCachedText(const std::wstring& form, const std::wstring& component);
void ClearTextCache();

// The first translation of the control on the page (names without regard
// to case); its cached base text when there is none.
std::wstring TranslateText(const std::wstring& form, const std::wstring& component);
// A language is selected ("LANGUAGE" is not empty).
bool IsLanguageSelected();
// The caption of a control whose text is Current now: its base text (or
// translation) with variable references expanded.
std::wstring PreparedCaption(const std::wstring& form, const std::wstring& component, const std::wstring& current);

// The control's cached base text with variable references expanded, as its
// caption (used by the progress refresh).
void RefreshControlCaption(TControl& control, const std::wstring& form);

// Every "\\" made single; a leading "\\" (a UNC path) stays.
std::wstring CollapseDoubleBackslashes(const std::wstring& text);

// "$CHARSET_OVERRIDE$" names a character set ("GREEK_CHARSET", any case).
bool IsCharsetOverridden();
// Its number; 0 when it names none.
int CharsetOverrideValue();
// The overriding character set on the component's font when its kind of
// control takes one (the page form included).
void ApplyCharsetOverride(TComponent& component);

}  // namespace kf
