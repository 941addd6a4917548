#include "html/StyleTypes.h"

#include <cmath>
#include <cwchar>
#include <limits>

#include "engine/core/Text.h"

namespace kf {

std::wstring TPropValue::AsText() const {
    if (IsText()) return Text();
    if (IsOrdinal()) return IntToText(Ordinal());
    if (!IsPresent()) return {};
    wchar_t buffer[32];
    std::swprintf(buffer, std::size(buffer), L"%.15g", Number());
    return buffer;
}

int32_t TPropValue::AsInteger(int32_t defaultValue) const {
    if (IsOrdinal()) return Ordinal();
    if (IsNumeric()) {
        const double v = std::trunc(Number());
        if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
            return defaultValue;
        return static_cast<int32_t>(v);
    }
    long long v = 0;
    if (IsText() && TryTextToInt(Text(), v) && v >= std::numeric_limits<int32_t>::min() &&
        v <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(v);
    return defaultValue;
}

}  // namespace kf
