#include "ui/FormatSettings.h"

#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cwchar>
#include <vector>

#include "engine/core/Text.h"

namespace kf {

namespace {

std::wstring LocaleText(LCTYPE item, const wchar_t* fallback) {
    wchar_t buffer[128];
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, buffer, 128);
    return n > 1 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring(fallback);
}

wchar_t DecimalSeparator() {
    static const std::wstring separator = LocaleText(LOCALE_SDECIMAL, L".");
    return separator.empty() ? L'.' : separator[0];
}

// The order of day (d), month (M) and year (y) in the short date format.
std::wstring DateOrder() {
    static const std::wstring order = [] {
        std::wstring pattern = LocaleText(LOCALE_SSHORTDATE, L"M/d/yyyy"), result;
        for (wchar_t c : pattern)
            if ((c == L'd' || c == L'M' || c == L'y') && result.find(c) == std::wstring::npos) result += c;
        return result.size() == 3 ? result : std::wstring(L"Mdy");
    }();
    return order;
}

bool ToSystemTime(double value, SYSTEMTIME& st) { return VariantTimeToSystemTime(value, &st) != FALSE; }

std::wstring FormatDate(const SYSTEMTIME& st) {
    wchar_t buffer[128];
    int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128, nullptr);
    return n > 1 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring();
}

std::wstring FormatTime(const SYSTEMTIME& st) {
    wchar_t buffer[128];
    int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
    return n > 1 ? std::wstring(buffer, static_cast<size_t>(n - 1)) : std::wstring();
}

struct Fields {
    std::vector<int> Numbers;
    bool Pm = false, Am = false;
};

// The numbers of a text and its AM/PM mark; false for any other letters.
bool SplitFields(std::wstring_view text, Fields& fields) {
    std::wstring upper = UpperCase(text);
    for (size_t i = 0; i < upper.size();) {
        if (iswdigit(upper[i])) {
            int v = 0;
            size_t start = i;
            while (i < upper.size() && iswdigit(upper[i]) && i - start < 6) v = v * 10 + (upper[i++] - L'0');
            fields.Numbers.push_back(v);
        } else if (upper.compare(i, 2, L"AM") == 0 || upper.compare(i, 2, L"PM") == 0) {
            (upper[i] == L'P' ? fields.Pm : fields.Am) = true;
            i += 2;
        } else if (iswalpha(upper[i])) {
            return false;
        } else {
            ++i;
        }
    }
    return true;
}

bool MakeDate(const int* n, double& value) {
    std::wstring order = DateOrder();
    SYSTEMTIME st{};
    for (int i = 0; i < 3; ++i) {
        WORD v = static_cast<WORD>(n[i]);
        if (order[i] == L'd') st.wDay = v;
        else if (order[i] == L'M') st.wMonth = v;
        else st.wYear = n[i] < 100 ? static_cast<WORD>(n[i] + (n[i] < 50 ? 2000 : 1900)) : v;
    }
    if (st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31) return false;
    double day = 0;
    if (!SystemTimeToVariantTime(&st, &day)) return false;
    SYSTEMTIME back;
    if (!ToSystemTime(day, back) || back.wDay != st.wDay) return false;  // 31 February
    value = day;
    return true;
}

bool MakeTime(const int* n, size_t count, const Fields& f, double& value) {
    int hour = n[0], minute = count > 1 ? n[1] : 0, second = count > 2 ? n[2] : 0;
    if (f.Am || f.Pm) {
        if (hour < 1 || hour > 12) return false;
        hour = hour % 12 + (f.Pm ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    value = (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

}  // namespace

std::wstring FloatToStr(double value) {
    wchar_t buffer[64];
    swprintf(buffer, 64, L"%.15G", value);
    std::wstring text = buffer;
    for (wchar_t& c : text)
        if (c == L'.') c = DecimalSeparator();
    return text;
}

bool TryStrToFloat(std::wstring_view text, double& value) {
    std::wstring t = Trim(text);
    for (wchar_t& c : t) {
        if (c == DecimalSeparator()) c = L'.';
        else if (c == L'.') return false;
    }
    if (t.empty() || iswspace(t[0])) return false;
    wchar_t* end = nullptr;
    double v = wcstod(t.c_str(), &end);
    if (*end != 0 || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::wstring DateTimeToStr(double value) {
    SYSTEMTIME st;
    if (!ToSystemTime(value, st)) return {};
    bool hasTime = value != std::trunc(value);
    return hasTime ? FormatDate(st) + L" " + FormatTime(st) : FormatDate(st);
}

std::wstring DateToStr(double value) {
    SYSTEMTIME st;
    return ToSystemTime(value, st) ? FormatDate(st) : std::wstring();
}

std::wstring TimeToStr(double value) {
    SYSTEMTIME st;
    return ToSystemTime(value, st) ? FormatTime(st) : std::wstring();
}

bool TryStrToDate(std::wstring_view text, double& value) {
    Fields f;
    if (!SplitFields(text, f) || f.Numbers.size() != 3 || f.Am || f.Pm) return false;
    return MakeDate(f.Numbers.data(), value);
}

bool TryStrToTime(std::wstring_view text, double& value) {
    Fields f;
    if (!SplitFields(text, f) || f.Numbers.empty() || f.Numbers.size() > 3) return false;
    return MakeTime(f.Numbers.data(), f.Numbers.size(), f, value);
}

bool TryStrToDateTime(std::wstring_view text, double& value) {
    Fields f;
    if (!SplitFields(text, f) || f.Numbers.size() < 3 || f.Numbers.size() > 6) return false;
    double date = 0, time = 0;
    if (!MakeDate(f.Numbers.data(), date)) return false;
    if (f.Numbers.size() > 3 && !MakeTime(f.Numbers.data() + 3, f.Numbers.size() - 3, f, time)) return false;
    if (f.Numbers.size() == 3 && (f.Am || f.Pm)) return false;
    value = date < 0 ? date - time : date + time;
    return true;
}

}  // namespace kf
