#pragma once
// The languages a language file may name: display names and Windows
// language identifiers (LCIDs).
#include <string>
#include <string_view>

namespace kf {

inline constexpr unsigned kEnglishLcid = 1033;

// The LCID of a display name (any letter case, plus the old spellings
// "Portugese (Brazil)" and "Portugese (Portugal)") as decimal text; "1033"
// for a name the table does not hold.
std::wstring LanguageNameToLcid(std::wstring_view name);

// The display name of an LCID. An LCID outside the table is mapped through
// the English name of its locale's language, so a regional variant of a
// listed language gives that language; anything else gives "English".
std::wstring LcidToLanguageName(unsigned lcid);

}  // namespace kf
