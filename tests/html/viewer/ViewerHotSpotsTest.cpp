// Images under the pointer: the image events with the point on the
// picture, the right click's image, the areas of an image map and a
// server-side map as links. Driven by window messages under Wine.
#include "html/ImageObj.h"
#include "html/PanelObj.h"
#include "tests/html/images/GifWriter.h"
#include "tests/html/viewer/ViewerWindow.h"
#include "tests/ui/TestImages.h"

using namespace kf;
using namespace kf::test;

namespace {

struct THotSpotRecorder : TObject {
    void Over(TObject*, TFloatingObj* image, TShiftState, int x, int y) { over.push_back(Name(image, x, y)); }
    void Clicked(TObject*, TFloatingObj* image, TMouseButton button, TShiftState, int x, int y) {
        clicks.push_back(Name(image, x, y) + (button == TMouseButton::mbRight ? L" right" : L" left"));
    }
    void Right(TObject*, const TRightClickParameters& p) {
        right.push_back(Name(p.ImageObject, p.ImageOffsetX, p.ImageOffsetY) + L" " + p.LinkUrl + L"|" +
                        p.WordUnderPointer);
    }
    void Covered(TObject*, const std::wstring& url) { covered.push_back(url); }
    void HotSpot(TObject*, const std::wstring& url, bool& handled) {
        followed.push_back(url);
        handled = true;
    }
    static std::wstring Name(const TFloatingObj* image, int x, int y) {
        if (!image) return L"none";
        return image->Alt + L"@" + std::to_wstring(x) + L"," + std::to_wstring(y);
    }
    std::vector<std::wstring> over, clicks, right, covered, followed;
};

class ViewerHotSpots : public ViewerWindow {
protected:
    void SetUp() override {
        ViewerWindow::SetUp();
        WriteBytes(folder / L"red.png", MakePng(8, 8, [](int, int) { return 0xFF0000u; }, [](int, int) { return 255; }));
        viewer.OnImageOver = TImageOverEvent::Bind<&THotSpotRecorder::Over>(&recorder);
        viewer.OnImageClick = TImageClickEvent::Bind<&THotSpotRecorder::Clicked>(&recorder);
        viewer.OnRightClick = TRightClickEvent::Bind<&THotSpotRecorder::Right>(&recorder);
        viewer.OnHotSpotCovered = THotSpotEvent::Bind<&THotSpotRecorder::Covered>(&recorder);
        viewer.OnHotSpotClick = THotSpotClickEvent::Bind<&THotSpotRecorder::HotSpot>(&recorder);
    }
    void Show(const std::string& html) {
        Load(L"page.htm", "<body style=\"margin:0\">" + html);
        Picture();  // the paint places the images
    }
    // The images in document order.
    std::vector<TImageObj*> Images() {
        std::vector<TImageObj*> images;
        for (TSection* section : TextSections(*viewer.Document().Tree))
            for (const auto& object : section->Images)
                if (auto* image = dynamic_cast<TImageObj*>(object.get())) images.push_back(image);
        return images;
    }
    // The client point (X, Y) on the image's picture.
    LPARAM On(const TImageObj& image, int x, int y) {
        return MAKELPARAM(image.DrawXX + x - HorzPosition(), image.DrawYY + y - ScrollPosition());
    }
    THotSpotRecorder recorder;
};

}  // namespace

TEST_F(ViewerHotSpots, ImagesUnderThePointerAndClickedTellWhereOnThePicture) {
    Show("<p><img src=red.png width=40 height=30 alt=plain> words "
         "<a href=\"linked.htm\"><img src=red.png width=40 height=30 alt=linked></a></p>");
    const auto images = Images();
    ASSERT_EQ(images.size(), 2u);
    const TImageObj &plain = *images[0], &linked = *images[1];
    Send(WM_MOUSEMOVE, 0, On(plain, 5, 7));
    Send(WM_MOUSEMOVE, 0, PointOf(CaretOf(L"words")));
    Send(WM_MOUSEMOVE, 0, On(linked, 39, 29));
    EXPECT_EQ(recorder.over, (std::vector<std::wstring>{L"plain@5,7", L"linked@39,29"}));

    Click(On(plain, 3, 4));
    Send(WM_RBUTTONUP, 0, On(linked, 10, 11));
    Send(WM_RBUTTONUP, 0, PointOf(CaretOf(L"words") + 1));
    EXPECT_EQ(recorder.clicks, (std::vector<std::wstring>{L"plain@3,4 left", L"linked@10,11 right"}));
    EXPECT_EQ(recorder.right, (std::vector<std::wstring>{L"linked@10,11 linked.htm|", L"none |words"}));
    // A click on the image of a link follows the link as well.
    Click(On(linked, 1, 1));
    EXPECT_EQ(recorder.followed, std::vector<std::wstring>{L"linked.htm"});
}

// A map's areas are links of their own; a server-side map's link is told
// the point on the picture.
TEST_F(ViewerHotSpots, MapAreasAreHotSpots) {
    Show("<map name=nav><area shape=rect coords=0,0,29,39 href=left.htm>"
         "<area shape=rect coords=30,0,59,39 href=right.htm></map>"
         "<p><img src=red.png width=60 height=40 usemap=#nav border=0 alt=map> "
         "<a href=\"where.htm\"><img src=red.png width=40 height=30 ismap border=0 alt=server></a></p>");
    const auto images = Images();
    ASSERT_EQ(images.size(), 2u);
    Send(WM_MOUSEMOVE, 0, On(*images[0], 10, 10));
    Send(WM_MOUSEMOVE, 0, On(*images[0], 40, 10));
    Click(On(*images[0], 45, 20));
    Click(On(*images[1], 12, 7));
    EXPECT_EQ(recorder.covered, (std::vector<std::wstring>{L"left.htm", L"right.htm"}));
    EXPECT_EQ(recorder.followed, (std::vector<std::wstring>{L"right.htm", L"where.htm?12,7"}));
}

namespace {

// The top left corner of the first red pixels the viewer paints.
POINT RedCorner(const TBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (PixelAt(picture, x, y) == clRed) return {x, y};
    return {-1, -1};
}

}  // namespace

// Scrolled sideways, the images are found where they show.
TEST_F(ViewerHotSpots, AnImageScrolledSidewaysIsFoundWhereItShows) {
    Show("<pre>" + std::string(300, 'w') + "<img src=red.png width=40 height=30 alt=far>" +
         "<a href=\"far.htm\"><img src=red.png width=40 height=30 border=0 alt=farlink></a></pre>");
    Send(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5000), 0);
    ASSERT_GT(HorzPosition(), 1000);
    const POINT corner = RedCorner(*Picture());
    ASSERT_GE(corner.x, 0);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(corner.x + 6, corner.y + 8));
    Click(MAKELPARAM(corner.x + 40 + 4, corner.y + 2));
    EXPECT_EQ(recorder.over, std::vector<std::wstring>{L"far@6,8"});
    EXPECT_EQ(recorder.clicks, std::vector<std::wstring>{L"farlink@4,2 left"});
    EXPECT_EQ(recorder.followed, std::vector<std::wstring>{L"far.htm"});
}

// In a relatively positioned block a linked picture is found where it is
// painted, as an image and as a link; a panel is found like an image, and
// a right click over it names no image.
TEST_F(ViewerHotSpots, PicturesOfMovedBlocksAndPanelsAreFoundWhereTheyShow) {
    Show("<div style=\"position:relative;left:60px\"><a href=\"moved.htm\">"
         "<img src=red.png width=40 height=30 border=0 alt=moved></a></div>"
         "<p><panel name=box width=50 height=20 alt=panel></p>");
    const POINT corner = RedCorner(*Picture());
    ASSERT_GE(corner.x, 60);
    Click(MAKELPARAM(corner.x + 4, corner.y + 2));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(corner.x + 4, corner.y + 3));
    EXPECT_EQ(recorder.followed, std::vector<std::wstring>{L"moved.htm"});
    EXPECT_EQ(recorder.right, std::vector<std::wstring>{L"moved@4,3 moved.htm|"});

    ASSERT_EQ(viewer.Document().Tree->Panels.size(), 1u);
    RECT box{};
    GetWindowRect(viewer.Document().Tree->Panels[0]->Panel()->Handle(), &box);
    MapWindowPoints(nullptr, viewer.Handle(), reinterpret_cast<POINT*>(&box), 2);
    Click(MAKELPARAM(box.left + 5, box.top + 6));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(box.left + 7, box.top + 8));
    EXPECT_EQ(recorder.clicks, (std::vector<std::wstring>{L"moved@4,2 left", L"moved@4,3 right", L"panel@5,6 left",
                                                          L"panel@7,8 right"}));
    EXPECT_EQ(recorder.right.back(), L"none |");
}

// An image with ACTIVE of three frames shows the second while the pointer
// is over it, the third while the left button is down on it.
TEST_F(ViewerHotSpots, AnActiveImageFollowsThePointerAndTheButton) {
    TGifSpec spec;
    spec.Width = spec.Height = 8;
    spec.GlobalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (uint8_t index : {0, 1, 2}) {
        TGifFrameSpec frame;
        frame.Width = frame.Height = 8;
        frame.Indexes.assign(64, index);
        spec.Frames.push_back(frame);
    }
    WriteBytes(folder / L"states.gif", MakeGif(spec).Bytes);
    Show("<p><img src=states.gif width=40 height=40 active alt=states> words</p>");
    const TImageObj& image = *Images().at(0);
    const auto shown = [&] {
        const LPARAM at = On(image, 20, 20);
        return PixelAt(*Picture(), LOWORD(at), HIWORD(at));
    };
    EXPECT_EQ(shown(), clRed);
    Send(WM_MOUSEMOVE, 0, On(image, 5, 5));
    EXPECT_EQ(shown(), clLime);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, On(image, 5, 5));
    EXPECT_EQ(shown(), clBlue);
    Send(WM_LBUTTONUP, 0, On(image, 5, 5));
    EXPECT_EQ(shown(), clLime);
    Send(WM_MOUSEMOVE, 0, PointOf(CaretOf(L"words")));
    EXPECT_EQ(shown(), clRed);
}

// A cell with HREF is a link over its whole box: the hand shows over it and
// a click follows it; a link inside the cell is found first. The cell
// beside it is none.
TEST_F(ViewerHotSpots, ACellWithHrefIsALinkOverItsWholeBox) {
    Show("<table cellspacing=0 cellpadding=2><tr><td href=\"cell.htm\" width=150 height=80>"
         "text <a href=\"inner.htm\">inner</a></td><td width=100>plain</td></tr></table>");
    const auto cursor = [&](LPARAM at) {
        Send(WM_MOUSEMOVE, 0, at);
        Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(viewer.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const LPARAM empty = MAKELPARAM(140, 70), plain = PointOf(CaretOf(L"plain"));
    EXPECT_EQ(cursor(empty), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_NE(cursor(plain), LoadCursorW(nullptr, IDC_HAND));
    Click(empty);
    Click(PointOf(CaretOf(L"inner")));
    Click(plain);
    EXPECT_EQ(recorder.followed, (std::vector<std::wstring>{L"cell.htm", L"inner.htm"}));
    EXPECT_EQ(recorder.covered, (std::vector<std::wstring>{L"cell.htm", L""}));
}
