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

// Two digits at Pos; -1 when they are not.
int TwoDigits(std::wstring_view text, size_t pos) {
    return IsDigit(text[pos]) && IsDigit(text[pos + 1]) ? (text[pos] - L'0') * 10 + (text[pos + 1] - L'0') : -1;
}

// Days from 1 January 1970 to the date (a proleptic Gregorian calendar).
int64_t DaysFromEpoch(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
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

bool ParseHttpDate(std::wstring_view value, int64_t& seconds) {
    static constexpr std::wstring_view kDays[] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
    static constexpr std::wstring_view kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                    L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    // "Ddd, DD Mon YYYY HH:MM:SS GMT"
    if (value.size() != 29 || value.substr(3, 2) != L", " || value[7] != L' ' || value[11] != L' ' ||
        value[16] != L' ' || value[19] != L':' || value[22] != L':' || value.substr(25) != L" GMT")
        return false;
    bool knownDay = false;
    for (std::wstring_view day : kDays) knownDay = knownDay || value.substr(0, 3) == day;
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (value.substr(8, 3) == kMonths[i]) month = i + 1;
    const int day = TwoDigits(value, 5), century = TwoDigits(value, 12), year = TwoDigits(value, 14);
    const int hour = TwoDigits(value, 17), minute = TwoDigits(value, 20), second = TwoDigits(value, 23);
    if (!knownDay || month == 0 || day < 1 || day > 31 || century < 0 || year < 0 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    seconds = DaysFromEpoch(century * 100 + year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace kf
