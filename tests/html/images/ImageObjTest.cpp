// Images in the document: their boxes from attributes and pictures, the
// error picture for what cannot be loaded, floats, data: sources, hover
// frames, animation, client-side maps, and bitmaps on a palette display.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Base64.h"
#include "html/AnimatedGif.h"
#include "html/HtmlGlobals.h"
#include "html/ImageObj.h"
#include "html/ReadHTML.h"
#include "html/SectionText.h"
#include "html/ViewerImages.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/FakePaintDevice.h"
#include "tests/html/images/GifWriter.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/TestImages.h"
#include "ui/GdiObject.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr int kWidth = 400;

uint32_t Stripes(int x, int) { return x < 20 ? 0xFF0000 : 0x0000FF; }

// Frames of one colour each, so that the frame shown can be told.
std::string AnimatedGif(int frames) {
    TGifSpec spec;
    spec.Width = spec.Height = 4;
    spec.GlobalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int i = 0; i < frames; ++i) {
        TGifFrameSpec frame;
        frame.Width = frame.Height = 4;
        frame.Indexes.assign(16, static_cast<uint8_t>(i % 4));
        frame.Control = true;
        frame.Delay = 1;
        spec.Frames.push_back(frame);
    }
    return MakeGif(spec).Bytes;
}

class Images : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder / L"a.bmp", MakeBitmapFile(40, 20, Stripes));
        WriteBytes(folder / L"bad.bmp", "BM this is no bitmap at all");
        WriteBytes(folder / L"anim.gif", AnimatedGif(3));
    }

    // The page laid out at Width; image names are files of the folder.
    void Lay(const std::wstring& html, int width = kWidth) {
        document = std::make_unique<ThtDocument>();
        document->ImageHost->ExpandSourceName = [this](const std::wstring& name) { return folder / name; };
        TBuffer buffer(html, L"");
        THtmlParser parser(buffer);
        parser.ParseHTML(*document);
        int scrollWidth = 0;
        document->ArrangeDocument(device, width, 600, scrollWidth);
    }
    // The images of the page in order.
    std::vector<TImageObj*> Pictures() const {
        std::vector<TImageObj*> found;
        Collect(*document, found);
        return found;
    }
    TImageObj& First() const { return *Pictures().at(0); }
    std::vector<TSection*> Sections() const {
        std::vector<TSection*> found;
        Collect(*document, found);
        return found;
    }
    // Paints the page on a memory bitmap, as the viewer does.
    void Paint() {
        TMemoryDC dc;
        TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), kWidth, 600));
        TSelectObject select(dc.Get(), bitmap.Get());
        ThtPainter painter{device, dc.Get(), RECT{0, 0, kWidth, 600}, 0};
        document->PaintDocument(painter, 0);
    }

    TempDir folder;
    TRecordingDevice device;
    TScreenDC screen;
    std::unique_ptr<ThtDocument> document;

private:
    static void Collect(const TCellBasic& cell, std::vector<TSection*>& found) {
        for (const TSectionPtr& section : cell.Sections()) {
            if (auto* text = dynamic_cast<TSection*>(section.get())) found.push_back(text);
            if (auto* block = dynamic_cast<TBlock*>(section.get())) Collect(*block->BlockCell, found);
        }
    }
    static void Collect(const TCellBasic& cell, std::vector<TImageObj*>& found) {
        std::vector<TSection*> sections;
        Collect(cell, sections);
        for (TSection* text : sections)
            for (const auto& object : text->Images)
                if (auto* image = dynamic_cast<TImageObj*>(object.get())) found.push_back(image);
    }
};

}  // namespace

TEST_F(Images, BoxSizesFromAttributesAndPicture) {
    struct TCase {
        const wchar_t* Html;
        int Width, Height;
    } cases[] = {
        {L"<img src=a.bmp>", 40, 20},
        {L"<body style=\"margin:0\"><img src=a.bmp width=50%>", 200, 100},  // of 400, keeping the ratio
        {L"<img src=a.bmp width=150%>", 40, 20},   // not a percentage the viewer takes
        {L"<img src=a.bmp width=0>", 0, 0},
        {L"<img src=a.bmp width=-5>", 40, 20},
        {L"<img src=a.bmp height=10>", 20, 10},
        {L"<img src=a.bmp width=30 height=30>", 30, 30},
        {L"<a href=x.htm><img src=a.bmp></a>", 42, 22},  // a linked image gets a border
        {L"<a href=x.htm><img src=a.bmp border=0></a>", 40, 20},
        {L"<img src=a.bmp border=25>", 60, 40},  // at most 10
        {L"<img src=A.BMP>", 40, 20},
        {L"<img src=missing.bmp>", 24, 24},  // the error picture's box
        {L"<img src=bad.bmp>", 24, 24},
        {L"<img>", 24, 24},
        {L"<img src=missing.bmp width=50 height=8>", 50, 8},
    };
    for (const TCase& c : cases) {
        Lay(c.Html);
        EXPECT_EQ(First().ImageWidth, c.Width) << c.Html;
        EXPECT_EQ(First().ImageHeight, c.Height) << c.Html;
    }
}

TEST_F(Images, WhatCannotBeShownIsTheErrorPicture) {
    // A picture of no pixels is no picture.
    TGifSpec empty;
    empty.GlobalTable = {0, 0xFFFFFF};
    WriteBytes(folder / L"empty.gif", MakeGif(empty).Bytes);
    for (const wchar_t* html : {L"<img src=missing.bmp>", L"<img src=bad.bmp>", L"<img src=empty.gif>"}) {
        Lay(html);
        EXPECT_EQ(First().Image(), &ErrorImageBitmap()) << html;
        EXPECT_TRUE(First().IsPlaceholder());
        Paint();  // draws the error picture and its frame without failing
    }
    // Alternative text widens the box to hold it; at least 24 high.
    Lay(L"<img src=missing.bmp alt=\"A long alternative text\">");
    EXPECT_GT(First().ImageWidth, 26 + 60);
    EXPECT_GE(First().ImageHeight, 24);
    EXPECT_EQ(First().Title, L"A long alternative text");
}

TEST_F(Images, AttributesReadAsWritten) {
    Lay(L"<img src=a.bmp hspace=-60 vspace=5 usemap=\"#Nav\" title=T alt=A><img src=a.bmp usemap=\"#\" align=right>");
    const TImageObj& first = *Pictures().at(0);
    EXPECT_EQ(first.HSpaceL, 40);
    EXPECT_EQ(first.HSpaceR, 40);
    EXPECT_EQ(first.VSpaceT, 5);
    EXPECT_EQ(first.VSpaceB, 5);
    EXPECT_EQ(first.MapName, L"NAV");
    EXPECT_EQ(first.Title, L"T");
    const TImageObj& second = *Pictures().at(1);
    EXPECT_EQ(second.MapName, L"#");
    EXPECT_EQ(second.FloatAlign, kAlignRight);
}

TEST_F(Images, StyleSizesTheBoxOverTheAttributes) {
    struct TCase {
        const wchar_t* Html;
        int Width, Height;
    } cases[] = {
        {L"<img src=a.bmp style=\"width:80px\">", 80, 40},  // one side given keeps the ratio
        {L"<img src=a.bmp style=\"height:10px\">", 20, 10},
        {L"<img src=a.bmp style=\"width:30px; height:12px\">", 30, 12},
        {L"<body style=\"margin:0\"><img src=a.bmp style=\"width:25%\">", 100, 50},  // of 400
        {L"<body style=\"margin:0\"><img src=a.bmp style=\"width:50%; height:7px\">", 200, 7},
        {L"<style>img { width: 60px }</style><img src=a.bmp>", 60, 30},
        {L"<style>.small { height: 5px }</style><img class=small src=a.bmp>", 10, 5},
        {L"<img src=a.bmp width=10 style=\"width:80px\">", 80, 40},  // the style wins
        {L"<img src=a.bmp width=10 style=\"width:auto\">", 40, 20},
        {L"<img src=missing.bmp style=\"width:50px; height:8px\">", 50, 8},  // the error box keeps the size
        // A border from the style replaces the linked image's own.
        {L"<a href=x.htm><img src=a.bmp style=\"border:2px solid\"></a>", 44, 24},
    };
    for (const TCase& c : cases) {
        Lay(c.Html);
        EXPECT_EQ(First().ImageWidth, c.Width) << c.Html;
        EXPECT_EQ(First().ImageHeight, c.Height) << c.Html;
    }
    // The line is laid out around the styled size.
    Lay(L"<p><img src=a.bmp style=\"width:80px\">x</p>");
    EXPECT_EQ(Sections().front()->Lines().Objects.at(0).Width, 80);
}

TEST_F(Images, StylePlacesTheBox) {
    Lay(L"<img src=a.bmp style=\"vertical-align:top; margin:0 7px 5px 6px\">"
        L"<img src=a.bmp style=\"float:right\">");
    const TImageObj& first = *Pictures().at(0);
    EXPECT_EQ(first.VertAlign, kAlignTop);
    EXPECT_EQ(first.HSpaceL, 6);
    EXPECT_EQ(first.HSpaceR, 7);
    EXPECT_EQ(first.VSpaceT, 0);
    EXPECT_EQ(first.VSpaceB, 5);
    const TImageObj& second = *Pictures().at(1);
    EXPECT_EQ(second.FloatAlign, kAlignRight);
    EXPECT_EQ(second.HSpaceL, 3);  // a float keeps a little room from the text
    EXPECT_EQ(second.HSpaceR, 3);
}

TEST_F(Images, AlignedLeftTheImageFloatsAndTextFlowsBesideIt) {
    Lay(L"<p><img src=a.bmp align=left hspace=0>beside the picture</p>");
    ASSERT_FALSE(Sections().empty());
    const TSectionText& lines = Sections().front()->Lines();
    ASSERT_EQ(lines.Objects.size(), 1u);
    EXPECT_TRUE(lines.Objects[0].Floating());
    EXPECT_EQ(lines.Objects[0].Width, 40);
    EXPECT_GE(lines.Lines.at(0).PaintX, 40);
}

TEST_F(Images, DataSourcesDecodeTheirBase64) {
    const std::string encoded = Base64Encode(MakeBitmapFile(40, 20, Stripes));
    std::wstring wide(encoded.begin(), encoded.end());
    wide.insert(40, L"%0A");  // an escaped line break inside the text
    Lay(L"<img src=\"data:image/bmp;base64," + wide + L"\">");
    EXPECT_EQ(First().ImageWidth, 40);
    EXPECT_FALSE(First().IsPlaceholder());
    // The marker must come after the type.
    Lay(L"<img src=\"data:image;base64," + wide + L"\">");
    EXPECT_TRUE(First().IsPlaceholder());
}

TEST_F(Images, Base64StreamSkipsLineBreaksAndEndsOnPadding) {
    struct TCase {
        const char* Text;
        std::string Bytes;
    } cases[] = {
        {"YWJj", "abc"}, {"YW\r\nJj", "abc"}, {"YWI=", "ab"}, {"YQ==", "a"}, {"", ""},
    };
    for (const TCase& c : cases) {
        std::string out = "x";
        Base64DecodeStream(c.Text, out);
        EXPECT_EQ(out, "x" + c.Bytes) << c.Text;
    }
}

TEST_F(Images, EachImageAnimatesByItsOwnCopy) {
    Lay(L"<img src=anim.gif><img src=anim.gif><img src=anim.gif active>");
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures[0]->Image(), pictures[1]->Image());
    EXPECT_EQ(pictures[0]->ImageWidth, 4);
    EXPECT_TRUE(document->ImageHost->Animating());
    // Stepping one copy leaves the others where they were.
    auto* first = const_cast<TGIFImage*>(dynamic_cast<const TGIFImage*>(pictures[0]->Image()));
    auto* second = dynamic_cast<const TGIFImage*>(pictures[1]->Image());
    first->SetCurrentFrame(3);
    EXPECT_EQ(second->CurrentFrame(), 1);
}

TEST_F(Images, HoverFramesOfAnActiveGif) {
    Lay(L"<img src=anim.gif active>");
    TImageObj& image = First();
    auto* gif = dynamic_cast<const TGIFImage*>(image.Image());
    ASSERT_NE(gif, nullptr);
    EXPECT_FALSE(document->ImageHost->Animating());  // ACTIVE: no animation of its own
    struct TCase {
        int State, Frame;
    } cases[] = {{1, 2}, {2, 3}, {0, 1}, {1, 2}};
    for (const TCase& c : cases) {
        image.SetHover(c.State);
        EXPECT_EQ(gif->CurrentFrame(), c.Frame) << c.State;
    }
}

TEST_F(Images, GetBitmapGivesThePictureAsShown) {
    // Opaque blue on the left half, transparent on the right.
    WriteBytes(folder / L"half.png",
               MakePng(4, 2, [](int, int) { return 0x0000FFu; }, [](int x, int) { return x < 2 ? 255 : 0; }));
    Lay(L"<img src=a.bmp width=10><img src=half.png><img src=anim.gif><img src=missing.bmp>");
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 4u);
    const TBitmap* bitmap = pictures[0]->GetBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 40);  // the picture's own size, not the box's
    EXPECT_EQ(PixelAt(*bitmap, 5, 5), clRed);
    EXPECT_EQ(PixelAt(*bitmap, 30, 5), clBlue);
    EXPECT_EQ(pictures[0]->GetBitmap(), bitmap);  // made once
    const TBitmap* png = pictures[1]->GetBitmap();
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(PixelAt(*png, 0, 1), clBlue);
    EXPECT_EQ(PixelAt(*png, 3, 1), clWhite);
    // An animated GIF gives the frame it shows now.
    auto* gif = const_cast<TGIFImage*>(dynamic_cast<const TGIFImage*>(pictures[2]->Image()));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(PixelAt(*pictures[2]->GetBitmap(), 1, 1), clRed);
    gif->SetCurrentFrame(2);
    EXPECT_EQ(PixelAt(*pictures[2]->GetBitmap(), 1, 1), clLime);
    EXPECT_EQ(pictures[3]->GetBitmap(), nullptr);  // the error picture
}

TEST_F(Images, AMapTurnsAPointOnTheImageIntoItsLink) {
    Lay(L"<map name=nav><area shape=rect coords=0,0,19,19 href=left.htm title=Left>"
        L"<area shape=rect coords=20,0,39,19 nohref></map>"
        L"<a href=plain.htm><img src=a.bmp border=0></a><img src=a.bmp usemap=#nav>");
    Paint();
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 2u);
    const TImageObj& mapped = *pictures[1];
    ThtLinkHit hit;
    ASSERT_TRUE(document->LinkAtPoint(device, mapped.DrawXX + 5, mapped.DrawYY + 5, hit));
    EXPECT_EQ(hit.Link->Url, L"left.htm");
    EXPECT_EQ(hit.Title, L"Left");
    ThtLinkHit none;
    EXPECT_FALSE(document->LinkAtPoint(device, mapped.DrawXX + 25, mapped.DrawYY + 5, none));  // NOHREF
    ThtLinkHit plain;
    ASSERT_TRUE(document->LinkAtPoint(device, pictures[0]->DrawXX + 5, pictures[0]->DrawYY + 5, plain));
    EXPECT_EQ(plain.Link->Url, L"plain.htm");
}

// A border from the style widens the box and is drawn in its line style
// around the picture; the picture is hit inside it.
TEST_F(Images, StyleBordersInEachLineStyle) {
    const TColor c = 0xC08040, dark = DarkerColor(c), light = LighterColor(c);  // #4080C0
    constexpr TColor kAny = -2;
    struct TCase {
        const wchar_t* Style;
        TColor TopOuter, TopMiddle, TopInner, BottomOuter;  // rows of the top and bottom sides
    };
    const TCase cases[] = {
        {L"solid", c, c, c, c},
        {L"inset", dark, dark, dark, light},
        {L"outset", light, light, light, dark},
        {L"groove", dark, kAny, light, light},
        {L"ridge", light, kAny, dark, dark},
        {L"double", c, clWhite, c, c},
        {L"dashed", kAny, kAny, kAny, kAny},
        {L"dotted", kAny, kAny, kAny, kAny},
    };
    std::wstring html = L"<body style='margin:0'>";
    for (const TCase& k : cases)
        html += L"<img src=a.bmp style='border:6px " + std::wstring(k.Style) + L" #4080C0'><br>";
    Lay(html + L"<img src=a.bmp style='border:6px none #4080C0'>");
    auto page = Filled(kWidth, 600, clWhite);
    ThtPainter painter{device, page->Canvas().Handle(), RECT{0, 0, kWidth, 600}, 0};
    document->PaintDocument(painter, 0);
    GdiFlush();
    SaveCapture(*page, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-image-borders.png");
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& k = cases[i];
        SCOPED_TRACE(testing::Message() << std::string(k.Style, k.Style + wcslen(k.Style)));
        const TImageObj& image = *pictures[i];
        EXPECT_EQ(image.ImageWidth, 40 + 12);
        EXPECT_EQ(image.ImageHeight, 20 + 12);
        const int x = image.DrawXX + 20, y = image.DrawYY;
        EXPECT_EQ(PixelAt(*page, image.DrawXX, y), clRed);  // the picture inside the border
        const auto probe = [&](TColor expected, int row) {
            if (expected != kAny) {
                EXPECT_EQ(PixelAt(*page, x, row), expected) << row - y;
            }
        };
        probe(k.TopOuter, y - 6);
        probe(k.TopMiddle, y - 3);
        probe(k.TopInner, y - 1);
        probe(k.BottomOuter, y + 20 + 5);
        // Dashes and dots leave gaps along the side.
        int drawn = 0;
        for (int col = image.DrawXX; col < image.DrawXX + 40; ++col) drawn += PixelAt(*page, col, y - 3) == c;
        if (k.TopMiddle == kAny && k.TopOuter == kAny) {
            EXPECT_TRUE(drawn > 4 && drawn < 36) << drawn;
        }
        int ix = 0, iy = 0;
        EXPECT_TRUE(image.ContainsPoint(image.DrawXX + 39, image.DrawYY + 19, ix, iy));
        EXPECT_FALSE(image.ContainsPoint(image.DrawXX + 40, image.DrawYY + 19, ix, iy));  // the right border
    }
    // A border style of none draws nothing and takes no room.
    EXPECT_EQ(pictures.back()->ImageWidth, 40);
    EXPECT_EQ(PixelAt(*page, pictures.back()->DrawXX + 20, pictures.back()->DrawYY - 1), clWhite);
}

TEST_F(Images, OnAPaletteDisplayBitmapsUseTheViewerPalette) {
    SetDisplayState(8, screen.Get());
    TTransparency transparency = TTransparency::None;
    std::unique_ptr<TBitmap> mask;
    auto gradient = [](int x, int y) { return static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 8); };
    const std::string bmp = MakeBitmapFile(32, 32, gradient);
    auto loaded = LoadImageFromBytes({reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()}, transparency, mask);
    PALETTEENTRY entries[256]{};
    GetPaletteEntries(ViewerPalette(), 0, 256, entries);
    SetDisplayState(24, screen.Get());
    auto* bitmap = dynamic_cast<TBitmap*>(loaded.get());
    ASSERT_NE(bitmap, nullptr);
    GdiFlush();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t p = bitmap->ScanLine(y)[x] & 0xFFFFFF;
            const bool inPalette = std::any_of(std::begin(entries), std::end(entries), [&](const PALETTEENTRY& e) {
                return p == (static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue);
            });
            ASSERT_TRUE(inPalette) << x << "," << y << " " << std::hex << p;
        }
    // On a deep display the bitmap keeps its colours.
    auto kept = LoadImageFromBytes({reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()}, transparency, mask);
    GdiFlush();
    EXPECT_EQ(dynamic_cast<TBitmap&>(*kept).ScanLine(1)[1] & 0xFFFFFF, gradient(1, 1));
}
