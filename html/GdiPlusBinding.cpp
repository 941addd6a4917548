#include "html/GdiPlusBinding.h"

#include <array>
#include <string>

#include "engine/platform/SystemLibrary.h"
#include "ui/Bitmap.h"
#include "ui/MemoryStream.h"

namespace kf {

namespace {

using GpStatus = int;
constexpr GpStatus kOk = 0, kGenericError = 1, kNotInitialized = 18;
constexpr int kPixelFormat32bppARGB = 0x26200A;
constexpr int kUnitPixel = 2;
constexpr int kMatrixOrderPrepend = 0;

struct TStartupInput {
    UINT32 Version = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// The entry points, in the order of their names below.
enum TEntry {
    eStartup, eShutdown, eLoadImageFromStream, eDisposeImage, eGetImageWidth, eGetImageHeight,
    eCreateBitmapFromScan0, eCreateFromHDC, eGetImageGraphicsContext, eDeleteGraphics, eDrawImageRectI,
    eDrawImagePointRect, eDrawImageRectRectI, eGraphicsClear, eScaleWorldTransform, kEntryCount
};
constexpr std::array<const char*, kEntryCount> kEntryNames = {
    "GdiplusStartup",         "GdiplusShutdown",       "GdipLoadImageFromStream", "GdipDisposeImage",
    "GdipGetImageWidth",      "GdipGetImageHeight",    "GdipCreateBitmapFromScan0", "GdipCreateFromHDC",
    "GdipGetImageGraphicsContext", "GdipDeleteGraphics", "GdipDrawImageRectI",    "GdipDrawImagePointRect",
    "GdipDrawImageRectRectI", "GdipGraphicsClear",     "GdipScaleWorldTransform"};

const TGdiPlusLoader kSystemLoader = {
    [] { return LoadSystemLibrary(L"gdiplus.dll"); },
    [](HMODULE module, const char* name) { return GetProcAddress(module, name); },
    [](HMODULE module) { FreeLibrary(module); },
};

struct TGdiPlusState {
    int Users = 0;
    bool Active = false;
    HMODULE Module = nullptr;
    ULONG_PTR Token = 0;
    std::array<FARPROC, kEntryCount> Procs{};
    const TGdiPlusLoader* Loader = &kSystemLoader;
};
TGdiPlusState g_gdiPlus;

template <typename Fn>
Fn Entry(TEntry entry) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(g_gdiPlus.Procs[entry]));
}

bool BindAll() {
    for (int i = 0; i < kEntryCount; ++i) {
        g_gdiPlus.Procs[i] = g_gdiPlus.Loader->Lookup(g_gdiPlus.Module, kEntryNames[i]);
        if (!g_gdiPlus.Procs[i]) return false;
    }
    return true;
}

void Load() {
    g_gdiPlus.Module = g_gdiPlus.Loader->Load();
    if (!g_gdiPlus.Module) return;
    if (BindAll()) {
        const TStartupInput input;
        using Fn = GpStatus(WINAPI*)(ULONG_PTR*, const TStartupInput*, void*);
        g_gdiPlus.Active = Entry<Fn>(eStartup)(&g_gdiPlus.Token, &input, nullptr) == kOk;
    }
    if (!g_gdiPlus.Active) {
        g_gdiPlus.Loader->Free(g_gdiPlus.Module);
        g_gdiPlus.Module = nullptr;
        g_gdiPlus.Procs = {};
    }
}

void Check(GpStatus status, const std::wstring& what) {
    if (status != kOk) throw EGDIPlus(what + L" GDI error " + std::to_wstring(status));
}

GpStatus DrawRect(void* graphics, TGdipImage& image, int x, int y, int w, int h) {
    using Fn = GpStatus(WINAPI*)(void*, void*, INT, INT, INT, INT);
    return Entry<Fn>(eDrawImageRectI)(graphics, image.Handle(), x, y, w, h);
}

}  // namespace

void SetGdiPlusLoader(const TGdiPlusLoader* loader) { g_gdiPlus.Loader = loader ? loader : &kSystemLoader; }

void StartGdiPlus() {
    // A missing or failed GDI+ is tried again only once every user stopped.
    if (g_gdiPlus.Users == 0) Load();
    ++g_gdiPlus.Users;
}

void StopGdiPlus() {
    if (g_gdiPlus.Users == 0 || --g_gdiPlus.Users > 0 || !g_gdiPlus.Active) return;
    Entry<void(WINAPI*)(ULONG_PTR)>(eShutdown)(g_gdiPlus.Token);
    g_gdiPlus.Loader->Free(g_gdiPlus.Module);
    g_gdiPlus = {0, false, nullptr, 0, {}, g_gdiPlus.Loader};
}

bool GdiPlusActive() { return g_gdiPlus.Active; }
int GdiPlusUsers() { return g_gdiPlus.Users; }

TGdipImage::TGdipImage(std::span<const uint8_t> data) : TGdipImage(StreamOnCopy(data).Get()) {}

TGdipImage::TGdipImage(IStream* stream) {
    GpStatus status = kNotInitialized;
    if (g_gdiPlus.Active && stream)
        status = Entry<GpStatus(WINAPI*)(IStream*, void**)>(eLoadImageFromStream)(stream, &handle_);
    else if (g_gdiPlus.Active)
        status = kGenericError;
    Check(status, L"Can't load image stream.");
}

TGdipImage::~TGdipImage() {
    if (handle_ && g_gdiPlus.Active) Entry<GpStatus(WINAPI*)(void*)>(eDisposeImage)(handle_);
}

int TGdipImage::Width() {
    UINT value = 0;
    if (!width_ && Entry<GpStatus(WINAPI*)(void*, UINT*)>(eGetImageWidth)(handle_, &value) == kOk)
        width_ = static_cast<int>(value);
    return width_;
}

int TGdipImage::Height() {
    UINT value = 0;
    if (!height_ && Entry<GpStatus(WINAPI*)(void*, UINT*)>(eGetImageHeight)(handle_, &value) == kOk)
        height_ = static_cast<int>(value);
    return height_;
}

std::unique_ptr<TBitmap> TGdipImage::GetBitmap() {
    auto bitmap = std::make_unique<TBitmap>(Width(), Height());
    HDC dc = bitmap->Canvas().Handle();
    PatBlt(dc, 0, 0, Width(), Height(), WHITENESS);
    {
        TGdipGraphics graphics(dc);
        graphics.DrawImage(*this, 0, 0, Width(), Height());
    }
    GdiFlush();
    return bitmap;
}

TGdipBitmap::TGdipBitmap(int width, int height) {
    using Fn = GpStatus(WINAPI*)(INT, INT, INT, INT, BYTE*, void**);
    const GpStatus status = g_gdiPlus.Active
                                ? Entry<Fn>(eCreateBitmapFromScan0)(width, height, 0, kPixelFormat32bppARGB, nullptr,
                                                                    &handle_)
                                : kNotInitialized;
    Check(status, L"Can't create bitmap of size " + std::to_wstring(width) + L" x " + std::to_wstring(height) + L".");
}

TGdipGraphics::TGdipGraphics(HDC dc) {
    const GpStatus status =
        g_gdiPlus.Active ? Entry<GpStatus(WINAPI*)(HDC, void**)>(eCreateFromHDC)(dc, &handle_) : kNotInitialized;
    Check(status, L"Can't Create Graphics.");
}

TGdipGraphics::TGdipGraphics(TGdipImage& image) {
    using Fn = GpStatus(WINAPI*)(void*, void**);
    const GpStatus status =
        g_gdiPlus.Active ? Entry<Fn>(eGetImageGraphicsContext)(image.Handle(), &handle_) : kNotInitialized;
    Check(status, L"Can't Create Graphics.");
}

TGdipGraphics::~TGdipGraphics() {
    if (handle_ && g_gdiPlus.Active) Entry<GpStatus(WINAPI*)(void*)>(eDeleteGraphics)(handle_);
}

bool NeedsEdgeStretch(int imageWidth, int imageHeight, int width, int height) {
    return (imageWidth <= 10 && width > imageWidth) || (imageHeight <= 10 && height > imageHeight);
}

int TGdipGraphics::DrawImage(TGdipImage& image, int x, int y, int width, int height) {
    if (NeedsEdgeStretch(image.Width(), image.Height(), width, height))
        return StretchSmall(image, x, y, width, height);
    return DrawRect(handle_, image, x, y, width, height);
}

// A small image stretched from a copy with its last column and row doubled.
int TGdipGraphics::StretchSmall(TGdipImage& image, int x, int y, int width, int height) {
    const int iw = image.Width(), ih = image.Height();
    try {
        TGdipBitmap edged(iw + 1, ih + 1);
        {
            TGdipGraphics g(edged);
            g.DrawImageAt(image, 0, 0);
            g.DrawImageRectRect(image, iw, 0, 1, ih, iw - 1, 0, 1, ih);
            g.DrawImageRectRect(image, 0, ih, iw, 1, 0, ih - 1, iw, 1);
            g.DrawImageRectRect(image, iw, ih, 1, 1, iw - 1, ih - 1, 1, 1);
        }
        TGdipBitmap stretched(width, height);
        {
            TGdipGraphics g(stretched);
            g.DrawImageRectRect(edged, 0, 0, width, height, 0, 0, iw, ih);
        }
        return DrawRect(handle_, stretched, x, y, width, height);
    } catch (const EGDIPlus&) {
        return kGenericError;
    }
}

int TGdipGraphics::DrawImageAt(TGdipImage& image, int x, int y) {
    return DrawRect(handle_, image, x, y, image.Width(), image.Height());
}

int TGdipGraphics::DrawImagePart(TGdipImage& image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight) {
    using Fn = GpStatus(WINAPI*)(void*, void*, float, float, float, float, float, float, int);
    return Entry<Fn>(eDrawImagePointRect)(handle_, image.Handle(), static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(srcX), static_cast<float>(srcY),
                                          static_cast<float>(srcWidth), static_cast<float>(srcHeight), kUnitPixel);
}

int TGdipGraphics::DrawImageRectRect(TGdipImage& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                                     int sh) {
    using Fn = GpStatus(WINAPI*)(void*, void*, INT, INT, INT, INT, INT, INT, INT, INT, int, void*, void*, void*);
    return Entry<Fn>(eDrawImageRectRectI)(handle_, image.Handle(), dx, dy, dw, dh, sx, sy, sw, sh, kUnitPixel,
                                          nullptr, nullptr, nullptr);
}

int TGdipGraphics::Clear(uint32_t argb) {
    return Entry<GpStatus(WINAPI*)(void*, UINT32)>(eGraphicsClear)(handle_, argb);
}

int TGdipGraphics::ScaleTransform(float sx, float sy) {
    return Entry<GpStatus(WINAPI*)(void*, float, float, int)>(eScaleWorldTransform)(handle_, sx, sy,
                                                                                   kMatrixOrderPrepend);
}

}  // namespace kf
