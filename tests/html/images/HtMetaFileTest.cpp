// Metafiles as viewer images: loaded by content, drawn into their box, and
// the bitmaps on black, on white and the mask.
#include <gtest/gtest.h>

#include "html/HtMetaFile.h"
#include "html/ImageLoader.h"
#include "tests/html/paint/Pixels.h"
#include "ui/GdiObject.h"

using namespace kf;
using kf::test::PixelRgb;

namespace {

constexpr int kPictureWidth = 40, kPictureHeight = 20;

// Red over the left half of the picture.
void PaintLeftHalf(HDC dc) {
    TGdiObject<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    const RECT left{0, 0, kPictureWidth / 2, kPictureHeight};
    FillRect(dc, &left, red.Get());
}

std::string MakeEnhanced() {
    const int dpi = GetDeviceCaps(TScreenDC().Get(), LOGPIXELSX);
    const RECT frame{0, 0, MulDiv(kPictureWidth, 2540, dpi), MulDiv(kPictureHeight, 2540, dpi)};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    PaintLeftHalf(dc);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    std::string bytes(GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(metafile);
    return bytes;
}

// A Windows metafile behind the placeable header that gives its size at
// 96 units per inch.
std::string MakePlaceable() {
    HDC dc = CreateMetaFileW(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, kPictureWidth, kPictureHeight, nullptr);
    PaintLeftHalf(dc);
    HMETAFILE metafile = CloseMetaFile(dc);
    std::string records(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
    GetMetaFileBitsEx(metafile, static_cast<UINT>(records.size()), records.data());
    DeleteMetaFile(metafile);
    const uint16_t header[11] = {0xCDD7, 0x9AC6, 0, 0, 0, kPictureWidth, kPictureHeight, 96, 0, 0, 0};
    uint16_t words[11];
    std::copy(std::begin(header), std::end(header), words);
    for (int i = 0; i < 10; ++i) words[10] ^= words[i];
    return std::string(reinterpret_cast<const char*>(words), sizeof words) + records;
}

TEST(HtMetaFile, LoadsAndDrawsByContent) {
    const int dpi = GetDeviceCaps(TScreenDC().Get(), LOGPIXELSX);
    for (const auto& [name, bytes] : {std::pair{"enhanced", MakeEnhanced()}, std::pair{"placeable", MakePlaceable()}}) {
        SCOPED_TRACE(name);
        TTransparency transparency = TTransparency::LowerLeft;
        std::unique_ptr<TBitmap> mask;
        std::unique_ptr<TGraphic> image =
            LoadImageFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, transparency, mask);
        auto* metafile = dynamic_cast<ThtMetaFile*>(image.get());
        ASSERT_TRUE(metafile);
        EXPECT_EQ(transparency, TTransparency::None);
        EXPECT_FALSE(mask);
        EXPECT_NEAR(metafile->Width(), MulDiv(kPictureWidth, dpi, 96), 1);
        EXPECT_NEAR(metafile->Height(), MulDiv(kPictureHeight, dpi, 96), 1);

        const int w = metafile->Width(), h = metafile->Height();
        ASSERT_TRUE(metafile->MaskedBitmap());
        EXPECT_EQ(PixelRgb(*metafile->MaskedBitmap(), 2, h / 2), 0xFF0000u);
        EXPECT_EQ(PixelRgb(*metafile->MaskedBitmap(), w - 3, h / 2), 0u);
        ASSERT_TRUE(metafile->MetafileMask());
        EXPECT_EQ(PixelRgb(*metafile->MetafileMask(), 2, h / 2), 0u);
        EXPECT_EQ(PixelRgb(*metafile->MetafileMask(), w - 3, h / 2), 0xFFFFFFu);
        ASSERT_TRUE(metafile->WhiteBitmap());
        EXPECT_EQ(PixelRgb(*metafile->WhiteBitmap(), w - 3, h / 2), 0xFFFFFFu);

        TBitmap target(2 * w, 2 * h);
        metafile->Draw(target.Canvas(), {0, 0, 2 * w, 2 * h});
        EXPECT_EQ(PixelRgb(target, 4, h), 0xFF0000u);
        EXPECT_EQ(PixelRgb(target, 2 * w - 4, h), 0u);  // the new bitmap shows through
    }
}

TEST(HtMetaFile, RefusesWhatIsNoMetafile) {
    std::string placeable = MakePlaceable();
    for (const std::string& bytes : {std::string("not a picture"), placeable.substr(0, 22), MakeEnhanced().substr(0, 60)}) {
        ThtMetaFile metafile;
        EXPECT_THROW(metafile.LoadFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}),
                     EInvalidGraphic);
        EXPECT_TRUE(metafile.Empty());
        EXPECT_FALSE(metafile.MaskedBitmap());
    }
}

}  // namespace
