#include "html/HtmlDevice.h"

#include <algorithm>

#include "html/FontFallback.h"
#include "html/HtmlFonts.h"
#include "html/ShapedMeasures.h"
#include "html/ShapedText.h"
#include "html/VisualOrder.h"
#include "ui/Canvas.h"
#include "ui/Colors.h"

namespace kf {

ThtGdiDevice::~ThtGdiDevice() {
    if (selected_) SelectObject(canvas_.Handle(), original_);
}

void ThtGdiDevice::SelectFont(const TMyFont& font) {
    // A font changed since it was selected has a new handle and is selected again.
    if (selected_ == &font && selectedHandle_ == font.Handle()) return;
    HGDIOBJ old = SelectObject(canvas_.Handle(), font.Handle());
    if (!selected_) original_ = old;
    SetTextCharacterExtra(canvas_.Handle(), font.CharExtra);
    selected_ = &font;
    selectedHandle_ = font.Handle();
    metricsRead_ = false;
}

// Layout asks for the metrics of the selected font at every line and run;
// they are read from the system once per selection.
ThtFontMetrics ThtGdiDevice::Metrics() {
    if (metricsRead_) return metrics_;
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(canvas_.Handle(), &tm)) return {};
    metrics_ = {tm.tmHeight, tm.tmDescent, tm.tmMaxCharWidth, tm.tmOverhang};
    metricsRead_ = selected_ != nullptr;
    return metrics_;
}

// Characters the font lacks are measured in the face that draws them.
int ThtGdiDevice::TextWidth(std::wstring_view text) {
    HDC dc = canvas_.Handle();
    const std::vector<TFallbackRun> runs = FallbackRuns(dc, text);
    if (NeedsNoFallback(runs)) return KeptDrawnWidth(dc, text);
    int width = 0;
    for (const TFallbackRun& run : runs) {
        TSelectObject font(dc, run.Font);
        width += KeptDrawnWidth(dc, text.substr(run.Start, run.Length));
    }
    return width;
}

int ThtGdiDevice::FitText(std::wstring_view text, int maxExtent, SIZE& size) {
    size = {0, 0};
    fitted_ = 0;
    if (maxExtent <= 0 || text.empty()) return 0;
    // One buffer for every line: a heap block per line costs more under
    // Wine than the measuring.
    if (extents_.size() < text.size()) extents_.resize(text.size());
    HDC dc = canvas_.Handle();
    int used = 0;
    for (const TFallbackRun& run : FallbackRuns(dc, text)) {
        TSelectObject font(dc, run.Font);
        int fit = 0;
        SIZE part{};
        int* extents = extents_.data() + run.Start;
        // Shaped text is fitted by the widths it is drawn in, and only its
        // height is asked of GDI.
        if (KeptShapedExtents(dc, text.substr(run.Start, run.Length), extents)) {
            if (!GetTextExtentPoint32W(dc, text.data() + run.Start, 1, &part)) break;
            while (fit < static_cast<int>(run.Length) && extents[fit] <= maxExtent - used) ++fit;
        } else if (!GetTextExtentExPointW(dc, text.data() + run.Start, static_cast<int>(run.Length),
                                          maxExtent - used, &fit, extents, &part)) {
            break;
        }
        for (int i = 0; i < fit; ++i) extents[i] += used;
        fitted_ += static_cast<size_t>(fit);
        size.cy = std::max(size.cy, part.cy);
        if (fit < static_cast<int>(run.Length)) break;
        used = extents[fit - 1];
    }
    size.cx = fitted_ > 0 ? extents_[fitted_ - 1] : 0;
    return static_cast<int>(fitted_);
}

int ThtGdiDevice::MeasureKey() { return DeviceMeasureKey(canvas_.Handle()); }

void ThtGdiDevice::TextOut(int x, int y, std::wstring_view text) {
    DrawRuns(x, y, text, selected_ ? ColorToRGB(selected_->Color()) : 0, nullptr, {});
}

namespace {

// Advances of the characters of a run with the extra pixels after each.
std::vector<int> Advances(HDC dc, std::wstring_view text, const int* extra) {
    const int n = static_cast<int>(text.size());
    std::vector<int> ends(n), dx(n);
    SIZE size{};
    if (!GetTextExtentExPointW(dc, text.data(), n, 0, nullptr, ends.data(), &size)) return {};
    for (int i = 0; i < n; ++i) dx[i] = ends[i] - (i ? ends[i - 1] : 0) + extra[i];
    return dx;
}

// Shaped text drawn by its glyphs.
void DrawShaped(HDC dc, int x, int y, UINT options, const RECT* clip, const TShapedGlyphs& shaped) {
    // The advances hold the character spacing already.
    const int spacing = SetTextCharacterExtra(dc, 0);
    ExtTextOutW(dc, x, y, options | ETO_GLYPH_INDEX, clip, reinterpret_cast<const wchar_t*>(shaped.Glyphs.data()),
                static_cast<UINT>(shaped.Glyphs.size()), shaped.Advances.data());
    SetTextCharacterExtra(dc, spacing);
}

struct TPiece {
    size_t Start = 0, Length = 0;
};

// A run of Text in the pieces it is shaped in, in the order they stand on
// the line: right to left, the first piece stands rightmost.
std::vector<TPiece> Pieces(std::wstring_view text, const TVisualRun& run) {
    const std::wstring_view part = text.substr(run.Start, run.Length);
    std::vector<TPiece> pieces;
    size_t start = run.Start;
    for (size_t piece : NeedsShaping(part) ? ShapingPieces(part) : std::vector<size_t>{run.Length}) {
        pieces.push_back({start, piece});
        start += piece;
    }
    if (run.RightToLeft) std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

// A piece's width as drawn, with the extra pixels.
int PieceWidth(HDC dc, std::wstring_view text, const TPiece& piece, const int* extra) {
    int width = DrawnWidth(dc, text.substr(piece.Start, piece.Length));
    for (size_t i = 0; extra && i < piece.Length; ++i) width += extra[piece.Start + i];
    return width;
}

}  // namespace

void ThtGdiDevice::DrawRuns(int x, int y, std::wstring_view text, COLORREF color, const RECT* clip,
                            std::span<const int> extra) {
    if (text.empty()) return;
    HDC dc = canvas_.Handle();
    const int baseline = y + Metrics().Height - Metrics().Descent;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const COLORREF oldColor = SetTextColor(dc, color);
    const bool spread = extra.size() == text.size();
    RECT shown{};
    const bool bounded = GetClipBox(dc, &shown) != ERROR;
    const std::vector<TVisualRun> runs = VisualRuns(text, FallbackRuns(dc, text));
    // The system shapes what it draws at the square of its length: a long
    // run is drawn in the pieces it is measured in, and only those that
    // show. Nothing right of what shows is measured either, in this run or
    // the next: a long line was measured whole at every paint.
    const auto pastShown = [&] { return bounded && x >= shown.right; };
    for (const TVisualRun& run : runs) {
        if (pastShown()) break;
        TSelectObject font(dc, run.Font);
        for (const TPiece& piece : Pieces(text, run)) {
            if (pastShown()) break;
            const std::wstring_view part = text.substr(piece.Start, piece.Length);
            const int* partExtra = spread ? extra.data() + piece.Start : nullptr;
            TShapedGlyphs shaped;
            const bool isShaped = ShapedGlyphs(dc, part, run.RightToLeft, partExtra, shaped);
            const int width = isShaped ? shaped.Width : PieceWidth(dc, text, piece, spread ? extra.data() : nullptr);
            if (!bounded || (x < shown.right && x + width > shown.left)) {
                const UINT options = clip ? ETO_CLIPPED : 0;
                if (isShaped) {
                    DrawShaped(dc, x, baseline, options, clip, shaped);
                } else {
                    const std::vector<int> dx = partExtra ? Advances(dc, part, partExtra) : std::vector<int>{};
                    ExtTextOutW(dc, x, baseline, options | (run.RightToLeft ? ETO_RTLREADING : 0), clip,
                                part.data(), static_cast<UINT>(part.size()), dx.empty() ? nullptr : dx.data());
                }
            }
            x += width;
        }
    }
    SetTextColor(dc, oldColor);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
}

}  // namespace kf
