#pragma once
// The encoding names an xml declaration may give, and the code page that a
// declaration names.
#include <optional>
#include <string_view>

namespace kf::xml {

class TXMLProcessingInstruction;

// The code page of an encoding name (without regard to case), if known.
std::optional<unsigned> CodePageOfName(std::wstring_view name);
// The code page that an xml declaration's encoding="..." names; for a name
// not known here, US-ASCII (whatever else the file's bytes mean, ASCII is
// the part every such encoding shares); nothing for another instruction or
// no encoding.
std::optional<unsigned> EncodingFromDeclaration(const TXMLProcessingInstruction& instruction);

}  // namespace kf::xml
