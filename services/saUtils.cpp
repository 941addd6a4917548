#include "services/saUtils.h"

#include <windows.h>

namespace kf {

namespace {

int Compare(std::wstring_view left, std::wstring_view right, DWORD flags) {
    return CompareStringW(LOCALE_USER_DEFAULT, flags, left.data(), static_cast<int>(left.size()), right.data(),
                          static_cast<int>(right.size())) -
           CSTR_EQUAL;
}

}  // namespace

int SaCompareText(std::wstring_view left, std::wstring_view right) { return Compare(left, right, NORM_IGNORECASE); }

int SaCompareStr(std::wstring_view left, std::wstring_view right) { return Compare(left, right, 0); }

}  // namespace kf
