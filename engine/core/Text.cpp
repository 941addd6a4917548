#include "engine/core/Text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <limits>

namespace kf {

namespace {

// ASCII text (names, keywords, most paths) is mapped here: the system call
// gives the same result for it and costs far more under some platforms.
std::wstring MapCase(std::wstring_view text, DWORD flag) {
    std::wstring out(text);
    if (IsAsciiText(out)) {
        wchar_t from = flag == LCMAP_UPPERCASE ? L'a' : L'A';
        for (wchar_t& c : out)
            if (c >= from && c <= from + 25) c ^= 0x20;
    } else {
        LCMapStringW(LOCALE_INVARIANT, flag, out.data(), static_cast<int>(out.size()), out.data(),
                     static_cast<int>(out.size()));
    }
    return out;
}

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf32LeMark("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BeMark("\0\0\xFE\xFF", 4);

std::string_view WithoutMark(std::string_view bytes, std::string_view mark) {
    return bytes.substr(bytes.starts_with(mark) ? mark.size() : 0);
}

// A last odd byte is no unit and is left out.
std::wstring Utf16ToWide(std::string_view bytes, bool bigEndian) {
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

std::string WideToUtf16(std::wstring_view text, bool bigEndian) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (wchar_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A code point that is none (a surrogate, or past U+10FFFF) reads as
// U+FFFD; a last incomplete unit is left out.
std::wstring Utf32ToWide(std::string_view bytes, bool bigEndian) {
    std::wstring text;
    text.reserve(bytes.size() / 4);
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint32_t point = 0;
        for (int i = 0; i < 4; ++i)
            point |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * (bigEndian ? 3 - i : i));
        if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
        if (point > 0xFFFF) {
            text += static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(point);
        }
    }
    return text;
}

// A surrogate without its partner is written as itself, which reads back
// as U+FFFD.
std::string WideToUtf32(std::wstring_view text, bool bigEndian) {
    std::string bytes;
    bytes.reserve(text.size() * 4);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t point = text[i];
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((point >> (8 * (bigEndian ? 3 - b : b))) & 0xFF);
    }
    return bytes;
}

}  // namespace

std::string EncodeCodePage(unsigned codePage, std::wstring_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring DecodeCodePage(unsigned codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

bool SystemConvertsCodePage(unsigned codePage) { return IsValidCodePage(codePage) != FALSE; }

std::wstring Utf8ToWide(std::string_view utf8) { return DecodeCodePage(CP_UTF8, utf8); }
std::string WideToUtf8(std::wstring_view wide) { return EncodeCodePage(CP_UTF8, wide); }

bool TryUtf8ToWide(std::string_view utf8, std::wstring& wide) {
    if (utf8.empty()) {
        wide.clear();
        return true;
    }
    int size = static_cast<int>(utf8.size());
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) return false;
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), n);
    // Some converters (Wine's) let a sequence cut short at the end through;
    // valid text is exactly what its decoding encodes back to.
    if (WideToUtf8(out) != utf8) return false;
    wide = std::move(out);
    return true;
}

std::string WideToAscii(std::wstring_view wide) {
    std::string out(wide.size(), '?');
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i] < 0x80) out[i] = static_cast<char>(wide[i]);
    return out;
}

std::string_view ByteOrderMark(TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::Ansi:
        case TTextEncoding::Utf8: return {};
        case TTextEncoding::Utf8Bom: return kUtf8Bom;
        case TTextEncoding::Utf16Le: return kUtf16LeMark;
        case TTextEncoding::Utf16Be: return kUtf16BeMark;
        case TTextEncoding::Utf32Le: return kUtf32LeMark;
        case TTextEncoding::Utf32Be: return kUtf32BeMark;
    }
    return {};
}

std::optional<TTextEncoding> MarkedTextEncoding(std::string_view bytes) {
    // UTF-32's little-endian mark begins with UTF-16's: it is tried first.
    for (const TTextEncoding encoding : {TTextEncoding::Utf32Le, TTextEncoding::Utf32Be, TTextEncoding::Utf8Bom,
                                         TTextEncoding::Utf16Le, TTextEncoding::Utf16Be})
        if (bytes.starts_with(ByteOrderMark(encoding))) return encoding;
    return std::nullopt;
}

std::optional<TTextEncoding> SelfDescribedTextEncoding(std::string_view bytes) {
    if (const std::optional<TTextEncoding> marked = MarkedTextEncoding(bytes)) return marked;
    std::wstring ignored;
    if (TryUtf8ToWide(bytes, ignored)) return TTextEncoding::Utf8;
    return std::nullopt;
}

TTextEncoding DetectTextEncoding(std::string_view bytes) {
    return SelfDescribedTextEncoding(bytes).value_or(GetACP() == CP_UTF8 ? TTextEncoding::Utf8 : TTextEncoding::Ansi);
}

std::wstring DecodeText(std::string_view bytes, TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::Ansi: return AnsiToWide(bytes);
        case TTextEncoding::Utf8: return Utf8ToWide(bytes);
        case TTextEncoding::Utf8Bom: return Utf8ToWide(WithoutMark(bytes, kUtf8Bom));
        case TTextEncoding::Utf16Le: return Utf16ToWide(WithoutMark(bytes, kUtf16LeMark), false);
        case TTextEncoding::Utf16Be: return Utf16ToWide(WithoutMark(bytes, kUtf16BeMark), true);
        case TTextEncoding::Utf32Le: return Utf32ToWide(WithoutMark(bytes, kUtf32LeMark), false);
        case TTextEncoding::Utf32Be: return Utf32ToWide(WithoutMark(bytes, kUtf32BeMark), true);
    }
    return {};
}

std::optional<std::string> EncodeText(std::wstring_view text, TTextEncoding encoding) {
    std::string bytes;
    switch (encoding) {
        case TTextEncoding::Ansi: bytes = WideToAnsi(text); break;
        case TTextEncoding::Utf8: bytes = WideToUtf8(text); break;
        case TTextEncoding::Utf8Bom: bytes = std::string(kUtf8Bom) + WideToUtf8(text); break;
        case TTextEncoding::Utf16Le: bytes = std::string(kUtf16LeMark) + WideToUtf16(text, false); break;
        case TTextEncoding::Utf16Be: bytes = std::string(kUtf16BeMark) + WideToUtf16(text, true); break;
        case TTextEncoding::Utf32Le: bytes = std::string(kUtf32LeMark) + WideToUtf32(text, false); break;
        case TTextEncoding::Utf32Be: bytes = std::string(kUtf32BeMark) + WideToUtf32(text, true); break;
    }
    if (DecodeText(bytes, encoding) != text) return std::nullopt;
    return bytes;
}

std::optional<std::wstring> DecodeTextExactly(std::string_view bytes, TTextEncoding encoding) {
    std::wstring text = DecodeText(bytes, encoding);
    if (EncodeText(text, encoding) != bytes) return std::nullopt;
    return text;
}

std::wstring FirstCharacterLacking(std::wstring_view text, TTextEncoding encoding) {
    for (size_t at = 0; at < text.size();) {
        const bool pair = IS_HIGH_SURROGATE(text[at]) && at + 1 < text.size() && IS_LOW_SURROGATE(text[at + 1]);
        const std::wstring_view character = text.substr(at, pair ? 2 : 1);
        at += character.size();
        if (EncodeText(character, encoding)) continue;
        const unsigned point = pair ? 0x10000 + ((character[0] - 0xD800u) << 10) + (character[1] - 0xDC00u)
                                    : character[0];
        wchar_t code[16];
        std::swprintf(code, 16, L"U+%04X", point);
        return L"\"" + std::wstring(character) + L"\" (" + code + L")";
    }
    return {};
}

std::wstring AnsiToWide(std::string_view ansi) { return DecodeCodePage(CP_ACP, ansi); }
std::string WideToAnsi(std::wstring_view wide) { return EncodeCodePage(CP_ACP, wide); }

bool IsAsciiText(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

std::wstring UpperCase(std::wstring_view text) { return MapCase(text, LCMAP_UPPERCASE); }
std::wstring LowerCase(std::wstring_view text) { return MapCase(text, LCMAP_LOWERCASE); }

bool SameText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    if (IsAsciiText(a) && IsAsciiText(b)) return SameTextAscii(a, b);
    return UpperCase(a) == UpperCase(b);
}

bool SameTextAscii(std::wstring_view a, std::wstring_view b) {
    auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](wchar_t x, wchar_t y) { return fold(x) == fold(y); });
}

size_t FindText(std::wstring_view haystack, std::wstring_view needle, size_t from) {
    return UpperCase(haystack).find(UpperCase(needle), from);
}

bool StartsWithText(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::wstring_view text, std::wstring_view suffix) {
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

void WipeText(std::wstring& text) {
    SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

std::wstring Trim(std::wstring_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= L' ') ++b;
    while (e > b && text[e - 1] <= L' ') --e;
    return std::wstring(text.substr(b, e - b));
}

std::wstring MarkupText(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to,
                        bool ignoreCase) {
    if (from.empty()) return std::wstring(text);
    std::wstring upperText = ignoreCase ? UpperCase(text) : std::wstring();
    std::wstring upperFrom = ignoreCase ? UpperCase(from) : std::wstring();
    std::wstring_view searched = ignoreCase ? std::wstring_view(upperText) : text;
    std::wstring_view wanted = ignoreCase ? std::wstring_view(upperFrom) : from;
    std::wstring out;
    size_t pos = 0;
    for (size_t hit; (hit = searched.find(wanted, pos)) != std::wstring_view::npos; pos = hit + from.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(text.substr(pos));
    return out;
}

std::wstring IntToText(long long value) { return std::to_wstring(value); }

std::wstring GroupThousands(unsigned long long magnitude, std::wstring_view separator) {
    std::wstring digits = std::to_wstring(magnitude);
    for (ptrdiff_t pos = static_cast<ptrdiff_t>(digits.size()) - 3; pos > 0; pos -= 3)
        digits.insert(static_cast<size_t>(pos), separator);
    return digits;
}

std::wstring LocaleThousandsSeparator() {
    wchar_t buffer[8] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8) > 0 ? buffer : L",";
}

bool TryTextToInt(std::wstring_view text, long long& value) {
    std::wstring t = Trim(text);
    if (t.empty()) return false;
    size_t i = (t[0] == L'-' || t[0] == L'+') ? 1 : 0;
    if (i == t.size()) return false;
    // Accumulate negatively so that the most negative value fits too.
    const long long lowest = std::numeric_limits<long long>::min();
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return false;
        int digit = t[i] - L'0';
        if (v < (lowest + digit) / 10) return false;
        v = v * 10 - digit;
    }
    if (t[0] != L'-') {
        if (v == lowest) return false;
        v = -v;
    }
    value = v;
    return true;
}

size_t FindTextPosition(std::wstring_view subText, std::wstring_view text, bool caseSensitive, long long offset,
                        bool forward) {
    if (subText.empty() || text.empty()) return 0;
    std::wstring sub = caseSensitive ? std::wstring(subText) : UpperCase(subText);
    std::wstring whole = caseSensitive ? std::wstring(text) : UpperCase(text);
    size_t hit = std::wstring::npos;
    if (forward) {
        if (offset < 1) return 0;
        hit = whole.find(sub, static_cast<size_t>(offset - 1));
    } else {
        long long start = offset == 0 ? static_cast<long long>(whole.size()) : offset;
        if (start < 1) return 0;
        hit = whole.rfind(sub, static_cast<size_t>(start - 1));
    }
    return hit == std::wstring::npos ? 0 : hit + 1;
}

std::pair<std::wstring, std::wstring> SplitAtSeparator(std::wstring_view text, std::wstring_view separator) {
    size_t at = separator.empty() ? std::wstring_view::npos : text.find(separator);
    if (at == std::wstring_view::npos) return {std::wstring(text), std::wstring()};
    return {std::wstring(text.substr(0, at)), std::wstring(text.substr(at + separator.size()))};
}

}  // namespace kf
