#pragma once
// Putting the viewer's pictures on a screen or a printer: bitmaps through
// a mask, stretched through their device-independent bits, bands of masked
// bitmaps clipped to their opaque pixels for printers, tiles, and GDI+
// images. An image without pixels (0 x 0, the error placeholder's case)
// draws nothing, and a picture that cannot be drawn is simply missing.
#include <windows.h>

#include <memory>

#include "ui/Colors.h"

namespace kf {

class TBitmap;
class TGdipImage;
class TGraphic;

// Mask: white where the image is transparent. Nothing on a monochrome device.
void DrawTransparentBitmap(HDC dc, const TBitmap& bitmap, const TBitmap& mask, int x, int y, int width,
                           int height);
// The pixels that are not Color, as a region through Transform (none: as
// they are); null when every pixel is Color.
HRGN BitmapToRegion(const TBitmap& bitmap, const XFORM* transform, TColor color);
// Stretched into the rectangle with the viewer palette, as printers take it.
void DrawBitmapDIB(HDC dc, int x, int y, int width, int height, const TBitmap& bitmap);
// Rows SourceY .. SourceY + SourceHeight - 1 of a masked image into the
// rectangle, drawn only where the mask is opaque (a printer knows no ROP
// masks).
void DrawMaskedBitmapClipped(HDC dc, int x, int y, int width, int height, const TBitmap& image,
                             const TBitmap& mask, int sourceY, int sourceHeight);
// Tiles of Image (through Mask when given) from (StartX, StartY) in steps
// of its size while X < EndX and Y < EndY.
void TileBitmap(HDC dc, const TBitmap& image, const TBitmap* mask, int startX, int startY, int endX, int endY);
// Tiles of any picture as TileBitmap places them; a picture one pixel wide
// or high is widened first (EnlargeTile), so that it never takes a draw per
// pixel, and a picture without pixels draws nothing.
void TileGraphic(HDC dc, const TGraphic& picture, const TBitmap* mask, int startX, int startY, int endX, int endY);

// GDI+ images, drawn through a graphics object on the context; failures
// are swallowed. The scaled forms scale the world transform first, for
// printing.
void DrawGdipImageAt(HDC dc, TGdipImage& image, int x, int y);
void DrawGdipImageRect(HDC dc, TGdipImage& image, int x, int y, int width, int height);
void DrawGdipImagePart(HDC dc, TGdipImage& image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight);
void DrawGdipImageScaled(HDC dc, TGdipImage& image, int x, int y, int width, int height, double sx, double sy);
void DrawGdipImageScaledAt(HDC dc, TGdipImage& image, int x, int y, double sx, double sy);
// The image on a bitmap of its own size filled with Color, stretched into
// the rectangle. Raises EGDIPlus when GDI+ fails.
void DrawGdipImageOnColor(HDC dc, TGdipImage& image, int x, int y, int width, int height, TColor color);
// A tile of a GDI+ image: its bitmap on white, enlarged as EnlargeTile does.
std::unique_ptr<TBitmap> EnlargeTile(TGdipImage& image, int width, int height);

}  // namespace kf
