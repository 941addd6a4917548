// Images the application brings after the page is shown: their place is
// kept, they are drawn when they arrive, the page is laid out again when
// their size was not known, and a print shows them as they are.
#include <gtest/gtest.h>

#include "html/HtmlPrinter.h"
#include "html/ImageObj.h"
#include "html/ViewerImages.h"
#include "tests/html/ShownViewer.h"
#include "tests/html/paint/Pixels.h"
#include "tests/ui/StreamHelpers.h"
#include "tests/ui/TestImages.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr const char* kLatePage = R"(<body style="margin:0" bgcolor=white>
<img src="late.png"><img src="late.png"><img src="sized.png" width=30 height=30><img src="local.bmp"><img
src="broken.png"><img src="gone.png"><img src="never.png">)";

std::string SolidPng(int size, uint32_t rgb) {
    return MakePng(size, size, [rgb](int, int) { return rgb; }, [](int, int) { return 255; });
}

// Says to wait for every source but two: one that cannot be had, and one
// left to the viewer's own loading.
struct TRequests : TObject {
    void Request(TObject*, const std::wstring& source, TImageRequest& answer) {
        asked.push_back(source);
        if (source == L"broken.png") answer.Kind = TImageRequest::Error;
        else if (source != L"local.bmp") answer.Kind = TImageRequest::Wait;
    }
    std::vector<std::wstring> asked;
};

class LateImages : public ShownViewer {
protected:
    std::vector<const TImageObj*> Images() const {
        std::vector<const TImageObj*> found;
        Collect(*viewer.Document().Tree, found);
        return found;
    }
    static void Collect(const TCellBasic& cell, std::vector<const TImageObj*>& found) {
        for (const TSectionPtr& section : cell.Sections()) {
            if (auto* text = dynamic_cast<TSection*>(section.get()))
                for (const auto& object : text->Images) found.push_back(dynamic_cast<TImageObj*>(object.get()));
            if (auto* block = dynamic_cast<TBlock*>(section.get())) Collect(*block->BlockCell, found);
        }
    }
    void Insert(const std::wstring& source, const std::string& data) {
        viewer.InsertImage(source, Bytes(data));
        arrivalDue = Due();
        UpdateWindow(viewer.Handle());
        DispatchPendingMessages();
    }
    // The viewer's painting at the image's point where the last arrival had
    // it painted again; clNone elsewhere, where the screen keeps what it showed.
    TColor At(const TImageObj& image, int dx, int dy) {
        const POINT at{image.DrawXX + dx, image.DrawYY + dy};
        return PtInRect(&arrivalDue, at) ? PixelAt(*Picture(), at.x, at.y) : clNone;
    }
    RECT arrivalDue{};
    TRequests requests;
    std::vector<std::wstring>& asked = requests.asked;
};

}  // namespace

TEST_F(LateImages, KeptInPlaceAndDrawnWhenTheyArrive) {
    WriteBytes(folder / L"local.bmp", MakeBitmapFile(10, 10, [](int, int) { return 0x00FF00u; }));
    viewer.OnImageRequest = TGetImageEvent::Bind<&TRequests::Request>(&requests);
    ShowViewer(kLatePage, 400, 200);
    // Each source is asked for once, as written; a source the application
    // leaves alone is the viewer's own file.
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"late.png", L"sized.png", L"local.bmp", L"broken.png", L"gone.png",
                                                L"never.png"}));
    std::vector<const TImageObj*> images = Images();
    ASSERT_EQ(images.size(), 7u);
    const TImageObj &late = *images[0], &late2 = *images[1], &sized = *images[2], &local = *images[3];
    const TImageObj &broken = *images[4], &gone = *images[5];
    EXPECT_EQ(late.Image(), &DefaultImageBitmap());
    EXPECT_EQ(late.ImageWidth, 24);
    EXPECT_EQ(sized.ImageWidth, 30);
    EXPECT_FALSE(local.IsPlaceholder());
    EXPECT_EQ(broken.Image(), &ErrorImageBitmap());

    // A picture whose box was known is drawn in place.
    const int sizedX = sized.DrawXX;
    Insert(L"sized.png", SolidPng(8, 0x0000FF));
    EXPECT_EQ(sized.DrawXX, sizedX);
    EXPECT_EQ(At(sized, 15, 15), clBlue);

    // One that was not known widens its box and moves what follows.
    Insert(L"LATE.PNG", SolidPng(40, 0xFF0000));
    EXPECT_EQ(late.ImageWidth, 40);
    EXPECT_EQ(At(late, 20, 20), clRed);
    EXPECT_EQ(At(late2, 20, 20), clRed);
    EXPECT_EQ(sized.DrawXX, sizedX + 2 * (40 - 24));
    EXPECT_EQ(At(sized, 15, 15), clBlue);

    // Data that is no picture shows the error picture.
    Insert(L"gone.png", "no picture at all");
    EXPECT_EQ(gone.Image(), &ErrorImageBitmap());

    // The print copy shows what the page shows, asking for nothing again.
    const size_t askedBefore = asked.size();
    TMetaFilePrinter printer;
    ASSERT_EQ(viewer.Print(&printer), 1);
    EXPECT_EQ(asked.size(), askedBefore);
    EXPECT_GT(CountPixels(*printer.PageBitmap(0), clRed), 40 * 40);

    // Once the document is gone, a late picture has nothing left to show.
    viewer.LoadTextFromString(L"another page");
    Insert(L"never.png", SolidPng(8, 0xFF0000));
    Insert(L"late.png", SolidPng(8, 0xFF0000));
}
