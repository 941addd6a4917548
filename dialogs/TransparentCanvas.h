#pragma once
// A drawing surface whose pixels carry alpha, for composing pictures of
// dialog pages: GDI drawing (which knows no alpha) captured and given an
// alpha channel, text drawn with the theme's glow, whole surfaces blended
// onto each other or onto a window with a constant opacity. Pixels are
// premultiplied blue, green, red, alpha.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineError.h"
#include "ui/Canvas.h"

namespace kf {

class ETransparentCanvasException : public EEngineError {
    using EEngineError::EEngineError;
};

// One 32-bit DIB section selected into a memory DC of its own.
class TAlphaBitmapWrapper {
public:
    enum class TFill { Blank, Opaque };
    TAlphaBitmapWrapper(HDC reference, int width, int height, TFill fill, bool topDown = false);
    // A blank bitmap of Source's size with Source blended onto it.
    explicit TAlphaBitmapWrapper(const TAlphaBitmapWrapper& source);
    TAlphaBitmapWrapper& operator=(const TAlphaBitmapWrapper&) = delete;
    ~TAlphaBitmapWrapper();

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixel at (X, Y), Y counted from the top whatever the row order.
    uint32_t& Pixel(int x, int y);
    uint32_t* QuadPointer() const { return bits_; }

    void BlendTo(int x, int y, int alpha, TAlphaBitmapWrapper& target) const;
    void BlendToDC(int x, int y, int alpha, HDC target) const;
    void StretchBlendTo(int srcX, int srcY, int alpha, TAlphaBitmapWrapper& target, int width, int height) const;
    void Clear();
    void SetAllAlpha(uint8_t alpha);
    // What GDI drew on an opaque-white bitmap (the pixels whose alpha it
    // zeroed) at Alpha; everything else transparent.
    void GdiToAlpha(uint8_t alpha);
    void TintVisible(uint32_t quad);
    // Band 0 changes nothing, a negative Band clears every pixel of Colour,
    // a positive one only those within Band pixels of an edge.
    void KeyOutColour(TColor colour, int band);
    void SelectObjects(HGDIOBJ brush, HGDIOBJ pen, HGDIOBJ font);
    void DeselectObjects();

private:
    void Init(HDC reference, TFill fill);
    template <typename Fn>
    void ForEachPixel(Fn fn);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_, height_;
    bool topDown_;
    HGDIOBJ oldBrush_ = nullptr, oldPen_ = nullptr, oldFont_ = nullptr;
};

enum class TTextAlignment { Left, Right, Centre };

class TTransparentCanvas {
public:
    // The pixels start transparent; raises for a size of 0 or less.
    TTransparentCanvas(int width, int height);

    int Width() const { return bitmap_->Width(); }
    int Height() const { return bitmap_->Height(); }
    HDC Handle() const { return bitmap_->Dc(); }
    TAlphaBitmapWrapper& Bitmap() { return *bitmap_; }
    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }

    void Clear() { bitmap_->Clear(); }
    // Source's pixels (0, 0, Width, Height) opaque at (X, Y).
    void DrawCanvas(int x, int y, HDC source, int width, int height);
    // The same with the pixels of each key colour cleared (see KeyOutColour).
    void DrawCanvasKeyed(int x, int y, HDC source, int width, int height, const std::vector<TColor>& keys, int band);
    void DrawTransparentCanvas(int x, int y, const TTransparentCanvas& source, int alpha);
    void BlendToDC(int x, int y, HDC target, int alpha) const;
    // Composes the canvas over Target's pixels (0, 0, Width, Height):
    // unscaled at (X, Y) when the sizes match, else stretched from (X, Y).
    void DrawToDC(int x, int y, HDC target, int width, int height, int alpha) const;

    SIZE TextExtent(const std::wstring& text);
    void TextOutAlpha(int x, int y, const std::wstring& text, TTextAlignment alignment, bool showPrefix, int alpha);
    void DrawTextAlpha(RECT rect, const std::wstring& text, TTextAlignment alignment, bool showPrefix, int alpha);
    void GlowTextOut(RECT rect, int glowSize, const std::wstring& text, TTextAlignment alignment, bool showPrefix,
                     int alpha);
    void FillRectAlpha(const RECT& rect, int alpha);
    // Themed text is there: visual styles on Windows Vista or later.
    static bool CanUseDrawThemeTextEx();

private:
    void DrawTextGdi(RECT rect, const std::wstring& text, TTextAlignment alignment, bool showPrefix, int alpha);
    void DrawTextThemed(RECT rect, const std::wstring& text, TTextAlignment alignment, bool showPrefix, int alpha,
                        int glowSize);
    HFONT CreateAntialiasedFont();

    std::unique_ptr<TAlphaBitmapWrapper> bitmap_;
    TFont font_;
    TBrush brush_;
    TPen pen_;
};

// (blue, green, red, 255) of a colour, system colours resolved; and back.
uint32_t TColorToQuadColor(TColor colour);
TColor QuadColorToTColor(uint32_t quad);

}  // namespace kf
