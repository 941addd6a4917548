// A page of images shown by the viewer under Wine: PNG, JPEG, an animated
// GIF that the timer repaints, and a missing file as the error picture;
// saved as a screenshot for review, with pixel probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "engine/core/Text.h"
#include "html/HtmlViewer.h"
#include "html/ImageObj.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/FileCallLog.h"
#include "tests/html/ShownViewer.h"
#include "tests/html/images/DocumentImageList.h"
#include "tests/html/images/GifWriter.h"
#include "tests/ui/TestImages.h"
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

// A one-colour GIF, 20 pixels square.
std::string SolidGif(uint32_t rgb) {
    TGifSpec spec;
    spec.Width = spec.Height = 20;
    spec.GlobalTable = {rgb};
    TGifFrameSpec frame;
    frame.Width = frame.Height = 20;
    frame.Indexes.assign(400, 0);
    spec.Frames.push_back(frame);
    return MakeGif(spec).Bytes;
}

// A share Wine serves from its prefix: \\Host\share is the folder
// dosdevices\unc\Host\share there, so a name the viewer refuses is one the
// system would read.
class TWineShare {
public:
    TWineShare() : host_(L"kfhost" + std::to_wstring(GetCurrentProcessId())) {
        wchar_t prefix[MAX_PATH] = {};
        GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
        folder_ = L"Z:" + std::wstring(prefix) + L"\\dosdevices\\unc\\" + host_;
        std::ranges::replace(folder_, L'/', L'\\');
        std::filesystem::create_directories(folder_ + L"\\share");
    }
    ~TWineShare() { std::filesystem::remove_all(folder_); }
    // The UNC name of File on the share, which is written there.
    std::wstring Put(const std::wstring& file, const std::string& bytes) {
        WriteBytes(folder_ + L"\\share\\" + file, bytes);
        return L"\\\\" + host_ + L"\\share\\" + file;
    }
    const std::wstring& Host() const { return host_; }

private:
    std::wstring host_, folder_;
};

const TImageObj* ImageFrom(const TCellBasic& cell, const std::wstring& suffix) {
    for (const TImageObj* image : ImagesOf(cell))
        if (image->Source.ends_with(suffix)) return image;
    return nullptr;
}

}  // namespace

using ImagePage = ShownViewer;

TEST_F(ImagePage, PngJpegAnimatedGifAndTheErrorPictureShown) {
    WriteBytes(folder / L"red.png", MakePng(40, 40, [](int, int) { return Solid(0xFF0000); }, [](int, int) { return 255; }));
    WriteBytes(folder / L"blue.jpg", MakeJpeg(40, 40, [](int, int) { return Solid(0x0000FF); }));
    WriteBytes(folder / L"anim.gif", RedThenGreen());
    ShowViewer(kPage, 400, 220);
    const auto picture = Picture();

    // The floats at the two edges of the first line.
    EXPECT_EQ(PixelAt(*picture, 20, 20), clRed);
    const TColor blue = PixelAt(*picture, picture->Width() - 20, 20);
    EXPECT_GT(blue >> 16 & 0xFF, 0xE0u) << std::hex << blue;  // JPEG: nearly pure blue
    EXPECT_LT(blue & 0xFF, 0x20u);

    const ThtDocument& tree = *viewer.Document().Tree;
    const TImageObj* gif = ImageFrom(tree, L"anim.gif");
    const TImageObj* missing = ImageFrom(tree, L"missing.png");
    ASSERT_TRUE(gif && missing);
    EXPECT_TRUE(missing->IsPlaceholder());
    EXPECT_TRUE(tree.ImageHost->Animating());

    // The error picture's yellow inside the sunken box.
    EXPECT_EQ(PixelAt(*picture, missing->DrawXX + 4 + 3, missing->DrawYY + 4 + 3), clYellow);

    SaveWindowScreenshot(viewer.Handle(), std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-images-page.png");

    // The timer steps the GIF to its green frame and has its place painted
    // again. The wait paints nothing, so that it finds the place still due.
    const POINT g{gif->DrawXX + 20, gif->DrawYY + 20};
    UpdateWindow(viewer.Handle());
    const auto dueInGreen = [&] {
        const RECT due = Due();
        return PtInRect(&due, g) && PixelAt(*Picture(), g.x, g.y) == clLime;
    };
    EXPECT_TRUE(PumpMessagesUntil(dueInGreen, kFaultBoundMs, kPumpPeriodMs, QS_ALLINPUT & ~QS_PAINT));
}

using ImagePageFiles = ShownViewer;

// A document in a subfolder takes its sheet and its picture from the
// folder above, as a browser does; a sheet and a picture on a server's
// share (a UNC name, file://host/) stay unread, though the system reads them.
TEST_F(ImagePageFiles, SheetsAndPicturesAboveTheFolderButNotOnAShare) {
    TWineShare share;
    std::filesystem::create_directory(folder / L"sub");
    WriteBytes(folder / L"sheet.css", "div.local {background:#0000FF; width:40px; height:20px}");
    WriteBytes(folder / L"picture.gif", SolidGif(0xFF0000));
    const std::wstring uncSheet = share.Put(L"unc.css", "div.unc {background:#FF00FF; width:40px; height:20px}");
    const std::wstring uncPicture = share.Put(L"unc.gif", SolidGif(0x00FF00));
    share.Put(L"host.css", "div.host {background:#FF00FF; width:40px; height:20px}");
    ASSERT_FALSE(ReadBytes(uncSheet).empty()) << "Wine serves no share from its prefix";
    const std::string host = WideToUtf8(share.Host());
    const std::string html =
        "<link rel=stylesheet href=\"../sheet.css\"><link rel=stylesheet href=\"" + WideToUtf8(uncSheet) +
        "\"><link rel=stylesheet href=\"file://" + host + "/share/host.css\">"
        "<body style=\"margin:0\" bgcolor=white><div class=local></div><div class=unc></div>"
        "<div class=host></div><img src=\"../picture.gif\" hspace=0 vspace=0>"
        "<img src=\"" + WideToUtf8(uncPicture) + "\"><img src=\"file://" + host + "/share/unc.gif\">";
    ShowFile(L"sub\\page.htm", html, 400, 220);
    const auto picture = Picture();

    EXPECT_EQ(PixelAt(*picture, 10, 10), clBlue);  // the sheet above styles the first div
    const std::vector<const TImageObj*> images = ImagesOf(*viewer.Document().Tree);
    ASSERT_EQ(images.size(), 3u);
    // The shares' sheets would give their divs 20 pixels each: the picture's
    // line follows the first div.
    EXPECT_LT(images[0]->DrawYY, 40);
    EXPECT_FALSE(images[0]->IsPlaceholder());
    EXPECT_EQ(PixelAt(*picture, images[0]->DrawXX + 10, images[0]->DrawYY + 10), clRed);
    // The shares' pictures have no name the viewer would open: the error picture.
    for (size_t i : {1, 2}) {
        EXPECT_EQ(images[i]->Source, L"") << i;
        EXPECT_TRUE(images[i]->IsPlaceholder()) << i;
    }
}

// Names on a server's share that hold "://" after their first character,
// or a "?" or "#" part, in every place a page names a picture, a sheet or a
// document: none is handed to a file call, and the local picture beside
// them still shows. No host of the name exists: the log of the file calls
// shows an attempt to reach it.
TEST_F(ImagePageFiles, NoNameOnThePageReachesAServer) {
    const std::string host = "kfnohost" + std::to_string(GetCurrentProcessId());
    const std::string share = "//" + host + "/share/", unc = "\\\\?\\UNC\\" + host + "\\share\\";
    const std::string names[] = {
        share + "a.gif?u=http://x", share + "a.gif#://", share + "a.gif?x=mailto://y", share + "a.gif#http://x",
        share + "x://y.gif",        unc + "a.gif#://",   unc + "a.gif",
        "\\\\" + host + "\\share\\a.gif", "file://" + host + "/share/a.gif",
    };
    WriteBytes(folder / L"picture.gif", SolidGif(0xFF0000));
    TFileCallLog calls;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string quoted = "\"" + name + "\"";
        ShowFile(L"page.htm",
                 "<style>@import url(" + quoted + "); p.sheet {background-image:url(" + quoted +
                     ")} li {list-style-image:url(" + quoted + ")}</style><link rel=stylesheet href=" + quoted +
                     "><body background=" + quoted + " style=\"margin:0\" bgcolor=white>"
                     "<img src=\"picture.gif\" hspace=0 vspace=0><img src=" + quoted + "><input type=image src=" +
                     quoted + "><table background=" + quoted + "><tr><td>cell</table><p class=sheet>sheet"
                     "<p style='background-image:url(" + quoted + ")'>attribute<ul><li>item</ul>",
                 400, 300);
        viewer.FollowLink(Utf8ToWide(name));
        const std::vector<const TImageObj*> images = ImagesOf(*viewer.Document().Tree);
        ASSERT_FALSE(images.empty());
        EXPECT_FALSE(images[0]->IsPlaceholder());
        const auto picture = Picture();
        EXPECT_EQ(PixelAt(*picture, images[0]->DrawXX + 10, images[0]->DrawYY + 10), clRed);
    }
    const std::vector<std::wstring> noted = calls.Names();
    ASSERT_TRUE(std::ranges::any_of(noted, [](const std::wstring& n) { return n.ends_with(L"picture.gif"); }))
        << "the local picture's reading was not noted";
    std::set<std::wstring> servers;
    std::ranges::copy_if(noted, std::inserter(servers, servers.end()),
                         [&](const std::wstring& n) { return LowerCase(n).find(Utf8ToWide(host)) != std::wstring::npos; });
    EXPECT_TRUE(servers.empty()) << testing::PrintToString(servers);
}
