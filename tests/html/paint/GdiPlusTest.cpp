// The GDI+ binding: counted starts and stops, a missing library or entry
// point that leaves GDI+ off, and Wine's GDI+ decoding and drawing images.
#include <gtest/gtest.h>

#include <string>

#include "html/GdiPlusBinding.h"
#include "html/HtmlImageDraw.h"
#include "tests/html/paint/Pixels.h"
#include "ui/PngCodec.h"

using namespace kf;
using namespace kf::test;

namespace {

// A library that lacks what the test says; nothing in it is ever called.
struct TFakeLibrary {
    static inline bool Present = true;
    static inline std::string Missing;
    static inline int Loads = 0, Frees = 0;
    static HMODULE Load() {
        ++Loads;
        return Present ? reinterpret_cast<HMODULE>(0x1000) : nullptr;
    }
    static FARPROC Lookup(HMODULE, const char* name) {
        return name == Missing ? nullptr : reinterpret_cast<FARPROC>(0x2000);
    }
    static void Free(HMODULE) { ++Frees; }
};
const TGdiPlusLoader kFakeLoader = {&TFakeLibrary::Load, &TFakeLibrary::Lookup, &TFakeLibrary::Free};

struct TFakeGdiPlus {
    TFakeGdiPlus(bool present, const char* missing) {
        TFakeLibrary::Present = present, TFakeLibrary::Missing = missing;
        TFakeLibrary::Loads = TFakeLibrary::Frees = 0;
        SetGdiPlusLoader(&kFakeLoader);
    }
    ~TFakeGdiPlus() {
        while (GdiPlusUsers() > 0) StopGdiPlus();
        SetGdiPlusLoader(nullptr);
    }
};

TEST(GdiPlus, MissingLibraryIsTriedAgainOnlyAfterTheLastStop) {
    TFakeGdiPlus fake(false, "");
    StartGdiPlus();
    StartGdiPlus();
    StopGdiPlus();
    EXPECT_EQ(GdiPlusUsers(), 1);
    EXPECT_FALSE(GdiPlusActive());
    EXPECT_EQ(TFakeLibrary::Loads, 1);
    StopGdiPlus();
    StopGdiPlus();  // one stop too many changes nothing
    EXPECT_EQ(GdiPlusUsers(), 0);
    StartGdiPlus();
    EXPECT_EQ(TFakeLibrary::Loads, 2);
    try {
        TGdipImage image(std::span<const uint8_t>{});
        ADD_FAILURE() << "an image without GDI+";
    } catch (const EGDIPlus& e) {
        EXPECT_EQ(e.Message(), L"Can't load image stream. GDI error 18");
    }
}

TEST(GdiPlus, AnyMissingEntryPointTurnsGdiPlusOff) {
    for (const char* missing : {"GdiplusStartup", "GdipDrawImageRectI", "GdipScaleWorldTransform"}) {
        TFakeGdiPlus fake(true, missing);
        StartGdiPlus();  // would crash if it called the fake's entry points
        EXPECT_FALSE(GdiPlusActive()) << missing;
        EXPECT_EQ(TFakeLibrary::Frees, 1) << missing;
        StopGdiPlus();
        EXPECT_EQ(TFakeLibrary::Frees, 1) << missing;
    }
}

TEST(GdiPlus, EdgeStretchIsForSmallImagesThatGrow) {
    struct {
        int ImageSize, Size;
        bool Stretch;
    } cases[] = {{10, 20, true}, {11, 22, false}, {5, 5, false}, {5, 4, false}, {1, 2, true}};
    for (const auto& c : cases)
        EXPECT_EQ(NeedsEdgeStretch(c.ImageSize, c.ImageSize, c.Size, c.Size), c.Stretch) << c.ImageSize;
    EXPECT_TRUE(NeedsEdgeStretch(40, 2, 40, 8));
}

// A PNG of Width x 2: the left half opaque red, the right half transparent.
std::string HalfTransparentPng(int width) {
    TPngData png;
    png.Width = width, png.Height = 2, png.ColorType = pctRgbAlpha;
    for (int i = 0; i < width * 2; ++i) {
        const bool opaque = i % width < width / 2;
        png.Pixels.insert(png.Pixels.end(), {0, 0, 255});
        png.Alpha.push_back(opaque ? 255 : 0);
    }
    return EncodePng(png);
}

TEST(GdiPlus, WineDecodesAndDrawsImages) {
    StartGdiPlus();
    StartGdiPlus();  // a second image cache
    StopGdiPlus();
    ASSERT_TRUE(GdiPlusActive());
    const std::string bytes = HalfTransparentPng(12);
    TGdipImage image(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(image.Width(), 12);
    EXPECT_EQ(image.Height(), 2);

    const auto onWhite = image.GetBitmap();  // transparent parts show white
    EXPECT_EQ(PixelAt(*onWhite, 0, 0), clRed);
    EXPECT_EQ(PixelAt(*onWhite, 11, 1), clWhite);

    auto canvas = Filled(40, 40, clLime);
    HDC dc = canvas->Canvas().Handle();
    DrawGdipImageAt(dc, image, 5, 5);
    EXPECT_EQ(PixelAt(*canvas, 5, 5), clRed);
    EXPECT_EQ(PixelAt(*canvas, 15, 6), clLime);
    DrawGdipImageOnColor(dc, image, 0, 20, 24, 4, clWhite);
    EXPECT_EQ(PixelAt(*canvas, 22, 22), clWhite);
    DrawGdipImageRect(dc, image, 0, 30, 24, 8);  // two rows grow: the edge-doubling path
    EXPECT_EQ(PixelAt(*canvas, 0, 37), clRed);    // the bottom-left corner keeps its colour
    const auto tile = EnlargeTile(image, 300, 50);
    EXPECT_EQ(tile->Width(), 12);

    try {  // not an image: refused with GDI+'s status
        const uint8_t junk[] = {1, 2, 3};
        TGdipImage refused(junk);
        ADD_FAILURE() << "junk decoded";
    } catch (const EGDIPlus& e) {
        EXPECT_NE(e.Message().find(L"Can't load image stream. GDI error "), std::wstring::npos);
    }
    StopGdiPlus();
    EXPECT_FALSE(GdiPlusActive());
}

}  // namespace
