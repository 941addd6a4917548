#include "html/HtmlDevice.h"

#include <algorithm>

#include "html/FontFallback.h"
#include "html/HtmlFonts.h"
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
    if (NeedsNoFallback(runs)) return DrawnWidth(dc, text);
    int width = 0;
    for (const TFallbackRun& run : runs) {
        TSelectObject font(dc, run.Font);
        width += DrawnWidth(dc, text.substr(run.Start, run.Length));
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
        if (!GetTextExtentExPointW(dc, text.data() + run.Start, static_cast<int>(run.Length), maxExtent - used, &fit,
                                   extents, &part))
            break;
        // Shaped text is fitted by the widths it is drawn in.
        if (ShapedExtents(dc, text.substr(run.Start, run.Length), extents)) {
            fit = 0;
            while (fit < static_cast<int>(run.Length) && extents[fit] <= maxExtent - used) ++fit;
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

void ThtGdiDevice::TextOut(int x, int y, std::wstring_view text) {
    DrawRuns(x, y, text, selected_ ? ColorToRGB(selected_->Color()) : 0, nullptr, {});
}

namespace {

// Advances of the characters of a run with the extra pixels after each.
std::vector<int> Advances(HDC dc, std::wstring_view text, const int* extra) {
    const int n = static_cast<int>(text.size());
    std::vector<int> ends(n), dx(n);
    SIZE size{};
    if (!ShapedExtents(dc, text, ends.data()) &&
        !GetTextExtentExPointW(dc, text.data(), n, 0, nullptr, ends.data(), &size))
        return {};
    for (int i = 0; i < n; ++i) dx[i] = ends[i] - (i ? ends[i - 1] : 0) + extra[i];
    return dx;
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
    for (const TVisualRun& run : VisualRuns(text, FallbackRuns(dc, text))) {
        TSelectObject font(dc, run.Font);
        const std::wstring_view part = text.substr(run.Start, run.Length);
        const std::vector<int> dx = spread ? Advances(dc, part, extra.data() + run.Start) : std::vector<int>{};
        const UINT options = (clip ? ETO_CLIPPED : 0) | (run.RightToLeft ? ETO_RTLREADING : 0);
        ExtTextOutW(dc, x, baseline, options, clip, part.data(), static_cast<UINT>(part.size()),
                    dx.empty() ? nullptr : dx.data());
        x += DrawnWidth(dc, part);
        for (size_t i = 0; spread && i < part.size(); ++i) x += extra[run.Start + i];
    }
    SetTextColor(dc, oldColor);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
}

}  // namespace kf
