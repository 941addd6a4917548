#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

#include "tests/ui/StreamHelpers.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/PngImage.h"

namespace kf {
namespace {

using test::Bytes;

// The formulas of tools/mkpng.py.
int Red(int x, int) { return x * 50; }
int Green(int, int y) { return y * 60; }
int Blue(int x, int y) { return (x + y) * 25; }
int Grey4(int x, int y) { return (x * 5 + y) % 16; }
int Index(int x, int y) { return (x + 2 * y) % 4; }
const TPngRgb Palette[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

std::wstring Fixture(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }

std::string FixtureBytes(const wchar_t* name) { return ReadPictureFile(Fixture(name)); }

struct PngCase {
    const wchar_t* File;
    TPngColorType Type;
    TPngTransparency Mode;
    std::function<TPngRgb(int, int)> Color;
    std::function<int(int, int)> Alpha;
};

uint8_t U8(int v) { return static_cast<uint8_t>(v); }

const PngCase Cases[] = {
    {L"palette.png", pctPalette, TPngTransparency::Bit, [](int x, int y) { return Palette[Index(x, y)]; },
     [](int x, int y) { return Index(x, y) == 1 ? 0 : 255; }},
    {L"grey.png", pctGrey, TPngTransparency::Bit,
     [](int x, int y) { return TPngRgb{U8(Grey4(x, y) * 17), U8(Grey4(x, y) * 17), U8(Grey4(x, y) * 17)}; },
     [](int x, int y) { return Grey4(x, y) == 5 ? 0 : 255; }},
    {L"alpha.png", pctRgbAlpha, TPngTransparency::Partial,
     [](int x, int y) { return TPngRgb{U8(Red(x, y)), U8(Green(x, y)), U8(Blue(x, y))}; },
     [](int x, int) { return 255 - x * 60; }},
    {L"interlaced.png", pctRgb, TPngTransparency::None,
     [](int x, int y) { return TPngRgb{U8(Red(x, y)), U8(Green(x, y)), U8(Blue(x, y))}; },
     [](int, int) { return 255; }},
};

void ExpectPixels(const TPngImage& png, const PngCase& c) {
    ASSERT_EQ(png.Width(), 5);
    ASSERT_EQ(png.Height(), 5);
    EXPECT_EQ(png.ColorType(), c.Type);
    EXPECT_EQ(png.TransparencyMode(), c.Mode);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(png.PixelColor(x, y), c.Color(x, y)) << x << "," << y;
            EXPECT_EQ(png.PixelAlpha(x, y), c.Alpha(x, y)) << x << "," << y;
        }
}

TEST(PngImage, DecodesEveryColourTypeAndInterlace) {
    for (const PngCase& c : Cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.File, c.File + wcslen(c.File)));
        TPngImage png;
        png.LoadFromFile(Fixture(c.File));
        ExpectPixels(png, c);
    }
}

TEST(PngImage, EncodedImageDecodesToTheSamePixels) {
    for (const PngCase& c : Cases) {
        TPngImage png, copy;
        png.LoadFromFile(Fixture(c.File));
        copy.LoadFromBytes(Bytes(png.SaveToBytes()));
        ExpectPixels(copy, c);
    }
}

TEST(PngImage, DamagedFilesAreRefused) {
    const std::string good = FixtureBytes(L"alpha.png");
    // Every truncation, and a flipped bit in every byte, is refused or read
    // whole; none crashes or reads past the data.
    for (size_t n = 0; n < good.size(); ++n) {
        TPngImage png;
        EXPECT_THROW(png.LoadFromBytes(Bytes(good.substr(0, n))), EInvalidGraphic) << n;
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x10);
        TPngImage png;
        EXPECT_THROW(png.LoadFromBytes(Bytes(bad)), EInvalidGraphic) << i;
    }
}

// The file with another width and height in its header, CRC made good.
std::string WithSize(std::string file, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17));
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return file;
}

TEST(PngImage, SoundChunksWithBadContentAreRefused) {
    TPngData tiny;
    tiny.Width = tiny.Height = 2;
    tiny.ColorType = pctPalette;
    tiny.Palette = {{1, 2, 3}};
    tiny.Pixels = {0, 0, 0, 5};  // index 5 is beyond the palette
    std::string file = EncodePng(tiny);
    TPngImage png;
    EXPECT_THROW(png.LoadFromBytes(Bytes(file)), EInvalidGraphic);
    // Sizes the image data does not fill, up to sizes no image may have.
    for (uint32_t size : {3u, 4096u, 1u << 20}) {
        EXPECT_THROW(png.LoadFromBytes(Bytes(WithSize(file, size, size))), EInvalidGraphic) << size;
    }
}

TEST(PngImage, DrawsWithItsAlphaOverTheCanvas) {
    TPngImage png;
    png.LoadFromFile(Fixture(L"alpha.png"));
    TBitmap target(5, 5);
    target.Canvas().Brush().Color = clWhite;
    target.Canvas().FillRect({0, 0, 5, 5});
    target.Canvas().Draw(0, 0, png);
    GdiFlush();
    // Column 0 is opaque, column 4 has alpha 15: nearly the white below.
    uint32_t opaque = target.ScanLine(1)[0], faint = target.ScanLine(1)[4];
    EXPECT_EQ(opaque & 0xFFFFFF, static_cast<uint32_t>((Red(0, 1) << 16) | (Green(0, 1) << 8) | Blue(0, 1)));
    EXPECT_GT(faint & 0xFF, 0xE0u);
    EXPECT_GT((faint >> 16) & 0xFF, 0xE0u);
}

}  // namespace
}  // namespace kf
