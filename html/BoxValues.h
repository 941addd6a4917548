#pragma once
// CSS box values in pixels for blocks, cells and inline boxes (margins,
// paddings, borders, sizes, offsets), and where background tiles go.
#include <windows.h>

#include <array>

#include "html/StyleTypes.h"

namespace kf {

// The properties piBackgroundColor .. piLeft of one box, indexed by TPropIndex.
template <class T>
struct TBoxArray {
    std::array<T, kLastBoxProp - kFirstBoxProp + 1> Values{};
    T& operator[](int index) { return Values.at(static_cast<size_t>(index - kFirstBoxProp)); }
    const T& operator[](int index) const { return Values.at(static_cast<size_t>(index - kFirstBoxProp)); }
};
// As the style gives them.
using TVMarginArray = TBoxArray<TPropValue>;
// Converted: pixels, colours, TBoxSizingKind, TBorderLineStyle, or the
// markers UnsetValue and AutoValue.
using TMarginArray = TBoxArray<int>;

enum TBgPlaceKind : uint8_t { bgpTop, bgpCenter, bgpBottom, bgpLeft, bgpRight, bgpPercent, bgpLength };

struct TBackgroundPlacement {
    TBgPlaceKind XKind = bgpLength;
    int XValue = 0;  // a percentage number or pixels
    bool XRepeat = true, XFixed = false;
    TBgPlaceKind YKind = bgpLength;
    int YValue = 0;
    bool YRepeat = true, YFixed = false;
};

bool IsUnsetVariant(const TPropValue& value);
int ConvertLengthVariant(const TPropValue& value, bool relative, int base, int emSize, int exSize, int defaultValue);

// Blocks; AutoCount counts the "auto" side margins and width.
void ConvertBoxValues(const TVMarginArray& vm, int baseWidth, int baseHeight, int emSize, int exSize,
                      int defaultBorderWidth, int& autoCount, TMarginArray& m);
// margin-top and margin-bottom of blocks; the flags tell the paragraph default.
void ConvertVerticalMargins(const TVMarginArray& vm, int base, int emSize, int exSize, TMarginArray& m,
                            bool& topAuto, bool& bottomAuto);
class TProperties;
// The box of an inline element or image as its borders are drawn:
// percentages of 200 pixels, no border width unless given.
TMarginArray InlineBoxStyle(const TProperties& props);
// Inline and floating objects.
void ConvertInlineBoxValues(const TVMarginArray& vm, int base, int emSize, int exSize, TMarginArray& m);
// Paddings with a percentage given as minus its number, a missing one as -1.
void ConvertPaddingValues(const TVMarginArray& vm, int emSize, int exSize, TMarginArray& m);

void ClampWidthLimits(TMarginArray& m, int& minWidthOut, int& maxWidthOut, bool skip);
void ApplyBoxLimits(TMarginArray& m, bool forceBorderBox);
void SubtractBorderBox(TMarginArray& m);

// Extent is the box size less the image size on that axis.
int BackgroundOffset(TBgPlaceKind kind, int value, int extent);
// Where the tiles of one axis start and end within Lo..Hi; a loop from Pos
// in steps of ImageSize while below EndPos draws them.
void TileStart(bool repeat, int lo, int hi, int imageSize, int& pos, int& endPos);
void PlaceBackground(const TBackgroundPlacement& p, const RECT& area, int xOffset, int yOffset, int boxWidth,
                     int boxHeight, int imageWidth, int imageHeight, int& x, int& y, int& xEnd, int& yEnd);

}  // namespace kf
