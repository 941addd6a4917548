#include "dialogs/TransparentCanvas.h"

#include <cmath>
#include <cstring>

#include "controls/Composition.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

uint8_t Premultiplied(uint32_t channel, uint8_t alpha) { return static_cast<uint8_t>(channel * (alpha / 255.0)); }

uint32_t Premultiply(uint32_t pixel, uint8_t alpha) {
    return static_cast<uint32_t>(alpha) << 24 | Premultiplied((pixel >> 16) & 0xFF, alpha) << 16 |
           Premultiplied((pixel >> 8) & 0xFF, alpha) << 8 | Premultiplied(pixel & 0xFF, alpha);
}

UINT AlignmentFormat(TTextAlignment alignment, bool showPrefix) {
    UINT format = alignment == TTextAlignment::Right ? DT_RIGHT : alignment == TTextAlignment::Centre ? DT_CENTER : DT_LEFT;
    return showPrefix ? format : format | DT_HIDEPREFIX;
}

// The reference DC of new canvases: the screen's (the page forms are
// compatible with it).
class TReferenceDC {
public:
    TReferenceDC() : dc_(GetDC(nullptr)) {}
    ~TReferenceDC() { ReleaseDC(nullptr, dc_); }
    TReferenceDC(const TReferenceDC&) = delete;
    TReferenceDC& operator=(const TReferenceDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

}  // namespace

TAlphaBitmapWrapper::TAlphaBitmapWrapper(HDC reference, int width, int height, TFill fill, bool topDown)
    : width_(width), height_(height), topDown_(topDown) {
    Init(reference, fill);
}

TAlphaBitmapWrapper::TAlphaBitmapWrapper(const TAlphaBitmapWrapper& source)
    : width_(source.width_), height_(source.height_), topDown_(false) {
    Init(source.dc_, TFill::Blank);
    source.BlendTo(0, 0, 255, *this);
}

void TAlphaBitmapWrapper::Init(HDC reference, TFill fill) {
    if (width_ <= 0 || height_ <= 0)
        throw ETransparentCanvasException(L"Invalid size specified; Width and Height must both be greater than zero.");
    dc_ = CreateCompatibleDC(reference);
    if (!dc_) throw ETransparentCanvasException(L"Cannot create device context");
    BITMAPINFO info{};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = width_;
    header.biHeight = topDown_ ? -height_ : height_;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(width_) * static_cast<DWORD>(height_) * 4;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    if (!bitmap_ || !bits_) {
        if (bitmap_) DeleteObject(bitmap_);
        DeleteDC(dc_);
        throw ETransparentCanvasException(bitmap_ ? L"Cannot access bitmap bits" : L"Cannot create 32-bit bitmap");
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    GdiFlush();
    std::memset(bits_, fill == TFill::Opaque ? 0xFF : 0, static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

TAlphaBitmapWrapper::~TAlphaBitmapWrapper() {
    DeselectObjects();
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

uint32_t& TAlphaBitmapWrapper::Pixel(int x, int y) {
    int row = topDown_ ? y : height_ - 1 - y;
    return bits_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TAlphaBitmapWrapper::BlendTo(int x, int y, int alpha, TAlphaBitmapWrapper& target) const {
    BlendToDC(x, y, alpha, target.dc_);
}

void TAlphaBitmapWrapper::BlendToDC(int x, int y, int alpha, HDC target) const {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
    AlphaBlend(target, x, y, width_, height_, dc_, 0, 0, width_, height_, blend);
}

void TAlphaBitmapWrapper::StretchBlendTo(int srcX, int srcY, int alpha, TAlphaBitmapWrapper& target, int width,
                                         int height) const {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), AC_SRC_ALPHA};
    AlphaBlend(target.dc_, 0, 0, width, height, dc_, srcX, srcY, width_, height_, blend);
}

void TAlphaBitmapWrapper::Clear() {
    GdiFlush();
    std::memset(bits_, 0, static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
}

template <typename Fn>
void TAlphaBitmapWrapper::ForEachPixel(Fn fn) {
    GdiFlush();
    size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    for (size_t i = 0; i < count; ++i) fn(bits_[i], static_cast<int>(i % static_cast<size_t>(width_)),
                                          static_cast<int>(i / static_cast<size_t>(width_)));
}

void TAlphaBitmapWrapper::SetAllAlpha(uint8_t alpha) {
    ForEachPixel([alpha](uint32_t& p, int, int) { p = Premultiply(p, alpha); });
}

void TAlphaBitmapWrapper::GdiToAlpha(uint8_t alpha) {
    // GDI leaves the alpha byte of the pixels it draws at 0.
    ForEachPixel([alpha](uint32_t& p, int, int) { p = (p >> 24) == 0 ? Premultiply(p, alpha) : 0; });
}

void TAlphaBitmapWrapper::TintVisible(uint32_t quad) {
    uint8_t quadAlpha = quad >> 24;
    ForEachPixel([&](uint32_t& p, int, int) {
        if ((p >> 24) == 0) return;
        auto alpha = static_cast<uint8_t>(std::nearbyint((p >> 24) * quadAlpha / 255.0));
        p = Premultiply((quad & 0xFFFFFF) | 0xFF000000u, alpha);
    });
}

void TAlphaBitmapWrapper::KeyOutColour(TColor colour, int band) {
    if (band == 0) return;
    uint32_t key = TColorToQuadColor(colour) & 0xFFFFFF;
    ForEachPixel([&](uint32_t& p, int x, int row) {
        if ((p & 0xFFFFFF) != key) return;
        int y = topDown_ ? row : height_ - 1 - row;
        bool nearEdge = x < band || y < band || x > width_ - band - 1 || y > height_ - band - 1;
        if (band < 0 || nearEdge) p = 0;
    });
}

void TAlphaBitmapWrapper::SelectObjects(HGDIOBJ brush, HGDIOBJ pen, HGDIOBJ font) {
    if (oldBrush_ || oldPen_ || oldFont_) throw ETransparentCanvasException(L"SelectObjects has already been called");
    if (brush) oldBrush_ = SelectObject(dc_, brush);
    if (pen) oldPen_ = SelectObject(dc_, pen);
    if (font) oldFont_ = SelectObject(dc_, font);
}

void TAlphaBitmapWrapper::DeselectObjects() {
    for (HGDIOBJ* old : {&oldBrush_, &oldPen_, &oldFont_})
        if (*old) SelectObject(dc_, std::exchange(*old, nullptr));
}

uint32_t TColorToQuadColor(TColor colour) {
    uint32_t rgb = ColorToRGB(colour);
    return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

TColor QuadColorToTColor(uint32_t quad) {
    return static_cast<TColor>(((quad >> 16) & 0xFF) | (quad & 0xFF00) | (quad & 0xFF) << 16);
}

TTransparentCanvas::TTransparentCanvas(int width, int height) {
    TReferenceDC reference;
    bitmap_ = std::make_unique<TAlphaBitmapWrapper>(reference.Get(), width, height, TAlphaBitmapWrapper::TFill::Blank);
}

bool TTransparentCanvas::CanUseDrawThemeTextEx() {
    return Composition().ThemeActive() && Composition().WindowsMajorVersion() > 5;
}

void TTransparentCanvas::DrawCanvas(int x, int y, HDC source, int width, int height) {
    DrawCanvasKeyed(x, y, source, width, height, {}, 0);
}

void TTransparentCanvas::DrawCanvasKeyed(int x, int y, HDC source, int width, int height,
                                         const std::vector<TColor>& keys, int band) {
    TAlphaBitmapWrapper copy(Handle(), width, height, TAlphaBitmapWrapper::TFill::Opaque);
    BitBlt(copy.Dc(), 0, 0, width, height, source, 0, 0, SRCCOPY);
    copy.SetAllAlpha(255);
    for (TColor key : keys) copy.KeyOutColour(key, band);
    copy.BlendTo(x, y, 255, *bitmap_);
}

void TTransparentCanvas::DrawTransparentCanvas(int x, int y, const TTransparentCanvas& source, int alpha) {
    source.bitmap_->BlendTo(x, y, alpha, *bitmap_);
}

void TTransparentCanvas::BlendToDC(int x, int y, HDC target, int alpha) const { bitmap_->BlendToDC(x, y, alpha, target); }

void TTransparentCanvas::DrawToDC(int x, int y, HDC target, int width, int height, int alpha) const {
    TAlphaBitmapWrapper composed(target, width, height, TAlphaBitmapWrapper::TFill::Blank);
    BitBlt(composed.Dc(), 0, 0, width, height, target, 0, 0, SRCCOPY);
    composed.SetAllAlpha(255);
    if (width == Width() && height == Height()) bitmap_->BlendTo(x, y, alpha, composed);
    else bitmap_->StretchBlendTo(x, y, alpha, composed, width, height);
    BitBlt(target, 0, 0, width, height, composed.Dc(), 0, 0, SRCCOPY);
}

HFONT TTransparentCanvas::CreateAntialiasedFont() {
    LOGFONTW font{};
    GetObjectW(font_.Handle(), sizeof font, &font);
    font.lfQuality = ANTIALIASED_QUALITY;
    return CreateFontIndirectW(&font);
}

SIZE TTransparentCanvas::TextExtent(const std::wstring& text) {
    SIZE size{};
    if (text.empty()) return size;
    TGdiObject<HFONT> own(CanUseDrawThemeTextEx() ? nullptr : CreateAntialiasedFont());
    TSelectObject selected(Handle(), own ? static_cast<HGDIOBJ>(own.Get()) : font_.Handle());
    GetTextExtentPoint32W(Handle(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void TTransparentCanvas::TextOutAlpha(int x, int y, const std::wstring& text, TTextAlignment alignment,
                                      bool showPrefix, int alpha) {
    SIZE size = TextExtent(text);
    DrawTextAlpha({x, y, x + size.cx, y + size.cy}, text, alignment, showPrefix, alpha);
}

void TTransparentCanvas::DrawTextAlpha(RECT rect, const std::wstring& text, TTextAlignment alignment,
                                       bool showPrefix, int alpha) {
    if (CanUseDrawThemeTextEx()) DrawTextThemed(rect, text, alignment, showPrefix, alpha, 0);
    else DrawTextGdi(rect, text, alignment, showPrefix, alpha);
}

void TTransparentCanvas::DrawTextGdi(RECT rect, const std::wstring& text, TTextAlignment alignment, bool showPrefix,
                                     int alpha) {
    if (text.empty()) return;
    SIZE size = TextExtent(text);
    int w = std::min<int>(size.cx, rect.right - rect.left), h = std::min<int>(size.cy, rect.bottom - rect.top);
    if (w <= 0 || h <= 0) return;
    TAlphaBitmapWrapper layer(Handle(), w, h, TAlphaBitmapWrapper::TFill::Opaque);
    TGdiObject<HFONT> font(CreateAntialiasedFont());
    TSelectObject selected(layer.Dc(), font.Get());
    SetBkMode(layer.Dc(), TRANSPARENT);
    SetTextColor(layer.Dc(), ColorToRGB(font_.Color()));
    RECT local{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    DrawTextExW(layer.Dc(), const_cast<wchar_t*>(text.c_str()), -1, &local, AlignmentFormat(alignment, showPrefix),
                nullptr);
    layer.GdiToAlpha(static_cast<uint8_t>(alpha));
    layer.BlendTo(rect.left, rect.top, 255, *bitmap_);
}

void TTransparentCanvas::DrawTextThemed(RECT rect, const std::wstring& text, TTextAlignment alignment, bool showPrefix,
                                        int alpha, int glowSize) {
    if (text.empty()) return;
    if (!CanUseDrawThemeTextEx()) throw ETransparentCanvasException(L"Cannot use DrawThemeTextEx");
    int g = glowSize, w = rect.right - rect.left, h = rect.bottom - rect.top;
    TAlphaBitmapWrapper layer(Handle(), w + 2 * g, h + 2 * g, TAlphaBitmapWrapper::TFill::Blank, true);
    TSelectObject selected(layer.Dc(), font_.Handle());
    SetBkMode(layer.Dc(), TRANSPARENT);
    RECT local{g, g, w + 2 * g, h + 2 * g};
    UINT format = AlignmentFormat(alignment, showPrefix) | DT_NOCLIP | DT_WORDBREAK;
    Composition().DrawCompositedText(layer.Dc(), text, local, format, ColorToRGB(font_.Color()), g);
    int x = alignment == TTextAlignment::Left    ? rect.left - g
            : alignment == TTextAlignment::Right ? rect.left - 2 * g
                                                 : rect.left - 2 * g + 1 + (g > 0 ? 1 : -1);
    layer.BlendTo(x, rect.top - g, alpha, *bitmap_);
}

void TTransparentCanvas::GlowTextOut(RECT rect, int glowSize, const std::wstring& text, TTextAlignment alignment,
                                     bool showPrefix, int alpha) {
    DrawTextThemed(rect, text, alignment, showPrefix, alpha, glowSize);
}

void TTransparentCanvas::FillRectAlpha(const RECT& rect, int alpha) {
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    TAlphaBitmapWrapper layer(Handle(), w, h, TAlphaBitmapWrapper::TFill::Opaque);
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(brush_.Color)));
    RECT local{0, 0, w, h};
    FillRect(layer.Dc(), &local, brush.Get());
    layer.GdiToAlpha(static_cast<uint8_t>(alpha));
    layer.BlendTo(rect.left, rect.top, 255, *bitmap_);
}

}  // namespace kf
