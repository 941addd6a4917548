#include "services/LocaleCompare.h"

#include <windows.h>

namespace kf {

int SaCompareText(std::wstring_view left, std::wstring_view right) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, left.data(), static_cast<int>(left.size()),
                          right.data(), static_cast<int>(right.size())) -
           CSTR_EQUAL;
}

}  // namespace kf
