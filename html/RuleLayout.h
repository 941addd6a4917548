#pragma once
// The rule of an HR element: its height, colour and shading from the tag,
// its width beside the floats, and its engraved or filled painting; and the
// page marker that ends a printed page.
#include <windows.h>

#include "html/DocumentBasics.h"
#include "ui/Colors.h"

namespace kf {

class TIndentManager;

struct TRuleStyle {
    int Height = 2;
    TColor Color = clNone;  // none: an engraved line
    int Align = 2;          // 1 left, 2 center, 3 right
    bool NoShade = false;
};

// SIZE (1 to 20), ALIGN and NOSHADE; the style layer adds width and colour.
TRuleStyle RuleFromAttributes(const TAttributeList& attributes);

// The rule's width at Y: from the larger of X and the left edge to the
// nearer of the right edge and X + AvailWidth.
int ArrangeRule(const TIndentManager& indent, int x, int y, int availWidth);

// What the painter is drawing on.
struct TRuleSurface {
    bool Printing = false;
    bool Monochrome = false;  // 1 bit per pixel, 1 plane
    TColor Background = clWhite;
};
void PaintRule(HDC dc, int x, int top, int width, const TRuleStyle& style, const TRuleSurface& surface);

// A page marker while printing: a marker more than 5 pixels below the clip
// top, above the clip bottom and above the page bottom ends the page there.
void PageMarkerEndsPage(int paintTop, int scrollTop, const RECT& clip, int& pageBottom);

}  // namespace kf
