#include "net/HttpSyntax.h"

namespace kf {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Decimal digits at Pos (at most 18 of them) into Value; false when none.
bool ReadNumber(std::wstring_view text, size_t& pos, int64_t& value) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < 18) value = value * 10 + (text[pos++] - L'0');
    return pos > start && (pos == text.size() || !IsDigit(text[pos]));
}

}  // namespace

int StatusLineCode(std::string_view line) {
    if (line.size() < 12 || !(line.starts_with("HTTP/1.0 ") || line.starts_with("HTTP/1.1 "))) return -1;
    if (line.size() > 12 && line[12] != ' ') return -1;
    int code = 0;
    for (char c : line.substr(9, 3)) {
        if (c < '0' || c > '9') return -1;
        code = code * 10 + (c - '0');
    }
    return code >= 100 && code <= 599 ? code : -1;
}

bool ParseContentRange(std::wstring_view value, TContentRange& range) {
    while (!value.empty() && value.back() == L' ') value.remove_suffix(1);
    if (!value.starts_with(L"bytes ")) return false;
    size_t pos = 6;
    range = TContentRange{};
    if (!ReadNumber(value, pos, range.First) || pos >= value.size() || value[pos++] != L'-') return false;
    if (!ReadNumber(value, pos, range.Last) || pos >= value.size() || value[pos++] != L'/') return false;
    if (value.substr(pos) == L"*") {
        range.Total = -1;
    } else if (!ReadNumber(value, pos, range.Total) || pos != value.size() || range.Total <= range.Last) {
        return false;
    }
    return range.First <= range.Last;
}

}  // namespace kf
