// Image loading for the viewer (format by content, one loader per format,
// masks) and the image cache's ageing.
#include <gtest/gtest.h>

#include "html/AnimatedGif.h"
#include "html/ImageCache.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/images/GifWriter.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"
#include "ui/PngImage.h"

using namespace kf;
using namespace kf::test;

namespace {

// A 3 x 2 bitmap whose lower-left pixel is blue.
uint32_t Corner(int x, int y) { return x == 0 && y == 1 ? 0x0000FF : 0x00FF00 + static_cast<uint32_t>(x); }

TGifSpec Gif(int frames, bool transparent) {
    TGifSpec spec;
    spec.Width = 2;
    spec.Height = 1;
    spec.GlobalTable = {0x000000, 0xFF0000};
    for (int i = 0; i < frames; ++i) {
        TGifFrameSpec frame;
        frame.Width = 2;
        frame.Height = 1;
        frame.Indexes = {1, 0};
        frame.Control = transparent;
        frame.Transparent = transparent ? 0 : -1;
        spec.Frames.push_back(frame);
    }
    return spec;
}

TEST(ImageLoader, FormatFromTheFirstBytes) {
    struct TCase {
        std::string Bytes;
        TImageFormat Format;
    } cases[] = {
        {"GIF89a", TImageFormat::Gif}, {"\x89PNG\r\n", TImageFormat::Png}, {"BMxx", TImageFormat::Bmp},
        {"\xFF\xD8\xFF\xE0", TImageFormat::Jpeg}, {"BM", TImageFormat::Other}, {"<svg", TImageFormat::Other},
    };
    for (const TCase& c : cases) EXPECT_EQ(DetectImageFormat(Bytes(c.Bytes)), c.Format) << c.Bytes;
}

TEST(ImageLoader, EachFormatLoads) {
    auto colors = [](int x, int y) { return uint32_t(x * 40) << 16 | uint32_t(y * 40); };
    struct TCase {
        const char* Name;
        std::string Bytes;
        TTransparency AskFor, Gives;
        const wchar_t* ClassName;  // null: nothing loaded
        bool Mask;
    } cases[] = {
        {"bitmap", MakeBitmapFile(3, 2, Corner), TTransparency::None, TTransparency::None, L"TBitmap", false},
        {"bitmap, lower-left transparent", MakeBitmapFile(3, 2, Corner), TTransparency::LowerLeft,
         TTransparency::LowerLeft, L"TBitmap", true},
        {"single-frame GIF", MakeGif(Gif(1, false)).Bytes, TTransparency::None, TTransparency::None, L"TBitmap",
         false},
        {"transparent GIF", MakeGif(Gif(1, true)).Bytes, TTransparency::None, TTransparency::Own, L"TBitmap", true},
        {"animated GIF", MakeGif(Gif(2, true)).Bytes, TTransparency::None, TTransparency::None, L"TGIFImage", false},
        {"PNG", MakePng(3, 2, colors, [](int, int) { return uint8_t(128); }), TTransparency::LowerLeft,
         TTransparency::None, L"TPngImage", false},
        {"JPEG", MakeJpeg(8, 8, colors), TTransparency::LowerLeft, TTransparency::None, L"TBitmap", false},
        {"three bytes", "BMx", TTransparency::LowerLeft, TTransparency::LowerLeft, nullptr, false},
        {"other", "<svg></svg>", TTransparency::LowerLeft, TTransparency::None, nullptr, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTransparency transparency = c.AskFor;
        std::unique_ptr<TBitmap> mask = std::make_unique<TBitmap>();
        std::unique_ptr<TGraphic> image = LoadImageFromBytes(Bytes(c.Bytes), transparency, mask);
        EXPECT_EQ(transparency, c.Gives);
        EXPECT_EQ(mask != nullptr, c.Mask);
        if (!c.ClassName) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->ClassInfo().Name, c.ClassName);
        EXPECT_FALSE(image->Empty());
    }
}

TEST(ImageLoader, Masks) {
    TTransparency transparency = TTransparency::LowerLeft;
    std::unique_ptr<TBitmap> mask;
    auto bitmap = LoadImageFromBytes(Bytes(MakeBitmapFile(3, 2, Corner)), transparency, mask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(PixelRgb(*mask, 0, 1), 0xFFFFFFu);  // the lower-left colour is transparent
    EXPECT_EQ(PixelRgb(*mask, 0, 0), 0u);
    EXPECT_EQ(PixelRgb(*mask, 2, 1), 0u);

    transparency = TTransparency::None;
    auto gif = LoadImageFromBytes(Bytes(MakeGif(Gif(1, true)).Bytes), transparency, mask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(PixelRgb(static_cast<const TBitmap&>(*gif), 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelRgb(*mask, 0, 0), 0u);
    EXPECT_EQ(PixelRgb(*mask, 1, 0), 0xFFFFFFu);

    auto given = MakeTransparentMask(static_cast<const TBitmap&>(*bitmap), true, 0x00FF01);
    EXPECT_EQ(PixelRgb(*given, 1, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelRgb(*given, 0, 1), 0u);
    EXPECT_FALSE(MakeTransparentMask(TBitmap()));
}

// Damaged files raise the picture error, which the document turns into the
// error image; a missing file loads nothing.
TEST(ImageLoader, DamagedAndMissingFiles) {
    const std::string bmp = MakeBitmapFile(3, 2, Corner);
    const std::string gif = MakeGif(Gif(2, false)).Bytes;
    const std::string png = MakePng(3, 2, Corner, [](int, int) { return uint8_t(255); });
    const std::string jpeg = MakeJpeg(8, 8, Corner);
    for (const std::string& damaged : {bmp.substr(0, 40), gif.substr(0, 14), png.substr(0, 30),
                                       jpeg.substr(0, jpeg.size() / 2), std::string("GIF8 not a gif")}) {
        TTransparency transparency = TTransparency::LowerLeft;
        std::unique_ptr<TBitmap> mask;
        EXPECT_THROW(LoadImageFromBytes(Bytes(damaged), transparency, mask), EInvalidGraphic) << Hex(damaged.substr(0, 4));
        EXPECT_FALSE(mask);
    }
    TTransparency transparency = TTransparency::None;
    std::unique_ptr<TBitmap> mask;
    TempDir folder;
    EXPECT_FALSE(LoadImageFromFile(folder / L"no such image.gif", transparency, mask));
}

TEST(ImageLoader, LoadsAFileByItsContent) {
    TempDir folder;
    const std::wstring path = folder / L"picture.jpg";  // a GIF whatever the name says
    WriteBytes(path, MakeGif(Gif(2, false)).Bytes);
    TTransparency transparency = TTransparency::None;
    std::unique_ptr<TBitmap> mask;
    auto image = LoadImageFromFile(path, transparency, mask);
    ASSERT_TRUE(image);
    EXPECT_TRUE(dynamic_cast<TGIFImage*>(image.get()));
}

std::unique_ptr<TBitmapItem> Item() {
    return std::make_unique<TBitmapItem>(std::make_unique<TBitmap>(1, 1), nullptr, TTransparency::None);
}

TEST(ImageCache, KeepsImagesWhileUsedAndForTheLimit) {
    TStringBitmapList cache;
    EXPECT_EQ(cache.CacheLimit(), 4);
    cache.SetCacheLimit(2);
    cache.AddImageItem(L" pics/A.gif ", Item());
    cache.AddImageItem(L"used.png", Item());
    ASSERT_TRUE(cache.GetObject(L"PICS/a.GIF"));
    cache.ReleaseImage(L"pics/a.gif");  // its image object is gone
    for (int load = 1; load <= 2; ++load) {
        cache.AgeAndPurge();
        EXPECT_TRUE(cache.GetObject(L"pics/a.gif")) << load;
    }
    cache.AgeAndPurge();
    EXPECT_FALSE(cache.GetObject(L"pics/a.gif"));
    for (int load = 0; load < 10; ++load) cache.AgeAndPurge();
    ASSERT_TRUE(cache.GetObject(L"used.png"));
    EXPECT_EQ(cache.GetObject(L"used.png")->IdleLoads, 13);

    // A hit makes the entry fresh; released again, it lasts the limit anew.
    cache.UseImage(L"used.png");
    cache.ReleaseImage(L"used.png");
    cache.ReleaseImage(L"used.png");
    cache.AgeAndPurge();
    cache.AgeAndPurge();
    EXPECT_TRUE(cache.GetObject(L"used.png"));
    cache.SetCacheLimit(1);
    EXPECT_FALSE(cache.GetObject(L"used.png"));
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCache, ANameCachedTwiceKeepsItsFirstPicture) {
    TStringBitmapList cache;
    TBitmapItem& first = cache.AddImageItem(L"a.gif", Item());
    const TGraphic* shown = first.Picture.get();
    TBitmapItem& second = cache.AddImageItem(L"A.GIF", Item());
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.Picture.get(), shown);
    EXPECT_EQ(second.Users, 2);
}

}  // namespace
