#include "html/MapItem.h"

#include <algorithm>
#include <limits>

#include "engine/core/Text.h"

namespace kf {

namespace {

enum class TShape { Rect, Circle, Poly };

constexpr size_t kMaxCoords = 301;

bool IsSeparator(wchar_t c) { return c == L',' || c == L' '; }

// A coordinate that is no number, or does not fit, counts as 0.
int CoordValue(const std::wstring& token) {
    long long value = 0;
    if (!TryTextToInt(token, value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

std::vector<int> ParseCoords(std::wstring_view text) {
    std::vector<int> coords;
    std::wstring rest = Trim(text), token;
    while (coords.size() < kMaxCoords) {
        NextCoordToken(rest, token);
        if (token.empty()) break;
        coords.push_back(CoordValue(token));
    }
    return coords;
}

// An unknown word keeps the shape set so far.
void ReadShape(std::wstring_view text, TShape& shape) {
    const std::wstring word = LowerCase(text).substr(0, 4);
    if (word == L"circ") shape = TShape::Circle;
    else if (word == L"poly") shape = TShape::Poly;
    else if (word == L"rect") shape = TShape::Rect;
}

bool FitsInt(long long value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Null when there are too few numbers or the region cannot be made.
HRGN MakeRegion(TShape shape, const std::vector<int>& c) {
    switch (shape) {
    case TShape::Rect:
        if (c.size() < 4 || !FitsInt(c[2] + 1LL) || !FitsInt(c[3] + 1LL)) return nullptr;
        return CreateRectRgn(c[0], c[1], c[2] + 1, c[3] + 1);  // both corners inside
    case TShape::Circle: {
        if (c.size() < 3) return nullptr;
        const long long box[] = {c[0] - 1LL * c[2], c[1] - 1LL * c[2], c[0] + c[2] + 1LL, c[1] + c[2] + 1LL};
        for (long long v : box)
            if (!FitsInt(v)) return nullptr;
        return CreateEllipticRgn(int(box[0]), int(box[1]), int(box[2]), int(box[3]));
    }
    case TShape::Poly: {
        if (c.size() < 6) return nullptr;
        std::vector<POINT> points;
        for (size_t i = 0; i + 1 < c.size(); i += 2) points.push_back({c[i], c[i + 1]});
        return CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING);
    }
    }
    return nullptr;
}

}  // namespace

void NextCoordToken(std::wstring& rest, std::wstring& token) {
    const size_t comma = rest.find(L','), blank = rest.find(L' ');
    const size_t split = std::min(comma, blank);
    if (split == std::wstring::npos) {
        token = Trim(rest);
        rest.clear();
        return;
    }
    token = rest.substr(0, split);
    size_t next = split + 1;
    while (next < rest.size() && IsSeparator(rest[next])) ++next;
    rest.erase(0, next);
}

void TMapItem::AddArea(const TAttributeList& attributes) {
    if (Areas.size() >= kMaxMapAreas) return;
    std::wstring href, target, title;
    TShape shape = TShape::Rect;
    std::vector<int> coords;
    using enum Symbol;
    for (const TAttribute& attribute : attributes.Items()) {
        switch (attribute.Sym) {
        case TitleSy: title = attribute.Text; break;
        case HrefSy: href = attribute.Text; break;
        case TargetSy: target = attribute.Text; break;
        case NohrefSy: href.clear(); break;  // the later of HREF and NOHREF wins
        case ShapeSy: ReadShape(attribute.Text, shape); break;
        case CoordsSy: coords = ParseCoords(attribute.Text); break;
        default: break;
        }
    }
    TGdiObject<HRGN> region(MakeRegion(shape, coords));
    if (!region) return;
    Areas.push_back(std::make_unique<TMapArea>(std::move(region), std::move(href), std::move(target), std::move(title)));
}

bool TMapItem::AreaAtPoint(int x, int y, std::optional<TUrlTarget>& urlTarget, std::wstring& title) const {
    urlTarget.reset();
    title.clear();
    for (const auto& area : Areas) {
        if (!area->ContainsPoint(x, y)) continue;
        // An area without a link masks the areas after it.
        if (area->HRef.empty()) return false;
        urlTarget.emplace();
        urlTarget->Url = area->HRef;
        urlTarget->Target = area->Target;
        title = area->Title;
        return true;
    }
    return false;
}

}  // namespace kf
