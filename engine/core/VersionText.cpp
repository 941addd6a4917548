#include "engine/core/VersionText.h"

#include <limits>

#include "engine/core/Text.h"

namespace kf {

namespace {

int32_t ToInt32OrZero(std::wstring_view text) {
    long long value = 0;
    if (!TryTextToInt(text, value)) return 0;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t PopVersionNumber(std::wstring& version) {
    size_t dot = version.find(L'.');
    int32_t number = ToInt32OrZero(std::wstring_view(version).substr(0, dot));
    version.erase(0, dot == std::wstring::npos ? version.size() : dot + 1);
    return number;
}

bool IsVersionGreater(std::wstring a, std::wstring b) {
    for (int part = 0; part < 4; ++part) {
        int32_t x = PopVersionNumber(a), y = PopVersionNumber(b);
        if (x != y) return x > y;
    }
    return false;
}

}  // namespace kf
