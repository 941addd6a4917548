#pragma once
// Bitmaps: a 32-bit top-down device-independent bitmap (blue, green, red,
// reserved per pixel) with a canvas that draws into it. Files of any depth
// that Windows reads are accepted and converted.
#include <windows.h>

#include <memory>

#include "ui/Canvas.h"
#include "ui/GdiObject.h"
#include "ui/Graphic.h"

namespace kf {

class TBitmap : public TGraphic {
    KF_CLASS_INFO
public:
    TBitmap() = default;
    TBitmap(int width, int height) { SetSize(width, height); }
    ~TBitmap() override;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Raises EInvalidGraphic for sizes beyond MaxBitmapPixels.
    void SetSize(int width, int height);
    HBITMAP Handle() const { return bitmap_.Get(); }
    // The pixels of row Y (0 the top row).
    uint32_t* ScanLine(int y) const;
    TCanvas& Canvas();

    // Drawn with the colour of the bottom-left pixel left out.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);

    void Draw(TCanvas& canvas, const RECT& rect) const override;
    // Draws the Source part of the bitmap stretched into Dest, combined with
    // what is there by Rop unless the bitmap is transparent.
    void DrawPart(TCanvas& canvas, const RECT& dest, const RECT& source, DWORD rop = SRCCOPY) const;
    // Draws the Source part into Dest with the pixels of colour Key (RGB)
    // left out.
    void DrawKeyed(TCanvas& canvas, const RECT& dest, const RECT& source, COLORREF key) const;
    void LoadFromBytes(std::span<const uint8_t> data) override;
    std::string SaveToBytes() const override;
    // Picture data of a form file: a 32-bit size, then the file.
    void ReadData(std::span<const uint8_t> data) override;
    std::string WriteData() const override { return SizedData(); }
    void Assign(const TPersistent& source) override;

    // Reads one bitmap given as its header and bits (the form of a file
    // after its file header, and of a bitmap resource).
    void LoadFromDib(std::span<const uint8_t> dib, size_t bitsOffset);

private:
    void FreeCanvas();

    int width_ = 0, height_ = 0;
    TGdiObject<HBITMAP> bitmap_;
    uint32_t* bits_ = nullptr;
    bool transparent_ = false;
    HDC canvasDc_ = nullptr;
    HGDIOBJ canvasOld_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
};

inline constexpr TTypeInfo TypeBitmap = ClassTypeInfo(L"TBitmap", &TBitmap::StaticClassInfo);

// Reads the program's bitmap resource Name into Bitmap; false (Bitmap as it
// was) when there is no such resource.
bool LoadBitmapResource(TBitmap& bitmap, const wchar_t* name);

// The header of a 32-bit top-down bitmap, the layout TBitmap keeps.
BITMAPINFOHEADER DibHeader(int width, int height);

// Largest bitmap made from outside data, in pixels.
inline constexpr int64_t MaxBitmapPixels = 64LL << 20;

}  // namespace kf
