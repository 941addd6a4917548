#include <gtest/gtest.h>

#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/Icon.h"
#include "ui/StdClasses.h"

namespace kf {
namespace {

using test::Bytes;

uint32_t Checks(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0x2060C0u : 0xF0F0F0u; }

TEST(Bitmap, FileDrawsItsPixels) {
    TBitmap source;
    source.LoadFromBytes(Bytes(test::MakeBitmapFile(12, 8, &Checks)));
    TBitmap target(12, 8);
    target.Canvas().Draw(0, 0, source);
    GdiFlush();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(target.ScanLine(y)[x] & 0xFFFFFF, Checks(x, y)) << x << "," << y;
}

TEST(Bitmap, TransparentDrawLeavesTheKeyColourOut) {
    auto keyed = [](int x, int y) { return x == 1 && y == 1 ? 0x00FF00u : 0xFF00FFu; };
    TBitmap source;
    source.LoadFromBytes(Bytes(test::MakeBitmapFile(3, 3, keyed)));
    source.SetTransparent(true);
    TBitmap target(3, 3);
    target.Canvas().Brush().Color = clWhite;
    target.Canvas().FillRect({0, 0, 3, 3});
    target.Canvas().Draw(0, 0, source);
    GdiFlush();
    EXPECT_EQ(target.ScanLine(1)[1] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(target.ScanLine(0)[0] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Bitmap, DamagedFilesAreRefused) {
    std::string good = test::MakeBitmapFile(4, 4, &Checks);
    std::string hugeWidth = good;
    hugeWidth[18] = '\x7F';  // width far beyond the bits present
    for (const std::string& bad : {std::string("BM"), good.substr(0, 40), good.substr(0, good.size() - 1), hugeWidth}) {
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromBytes(Bytes(bad)), EInvalidGraphic) << bad.size();
    }
}

TEST(Picture, DataNamesItsGraphicClass) {
    RegisterStandardClasses();
    std::string png = test::MakePng(4, 2, &Checks, [](int, int) { return uint8_t{255}; });
    const struct {
        std::string Data;
        std::wstring_view Class;
        int Width;
    } cases[] = {
        {test::PictureData("TPngImage", png), L"TPngImage", 4},
        {test::PictureData("TBitmap", test::SizePrefixed(test::MakeBitmapFile(5, 3, &Checks))), L"TBitmap", 5},
        {test::PictureData("TIcon", test::MakePngIcon(png, 4)), L"TIcon", 4},
        {test::PictureData("TJPEGImage", test::SizePrefixed(test::MakeJpeg(8, 8, &Checks))), L"TJPEGImage", 8},
    };
    for (const auto& c : cases) {
        TPicture picture;
        picture.ReadData(Bytes(c.Data));
        ASSERT_NE(picture.Graphic(), nullptr);
        EXPECT_EQ(picture.Graphic()->ClassName(), c.Class);
        EXPECT_EQ(picture.Width(), c.Width);
    }
}

TEST(Picture, UnknownOrCutDataIsRefused) {
    RegisterStandardClasses();
    std::string png = test::MakePng(4, 2, &Checks, [](int, int) { return uint8_t{255}; });
    for (const std::string& bad : {test::PictureData("TGifImage", png), std::string("\x20TPng", 5),
                                   test::PictureData("TPngImage", png.substr(0, 20)),
                                   test::PictureData("TBitmap", std::string("\xFF\xFF\xFF\x7F", 4))}) {
        TPicture picture;
        EXPECT_THROW(picture.ReadData(Bytes(bad)), EInvalidGraphic);
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
}

}  // namespace
}  // namespace kf
