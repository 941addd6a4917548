#include "controls/FileMasks.h"

#include "controls/ShellTexts.h"

namespace kf {

namespace {

// The mask cut at its first code 0, as the masks of window texts end there.
std::wstring_view CutAtZero(std::wstring_view text) { return text.substr(0, text.find(L'\0')); }

struct SetMatch {
    bool matched;
    size_t end;  // the mask position after the closing "]"
};

// The set starting at Pos (just after "["). Members and ranges compare by
// code in every mode; the first member is read even when it is "]". A set
// that is never closed matches nothing.
std::optional<SetMatch> MatchSet(std::wstring_view mask, size_t pos, wchar_t c) {
    bool negated = pos < mask.size() && mask[pos] == L'!';
    if (negated) ++pos;
    bool matched = false;
    for (bool first = true; pos < mask.size() && (first || mask[pos] != L']'); first = false, ++pos) {
        wchar_t member = mask[pos];
        // "-" forms a range between its neighbours when they are in order;
        // the one before may be the "[" or "!" itself.
        if (member == L'-' && pos + 1 < mask.size() && mask[pos + 1] != L']' && mask[pos - 1] < mask[pos + 1]) {
            matched = matched || (mask[pos - 1] <= c && c <= mask[pos + 1]);
            ++pos;
        } else {
            matched = matched || member == c;
        }
    }
    if (pos >= mask.size()) return std::nullopt;
    return SetMatch{matched != negated, pos + 1};
}

struct Element {
    bool matched;
    size_t next;
};

// Whether the mask element at Pos (no "*") matches character C.
Element MatchElement(std::wstring_view mask, size_t pos, wchar_t c, uint8_t flags) {
    wchar_t m = mask[pos];
    if (m == L'?') return {true, pos + 1};
    if (m == L'[' && (flags & mfSets)) {
        auto set = MatchSet(mask, pos + 1, c);
        return set ? Element{set->matched, set->end} : Element{false, mask.size()};
    }
    bool same = (flags & mfCaseSensitive) ? m == c : WideCharsEqualNoCase(m, c);
    return {same, pos + 1};
}

}  // namespace

// Every element but "*" takes exactly one character, so backtracking to the
// last star is enough: the star then takes one character more. The star's
// scan compares as every other element does, so "*A" matches "xa" without
// regard to case.
bool MatchesMask(std::wstring_view name, std::wstring_view mask, uint8_t flags) {
    mask = CutAtZero(mask);
    size_t n = 0, m = 0;
    std::optional<size_t> starMask, starName;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == L'*') {
            starMask = ++m;
            starName = n;
            continue;
        }
        if (m < mask.size()) {
            Element e = MatchElement(mask, m, name[n], flags);
            if (e.matched) {
                m = e.next;
                ++n;
                continue;
            }
        }
        if (!starMask) return false;
        m = *starMask;
        n = ++*starName;
    }
    while (m < mask.size() && mask[m] == L'*') ++m;
    return m == mask.size();
}

std::wstring_view NextMaskPiece(std::optional<std::wstring_view>& cursor) {
    std::wstring_view rest = *cursor;
    size_t end = rest.find(L';');
    if (end == std::wstring_view::npos || end + 1 == rest.size()) cursor.reset();
    else cursor = rest.substr(end + 1);
    return rest.substr(0, end);
}

bool MatchesMaskList(std::wstring_view name, std::wstring_view maskList, uint8_t flags) {
    maskList = CutAtZero(maskList);
    if (maskList.empty()) return true;
    for (std::optional<std::wstring_view> cursor = maskList; cursor;)
        if (MatchesMask(name, NextMaskPiece(cursor), flags)) return true;
    return false;
}

}  // namespace kf
