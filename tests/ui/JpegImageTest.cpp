#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tests/ui/StreamHelpers.h"
#include "ui/JpegImage.h"

namespace kf {
namespace {

using test::Bytes;

// A 16 x 8 JPEG: the left 8 x 8 block red, the right one blue. Written by
// libjpeg itself at full quality, so the decoder reads what an encoder made.
std::string TwoBlockJpeg() {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 16;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPLE row[16 * 3];
    for (int x = 0; x < 16; ++x) {
        row[x * 3] = x < 8 ? 255 : 0;
        row[x * 3 + 1] = 0;
        row[x * 3 + 2] = x < 8 ? 0 : 255;
    }
    while (info.next_scanline < 8) {
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<char*>(out), size);
    std::free(out);
    return file;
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
