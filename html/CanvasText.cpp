#include "html/CanvasText.h"

#include <algorithm>

#include "html/HtmlDevice.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

// The canvas's font selected for measuring and drawing through the
// sections' device.
class TCanvasText {
public:
    explicit TCanvasText(TCanvas& canvas)
        : canvas_(canvas), font_(canvas.Handle(), canvas.Font().Handle()), device_(canvas) {}
    int Height() { return device_.Metrics().Height; }
    int Width(std::wstring_view text) { return device_.TextWidth(text); }
    // How many leading characters of Text fit Width.
    size_t Fit(std::wstring_view text, int width) {
        SIZE size{};
        return static_cast<size_t>(device_.FitText(text, width, size));
    }
    void Draw(int x, int y, std::wstring_view text, const RECT& clip) {
        device_.DrawRuns(x, y, text, ColorToRGB(canvas_.Font().Color()), &clip, {});
    }

private:
    TCanvas& canvas_;
    TSelectObject font_;
    ThtGdiDevice device_;
};

// The length of the line Text starts with: up to its first line break, or
// up to the last space before what does not fit Width; a first word that
// does not fit, whole.
size_t LineLength(TCanvasText& out, std::wstring_view text, int width) {
    const size_t end = std::min(text.find_first_of(L"\r\n"), text.size());
    // A line shows at most about one character a pixel: the rest of a long
    // text is not measured for it.
    const std::wstring_view line = text.substr(0, std::min<size_t>(end, static_cast<size_t>(std::max(width, 0)) + 64));
    const size_t fit = out.Fit(line, width);
    if (fit == end) return end;
    const size_t space = line.find_last_of(L' ', fit);
    if (space != std::wstring_view::npos && space > 0) return space;
    return std::min(text.find(L' ', std::max<size_t>(fit, 1)), end);
}

// Text less the spaces and the one line break it starts with.
std::wstring_view NextLine(std::wstring_view text) {
    const size_t start = std::min(text.find_first_not_of(L' '), text.size());
    text.remove_prefix(start);
    if (text.starts_with(L"\r\n")) text.remove_prefix(2);
    else if (!text.empty() && (text[0] == L'\r' || text[0] == L'\n')) text.remove_prefix(1);
    return text;
}

}  // namespace

void ClippedTextOut(TCanvas& canvas, const RECT& rect, int x, int y, std::wstring_view text) {
    if (canvas.Brush().Style != TBrushStyle::Clear) canvas.FillRect(rect);
    TCanvasText(canvas).Draw(x, y, text, rect);
}

void CentredTextOut(TCanvas& canvas, const RECT& rect, std::wstring_view text) {
    TCanvasText out(canvas);
    const int x = (rect.left + rect.right - out.Width(text)) / 2, y = (rect.top + rect.bottom - out.Height()) / 2;
    out.Draw(x, y, text, rect);
}

void DrawWrappedText(TCanvas& canvas, const RECT& rect, std::wstring_view text) {
    TCanvasText out(canvas);
    const int height = std::max(out.Height(), 1);
    for (int y = rect.top; y < rect.bottom && !text.empty(); y += height) {
        const size_t length = LineLength(out, text, rect.right - rect.left);
        out.Draw(rect.left, y, text.substr(0, length), rect);
        text = NextLine(text.substr(length));
    }
}

SIZE TextLinesSize(TCanvas& canvas, std::wstring_view text) {
    TCanvasText out(canvas);
    SIZE size{};
    for (size_t start = 0;;) {
        const size_t end = std::min(text.find_first_of(L"\r\n", start), text.size());
        size.cx = std::max(size.cx, static_cast<LONG>(out.Width(text.substr(start, end - start))));
        size.cy += out.Height();
        if (end == text.size()) return size;
        start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
}

}  // namespace kf
