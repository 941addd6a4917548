#pragma once
// State images of the PNG-based controls without extra artwork: a PNG drawn
// unchanged, half transparent, in grey, or darkened or lightened, always on
// a copy so that the control's own image stays as it is. Also the picture
// format "TPNGObject", under which form files store PNG pictures.
#include <cstdint>

#include "ui/Canvas.h"
#include "ui/PngImage.h"

namespace kf {

// Draw options: bit 0 half transparent, bit 1 grey.
enum TPngOption : uint32_t { pngBlendOnDisabled = 1, pngGrayscaleOnDisabled = 2 };
using TPngOptions = uint32_t;

// The PNG picture class that form files name "TPNGObject".
class TPNGObject : public TPngImage {
    KF_CLASS_INFO
};

// Registers "TPNGObject" as a picture format (no extension); safe to repeat.
void RegisterPngObjectFormat();

void DrawPngImage(const TPngImage& image, TCanvas& canvas, const RECT& rect, TPngOptions options);
void DrawPngDarkened(const TPngImage& image, TCanvas& canvas, const RECT& rect, uint8_t amount);
void DrawPngLightened(const TPngImage& image, TCanvas& canvas, const RECT& rect, uint8_t amount);

// Scales every pixel's opacity to Amount / 256 (grey and palette images
// become colour images with alpha); a one-colour transparency stays fully
// transparent.
void BlendPngAlpha(TPngImage& image, uint8_t amount);
// Moves colours toward their grey by Amount (255: all grey); grey images
// are left as they are.
void GrayPngColours(TPngImage& image, uint8_t amount);
void ShiftPngLuminance(TPngImage& image, bool lighten, uint8_t amount);

}  // namespace kf
