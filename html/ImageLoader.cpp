#include "html/ImageLoader.h"

#include <cstring>

#include "engine/core/Base64.h"
#include "html/AnimatedGif.h"
#include "html/ColourReduction.h"
#include "html/HtMetaFile.h"
#include "html/HtmlGlobals.h"
#include "html/LocalFiles.h"
#include "ui/JpegImage.h"
#include "ui/PngImage.h"

namespace kf {

namespace {

// On a screen of 8 bits or fewer a bitmap is drawn in the viewer palette
// (dithered) rather than left to the display's own colour matching.
std::unique_ptr<TBitmap> PrepareBitmapForDisplay(std::unique_ptr<TBitmap> bitmap) {
    if (ScreenColorBits() > 8 || bitmap->Empty()) return bitmap;
    return ConvertToPaletteBitmap(*bitmap);
}

std::unique_ptr<TBitmap> LoadBmp(std::span<const uint8_t> data, TTransparency transparency,
                                 std::unique_ptr<TBitmap>& mask) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromBytes(data);
    bitmap = PrepareBitmapForDisplay(std::move(bitmap));
    if (transparency == TTransparency::LowerLeft) mask = MakeTransparentMask(*bitmap);
    return bitmap;
}

// An animation stays a GIF image; a single frame becomes a bitmap with the
// GIF's own mask.
std::unique_ptr<TGraphic> LoadGif(std::span<const uint8_t> data, TTransparency& transparency,
                                  std::unique_ptr<TBitmap>& mask) {
    std::unique_ptr<TGIFImage> gif = LoadGifImage(data);
    if (gif->Animated()) return gif;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(gif->GetFirstFrameBitmap());
    if (gif->IsTransparent()) {
        mask = std::make_unique<TBitmap>();
        mask->Assign(*gif->GetFirstFrameMask());
        transparency = TTransparency::Own;
    } else if (transparency == TTransparency::LowerLeft) {
        mask = MakeTransparentMask(*bitmap);
    }
    return bitmap;
}

std::unique_ptr<TBitmap> LoadJpeg(std::span<const uint8_t> data) {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(data);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(jpeg.Bitmap());
    return PrepareBitmapForDisplay(std::move(bitmap));
}

// Whatever is not one of the four formats may be a metafile; what is none
// loads nothing.
std::unique_ptr<TGraphic> LoadMetafile(std::span<const uint8_t> data) {
    auto metafile = std::make_unique<ThtMetaFile>();
    try {
        metafile->LoadFromBytes(data);
    } catch (const EInvalidGraphic&) {
        return nullptr;
    }
    return metafile;
}

}  // namespace

TImageFormat DetectImageFormat(std::span<const uint8_t> data) {
    if (data.size() < 4) return TImageFormat::Other;
    if (std::memcmp(data.data(), "GIF8", 4) == 0) return TImageFormat::Gif;
    if (std::memcmp(data.data(), "\x89PNG", 4) == 0) return TImageFormat::Png;
    if (data[0] == 'B' && data[1] == 'M') return TImageFormat::Bmp;
    if (data[0] == 0xFF && data[1] == 0xD8) return TImageFormat::Jpeg;
    return TImageFormat::Other;
}

std::unique_ptr<TGraphic> LoadImageFromBytes(std::span<const uint8_t> data, TTransparency& transparency,
                                             std::unique_ptr<TBitmap>& mask) {
    mask.reset();
    if (data.size() < 4) return nullptr;
    switch (DetectImageFormat(data)) {
    case TImageFormat::Bmp: return LoadBmp(data, transparency, mask);
    case TImageFormat::Gif: return LoadGif(data, transparency, mask);
    case TImageFormat::Png: {
        auto png = std::make_unique<TPngImage>();
        png->LoadFromBytes(data);
        transparency = TTransparency::None;  // the PNG draws with its own alpha
        return png;
    }
    case TImageFormat::Jpeg: transparency = TTransparency::None; return LoadJpeg(data);
    case TImageFormat::Other: break;
    }
    transparency = TTransparency::None;
    return LoadMetafile(data);
}

std::unique_ptr<TGraphic> LoadImageFromFile(const std::wstring& path, TTransparency& transparency,
                                            std::unique_ptr<TBitmap>& mask) {
    mask.reset();
    std::string bytes;
    if (ReadLocalFile(path, bytes, MaxPictureFileSize) != TLocalRead::Read) return nullptr;
    return LoadImageFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, transparency, mask);
}

void Base64DecodeStream(std::string_view input, std::string& output) { output += Base64DecodeBytes(input); }

std::unique_ptr<TBitmap> MakeTransparentMask(const TBitmap& bitmap, bool colorGiven, uint32_t rgb) {
    if (bitmap.Empty()) return nullptr;
    GdiFlush();
    const uint32_t key = (colorGiven ? rgb : bitmap.ScanLine(bitmap.Height() - 1)[0]) & 0xFFFFFF;
    auto mask = std::make_unique<TBitmap>(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* source = bitmap.ScanLine(y);
        uint32_t* target = mask->ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) target[x] = (source[x] & 0xFFFFFF) == key ? 0xFFFFFF : 0;
    }
    return mask;
}

}  // namespace kf
