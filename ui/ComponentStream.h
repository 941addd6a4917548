#pragma once
// The binary component stream: the signature "TPF0" and one object.
// Parsing is bounds-checked: a length or count that reaches past the end,
// an unknown value type, trailing garbage inside the object or nesting
// deeper than MaxStreamNesting is refused with EReadError "Invalid stream
// format", and nothing is read beyond the data.
#include <span>
#include <string>

#include "ui/StreamValue.h"

namespace kf {

inline constexpr char FilerSignature[] = "TPF0";

// Data: the stream from its signature on; bytes after the object are left
// alone. Consumed (when given) receives the number of bytes read.
TStreamObject ParseBinaryStream(std::span<const uint8_t> data, size_t* consumed = nullptr);
std::string WriteBinaryStream(const TStreamObject& root);

// An integer in the smallest stream type that holds it, and a string in
// the 8-bit type when it is all ASCII (the long one past 255 characters),
// else the wide type: the types that the text form gives, so that a tree
// written from components converts to text and back to the same bytes.
TStreamValue IntegerStreamValue(int64_t value);
TStreamValue StringStreamValue(std::wstring text);

// The 10-byte x87 extended format of the stream, to and from double.
double ExtendedToDouble(const uint8_t bytes[10]);
void DoubleToExtended(double value, uint8_t bytes[10]);

}  // namespace kf
