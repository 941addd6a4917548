// The GIF reader and the shown GIF image: the corpus of small files made
// here, decoding, the strip with its mask, frame timing and painting.
#include <gtest/gtest.h>

#include <numeric>

#include "html/AnimatedGif.h"
#include "html/GifFile.h"
#include "tests/html/images/GifWriter.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/StreamHelpers.h"

using namespace kf;
using namespace kf::test;

namespace {

const std::vector<uint32_t> kColors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Noise, so that the LZW table fills.
std::vector<uint8_t> Noise(int count, int colors) {
    std::vector<uint8_t> indexes(static_cast<size_t>(count));
    uint32_t state = 12345;
    for (uint8_t& index : indexes) {
        state = state * 1103515245u + 12345u;
        index = static_cast<uint8_t>((state >> 16) % static_cast<uint32_t>(colors));
    }
    return indexes;
}

TGifFrameSpec Frame(int left, int top, int width, int height, std::vector<uint8_t> indexes) {
    TGifFrameSpec frame;
    frame.Left = left;
    frame.Top = top;
    frame.Width = width;
    frame.Height = height;
    frame.Indexes = std::move(indexes);
    return frame;
}

TGifSpec Spec(int width, int height, std::vector<TGifFrameSpec> frames) {
    TGifSpec spec;
    spec.Width = width;
    spec.Height = height;
    spec.GlobalTable = kColors;
    spec.Frames = std::move(frames);
    return spec;
}

TGif Read(const std::string& bytes) {
    TGif gif;
    gif.LoadFromBytes(Bytes(bytes));
    return gif;
}

// A two-frame animation on a 4 x 2 screen: frame 1 fills it red with a
// transparent (index 0) pixel at (3, 1); frame 2 covers (0, 0) - (1, 0)
// with green and a transparent pixel.
TGifSpec TwoFrames(int firstDisposal) {
    TGifFrameSpec first = Frame(0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 0});
    first.Control = true;
    first.Transparent = 0;
    first.Disposal = firstDisposal;
    TGifFrameSpec second = Frame(0, 0, 2, 1, {2, 0});
    second.Control = true;
    second.Transparent = 0;
    return Spec(4, 2, {first, second});
}

TEST(GifReader, DecodesWhatTheEncoderWrote) {
    struct TCase {
        const char* Name;
        int Width, Height, Colors;
        bool Interlaced, ClearWhenFull;
    } cases[] = {
        {"tiny", 1, 1, 4, false, true},
        {"interlaced rows", 5, 9, 4, true, true},
        {"interlaced, fewer rows than a pass", 3, 3, 4, true, true},
        {"table fills and clears", 200, 120, 256, false, true},
        // The encoder keeps sending 12-bit codes after the table is full.
        {"deferred clear", 200, 120, 256, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGifSpec spec = Spec(c.Width, c.Height, {Frame(0, 0, c.Width, c.Height, Noise(c.Width * c.Height, c.Colors))});
        spec.GlobalTable.resize(static_cast<size_t>(c.Colors));
        spec.Frames[0].Interlaced = c.Interlaced;
        spec.ClearWhenFull = c.ClearWhenFull;
        TGif gif = Read(MakeGif(spec).Bytes);
        ASSERT_EQ(gif.ImageCount(), 1);
        EXPECT_EQ(gif.ImageDescriptor(0).Interlaced, c.Interlaced);
        EXPECT_EQ(gif.ImageDescriptor(0).Pixels, spec.Frames[0].Indexes);
    }
}

TEST(GifReader, ScreenTablesAndExtensions) {
    TGifSpec spec = TwoFrames(2);
    spec.LoopCount = 7;
    spec.Frames[1].LocalTable = {0x102030, 0x405060};
    spec.Frames[1].Delay = 5;
    TGif gif = Read(MakeGif(spec).Bytes);
    EXPECT_EQ(gif.Signature(), "GIF89A");
    EXPECT_EQ(gif.ScreenWidth(), 4);
    EXPECT_EQ(gif.ScreenHeight(), 2);
    EXPECT_EQ(gif.LoopCount(), 7);
    ASSERT_EQ(gif.ImageCount(), 2);
    EXPECT_EQ(gif.ImageDescriptor(1).ColorTableIndex, 1);
    EXPECT_EQ(gif.ColorTables()[1].Colors[1], 0x605040u);  // R + G * 256 + B * 65536
    EXPECT_EQ(gif.ImageDisposal(0), 2);
    EXPECT_EQ(gif.ImageDelay(0), 1);  // 0 counts as 1
    EXPECT_EQ(gif.ImageDelay(1), 5);
    EXPECT_EQ(gif.TransparentIndex(1), 0);
    EXPECT_TRUE(gif.AnyTransparent());
    EXPECT_THROW(gif.ImageDescriptor(2), EGifError);
}

TEST(GifReader, ImagesAreCutToTheScreen) {
    // 3 x 4 image at (2, 0) on a 4 x 2 screen: rows below the screen are
    // not kept, columns past its right edge are not drawn.
    TGif gif = Read(MakeGif(Spec(4, 2, {Frame(2, 0, 3, 4, {1, 2, 3, 1, 2, 3, 3, 3, 3, 3, 3, 3})})).Bytes);
    EXPECT_EQ(gif.ImageHeight(0), 2);
    TBitmap strip;
    gif.BuildStrip(strip);
    ASSERT_EQ(strip.Width(), 4);
    EXPECT_EQ(PixelRgb(strip, 0, 0), 0u);
    EXPECT_EQ(PixelRgb(strip, 2, 0), 0xFF0000u);
    EXPECT_EQ(PixelRgb(strip, 3, 0), 0x00FF00u);
    EXPECT_EQ(PixelRgb(strip, 3, 1), 0x00FF00u);
}

// The corpus: what each small file gives, or the message that refuses it.
TEST(GifReader, Corpus) {
    const std::string twoFrames = MakeGif(TwoFrames(0)).Bytes;
    const TGifFile plain = MakeGif(Spec(2, 2, {Frame(0, 0, 2, 2, {1, 2, 3, 0})}));
    const size_t image = plain.BlockStarts[0];
    auto withByte = [&](size_t at, char value) {
        std::string bytes = plain.Bytes;
        bytes[at] = value;
        return bytes;
    };
    auto inserted = [&](const std::string& block) {
        return plain.Bytes.substr(0, image) + block + plain.Bytes.substr(image);
    };
    std::string noTables = plain.Bytes.substr(0, 13) + plain.Bytes.substr(13 + 12);
    noTables[10] = 0;
    struct TCase {
        const char* Name;
        std::string Bytes;
        int Images;  // -1: refused
        std::wstring Message;
    } cases[] = {
        {"two frames", twoFrames, 2, L""},
        {"truncated in the second frame", twoFrames.substr(0, twoFrames.size() - 6), 1, L""},
        {"unknown block after the first image", twoFrames.substr(0, twoFrames.size() - 1) + "?", 2, L""},
        {"lower-case signature", "gif87a" + plain.Bytes.substr(6), 1, L""},
        {"no terminator", plain.Bytes.substr(0, plain.Bytes.size() - 1), 1, L""},
        {"comment and plain text", inserted(std::string("!\xFE\x02hi\x00!\x01\x0C", 9) + std::string(12, '\1') +
                                            std::string("\x01x\x00", 3)), 1, L""},
        {"bad extension size", inserted(std::string("!\xF9\x05\0\0\0\0\0\0", 9)), -1,
         L"TGif: Invalid Extension Block Size"},
        {"bad extension terminator", inserted(std::string("!\xF9\x04\0\0\0\0\x07", 8)), -1,
         L"TGif: Invalid Extension Block Terminator"},
        {"unknown extension", inserted("!\xAB"), -1, L"TGif: unknown extension: 00AB"},
        {"bad signature", "GIF90a" + plain.Bytes.substr(6), -1, L"TGif: Invalid GIF Signature Code"},
        {"no image", plain.Bytes.substr(0, image) + ";", -1, L"TGif: No Image Description"},
        {"unknown block", inserted("?"), -1, L"TGif: Unknown Graphics Operation Code"},
        {"no colour table", noTables, -1, L"TGif: No Local or Global Color Table for Image"},
        {"zero width", withByte(plain.SizeFields[2], 0), -1, L"TGif: Zero width or height"},
        {"data not starting with a clear code", withByte(image + 12, 1), -1, L"TGif: Invalid LZW Data Format"},
        {"LZW code size 12", withByte(image + 10, 12), -1, L"TGif: Invalid LZW Code Size"},
        {"truncated in the first frame", plain.Bytes.substr(0, image + 12), -1, L"TGif: Unexpected end of file"},
        {"truncated screen", plain.Bytes.substr(0, 9), -1, L"TGif: Unexpected end of file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGif gif;
        if (c.Images < 0) {
            try {
                gif.LoadFromBytes(Bytes(c.Bytes));
                ADD_FAILURE() << "loaded";
            } catch (const EGifError& e) {
                EXPECT_EQ(e.Message(), c.Message);
            }
            continue;
        }
        gif.LoadFromBytes(Bytes(c.Bytes));
        EXPECT_EQ(gif.ImageCount(), c.Images);
    }
}

// Sizes are refused from the header, before anything as large is allocated.
TEST(GifReader, RefusesSizesPastTheLimits) {
    const std::string wideScreen = MakeGif(Spec(65535, 65535, {Frame(0, 0, 1, 1, {1})})).Bytes;
    const std::string wideImage = MakeGif(Spec(1, 65535, {Frame(0, 0, 65535, 65535, {1})})).Bytes;
    TGifSpec manyFrames = Spec(4000, 4000, {});
    for (int i = 0; i < 5; ++i) manyFrames.Frames.push_back(Frame(0, 0, 1, 1, {1}));
    for (const std::string& bytes : {wideScreen, wideImage, MakeGif(manyFrames).Bytes}) {
        try {
            Read(bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EGifError& e) {
            EXPECT_EQ(e.Number(), gifTooLarge);
        }
    }
    // Three frames of 4000 x 4000 fit the plain strip but not one with a mask.
    TGifSpec masked = Spec(4000, 4000, {});
    for (int i = 0; i < 3; ++i) masked.Frames.push_back(Frame(0, 0, 1, 1, {1}));
    masked.Frames[2].Control = true;
    masked.Frames[2].Transparent = 0;
    TGif transparent = Read(MakeGif(masked).Bytes);
    TBitmap strip;
    EXPECT_THROW(transparent.BuildStrip(strip), EGifError);
    EXPECT_EQ(strip.Width(), 0);
    EXPECT_EQ(GifStripBytes(4000, 4000, 1), 48'000'054);
}

TEST(GifStrip, FramesAccumulateThroughTheMask) {
    struct TCase {
        int Disposal;
        uint32_t MaskOfFirstAreaInFrame2;
    } cases[] = {{0, 0}, {1, 0}, {2, 0xFFFFFF}, {3, 0xFFFFFF}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Disposal);
        TGif gif = Read(MakeGif(TwoFrames(c.Disposal)).Bytes);
        TBitmap strip;
        std::unique_ptr<TBitmap> mask = gif.BuildStrip(strip);
        ASSERT_TRUE(mask);
        ASSERT_EQ(strip.Width(), 8);
        // Frame 1: red, its transparent pixel black and masked.
        EXPECT_EQ(PixelRgb(strip, 0, 0), 0xFF0000u);
        EXPECT_EQ(PixelRgb(*mask, 0, 0), 0u);
        EXPECT_EQ(PixelRgb(strip, 3, 1), 0u);
        EXPECT_EQ(PixelRgb(*mask, 3, 1), 0xFFFFFFu);
        // Frame 2: green at (0, 0); its transparent pixel keeps frame 1's red.
        EXPECT_EQ(PixelRgb(strip, 4, 0), 0x00FF00u);
        EXPECT_EQ(PixelRgb(*mask, 4, 0), 0u);
        EXPECT_EQ(PixelRgb(strip, 5, 0), 0xFF0000u);
        // Disposal to the background clears frame 1's area in frame 2's mask;
        // frame 2's own pixels are drawn after it.
        EXPECT_EQ(PixelRgb(*mask, 5, 0), c.MaskOfFirstAreaInFrame2);
        EXPECT_EQ(PixelRgb(*mask, 6, 1), c.MaskOfFirstAreaInFrame2);
        EXPECT_EQ(PixelRgb(*mask, 7, 1), 0xFFFFFFu);
    }
}

uint32_t gNow = 0;
DWORD WINAPI FakeClock() { return gNow; }

// Steps the clock by each frame's delay until the animation stops; the
// frames shown, at most Limit.
std::vector<int> Play(TGIFImage& image, int limit) {
    std::vector<int> shown = {image.CurrentFrame()};
    image.Clock = &FakeClock;
    image.SetAnimate(true);
    while (image.Animate() && static_cast<int>(shown.size()) < limit) {
        gNow += static_cast<uint32_t>(image.CurrentDelay()) - 1;
        image.TimeStep(nullptr);
        EXPECT_EQ(image.CurrentFrame(), shown.back()) << "the delay has not passed";
        gNow += 1;
        image.TimeStep(nullptr);
        if (image.Animate()) shown.push_back(image.CurrentFrame());
    }
    return shown;
}

TEST(GifImage, LoopsAndDelays) {
    struct TCase {
        int LoopCount;
        int LoopsToPlay;
        std::vector<int> Shown;
    } cases[] = {
        {-1, 1, {1, 2}},
        {2, 3, {1, 2, 1, 2, 1, 2}},
        {0, 0, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.LoopCount);
        TGifSpec spec = TwoFrames(0);
        spec.LoopCount = c.LoopCount;
        TGIFImage image;
        image.LoadFromBytes(Bytes(MakeGif(spec).Bytes));
        EXPECT_TRUE(image.Animated());
        EXPECT_EQ(image.LoopsToPlay(), c.LoopsToPlay);
        EXPECT_EQ(Play(image, 10), c.Shown);
        EXPECT_EQ(image.CurrentFrame(), 2);
    }
    struct TDelay {
        int Hundredths, Milliseconds;
    } delays[] = {{0, 30}, {1, 30}, {3, 30}, {5, 50}};
    for (const TDelay& d : delays) {
        TGifSpec spec = TwoFrames(0);
        spec.Frames[0].Delay = d.Hundredths;
        TGIFImage image;
        image.LoadFromBytes(Bytes(MakeGif(spec).Bytes));
        EXPECT_EQ(image.Frames(1).Delay, d.Milliseconds) << d.Hundredths;
    }
}

TEST(GifImage, FrameChangesAndCopies) {
    auto image = LoadGifImage(Bytes(MakeGif(TwoFrames(3)).Bytes));
    EXPECT_EQ(image->LastDisposal(), 2);
    image->SetCurrentFrame(0);
    EXPECT_EQ(image->CurrentFrame(), 2);
    image->SetCurrentFrame(3);
    EXPECT_EQ(image->CurrentFrame(), 1);
    std::unique_ptr<TGIFImage> copy = image->CreateCopy();
    EXPECT_EQ(copy->Strip(), image->Strip());
    EXPECT_EQ(copy->CurrentFrame(), 1);
    EXPECT_EQ(copy->FrameCount(), 2);
    image.reset();  // the copy keeps the shared strip
    EXPECT_EQ(PixelRgb(*copy->Strip(), 4, 0), 0x00FF00u);

    const TBitmap& first = copy->GetFirstFrameBitmap();
    ASSERT_EQ(first.Width(), 4);
    EXPECT_EQ(PixelRgb(first, 0, 0), 0xFF0000u);
    ASSERT_TRUE(copy->GetFirstFrameMask());
    EXPECT_EQ(PixelRgb(*copy->GetFirstFrameMask(), 3, 1), 0xFFFFFFu);
}

TEST(GifImage, AFailedLoadKeepsTheImage) {
    TGIFImage image;
    image.LoadFromBytes(Bytes(MakeGif(TwoFrames(0)).Bytes));
    EXPECT_THROW(image.LoadFromBytes(Bytes(std::string("GIF89a"))), EInvalidGraphic);
    EXPECT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(image.Width(), 4);
}

TEST(GifImage, PaintsTheCurrentFrameThroughTheMask) {
    TGIFImage image;
    image.LoadFromBytes(Bytes(MakeGif(TwoFrames(0)).Bytes));
    TBitmap target(8, 4);
    auto paint = [&](int frame) {
        target.Canvas().Brush().Color = 0x808080;
        target.Canvas().FillRect({0, 0, 8, 4});
        image.SetCurrentFrame(frame);
        image.Draw(target.Canvas(), 0, 0, 8, 4);  // stretched twice
    };
    paint(1);
    EXPECT_EQ(PixelRgb(target, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelRgb(target, 7, 3), 0x808080u);  // transparent
    paint(2);
    EXPECT_EQ(PixelRgb(target, 1, 1), 0x00FF00u);
    EXPECT_EQ(PixelRgb(target, 2, 0), 0xFF0000u);
    EXPECT_EQ(image.DrawRect().right, 8);
    image.SetVisible(false);
    paint(1);
    EXPECT_EQ(PixelRgb(target, 0, 0), 0x808080u);
}

}  // namespace
