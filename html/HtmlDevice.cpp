#include "html/HtmlDevice.h"

#include "html/HtmlFonts.h"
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

int ThtGdiDevice::TextWidth(std::wstring_view text) {
    SIZE size{};
    if (text.empty() || !GetTextExtentPoint32W(canvas_.Handle(), text.data(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

int ThtGdiDevice::FitText(std::wstring_view text, int maxExtent, SIZE& size) {
    size = {0, 0};
    fitted_ = 0;
    if (maxExtent <= 0 || text.empty()) return 0;
    // One buffer for every line: a heap block per line costs more under
    // Wine than the measuring.
    if (extents_.size() < text.size()) extents_.resize(text.size());
    int fit = 0;
    if (!GetTextExtentExPointW(canvas_.Handle(), text.data(), static_cast<int>(text.size()), maxExtent, &fit,
                               extents_.data(), &size))
        return size = {0, 0}, 0;
    size.cx = fit > 0 ? extents_[fit - 1] : 0;
    fitted_ = static_cast<size_t>(fit);
    return fit;
}

void ThtGdiDevice::TextOut(int x, int y, std::wstring_view text) {
    HDC dc = canvas_.Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const COLORREF oldColor = SetTextColor(dc, selected_ ? ColorToRGB(selected_->Color()) : 0);
    ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    SetTextColor(dc, oldColor);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
}

}  // namespace kf
