#pragma once
// What layout and text painting ask of a screen or a printer: a font to
// select, its metrics, text measures and text output. The viewer's layout
// goes only through this interface, so that it runs without a window
// against a fixed-width fake font in tests.
#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

class TMyFont;

struct ThtFontMetrics {
    int Height = 0;   // line height of the font, internal leading included
    int Descent = 0;
    int MaxCharWidth = 0;
    int Overhang = 0;  // extra width of synthesised italic or bold
};

class IHtmlDevice {
public:
    virtual ~IHtmlDevice() = default;
    virtual void SelectFont(const TMyFont& font) = 0;
    // Of the selected font.
    virtual ThtFontMetrics Metrics() = 0;
    virtual int TextWidth(std::wstring_view text) = 0;
    // How many leading characters of Text fit MaxExtent; Size is the extent
    // of those (cx 0 when none fits, cy the text height). Nothing fits a
    // MaxExtent of 0 or less, and Size is then (0, 0).
    virtual int FitText(std::wstring_view text, int maxExtent, SIZE& size) = 0;
    // The extents of the characters the last FitText fitted, each from its
    // text's start; empty where the device keeps none.
    virtual std::span<const int> FittedExtents() const { return {}; }
    // Text at (X, Y), its top-left corner, in the selected font's colour.
    virtual void TextOut(int x, int y, std::wstring_view text) = 0;
    // Devices that measure a font alike give one key (a screen and its
    // bitmaps), others another (a printer); 0 where measures are not kept.
    virtual int MeasureKey() { return 0; }
};

// The device of a GDI canvas, a screen's or a printer's.
class ThtGdiDevice : public IHtmlDevice {
public:
    // The device selects fonts into the canvas's context itself and puts
    // the context's own font back when it goes; the fonts must outlive it.
    explicit ThtGdiDevice(TCanvas& canvas) : canvas_(canvas) {}
    ~ThtGdiDevice() override;
    ThtGdiDevice(const ThtGdiDevice&) = delete;
    ThtGdiDevice& operator=(const ThtGdiDevice&) = delete;
    void SelectFont(const TMyFont& font) override;
    ThtFontMetrics Metrics() override;
    int TextWidth(std::wstring_view text) override;
    int FitText(std::wstring_view text, int maxExtent, SIZE& size) override;
    std::span<const int> FittedExtents() const override { return {extents_.data(), fitted_}; }
    void TextOut(int x, int y, std::wstring_view text) override;
    int MeasureKey() override;
    // Text in Color from X with the selected font's cell top at Y, each run
    // in the face that has its glyphs, in the order the runs stand on the
    // line, and all on the selected font's baseline, where the line puts
    // it: a fallback face of another ascent would otherwise stand higher or
    // lower. Extra (one per character, or empty) adds pixels after each
    // character; Clip, when given, bounds the glyphs.
    void DrawRuns(int x, int y, std::wstring_view text, COLORREF color, const RECT* clip, std::span<const int> extra);

private:
    TCanvas& canvas_;
    const TMyFont* selected_ = nullptr;
    HFONT selectedHandle_ = nullptr;
    HGDIOBJ original_ = nullptr;
    std::vector<int> extents_;
    size_t fitted_ = 0;
    ThtFontMetrics metrics_;
    bool metricsRead_ = false;
};

namespace detail {
struct TScreenCanvas {
    TScreenDC Screen;
    TCanvas Canvas{Screen.Get()};
};
}  // namespace detail

// Measures against the screen: hit tests and layout outside painting.
class ThtScreenDevice : private detail::TScreenCanvas, public ThtGdiDevice {
public:
    ThtScreenDevice() : ThtGdiDevice(Canvas) {}
};

}  // namespace kf
