#include "ui/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t before it.
#include <jerror.h>
#include <jpeglib.h>

namespace kf {

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    uint64_t Width = 0, Height = 0;  // the header's size
};

// libjpeg is C: its errors come back through longjmp, never as exceptions
// thrown across its frames.
void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    info->err->format_message(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// A file that ends early is refused, not shown half grey.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnJpegError(info);
}

// Decodes into RGB rows; no C++ object with a destructor lives in this frame
// across the longjmp. Returns false with Error's message on failure.
bool DecodeJpeg(std::span<const uint8_t> data, TBitmap& target, TJpegError& error) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = &OnJpegError;
    error.Manager.emit_message = &OnJpegMessage;
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    error.Width = info.image_width;
    error.Height = info.image_height;
    if (error.Width * error.Height > MaxPicturePixels) {  // refused by the caller, before any decoding
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    target.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    while (info.output_scanline < info.output_height) {
        auto* line = reinterpret_cast<JSAMPLE*>(target.ScanLine(static_cast<int>(info.output_scanline)));
        jpeg_read_scanlines(&info, &line, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

const TClassInfo& TJPEGImage::StaticClassInfo() {
    static const TClassInfo info{L"TJPEGImage", &TGraphic::StaticClassInfo()};
    return info;
}

void TJPEGImage::LoadFromBytes(std::span<const uint8_t> data) {
    TBitmap decoded;
    TJpegError error{};
    if (data.empty() || !DecodeJpeg(data, decoded, error)) {
        CheckPictureSize(L"JPEG", error.Width, error.Height);
        std::string why = data.empty() ? "empty file" : error.Message;
        throw EInvalidGraphic(L"JPEG image is not valid: " + std::wstring(why.begin(), why.end()));
    }
    bitmap_.Assign(decoded);
    file_.assign(reinterpret_cast<const char*>(data.data()), data.size());
    Changed();
}

void TJPEGImage::ReadData(std::span<const uint8_t> data) {
    uint32_t size = 0;
    if (data.size() < 4) throw EInvalidGraphic(L"JPEG image is not valid: truncated");
    std::memcpy(&size, data.data(), 4);
    if (size > data.size() - 4) throw EInvalidGraphic(L"JPEG image is not valid: truncated");
    LoadFromBytes(data.subspan(4, size));
}

void TJPEGImage::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TJPEGImage*>(&source);
    if (!other) return TPersistent::Assign(source);
    bitmap_.Assign(other->bitmap_);
    file_ = other->file_;
    Changed();
}

}  // namespace kf
