#include <gtest/gtest.h>

#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/JpegImage.h"

namespace kf {
namespace {

using test::Bytes;

// A 16 x 8 JPEG: the left 8 x 8 block red, the right one blue.
std::string TwoBlockJpeg() {
    return test::MakeJpeg(16, 8, [](int x, int) { return x < 8 ? 0xFF0000u : 0x0000FFu; });
}

bool Near(uint32_t pixel, uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 12)
            return false;
    return true;
}

TEST(JpegImage, DecodesToBitmapPixels) {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(Bytes(TwoBlockJpeg()));
    ASSERT_EQ(jpeg.Width(), 16);
    ASSERT_EQ(jpeg.Height(), 8);
    EXPECT_TRUE(Near(jpeg.Bitmap().ScanLine(3)[2], 0xFF0000)) << std::hex << jpeg.Bitmap().ScanLine(3)[2];
    EXPECT_TRUE(Near(jpeg.Bitmap().ScanLine(3)[13], 0x0000FF)) << std::hex << jpeg.Bitmap().ScanLine(3)[13];
}

TEST(JpegImage, PictureDataCarriesItsSize) {
    std::string file = TwoBlockJpeg();
    uint32_t size = static_cast<uint32_t>(file.size());
    std::string data(reinterpret_cast<const char*>(&size), 4);
    TJPEGImage jpeg;
    jpeg.ReadData(Bytes(data + file));
    EXPECT_EQ(jpeg.Width(), 16);
    EXPECT_EQ(jpeg.SaveToBytes(), file);
    EXPECT_THROW(jpeg.ReadData(Bytes(data + file.substr(0, 10))), EInvalidGraphic);
}

TEST(JpegImage, DamagedFilesAreRefused) {
    std::string file = TwoBlockJpeg();
    std::string garbage = file;
    for (size_t i = 2; i < 40; ++i) garbage[i] = '\x5A';
    for (const std::string& bad : {std::string(), std::string("not a jpeg"), file.substr(0, file.size() / 2),
                                   file.substr(0, 20), garbage}) {
        TJPEGImage jpeg;
        EXPECT_THROW(jpeg.LoadFromBytes(Bytes(bad)), EInvalidGraphic) << bad.size();
        EXPECT_EQ(jpeg.Width(), 0);
    }
}

}  // namespace
}  // namespace kf
