#include "html/ShapedMeasures.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "html/ShapedText.h"

namespace kf {

namespace {

// Shorter text is shaped again: it costs little, and a line's many short
// pieces would push the long ones out.
constexpr size_t kLongText = 256;
constexpr size_t kKeptTexts = 8;

struct TKept {
    LOGFONTW Font{};
    int Device = 0, Spacing = 0;
    std::wstring Text;
    std::vector<int> Extents;

    bool Measures(const TKept& other) const {
        return Device == other.Device && Spacing == other.Spacing && Text.size() == other.Text.size() &&
               std::memcmp(&Font, &other.Font, sizeof Font) == 0 && Text == other.Text;
    }
};

// The newest first.
struct TKeptTexts {
    std::mutex Lock;
    std::deque<TKept> Texts;
};

TKeptTexts& Kept() {
    static TKeptTexts kept;
    return kept;
}

}  // namespace

bool KeptShapedExtents(HDC dc, std::wstring_view text, int* extents) {
    TKept key;
    if (text.size() < kLongText || !NeedsShaping(text) ||
        !GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof key.Font, &key.Font))
        return ShapedExtents(dc, text, extents);
    key.Device = DeviceMeasureKey(dc);
    key.Spacing = GetTextCharacterExtra(dc);
    key.Text = text;
    TKeptTexts& kept = Kept();
    {
        const std::lock_guard lock(kept.Lock);
        for (auto it = kept.Texts.begin(); it != kept.Texts.end(); ++it) {
            if (!it->Measures(key)) continue;
            std::copy(it->Extents.begin(), it->Extents.end(), extents);
            TKept found = std::move(*it);
            kept.Texts.erase(it);
            kept.Texts.push_front(std::move(found));
            return true;
        }
    }
    if (!ShapedExtents(dc, text, extents)) return false;
    key.Extents.assign(extents, extents + text.size());
    const std::lock_guard lock(kept.Lock);
    kept.Texts.push_front(std::move(key));
    if (kept.Texts.size() > kKeptTexts) kept.Texts.pop_back();
    return true;
}

int KeptDrawnWidth(HDC dc, std::wstring_view text) {
    if (text.size() >= kLongText && NeedsShaping(text)) {
        std::vector<int> extents(text.size());
        if (KeptShapedExtents(dc, text, extents.data())) return extents.back();
    }
    return DrawnWidth(dc, text);
}

}  // namespace kf
