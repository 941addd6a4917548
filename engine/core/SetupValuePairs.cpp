#include "engine/core/SetupValuePairs.h"

#include "engine/core/EngineValues.h"
#include "engine/core/HexText.h"
#include "engine/core/Text.h"

#include <cstdint>

namespace kf {

namespace {

// The scrambled form: the UTF-8 bytes of the plain text, byte i XOR-ed
// with (0x5A + 0x3D * i) mod 256, each written as two hexadecimal digits
// (the compiled-script writer, tools/mkscript.py, writes upper case).
//
// This is obfuscation, not protection: anyone with this source, or with a
// little patience, reads the values back. It only keeps the archive
// password from standing in the setup file as plain text.
uint8_t KeyByte(size_t index) { return static_cast<uint8_t>(0x5A + 0x3D * index); }

}  // namespace

std::wstring LookupPairValue(std::wstring_view name) { return PairValue(Engine().Script.SetupValuePairs, name); }

std::wstring DescrambleHexText(std::wstring_view text) {
    if (text.size() % 2 != 0) return {};
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return {};
        bytes.push_back(static_cast<char>((high << 4 | low) ^ KeyByte(i / 2)));
    }
    return Utf8ToWide(bytes);
}

}  // namespace kf
