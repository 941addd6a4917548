#pragma once
// Drawing surfaces: a canvas over a GDI device context with its font, pen
// and brush. The canvas does not own its context; whoever gives it one
// (a paint message, a bitmap) keeps it alive while the canvas draws.
#include <windows.h>

#include <string>

#include "ui/Colors.h"
#include "ui/Font.h"

namespace kf {

class TGraphic;

enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class TBrushStyle { Solid, Clear };

extern const TTypeInfo TypePenStyle;
extern const TTypeInfo TypeBrushStyle;

class TPen : public TPersistent {
    KF_CLASS_INFO
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::Solid;
    void Assign(const TPersistent& source) override;
};

class TBrush : public TPersistent {
    KF_CLASS_INFO
public:
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::Solid;
    void Assign(const TPersistent& source) override;
};

inline constexpr TTypeInfo TypePen = ClassTypeInfo(L"TPen", &TPen::StaticClassInfo);
inline constexpr TTypeInfo TypeBrush = ClassTypeInfo(L"TBrush", &TBrush::StaticClassInfo);

class TCanvas {
public:
    explicit TCanvas(HDC dc = nullptr) : dc_(dc) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    HDC Handle() const { return dc_; }
    void SetHandle(HDC dc) { dc_ = dc; }
    TFont& Font() { return font_; }
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }

    void FillRect(const RECT& rect);
    void FrameRect(const RECT& rect);  // one pixel in the brush colour
    void Rectangle(const RECT& rect);  // outlined by the pen, filled by the brush
    void RoundRect(const RECT& rect, int cornerWidth, int cornerHeight);
    void Ellipse(const RECT& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Text in the font's colour on the brush (none for a clear brush).
    void TextOut(int x, int y, const std::wstring& text);
    SIZE TextExtent(const std::wstring& text);
    // DrawTextW with the canvas's font; returns the text height.
    int DrawText(const std::wstring& text, RECT& rect, UINT format);
    void Draw(int x, int y, const TGraphic& graphic);
    void StretchDraw(const RECT& rect, const TGraphic& graphic);

private:
    template <typename Fn>
    void WithPenAndBrush(Fn draw);

    HDC dc_;
    TFont font_;
    TPen pen_;
    TBrush brush_;
    POINT pos_{};
};

}  // namespace kf
