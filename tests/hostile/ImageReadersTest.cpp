// The picture readers under hostile input: PNG files through the PNG
// picture class, JPEG files through libjpeg and GIF files through the
// viewer's GIF image. An accepted picture must draw.
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "html/AnimatedGif.h"
#include "tests/engine/TestFiles.h"
#include "tests/hostile/HostileRun.h"
#include "tests/html/images/GifWriter.h"
#include "tests/ui/TestImages.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/JpegImage.h"
#include "ui/PngImage.h"

#include <gtest/gtest.h>

namespace kf::hostile {
namespace {

std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

uint32_t BigEndian32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// The chunks of a PNG file are its records; each length, the image's width
// and height are its numbers.
TSeed PngSeed(const std::wstring& name) {
    TSeed seed{WideToUtf8(name), test::ReadBytes(std::wstring(KF_BUILT_FIXTURES) + L"\\" + name)};
    seed.Boundaries = {8, 16, 20, 24, 29};
    seed.Numbers = {{16, 4, true}, {20, 4, true}};
    for (size_t at = 8; at + 12 <= seed.Bytes.size();) {
        size_t length = BigEndian32(seed.Bytes, at);
        seed.Numbers.push_back({at, 4, true});
        seed.Records.emplace_back(at, 12 + length);
        for (size_t end : {at + 4, at + 8, at + 8 + length, at + 12 + length}) seed.Boundaries.push_back(end);
        at += 12 + length;
    }
    return seed;
}

// Markers end the structures of a JPEG file; each segment's length and the
// frame's height and width are its numbers.
TSeed JpegSeed(std::string name, std::string bytes) {
    TSeed seed{std::move(name), std::move(bytes)};
    const std::string& s = seed.Bytes;
    for (size_t at = 2; at + 4 <= s.size();) {
        if (uint8_t(s[at]) != 0xFF) break;
        const uint8_t marker = uint8_t(s[at + 1]);
        const size_t length = size_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
        seed.Boundaries.insert(seed.Boundaries.end(), {at, at + 2, at + 4, at + 2 + length});
        seed.Numbers.push_back({at + 2, 2, true});
        if (marker == 0xC0 || marker == 0xC2) seed.Numbers.insert(seed.Numbers.end(), {{at + 5, 2, true}, {at + 7, 2, true}});
        seed.Records.emplace_back(at, 2 + length);
        if (marker == 0xDA) break;  // entropy-coded data follows
        at += 2 + length;
    }
    seed.Boundaries.push_back(s.size() - 2);  // before the end marker
    return seed;
}

void DrawOnBitmap(const TGraphic& picture) {
    TBitmap target(8, 8);
    target.Canvas().Draw(0, 0, picture);
    target.Canvas().StretchDraw({0, 0, 8, 8}, picture);
}

TEST(Hostile, PngPictures) {
    std::vector<TSeed> seeds;
    for (const wchar_t* name : {L"palette.png", L"grey.png", L"alpha.png", L"interlaced.png"})
        seeds.push_back(PngSeed(name));
    TPngImage png;
    RunMutants<EInvalidGraphic>(
        "PNG", seeds, RandomMutationCount(100), [&](const std::string& bytes) { png.LoadFromBytes(Bytes(bytes)); },
        [&](const std::string&, bool refused) {
            if (refused) return;
            const TPngData& data = png.Data();
            const size_t pixels = size_t(data.Width) * data.Height;
            EXPECT_EQ(data.Pixels.size(), pixels * data.BytesPerPixel());
            EXPECT_EQ(data.Alpha.size(), data.HasAlpha() ? pixels : 0);
            DrawOnBitmap(png);
        });
}

TEST(Hostile, JpegPictures) {
    auto gradient = [](int x, int y) { return uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40u; };
    std::vector<TSeed> seeds = {JpegSeed("16x8.jpg", test::MakeJpeg(16, 8, gradient)),
                                JpegSeed("9x17.jpg", test::MakeJpeg(9, 17, gradient))};
    TJPEGImage jpeg;
    RunMutants<EInvalidGraphic>(
        "JPEG", seeds, RandomMutationCount(100), [&](const std::string& bytes) { jpeg.LoadFromBytes(Bytes(bytes)); },
        [&](const std::string&, bool refused) {
            if (refused) return;
            EXPECT_GT(jpeg.Width(), 0);
            EXPECT_GT(jpeg.Height(), 0);
            DrawOnBitmap(jpeg);
        });
}

// The blocks of a GIF file are its records; the sizes of the screen and of
// each image its numbers.
TSeed GifSeed(std::string name, const test::TGifSpec& spec) {
    test::TGifFile file = test::MakeGif(spec);
    TSeed seed{std::move(name), file.Bytes};
    seed.Boundaries = {6, 13};
    for (size_t at : file.SizeFields) seed.Numbers.push_back({at, 2});
    file.BlockStarts.push_back(file.Bytes.size() - 1);
    for (size_t i = 0; i + 1 < file.BlockStarts.size(); ++i) {
        const size_t start = file.BlockStarts[i], end = file.BlockStarts[i + 1];
        seed.Records.emplace_back(start, end - start);
        seed.Boundaries.insert(seed.Boundaries.end(), {start + 1, start + 10, start + 12, end});
    }
    return seed;
}

TEST(Hostile, GifPictures) {
    test::TGifFrameSpec first{0, 0, 6, 5, {}, true, true, 0, 2, 3, {}};
    for (int i = 0; i < 30; ++i) first.Indexes.push_back(static_cast<uint8_t>(i * 5 % 4));
    test::TGifFrameSpec second{2, 1, 3, 3, {1, 0, 2, 0, 3, 0, 1, 1, 1}, false, true, 0, 0, 5, {0xFFFFFF, 0x00FF00}};
    const test::TGifSpec animated{6, 5, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, 2, 0, true, {first, second}};
    const test::TGifSpec single{3, 2, {0x102030, 0x405060}, -1, 0, true, {{0, 0, 3, 2, {1, 0, 1, 0, 1, 1}, false, false, -1, 0, 0, {}}}};
    std::vector<TSeed> seeds = {GifSeed("animated.gif", animated), GifSeed("single.gif", single)};
    RunMutants<EInvalidGraphic>(
        "GIF", seeds, RandomMutationCount(100),
        [&](const std::string& bytes) {
            TGIFImage gif;
            gif.LoadFromBytes(Bytes(bytes));
            ASSERT_GT(gif.FrameCount(), 0);
            EXPECT_EQ(gif.Strip()->Width(), gif.Width() * gif.FrameCount());
            gif.SetCurrentFrame(gif.FrameCount());
            DrawOnBitmap(gif);
        },
        [](const std::string&, bool) {});
}

}  // namespace
}  // namespace kf::hostile
