#pragma once
// A memo designed without scroll bars gets the ones its text needs, so
// that a licence longer than its box has to be scrolled to its end before
// the rules waiting for that end let the user go on.
namespace kf {

class TCustomMemo;
class TFont;

struct TCharSize {
    double Width = 0;  // average, over digits and letters
    int Height = 0;
};

// The font's character size on the screen; zeros without a screen device
// context.
TCharSize MeasureFontCharSize(const TFont& font);

// Adds a vertical bar when the memo shows more lines than its box holds
// and, when it does not wrap, a horizontal one for a line wider than the
// box. Bars the memo has stay. Makes the memo's window to measure it.
void FitMemoScrollBars(TCustomMemo& memo);

}  // namespace kf
