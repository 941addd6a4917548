#pragma once
// Character classes of XML names and text, and the named character
// references the reader knows (the XML five and the Latin-1 names).
#include <optional>
#include <string_view>

namespace kf::xml {

bool IsXmlSpace(wchar_t ch);
bool IsXmlLetter(wchar_t ch);
bool IsXmlChar(wchar_t ch);
bool IsNameChar(wchar_t ch);
// A letter, "_" or ":".
bool IsNameStart(wchar_t ch);
// A name start followed by name characters: what a reader takes as the name
// of an element or an attribute.
bool IsXmlName(std::wstring_view name);

std::optional<wchar_t> NamedCharacter(std::wstring_view name);

}  // namespace kf::xml
