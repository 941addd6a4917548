#pragma once
// Pictures made in memory for tests: a JPEG written by libjpeg, PNG, icon
// and bitmap files, and their picture data as form files carry it.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <jpeglib.h>

#include "ui/Bitmap.h"
#include "ui/PngImage.h"

namespace kf::test {

using TRgbFunction = std::function<uint32_t(int x, int y)>;  // 0xRRGGBB

inline std::string MakeJpeg(int width, int height, const TRgbFunction& pixel) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = pixel(x, static_cast<int>(info.next_scanline));
            row[x * 3] = static_cast<JSAMPLE>(rgb >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(rgb >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(rgb);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<char*>(out), size);
    std::free(out);
    return file;
}

// A colour image with an alpha channel: Alpha gives each pixel's opacity.
inline std::string MakePng(int width, int height, const TRgbFunction& pixel,
                           const std::function<uint8_t(int, int)>& alpha) {
    TPngImage png;
    png.CreateBlank(pctRgbAlpha, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t rgb = pixel(x, y);
            uint8_t* p = png.Scanline(y) + x * 3;
            p[0] = static_cast<uint8_t>(rgb), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb >> 16);
            png.AlphaScanline(y)[x] = alpha(x, y);
        }
    return png.SaveToBytes();
}

// An icon file with one PNG image.
inline std::string MakePngIcon(const std::string& png, int size) {
    std::string ico("\0\0\1\0\1\0", 6);
    ico += {static_cast<char>(size), static_cast<char>(size), 0, 0, 1, 0, 32, 0};
    uint32_t length = static_cast<uint32_t>(png.size()), offset = 22;
    ico.append(reinterpret_cast<const char*>(&length), 4);
    ico.append(reinterpret_cast<const char*>(&offset), 4);
    return ico + png;
}

inline std::string MakeBitmapFile(int width, int height, const TRgbFunction& pixel) {
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.ScanLine(y)[x] = pixel(x, y);
    return bitmap.SaveToBytes();
}

inline std::string SizePrefixed(const std::string& data) {
    uint32_t size = static_cast<uint32_t>(data.size());
    return std::string(reinterpret_cast<const char*>(&size), 4) + data;
}

// Picture data of a form file: the class name, then the class's data.
inline std::string PictureData(const std::string& className, const std::string& data) {
    return std::string(1, static_cast<char>(className.size())) + className + data;
}

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
    return hex;
}

}  // namespace kf::test
