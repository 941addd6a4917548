#pragma once
// Client-side image maps: a MAP element's AREA shapes as regions in image
// pixels, and the hit test that turns a point on the image into a link.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "html/DocumentBasics.h"
#include "ui/GdiObject.h"

namespace kf {

class TMapArea {
public:
    TMapArea(TGdiObject<HRGN> region, std::wstring href, std::wstring target, std::wstring title)
        : HRef(std::move(href)), Target(std::move(target)), Title(std::move(title)), region_(std::move(region)) {}
    bool ContainsPoint(int x, int y) const { return PtInRegion(region_.Get(), x, y); }
    HRGN Region() const { return region_.Get(); }

    std::wstring HRef;  // empty when the area has none or NOHREF
    std::wstring Target;
    std::wstring Title;

private:
    TGdiObject<HRGN> region_;
};

// At most this many areas are kept per map.
inline constexpr size_t kMaxMapAreas = 1000;

class TMapItem {
public:
    std::wstring Name;  // upper case
    std::vector<std::unique_ptr<TMapArea>> Areas;

    // An area from an AREA tag's attributes; an area with too few
    // coordinates for its shape is dropped.
    void AddArea(const TAttributeList& attributes);
    // The first area holding (X, Y), relative to the image's top left,
    // decides: its link (Url and Target) and title, or nothing when it has
    // no link. Nothing either when no area holds the point.
    bool AreaAtPoint(int x, int y, std::optional<TUrlTarget>& urlTarget, std::wstring& title) const;
};

// Splits the next number off COORDS: separated by commas or blanks, a run
// of separators counting as one.
void NextCoordToken(std::wstring& rest, std::wstring& token);

}  // namespace kf
