#include "html/ShapedText.h"

#include <usp10.h>

#include <algorithm>
#include <vector>

#include "engine/platform/SystemLibrary.h"
#include "html/VisualOrder.h"

namespace kf {

namespace {

struct TScriptShaping {
    decltype(&ScriptItemize) Itemize = SystemFunction<decltype(&ScriptItemize)>(L"usp10.dll", "ScriptItemize");
    decltype(&ScriptShape) Shape = SystemFunction<decltype(&ScriptShape)>(L"usp10.dll", "ScriptShape");
    decltype(&ScriptFreeCache) FreeCache = SystemFunction<decltype(&ScriptFreeCache)>(L"usp10.dll", "ScriptFreeCache");

    bool Present() const { return Itemize && Shape && FreeCache; }
};

const TScriptShaping& Shaping() {
    static const TScriptShaping functions;
    return functions;
}

// The script services' cache of the selected font, freed with the measuring.
class TScriptCache {
public:
    ~TScriptCache() { Shaping().FreeCache(&cache_); }
    SCRIPT_CACHE* Get() { return &cache_; }

private:
    SCRIPT_CACHE cache_ = nullptr;
};

// The width of each character of one item as shaped: the glyphs of a
// cluster (the characters that share their first glyph in Clusters) shared
// among its characters, the remainder on the last. Right-to-left glyphs
// stand in visual order, their clusters' first glyphs descending.
void ClusterWidths(const std::vector<WORD>& clusters, const std::vector<int>& advances, int* widths) {
    const int n = static_cast<int>(clusters.size()), glyphs = static_cast<int>(advances.size());
    const bool descending = n > 1 && clusters.front() > clusters.back();
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && clusters[end] == clusters[start]) ++end;
        // The cluster's glyphs run from its first glyph up to the next
        // cluster's (down to it, right to left).
        int first = clusters[start], last = end < n ? clusters[end] : descending ? -1 : glyphs;
        if (descending) std::swap(first, last), ++first, ++last;
        first = std::clamp(first, 0, glyphs), last = std::clamp(last, first, glyphs);
        int sum = 0;
        for (int g = first; g < last; ++g) sum += advances[static_cast<size_t>(g)];
        const int count = end - start;
        for (int i = start; i < end; ++i) widths[i] = sum / count;
        widths[end - 1] += sum % count;
        start = end;
    }
}

}  // namespace

bool NeedsShaping(std::wstring_view text) { return std::any_of(text.begin(), text.end(), IsRightToLeft); }

// Each item is shaped into glyphs by the script services, and the glyphs
// are measured by their advances in the font, as GDI draws the shaped
// glyphs. The script services' own placing (and the string analysis that
// uses it) reads past its tables on some systems where a mark follows a
// ligature, lam-alef with fathatan, and ends the program.
bool ShapedExtents(HDC dc, std::wstring_view text, int* extents) {
    const TScriptShaping& script = Shaping();
    const int n = static_cast<int>(text.size());
    if (n == 0 || !script.Present() || !NeedsShaping(text)) return false;
    std::vector<SCRIPT_ITEM> items(text.size() + 1);
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    int itemCount = 0;
    if (script.Itemize(text.data(), n, n, &control, &state, items.data(), &itemCount) != S_OK) return false;
    TScriptCache cache;
    for (int i = 0; i < itemCount; ++i) {
        const int start = items[i].iCharPos, length = items[i + 1].iCharPos - start;
        if (length <= 0 || start + length > n) return false;
        // Room for the glyphs as the script services advise: one and a half
        // per character and some.
        const int room = length * 3 / 2 + 16;
        std::vector<WORD> glyphs(room), clusters(length);
        std::vector<SCRIPT_VISATTR> attributes(room);
        int glyphCount = 0;
        if (script.Shape(dc, cache.Get(), text.data() + start, length, room, &items[i].a, glyphs.data(),
                         clusters.data(), attributes.data(), &glyphCount) != S_OK ||
            glyphCount < 0 || glyphCount > room)
            return false;
        std::vector<ABC> abc(static_cast<size_t>(glyphCount));
        if (glyphCount > 0 && !GetCharABCWidthsI(dc, 0, glyphCount, glyphs.data(), abc.data())) return false;
        std::vector<int> advances;
        for (const ABC& glyph : abc) advances.push_back(glyph.abcA + static_cast<int>(glyph.abcB) + glyph.abcC);
        ClusterWidths(clusters, advances, extents + start);
    }
    // GDI adds the context's character spacing after every character it draws.
    const int extra = GetTextCharacterExtra(dc);
    int sum = 0;
    for (int i = 0; i < n; ++i) extents[i] = sum += extents[i] + extra;
    return true;
}

int DrawnWidth(HDC dc, std::wstring_view text) {
    if (text.empty()) return 0;
    // Most text needs no shaping, and no buffer to learn so.
    if (NeedsShaping(text)) {
        std::vector<int> extents(text.size());
        if (ShapedExtents(dc, text, extents.data())) return extents.back();
    }
    SIZE size{};
    return GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

}  // namespace kf
