#include "interpreter/FormatString.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "interpreter/ScriptMathematics.h"

#include <cwchar>
#include <cwctype>

namespace kf {

namespace {

// Widths and precisions are bounded, so that a format cannot ask for
// texts of any size.
constexpr int kMaxField = 256;

struct TSpec {
    std::wstring Flags;
    int Width = 0;
    int Precision = -1;  // none given
    wchar_t Type = 0;
};

int ReadCount(std::wstring_view format, size_t& at) {
    int count = 0;
    for (; at < format.size() && std::iswdigit(format[at]); ++at) {
        count = count * 10 + (format[at] - L'0');
        if (count > kMaxField) throw EConvertError(L"A width or precision above " + IntToText(kMaxField));
    }
    return count;
}

// The specifier after a "%" at At; At ends behind it.
TSpec ReadSpec(std::wstring_view format, size_t& at) {
    TSpec spec;
    while (at < format.size() && (format[at] == L'-' || format[at] == L'0')) spec.Flags += format[at++];
    spec.Width = ReadCount(format, at);
    if (at < format.size() && format[at] == L'.') spec.Precision = ReadCount(format, ++at);
    if (at >= format.size()) throw EConvertError(L"The format ends inside a specifier");
    spec.Type = format[at++];
    return spec;
}

bool StartsPair(std::wstring_view text, size_t at) {
    return text[at] >= 0xD800 && text[at] <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
           text[at + 1] <= 0xDFFF;
}

// Widths and precisions count characters: a surrogate pair is one, and a
// cut never splits it. Count is how many of Text's characters there are.
size_t CharactersEnd(std::wstring_view text, size_t characters, size_t& count) {
    size_t at = 0;
    for (count = 0; count < characters && at < text.size(); ++count) at += StartsPair(text, at) ? 2 : 1;
    return at;
}

std::wstring Padded(std::wstring text, const TSpec& spec) {
    size_t count = 0;
    text.resize(CharactersEnd(text, spec.Precision >= 0 ? spec.Precision : text.size(), count));
    if (count >= static_cast<size_t>(spec.Width)) return text;
    std::wstring fill(spec.Width - count, L' ');
    return spec.Flags.find(L'-') != std::wstring::npos ? text + fill : fill + text;
}

template <class T> std::wstring Printed(const TSpec& spec, std::wstring_view conversion, T value) {
    std::wstring format = L"%" + spec.Flags + IntToText(spec.Width);
    if (spec.Type == L'f') format += L"." + IntToText(spec.Precision < 0 ? 2 : spec.Precision);
    format += conversion;
    wchar_t buffer[2 * kMaxField + 400];  // 309 integer digits at most for a double
    int n = std::swprintf(buffer, std::size(buffer), format.c_str(), value);
    if (n < 0) throw EConvertError(L"The value does not fit the format");
    return std::wstring(buffer, static_cast<size_t>(n));
}

long long Integer(const std::wstring& value) {
    long long number = 0;
    if (!TryTextToInt(value, number)) throw EConvertError(L"'" + value + L"' is not a valid integer value");
    return number;
}

std::wstring Formatted(const TSpec& spec, const std::wstring& value) {
    switch (spec.Type) {
    case L's': return Padded(value, spec);
    case L'd': return Printed(spec, L"lld", Integer(value));
    case L'x': return Printed(spec, L"llx", static_cast<unsigned long long>(Integer(value)));
    case L'X': return Printed(spec, L"llX", static_cast<unsigned long long>(Integer(value)));
    case L'f':
        if (std::optional<double> real = TextToReal(value)) return Printed(spec, L"f", *real);
        throw EConvertError(L"'" + value + L"' is not a valid floating point value");
    default: throw EConvertError(L"Unknown format specifier '" + std::wstring(1, spec.Type) + L"'");
    }
}

}  // namespace

std::wstring FormatScriptValue(std::wstring_view format, const std::wstring& value) {
    std::wstring result;
    for (size_t at = 0; at < format.size();) {
        wchar_t c = format[at++];
        if (c != L'%') {
            result += c;
        } else if (at < format.size() && format[at] == L'%') {
            result += L'%';
            ++at;
        } else {
            result += Formatted(ReadSpec(format, at), value);
        }
    }
    return result;
}

}  // namespace kf
