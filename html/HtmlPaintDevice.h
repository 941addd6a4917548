#pragma once
// What painting asks of a screen or a printer beyond what layout asks: text
// in a given colour on an optional background with extra spacing, solid
// fills, focus frames, CSS borders and the tiles of background pictures. Text sections paint only through it,
// so that a test records what they draw.
#include <windows.h>

#include <span>
#include <string_view>
#include <utility>

#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"

namespace kf {

class TBitmap;
class TGraphic;

struct ThtTextOut {
    int X = 0, Y = 0;  // top-left corner of the text cell
    std::wstring_view Text;
    TColor Color = clBlack;
    TColor Background = clNone;  // none: the glyphs only
    // Pixels added after each character (justification); empty for none.
    std::span<const int> Extra;
    std::span<const RECT> Clip;  // drawn only inside these rectangles when given
};

// A background picture's tiles: from (X, Y) in steps of its size while
// below (XEnd, YEnd), drawn only inside Clip; Mask (white where the
// picture is transparent) may be null.
struct ThtTiles {
    const TGraphic* Picture = nullptr;
    const TBitmap* Mask = nullptr;
    RECT Clip{};
    int X = 0, Y = 0, XEnd = 0, YEnd = 0;
};

class IHtmlPaintDevice : public IHtmlDevice {
public:
    virtual void PaintText(const ThtTextOut& text) = 0;
    virtual void FillRect(const RECT& rect, TColor color) = 0;
    virtual void FocusRect(const RECT& rect) = 0;
    virtual void Border(const RECT& outer, const RECT& inner, const TBorderColors& colors,
                        const TBorderStyles& styles, TColor background) = 0;
    virtual void TileImage(const ThtTiles& tiles) = 0;
    // 2 on a monochrome device.
    virtual int ColorCount() = 0;
};

// A painting device that measures and selects fonts through a layout device.
template <class TLayoutDevice>
class THtmlPaintDeviceOver : public IHtmlPaintDevice {
public:
    template <class... TArgs>
    explicit THtmlPaintDeviceOver(TArgs&&... args) : layout_(std::forward<TArgs>(args)...) {}
    void SelectFont(const TMyFont& font) override { layout_.SelectFont(font); }
    ThtFontMetrics Metrics() override { return layout_.Metrics(); }
    int TextWidth(std::wstring_view text) override { return layout_.TextWidth(text); }
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override {
        return layout_.FitText(text, maxExtent, size);
    }
    std::span<const int> FittedExtents() const override { return layout_.FittedExtents(); }
    void TextOut(int x, int y, std::wstring_view text) override { layout_.TextOut(x, y, text); }
    int MeasureKey() override { return layout_.MeasureKey(); }

protected:
    TLayoutDevice layout_;
};

// The painting device of a GDI canvas, a screen's or a printer's; fonts
// are selected as by ThtGdiDevice.
class ThtGdiPaintDevice : public THtmlPaintDeviceOver<ThtGdiDevice> {
public:
    explicit ThtGdiPaintDevice(TCanvas& canvas) : THtmlPaintDeviceOver(canvas), canvas_(canvas) {}
    void PaintText(const ThtTextOut& text) override;
    void FillRect(const RECT& rect, TColor color) override;
    void FocusRect(const RECT& rect) override;
    void Border(const RECT& outer, const RECT& inner, const TBorderColors& colors, const TBorderStyles& styles,
                TColor background) override;
    void TileImage(const ThtTiles& tiles) override;
    int ColorCount() override;

private:
    TCanvas& canvas_;
};

}  // namespace kf
