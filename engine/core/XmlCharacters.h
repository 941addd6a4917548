#pragma once
// What an XML document may hold, and how a value is written so that a
// conformant reader reads it back as itself: the XML writer's and that of
// the engine's own XML files (a software tag), which other programs read.
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// What an escaped value is: a reader treats the white space of each kind
// differently.
enum class TXmlEscaping : uint8_t { Text, AttributeValue };

// A whole code point allowed in XML text: tab, LF, CR and the characters
// from U+0020 on, but no surrogate, U+FFFE or U+FFFF.
bool IsXmlCodePoint(char32_t ch);
// The code point at Text[I] and the units it takes: two for a surrogate
// pair, one for anything else (half a pair stands for itself).
char32_t CodePointAt(std::wstring_view text, size_t i, size_t& units);
// "&#xHEX;".
std::wstring XmlCharacterReference(char32_t ch);
// How a character of text or of an attribute value is written where not as
// itself (the markup characters, and the white space a reader would
// normalise); null where as itself.
const wchar_t* XmlEscapedAs(wchar_t ch, TXmlEscaping escaping);
// Raises EEngineError for a code point no XML document may hold, not even
// as a reference: what is written must read back.
void RequireXmlCodePoint(char32_t ch);
// Text or an attribute value written whole; a character XML does not
// allow raises EEngineError.
std::wstring XmlEscaped(std::wstring_view text, TXmlEscaping escaping);

}  // namespace kf
