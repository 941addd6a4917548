#include "engine/platform/GuidText.h"

#include "engine/core/Text.h"
#include "engine/platform/OleError.h"

#include <objbase.h>

#include <algorithm>

namespace kf {

namespace {

TGuidSource guidSource = CoCreateGuid;

}  // namespace

void SetGuidSource(TGuidSource source) { guidSource = source ? source : CoCreateGuid; }

std::wstring NewGuidText() {
    GUID guid{};
    OleCheck(guidSource(&guid));
    wchar_t text[40];
    int n = StringFromGUID2(guid, text, 40);
    return std::wstring(text, n > 0 ? n - 1 : 0);
}

std::wstring NewUpperGuid() { return UpperCase(NewGuidText()); }

std::wstring GuidToPackedGuid(std::wstring_view guid) {
    if (guid.size() < 2) return {};
    std::wstring_view inner = guid.substr(1, guid.size() - 2);
    std::wstring packed;
    for (int group = 0; group < 5 && !inner.empty(); ++group) {
        size_t dash = inner.find(L'-');
        std::wstring part(inner.substr(0, dash));
        inner = dash == std::wstring_view::npos ? std::wstring_view() : inner.substr(dash + 1);
        if (group < 3) {
            std::reverse(part.begin(), part.end());
        } else {
            part.resize(part.size() & ~size_t(1));  // an odd last character is dropped
            for (size_t i = 0; i < part.size(); i += 2) std::swap(part[i], part[i + 1]);
        }
        packed += part;
    }
    return packed;
}

}  // namespace kf
