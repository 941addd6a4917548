#include "html/ShapedRuns.h"

#include <climits>

#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "html/ShapedText.h"

namespace kf {

// A run is measured again when its font changed or another kind of device
// asks: a printer measures a font otherwise than the screen.
const TShapedRuns::TRun& TShapedRuns::Measured(IHtmlDevice& device, const TMyFont& font, std::wstring_view text,
                                               int runStart, int runEnd) {
    TRun& run = runs_[runStart];
    const int key = device.MeasureKey();
    const bool known = run.End == runEnd && run.Font == &font;
    if (known && (!run.Shaped || (run.Handle == font.Handle() && run.Device == key))) return run;
    const std::wstring_view runText = text.substr(runStart, runEnd - runStart);
    run = {runEnd, &font, font.Handle(), key, NeedsShaping(runText), {}};
    if (!run.Shaped || key == 0) return run;
    SIZE size{};
    if (device.FitText(runText, INT_MAX, size) == static_cast<int>(runText.size())) {
        const std::span<const int> extents = device.FittedExtents();
        run.Extents.assign(extents.begin(), extents.end());
    }
    return run;
}

// The text between the first and the last place within it that may be
// cut is measured from the run's widths, the ends beyond them alone.
int TShapedRuns::Width(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd,
                       int start, int end) {
    if (start >= end) return 0;
    const TRun& run = Measured(device, font, text, runStart, runEnd);
    if (run.Extents.size() != static_cast<size_t>(runEnd - runStart)) return -1;
    const std::wstring_view runText = text.substr(runStart, runEnd - runStart);
    const auto cut = [&](int at) { return JoinFreeAt(runText, static_cast<size_t>(at - runStart)); };
    const int reach = static_cast<int>(kLongestShapingPiece);
    int from = start, to = end;
    while (from < end && from - start < reach && !cut(from)) ++from;
    while (to > from && end - to < reach && !cut(to)) --to;
    if (from >= to || !cut(from) || !cut(to)) return -1;
    int width = run.ExtentAt(runStart, to) - run.ExtentAt(runStart, from);
    if (start < from) width += device.TextWidth(text.substr(start, from - start));
    if (to < end) width += device.TextWidth(text.substr(to, end - to));
    return width;
}

// A line is fitted from the run's widths where it starts at a place to
// cut: each line of a long right-to-left paragraph, and each arrangement
// of it, shaped its text again.
int TShapedRuns::Fit(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd,
                     int start, int end, int maxExtent, std::vector<int>& extents) {
    extents.clear();
    const TRun& run = Measured(device, font, text, runStart, runEnd);
    if (run.Extents.size() != static_cast<size_t>(runEnd - runStart) ||
        !JoinFreeAt(text.substr(runStart, runEnd - runStart), static_cast<size_t>(start - runStart)))
        return -1;
    if (maxExtent <= 0) return 0;
    const int from = run.ExtentAt(runStart, start);
    for (int at = start; at < end; ++at) {
        const int extent = run.ExtentAt(runStart, at + 1) - from;
        if (extent > maxExtent) break;
        extents.push_back(extent);
    }
    return static_cast<int>(extents.size());
}

int TShapedRuns::Offset(IHtmlDevice& device, const TMyFont& font, std::wstring_view text, int runStart, int runEnd,
                        int at) {
    const TRun& run = Measured(device, font, text, runStart, runEnd);
    return run.Extents.size() == static_cast<size_t>(runEnd - runStart) ? run.ExtentAt(runStart, at) : -1;
}

}  // namespace kf
