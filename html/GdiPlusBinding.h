#pragma once
// GDI+ bound at run time: "GdiPlus.dll" is loaded and its flat entry points
// are looked up by name. Where the library, its start-up or any one entry
// point is missing, GDI+ stays off and the images that need it are simply
// not made. Starts and stops are counted; the last stop shuts GDI+ down.
#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/EngineError.h"

namespace kf {

class TBitmap;

class EGDIPlus : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// Where the library and its entry points come from; tests give one that
// lacks a library or a name.
struct TGdiPlusLoader {
    HMODULE (*Load)() = nullptr;
    FARPROC (*Lookup)(HMODULE module, const char* name) = nullptr;
    void (*Free)(HMODULE module) = nullptr;
};
// Null: the system's "GdiPlus.dll".
void SetGdiPlusLoader(const TGdiPlusLoader* loader);

void StartGdiPlus();
void StopGdiPlus();
bool GdiPlusActive();
int GdiPlusUsers();

class TGdipImage {
public:
    // Decodes the bytes (any format GDI+ reads); raises EGDIPlus when it
    // cannot, GDI+ being off included.
    explicit TGdipImage(std::span<const uint8_t> data);
    explicit TGdipImage(IStream* stream);
    virtual ~TGdipImage();
    TGdipImage(const TGdipImage&) = delete;
    TGdipImage& operator=(const TGdipImage&) = delete;

    void* Handle() const { return handle_; }
    // Asked of GDI+ while the answer is 0.
    int Width();
    int Height();
    // A new bitmap of the image's size: the image drawn on white.
    std::unique_ptr<TBitmap> GetBitmap();

protected:
    TGdipImage() = default;
    void* handle_ = nullptr;

private:
    int width_ = 0, height_ = 0;
};

// An empty image with alpha, 32 bits a pixel.
class TGdipBitmap : public TGdipImage {
public:
    TGdipBitmap(int width, int height);
};

// Drawing calls return the GDI+ status (0 for success) and raise nothing.
class TGdipGraphics {
public:
    explicit TGdipGraphics(HDC dc);
    explicit TGdipGraphics(TGdipImage& image);
    ~TGdipGraphics();
    TGdipGraphics(const TGdipGraphics&) = delete;
    TGdipGraphics& operator=(const TGdipGraphics&) = delete;

    // Scaled into the rectangle; an image of 10 pixels or fewer that grows
    // goes through an intermediate copy with its last row and column doubled,
    // so that its edges do not fade.
    int DrawImage(TGdipImage& image, int x, int y, int width, int height);
    int DrawImageAt(TGdipImage& image, int x, int y);
    int DrawImagePart(TGdipImage& image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight);
    int DrawImageRectRect(TGdipImage& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);
    int Clear(uint32_t argb);
    int ScaleTransform(float sx, float sy);

private:
    int StretchSmall(TGdipImage& image, int x, int y, int width, int height);
    void* handle_ = nullptr;
};

// Whether DrawImage takes the path through the intermediate copy.
bool NeedsEdgeStretch(int imageWidth, int imageHeight, int width, int height);

}  // namespace kf
