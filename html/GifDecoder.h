#pragma once
// GIF's variable-length LZW: the concatenated data sub-blocks of one image
// decoded into its colour-index buffer, rows placed in interlace order when
// the image is interlaced.
#include <span>

#include "html/GifFile.h"

namespace kf {

// Image.Pixels must hold Width x Height zeroed bytes; bytes beyond it are
// dropped. Raises EGifError for a bad code size or a malformed code stream.
void DecodeGifImage(TGifImageDescriptor& image, std::span<const uint8_t> data);

}  // namespace kf
