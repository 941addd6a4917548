// A page of images shown by the viewer under Wine: PNG, JPEG, an animated
// GIF that the timer repaints, and a missing file as the error picture;
// saved as a screenshot for review, with pixel probes.
#include <gtest/gtest.h>

#include "html/HtmlViewer.h"
#include "html/ImageObj.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/images/GifWriter.h"
#include "tests/ui/ScreenPixel.h"
#include "tests/ui/TestImages.h"
#include "ui/Form.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr const char* kPage = R"(<html><body style="margin:0" bgcolor="#FFFFFF">
<img src="red.png" align=left hspace=0><img src="blue.jpg" align=right hspace=0>
<h3>Images</h3><img src="anim.gif" width=40 height=40> <img src="missing.png" alt="A missing picture">
<a href="next.htm"><img src="red.png" width=20 height=20></a>
)";

// Two frames: red, then green, a hundredth of a second each.
std::string RedThenGreen() {
    TGifSpec spec;
    spec.Width = spec.Height = 8;
    spec.GlobalTable = {0xFF0000, 0x00FF00};
    spec.LoopCount = 0;  // for ever
    for (uint8_t index : {0, 1}) {
        TGifFrameSpec frame;
        frame.Width = frame.Height = 8;
        frame.Indexes.assign(64, index);
        frame.Control = true;
        frame.Delay = 1;
        spec.Frames.push_back(frame);
    }
    return MakeGif(spec).Bytes;
}

uint32_t Solid(uint32_t rgb) { return rgb; }

const TImageObj* ImageFrom(const TCellBasic& cell, const std::wstring& suffix) {
    for (const TSectionPtr& section : cell.Sections()) {
        if (auto* text = dynamic_cast<TSection*>(section.get()))
            for (const auto& object : text->Images)
                if (auto* image = dynamic_cast<TImageObj*>(object.get()); image && image->Source.ends_with(suffix))
                    return image;
        if (auto* block = dynamic_cast<TBlock*>(section.get()))
            if (const TImageObj* image = ImageFrom(*block->BlockCell, suffix)) return image;
    }
    return nullptr;
}

}  // namespace

TEST(ImagePage, PngJpegAnimatedGifAndTheErrorPictureShown) {
    TempDir folder;
    WriteBytes(folder / L"red.png", MakePng(40, 40, [](int, int) { return Solid(0xFF0000); }, [](int, int) { return 255; }));
    WriteBytes(folder / L"blue.jpg", MakeJpeg(40, 40, [](int, int) { return Solid(0x0000FF); }));
    WriteBytes(folder / L"anim.gif", RedThenGreen());
    WriteBytes(folder / L"page.htm", kPage);
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
    viewer.SetParent(&form);
    form.SetBounds(0, 0, 420, 260);
    viewer.SetBounds(0, 0, 400, 220);
    form.Show();
    viewer.LoadFromFile(folder / L"page.htm");
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();
    const HWND window = viewer.Handle();
    RECT client{};
    GetClientRect(window, &client);

    // The floats at the two edges of the first line.
    EXPECT_EQ(ScreenPixel(window, 20, 20), clRed);
    const TColor blue = ScreenPixel(window, client.right - 20, 20);
    EXPECT_GT(blue >> 16 & 0xFF, 0xE0u) << std::hex << blue;  // JPEG: nearly pure blue
    EXPECT_LT(blue & 0xFF, 0x20u);

    const ThtDocument& tree = *viewer.Document().Tree;
    const TImageObj* gif = ImageFrom(tree, L"anim.gif");
    const TImageObj* missing = ImageFrom(tree, L"missing.png");
    ASSERT_TRUE(gif && missing);
    EXPECT_TRUE(missing->IsPlaceholder());
    EXPECT_TRUE(tree.ImageHost->Animating());

    // The error picture's yellow inside the sunken box.
    EXPECT_EQ(ScreenPixel(window, missing->DrawXX + 4 + 3, missing->DrawYY + 4 + 3), clYellow);

    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-images-page.png");

    // The timer steps the GIF to its green frame and repaints its place.
    const int gx = gif->DrawXX + 20, gy = gif->DrawYY + 20;
    EXPECT_TRUE(PumpMessagesUntil([&] { return ScreenPixel(window, gx, gy) == clLime; }));
    viewer.SetParent(nullptr);
}
