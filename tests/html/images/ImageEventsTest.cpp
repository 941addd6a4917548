// The bitmap and image requests a page file binds: a bitmap the
// application gives (with its transparent colour), data it gives (and is
// told of once read), and a source it leaves to the viewer's own loading.
#include <gtest/gtest.h>

#include "html/DocumentTree.h"
#include "html/ImageObj.h"
#include "tests/MessagePumping.h"
#include "tests/html/ViewerEventPage.h"
#include "tests/html/images/DocumentImageList.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/TestImages.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::test;

TEST(ImageEvents, TheApplicationsBitmapsAndDataFeedTheImages) {
    RegisterStandardClasses();
    RegisterHtmlViewerClass();
    TViewerEventPage page(nullptr);
    THtmlViewer& viewer = LoadViewerEventPage(page);
    // Red on the left half, to be transparent; blue on the right.
    TBitmap given(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) given.ScanLine(y)[x] = x < 6 ? 0xFF0000u : 0x0000FFu;
    page.GivenBitmap = &given;
    page.GivenTransparent = clRed;
    page.Images[L"data.png"] = MakePng(20, 20, [](int, int) { return 0x00FF00u; }, [](int, int) { return 255; });
    TempDir folder;
    WriteBytes(folder / L"local.bmp", MakeBitmapFile(10, 10, [](int, int) { return 0xFFFF00u; }));
    WriteBytes(folder / L"page.htm", R"(<body style="margin:0"><img src="given.bmp"><img src="data.png"><img
src="local.bmp">)");
    SetWindowPos(page.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    page.Show();
    viewer.LoadFromFile(folder / L"page.htm");
    UpdateWindow(viewer.Handle());
    DispatchPendingMessages();

    EXPECT_EQ(page.Log, (std::vector<std::wstring>{L"OnBitmapRequest given.bmp", L"OnBitmapRequest data.png",
                                                   L"OnImageRequest data.png", L"OnImageRequested data.png",
                                                   L"OnBitmapRequest local.bmp", L"OnImageRequest local.bmp"}));
    const std::vector<const TImageObj*> images = ImagesOf(*viewer.Document().Tree);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->ImageWidth, 12);
    EXPECT_EQ(images[1]->ImageWidth, 20);
    EXPECT_EQ(images[2]->ImageWidth, 10);
    const auto picture = PictureOf(viewer.Handle());
    const auto at = [&](const TImageObj& image, int dx, int dy) {
        return PixelAt(*picture, image.DrawXX + dx, image.DrawYY + dy);
    };
    EXPECT_EQ(at(*images[0], 3, 6), clWhite);  // the page through the given colour
    EXPECT_EQ(at(*images[0], 9, 6), clBlue);
    EXPECT_EQ(at(*images[1], 10, 10), clLime);
    EXPECT_EQ(at(*images[2], 5, 5), clYellow);
}
