#pragma once
// Which scroll bars the viewer shows and at what width it lays its
// document out. A layout at one width tells whether a vertical bar is
// needed, which changes the width: a balance shared by every viewer of the
// process remembers whether recent documents needed the bar, so that the
// common case costs one layout instead of two or three.
#include <functional>

#include "ui/StdTypes.h"

namespace kf {

// The viewer's frame and bars as a layout sees them.
struct TViewGeometry {
    int Width = 0, Height = 0;  // of the viewer, frame included
    int BorderTotal = 0;        // the frame on both sides
    int BarWidth = 16;          // of either scroll bar
    TScrollStyle Bars = TScrollStyle::ssBoth;
    bool ShowVScroll = false;   // the vertical bar always shows
};

// The space left for the document and the bars it needs.
struct TViewArea {
    int Inset = 0, BorderTotal = 0;
    int Width = 0, Height = 0;
    bool HorzBar = false, VertBar = false;
};

TViewArea ComputeViewArea(const TViewGeometry& geometry, int contentWidth, int contentHeight);

// A layout at a width and height: the document's height and its widest content.
struct TLaidOutSize {
    int Height = 0, ScrollWidth = 0;
};
using TLayoutAtSize = std::function<TLaidOutSize(int width, int height)>;

// Lays out through LayoutAtSize as often as the bars need (the last call
// is the one that stands) and returns the view area of the result; the
// scroll width is capped at kMaxScrollWidth.
inline constexpr int kMaxScrollWidth = 6000;
TViewArea LayoutForBars(const TViewGeometry& geometry, const TLayoutAtSize& layoutAtSize, TLaidOutSize& laidOut);

// The balance of documents that needed the vertical bar over those that
// did not (tests reset it).
int& VerticalBarBalance();

}  // namespace kf
