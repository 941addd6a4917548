#include "ui/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kf {

namespace {

template <typename T>
T ReadStruct(std::span<const uint8_t> data, size_t offset) {
    T value{};
    if (offset > data.size() || data.size() - offset < sizeof(T)) throw EInvalidGraphic(L"Bitmap image is not valid");
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return value;
}

// The bytes the bits of an uncompressed bitmap take.
uint64_t PlainBitsSize(const BITMAPINFOHEADER& h) {
    uint64_t stride = ((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    return stride * static_cast<uint64_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
}

void CheckDibHeader(const BITMAPINFOHEADER& h, size_t bitsAvailable) {
    int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    bool sane = h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && height > 0 && h.biPlanes == 1;
    if (sane) CheckPictureSize(L"Bitmap", static_cast<uint64_t>(h.biWidth), static_cast<uint64_t>(height));
    bool compressed = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    uint64_t needed = compressed ? h.biSizeImage : PlainBitsSize(h);
    if (!sane || needed > bitsAvailable || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS && !compressed))
        throw EInvalidGraphic(L"Bitmap image is not valid");
}

}  // namespace

BITMAPINFOHEADER DibHeader(int width, int height) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    return h;
}

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo info{L"TBitmap", &TGraphic::StaticClassInfo()};
    return info;
}

TBitmap::~TBitmap() { FreeCanvas(); }

void TBitmap::FreeCanvas() {
    canvas_.reset();
    if (!canvasDc_) return;
    SelectObject(canvasDc_, canvasOld_);
    DeleteDC(std::exchange(canvasDc_, nullptr));
}

void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > MaxBitmapPixels)
        throw EInvalidGraphic(L"Bitmap image is not valid");
    FreeCanvas();
    bitmap_.Reset();
    bits_ = nullptr;
    width_ = width;
    height_ = height;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader = DibHeader(width, height);
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap_) throw EInvalidGraphic(L"Out of system resources");
        bits_ = static_cast<uint32_t*>(bits);
    }
    Changed();
}

uint32_t* TBitmap::ScanLine(int y) const { return bits_ + static_cast<size_t>(y) * static_cast<size_t>(width_); }

TCanvas& TBitmap::Canvas() {
    if (!canvas_) {
        canvasDc_ = CreateCompatibleDC(nullptr);
        canvasOld_ = SelectObject(canvasDc_, bitmap_.Get());
        canvas_ = std::make_unique<TCanvas>(canvasDc_);
    }
    GdiFlush();
    return *canvas_;
}

void TBitmap::SetTransparent(bool transparent) {
    if (transparent == transparent_) return;
    transparent_ = transparent;
    Changed();
}

void TBitmap::Draw(TCanvas& canvas, const RECT& r) const { DrawPart(canvas, r, {0, 0, width_, height_}); }

void TBitmap::DrawPart(TCanvas& canvas, const RECT& r, const RECT& s, DWORD rop) const {
    if (!bitmap_) return;
    if (transparent_) {
        uint32_t key = ScanLine(height_ - 1)[0];  // 0xAARRGGBB
        return DrawKeyed(canvas, r, s, RGB((key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF));
    }
    GdiFlush();
    // A bitmap is selected into one context at a time: draw from the canvas's
    // own context when it has one.
    TMemoryDC temporary;
    HDC source = canvasDc_ ? canvasDc_ : temporary.Get();
    TSelectObject select(temporary.Get(), canvasDc_ ? nullptr : bitmap_.Get());
    int w = r.right - r.left, h = r.bottom - r.top, sw = s.right - s.left, sh = s.bottom - s.top;
    SetStretchBltMode(canvas.Handle(), COLORONCOLOR);
    StretchBlt(canvas.Handle(), r.left, r.top, w, h, source, s.left, s.top, sw, sh, rop);
}

void TBitmap::DrawKeyed(TCanvas& canvas, const RECT& r, const RECT& s, COLORREF key) const {
    if (!bitmap_) return;
    GdiFlush();
    TMemoryDC temporary;
    HDC source = canvasDc_ ? canvasDc_ : temporary.Get();
    TSelectObject select(temporary.Get(), canvasDc_ ? nullptr : bitmap_.Get());
    TransparentBlt(canvas.Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, source, s.left, s.top,
                   s.right - s.left, s.bottom - s.top, key);
}

void TBitmap::LoadFromBytes(std::span<const uint8_t> data) {
    auto file = ReadStruct<BITMAPFILEHEADER>(data, 0);
    if (file.bfType != 0x4D42 || file.bfOffBits > data.size() || file.bfOffBits < sizeof file)
        throw EInvalidGraphic(L"Bitmap image is not valid");
    LoadFromDib(data.subspan(sizeof file), file.bfOffBits - sizeof file);
}

void TBitmap::LoadFromDib(std::span<const uint8_t> dib, size_t bitsOffset) {
    auto header = ReadStruct<BITMAPINFOHEADER>(dib, 0);
    if (bitsOffset > dib.size()) throw EInvalidGraphic(L"Bitmap image is not valid");
    CheckDibHeader(header, dib.size() - bitsOffset);
    // The colour table and masks sit between the header and the bits.
    std::vector<uint8_t> info(dib.begin(), dib.begin() + static_cast<ptrdiff_t>(bitsOffset));
    info.resize(std::max(info.size(), sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
    int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    SetSize(header.biWidth, height);
    int lines = SetDIBitsToDevice(Canvas().Handle(), 0, 0, header.biWidth, height, 0, 0, 0, height,
                                  dib.data() + bitsOffset, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (lines == 0) throw EInvalidGraphic(L"Bitmap image is not valid");
    GdiFlush();
    Changed();
}

bool LoadBitmapResource(TBitmap& bitmap, const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(2));  // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return false;
    auto dib = std::span(static_cast<const uint8_t*>(data), SizeofResource(module, found));
    auto header = ReadStruct<BITMAPINFOHEADER>(dib, 0);
    // The colour table (or the three masks of a bit-fields bitmap) lies
    // between the header and the bits.
    size_t colours = header.biClrUsed ? header.biClrUsed : header.biBitCount <= 8 ? size_t{1} << header.biBitCount : 0;
    size_t masks = header.biCompression == BI_BITFIELDS && header.biSize == sizeof header ? 3 : 0;
    bitmap.LoadFromDib(dib, header.biSize + (colours + masks) * sizeof(RGBQUAD));
    return true;
}

std::string TBitmap::SaveToBytes() const {
    GdiFlush();
    size_t bitsSize = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
    BITMAPFILEHEADER file{0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    file.bfSize = static_cast<DWORD>(file.bfOffBits + bitsSize);
    BITMAPINFOHEADER header = DibHeader(width_, height_);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    if (bits_) bytes.append(reinterpret_cast<const char*>(bits_), bitsSize);
    return bytes;
}

void TBitmap::ReadData(std::span<const uint8_t> data) {
    auto size = ReadStruct<uint32_t>(data, 0);
    if (size > data.size() - 4) throw EInvalidGraphic(L"Bitmap image is not valid");
    LoadFromBytes(data.subspan(4, size));
}

void TBitmap::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TBitmap*>(&source);
    if (!other) return TPersistent::Assign(source);
    SetSize(other->width_, other->height_);
    GdiFlush();
    if (bits_) std::memcpy(bits_, other->bits_, static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    transparent_ = other->transparent_;
    Changed();
}

}  // namespace kf
