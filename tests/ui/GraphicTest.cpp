#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>

#include "engine/core/Text.h"
#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/Icon.h"
#include "ui/JpegImage.h"
#include "ui/PngImage.h"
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

// A small file of each format with another size written into its header.
std::string BigEndianSized(std::string file, size_t at, uint32_t width, uint32_t height, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file[at + i] = static_cast<char>(width >> (8 * (bytes - 1 - i)));
        file[at + bytes + i] = static_cast<char>(height >> (8 * (bytes - 1 - i)));
    }
    return file;
}

std::string PngSized(uint32_t width, uint32_t height) {
    std::string file = BigEndianSized(test::MakePng(2, 2, &Checks, [](int, int) { return 255; }), 16, width, height, 4);
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17));
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return file;
}

std::string JpegSized(uint32_t width, uint32_t height) {
    std::string file = test::MakeJpeg(2, 2, &Checks);
    const size_t frame = file.find("\xFF\xC0");  // the baseline frame: length, precision, height, width
    std::string sized = BigEndianSized(file, frame + 5, height, width, 2);
    return sized;
}

std::string BitmapSized(uint32_t width, uint32_t height) {
    std::string file = test::MakeBitmapFile(2, 2, &Checks);
    for (int i = 0; i < 4; ++i) {
        file[18 + i] = static_cast<char>(width >> (8 * i));
        file[22 + i] = static_cast<char>(height >> (8 * i));
    }
    return file;
}

// A picture larger than the limit is refused from its header, before
// anything is decoded, and says why; one at the limit is not refused for
// its size (its data, made for two by two, is then found short or read
// as far as it goes).
TEST(Picture, PicturesTooLargeAreRefusedFromTheirHeader) {
    const struct {
        const char* Format;
        std::function<std::unique_ptr<TGraphic>()> Make;
        std::function<std::string(uint32_t, uint32_t)> Sized;
    } cases[] = {
        {"PNG", [] { return std::make_unique<TPngImage>(); }, PngSized},
        {"JPEG", [] { return std::make_unique<TJPEGImage>(); }, JpegSized},
        {"Bitmap", [] { return std::make_unique<TBitmap>(); }, BitmapSized},
    };
    const std::string tooLarge = " image is too large: 8000 x 8000 pixels";
    for (const auto& c : cases) {
        for (auto [width, height, refused] : {std::tuple{8000u, 8000u, true}, std::tuple{4096u, 4096u, false},
                                              std::tuple{60000u, 300u, true}}) {
            std::unique_ptr<TGraphic> picture = c.Make();
            std::wstring error;
            try {
                picture->LoadFromBytes(Bytes(c.Sized(width, height)));
            } catch (const EInvalidGraphic& e) {
                error = e.Message();
            }
            const bool saysTooLarge = error.find(L" image is too large: ") != std::wstring::npos;
            EXPECT_EQ(saysTooLarge, refused) << c.Format << " " << width << ": " << WideToUtf8(error);
            if (width == 8000) {
                EXPECT_EQ(error.rfind(Utf8ToWide(c.Format + tooLarge), 0), 0u) << c.Format;
            }
        }
    }
}

// The pictures read while a budget is open share its total: the one that
// would take them past it is refused from its header and not counted;
// once the budget closes, pictures count against nothing.
TEST(Picture, PicturesReadUnderABudgetShareItsTotal) {
    const std::string png = test::MakePng(8, 8, &Checks, [](int, int) { return uint8_t{255}; });
    TPngImage picture;
    {
        TPictureBudget budget(150);
        picture.LoadFromBytes(Bytes(png));
        picture.LoadFromBytes(Bytes(png));
        EXPECT_EQ(budget.Used(), 128u);
        try {
            picture.LoadFromBytes(Bytes(png));
            ADD_FAILURE() << "a third picture of 64 pixels within 150";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), L"PNG image of 8 x 8 pixels is left out: with it the pictures read together "
                                   L"would have more than 150 pixels");
        }
        EXPECT_EQ(budget.Used(), 128u);
    }
    EXPECT_NO_THROW(picture.LoadFromBytes(Bytes(png)));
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
