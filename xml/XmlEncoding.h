#pragma once
// The encoding names an xml declaration may give, and the code page that a
// declaration names.
#include <optional>
#include <string>
#include <string_view>

namespace kf::xml {

class TXMLProcessingInstruction;

// The code page of an encoding name (its registered name or a common
// alias, without regard to case) that this system converts; nothing for a
// name of no code page, or of one the system lacks.
std::optional<unsigned> CodePageOfName(std::wstring_view name);

// What an xml declaration's encoding="..." names.
struct TDeclaredEncoding {
    std::wstring Name;
    std::optional<unsigned> CodePage;  // none when this system cannot convert it
};
// Nothing for another instruction, or no encoding or an empty one.
std::optional<TDeclaredEncoding> DeclaredEncoding(const TXMLProcessingInstruction& instruction);
// The code page that an xml declaration names; for a name this system
// cannot convert, US-ASCII (whatever else the file's bytes mean, ASCII is
// the part every encoding of such a file shares); nothing for another
// instruction or no encoding.
std::optional<unsigned> EncodingFromDeclaration(const TXMLProcessingInstruction& instruction);

}  // namespace kf::xml
