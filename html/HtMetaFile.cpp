#include "html/HtMetaFile.h"

#include <cstring>

#include "html/ImageLoader.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
// The background a mask is made on: a colour drawings are unlikely to use.
constexpr uint32_t kMaskBackground = 0x02FD01;

#pragma pack(push, 2)
struct TPlaceableHeader {
    uint32_t Key;
    uint16_t Handle;
    int16_t Left, Top, Right, Bottom;
    uint16_t Inch;
    uint32_t Reserved;
    uint16_t Checksum;
};
#pragma pack(pop)
static_assert(sizeof(TPlaceableHeader) == kPlaceableHeaderSize);

int ScreenPixelsPerInchAcross() { return GetDeviceCaps(TScreenDC().Get(), LOGPIXELSX); }

[[noreturn]] void Refuse() { throw EInvalidGraphic(L"Metafile is not valid"); }

bool IsEnhanced(std::span<const uint8_t> data) {
    ENHMETAHEADER header;
    if (data.size() < sizeof header) return false;
    std::memcpy(&header, data.data(), sizeof header);
    return header.iType == EMR_HEADER && header.dSignature == ENHMETA_SIGNATURE && header.nSize <= data.size();
}

}  // namespace

const TClassInfo& ThtMetaFile::StaticClassInfo() {
    static const TClassInfo info{L"ThtMetaFile", &TGraphic::StaticClassInfo()};
    return info;
}

ThtMetaFile::~ThtMetaFile() {
    if (handle_) DeleteEnhMetaFile(handle_);
}

void ThtMetaFile::LoadFromBytes(std::span<const uint8_t> data) {
    const int dpi = ScreenPixelsPerInchAcross();
    if (IsEnhanced(data)) {
        HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data());
        if (!handle) Refuse();
        ENHMETAHEADER header{};
        GetEnhMetaFileHeader(handle, sizeof header, &header);
        const RECTL& frame = header.rclFrame;  // hundredths of a millimetre
        return SetHandle(handle, MulDiv(frame.right - frame.left, dpi, 2540), MulDiv(frame.bottom - frame.top, dpi, 2540));
    }
    TPlaceableHeader header;
    if (data.size() <= sizeof header) Refuse();
    std::memcpy(&header, data.data(), sizeof header);
    if (header.Key != kPlaceableKey || header.Inch == 0) Refuse();
    const int width = header.Right - header.Left, height = header.Bottom - header.Top;
    // The picture's extent in hundredths of a millimetre.
    const METAFILEPICT picture{MM_ANISOTROPIC, MulDiv(width, 2540, header.Inch), MulDiv(height, 2540, header.Inch), nullptr};
    HENHMETAFILE handle = SetWinMetaFileBits(static_cast<UINT>(data.size() - sizeof header), data.data() + sizeof header,
                                             nullptr, &picture);
    if (!handle) Refuse();
    SetHandle(handle, MulDiv(width, dpi, header.Inch), MulDiv(height, dpi, header.Inch));
}

void ThtMetaFile::SetHandle(HENHMETAFILE handle, int width, int height) {
    if (handle_) DeleteEnhMetaFile(handle_);
    handle_ = handle;
    width_ = width;
    height_ = height;
    maskedBitmap_.reset();
    metafileMask_.reset();
    whiteBitmap_.reset();
    Changed();
}

std::string ThtMetaFile::SaveToBytes() const {
    if (!handle_) return {};
    std::string bytes(GetEnhMetaFileBits(handle_, 0, nullptr), '\0');
    GetEnhMetaFileBits(handle_, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    return bytes;
}

void ThtMetaFile::Draw(TCanvas& canvas, const RECT& rect) const {
    if (handle_) PlayEnhMetaFile(canvas.Handle(), handle_, &rect);
}

std::unique_ptr<TBitmap> ThtMetaFile::DrawnOn(uint32_t rgb) const {
    if (!handle_ || Empty()) return nullptr;
    auto bitmap = std::make_unique<TBitmap>(width_, height_);
    GdiFlush();
    for (int y = 0; y < height_; ++y) std::fill_n(bitmap->ScanLine(y), width_, rgb);
    Draw(bitmap->Canvas(), {0, 0, width_, height_});
    GdiFlush();
    return bitmap;
}

void ThtMetaFile::MakeMaskedPair() {
    if (maskedBitmap_) return;
    try {
        std::unique_ptr<TBitmap> onMaskColor = DrawnOn(kMaskBackground);
        if (!onMaskColor) return;
        metafileMask_ = MakeTransparentMask(*onMaskColor, true, kMaskBackground);
        maskedBitmap_ = DrawnOn(0);
    } catch (const EInvalidGraphic&) {
        maskedBitmap_.reset();  // too large for a bitmap: the caller goes without
    }
}

const TBitmap* ThtMetaFile::MaskedBitmap() {
    MakeMaskedPair();
    return maskedBitmap_.get();
}

const TBitmap* ThtMetaFile::MetafileMask() {
    MakeMaskedPair();
    return maskedBitmap_ ? metafileMask_.get() : nullptr;
}

const TBitmap* ThtMetaFile::WhiteBitmap() {
    if (!whiteBitmap_) {
        try {
            whiteBitmap_ = DrawnOn(0xFFFFFF);
        } catch (const EInvalidGraphic&) {
            // Too large for a bitmap: the caller goes without one.
        }
    }
    return whiteBitmap_.get();
}

}  // namespace kf
