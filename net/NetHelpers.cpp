#include "net/NetHelpers.h"

#include "engine/core/HexText.h"
#include "engine/core/Text.h"
#include "engine/platform/SystemError.h"

#include <windows.h>
#include <ntsecapi.h>

namespace kf {

uint32_t TickNow() { return GetTickCount(); }

void SwapUnits(char16_t* dest, const char16_t* source, size_t count) {
    for (size_t i = 0; i < count; ++i) dest[i] = static_cast<char16_t>((source[i] << 8) | (source[i] >> 8));
}

size_t WriteTextToStream(std::string& sink, std::wstring_view text, bool writeBom, unsigned codePage) {
    if (text.empty()) return 0;
    std::string data;
    const char* mark = "";
    if (codePage == 1200 || codePage == 1201) {
        std::u16string units(text.begin(), text.end());
        if (codePage == 1201) SwapUnits(units.data(), units.data(), units.size());
        data.assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        mark = codePage == 1200 ? "\xFF\xFE" : "\xFE\xFF";
    } else {
        data = EncodeCodePage(codePage, text);
        if (codePage == CP_UTF8) mark = "\xEF\xBB\xBF";
    }
    if (writeBom) sink += mark;
    sink += data;
    return data.size();
}

long long LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool IsHexDigit(char c) { return HexDigit(static_cast<unsigned char>(c)) >= 0; }

int HexDigitValue(char c) { return HexDigit(static_cast<unsigned char>(c)) & 15; }

uint32_t RandomBelow(uint32_t range) {
    if (range <= 1) return 0;
    // Rejection keeps the result uniform: values in the last, partial run of
    // Range are drawn again.
    uint32_t limit = UINT32_MAX - UINT32_MAX % range;
    uint32_t value = 0;
    do {
        if (!RtlGenRandom(&value, sizeof(value))) RaiseLastOSError();
    } while (value >= limit);
    return value % range;
}

}  // namespace kf
