#pragma once
// The encoding names an xml declaration may give, and the code page that a
// declaration names.
#include <optional>
#include <string_view>

namespace kf::xml {

class TXMLProcessingInstruction;

// The code page of an encoding name (without regard to case), if known.
std::optional<unsigned> CodePageOfName(std::wstring_view name);
// The code page that an xml declaration's encoding="..." names; nothing
// for another instruction, no encoding or an unknown name.
std::optional<unsigned> EncodingFromDeclaration(const TXMLProcessingInstruction& instruction);

}  // namespace kf::xml
