#pragma once
// Images for the viewer: the format found from the first bytes, one loader
// per format (BMP, GIF, PNG, JPEG, and metafiles for the rest), bitmaps
// reduced to the viewer palette on palette displays, the masks of
// transparent images, and the base64 text of data: images.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ui/Bitmap.h"

namespace kf {

enum class TImageFormat { Bmp, Gif, Png, Jpeg, Other };

// How an image is transparent: not at all, by the colour of its lower-left
// pixel (asked for by TRANSP), or by its own means (a transparent GIF, a
// colour the application gave).
enum class TTransparency : uint8_t { None = 0, LowerLeft = 1, Own = 2 };

TImageFormat DetectImageFormat(std::span<const uint8_t> data);

// A bitmap, an animated TGIFImage, a PNG picture or a metafile; null for
// fewer than four bytes and for data that is none of them. A single-frame GIF comes back
// as a bitmap. Mask is set for a transparent GIF (Transparency becomes Own)
// and, when Transparency is LowerLeft, for a bitmap. Raises EInvalidGraphic
// for damaged data.
std::unique_ptr<TGraphic> LoadImageFromBytes(std::span<const uint8_t> data, TTransparency& transparency,
                                             std::unique_ptr<TBitmap>& mask);
// Null when Path is no file on the machine's own drives (ReadLocalFile) or
// cannot be read; otherwise as above.
std::unique_ptr<TGraphic> LoadImageFromFile(const std::wstring& path, TTransparency& transparency,
                                            std::unique_ptr<TBitmap>& mask);

// The bytes of Input's base64 text (RFC 4648) appended to Output; line
// breaks and other characters outside the alphabet are skipped.
void Base64DecodeStream(std::string_view input, std::string& output);

// White where the bitmap has Color (with no colour given, the colour of its
// lower-left pixel), black elsewhere; null for an empty bitmap.
std::unique_ptr<TBitmap> MakeTransparentMask(const TBitmap& bitmap, bool colorGiven = false, uint32_t rgb = 0);

}  // namespace kf
