#pragma once
// Small helpers of the socket and HTTP layers: tick arithmetic, text
// written to a byte sink with its byte-order mark, leading numbers and
// hexadecimal digits, and random numbers for the authentication code.
#include <cstdint>
#include <string>
#include <string_view>

namespace kf {

// Milliseconds from Last to Now on the 32-bit tick counter, right across
// its wrap: unsigned arithmetic modulo 2^32.
inline uint32_t ElapsedTicks(uint32_t last, uint32_t now) { return now - last; }
uint32_t TickNow();

// Reverses the two bytes of each of Count UTF-16 units.
void SwapUnits(char16_t* dest, const char16_t* source, size_t count);

// Appends Text to Sink in the code page (1200 and 1201 are UTF-16 little-
// and big-endian, 65001 UTF-8), after its byte-order mark when WriteBom asks
// for one (code pages without a mark get none). Returns the number of data
// bytes appended, the mark not counted.
size_t WriteTextToStream(std::string& sink, std::wstring_view text, bool writeBom, unsigned codePage);

// The decimal number at the start of Text after blanks; digits are read up
// to the first other character; 0 when there is none.
long long LeadingNumber(std::string_view text);
bool IsHexDigit(char c);
// 0..15 for a hexadecimal digit (callers test IsHexDigit first).
int HexDigitValue(char c);

// A value in 0 .. Range - 1 (0 for a Range of 0) from the system's
// cryptographic generator: the authentication code's nonces must not be
// guessable. Raises EOSError when the generator cannot be used.
uint32_t RandomBelow(uint32_t range);

}  // namespace kf
