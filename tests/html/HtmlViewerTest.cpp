#include <gtest/gtest.h>

#include "engine/core/EngineError.h"
#include "html/DocumentTree.h"
#include "html/HtmlViewer.h"
#include "html/ImageObj.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"
#include "tests/ui/HeldKeys.h"
#include "tests/ui/TestImages.h"
#include "ui/Form.h"

#include <filesystem>
#include <sstream>

using namespace kf;
using namespace kf::test;

namespace {

struct TRecorder : TObject {
    void Refresh(TObject*, int delay, const std::wstring& url) { refreshes.push_back(std::to_wstring(delay) + L" " + url); }
    void HotSpot(TObject*, const std::wstring& source, bool& handled) {
        clicked.push_back(source);
        handled = handles;
    }
    std::vector<std::wstring> refreshes, clicked;
    bool handles = false;
};

class HtmlViewerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW((folder / L"sub").c_str(), nullptr);
        WriteBytes(folder / L"index.htm",
                   "<title>Welcome</title><meta http-equiv=refresh content=\"3; url=sub/two.htm\">"
                   "<a href=\"sub/two.htm#top\">on</a>");
        WriteBytes(folder / L"sub\\two.htm", "\xEF\xBB\xBF<title>Caf\xC3\xA9</title>two");
        WriteBytes(folder / L"bad.htm", "<title>Bad</title>" + std::string(kMaxHtmlLength, 'x'));
        viewer.OnMetaRefresh = TMetaRefreshEvent::Bind<&TRecorder::Refresh>(&recorder);
        viewer.OnHotSpotClick = THotSpotClickEvent::Bind<&TRecorder::HotSpot>(&recorder);
    }
    TempDir folder;
    THtmlViewer viewer{nullptr};
    TRecorder recorder;
};

}  // namespace

TEST_F(HtmlViewerFiles, ADocumentLoadsWithItsTitleAndReportsItsRefresh) {
    viewer.LoadFromFile(folder / L"index.htm");
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Welcome");
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"index.htm");
    EXPECT_EQ(recorder.refreshes, std::vector<std::wstring>{L"3 sub/two.htm"});
    EXPECT_EQ(viewer.ExpandSourceName(L"sub/two.htm"), folder / L"sub\\two.htm");
    EXPECT_EQ(viewer.ExpandSourceName(L"../x.htm"), (std::filesystem::path(folder.Path()).parent_path() / L"x.htm").wstring());
}

TEST_F(HtmlViewerFiles, ALinkGoesToTheHandlerFirstAndElseOpensTheLocalDocument) {
    viewer.LoadFromFile(folder / L"index.htm");
    recorder.handles = true;
    viewer.FollowLink(L"sub/two.htm#top");
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Welcome");
    recorder.handles = false;
    viewer.FollowLink(L"sub/two.htm#top");
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Caf\u00E9");
    // Addresses with a scheme and other file types are not the viewer's.
    for (const wchar_t* link : {L"https://example.com/a.htm", L"x.pdf", L""}) {
        viewer.FollowLink(link);
        EXPECT_EQ(viewer.GetDocumentTitle(), L"Caf\u00E9");
    }
    EXPECT_EQ(recorder.clicked.size(), 5u);
}

TEST_F(HtmlViewerFiles, ADocumentThatCannotBeShownGivesAClearErrorAndKeepsTheShownOne) {
    viewer.LoadFromFile(folder / L"index.htm");
    for (const std::wstring& file : {folder / L"bad.htm", folder / L"missing.htm"}) {
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_FALSE(viewer.LoadFromFile(file));
        EXPECT_NE(viewer.LoadError().find(file), std::wstring::npos) << testing::PrintToString(viewer.LoadError());
        EXPECT_EQ(viewer.GetDocumentTitle(), L"Welcome");
    }
    // So does a link to it.
    EXPECT_THROW(viewer.FollowLink(L"bad.htm"), EEngineError);
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"index.htm");
}

TEST_F(HtmlViewerFiles, KeysScrollALongDocumentAndAClickOnALinkFollowsIt) {
    std::string html = "<a href=\"sub/two.htm\">first line</a>";
    for (int i = 0; i < 200; ++i) html += "<br>line";
    WriteBytes(folder / L"long.htm", html);
    TForm form(nullptr);
    viewer.SetParent(&form);
    viewer.SetBounds(0, 0, 200, 100);
    viewer.LoadFromFile(folder / L"long.htm");
    // Home and End move to the ends only with Ctrl alone; Space pages down,
    // Shift+Space up.
    const struct {
        UINT key;
        std::initializer_list<BYTE> held;
        bool down;
    } keys[] = {{VK_END, {}, false},       {VK_END, {VK_CONTROL, VK_SHIFT}, false}, {VK_END, {VK_CONTROL}, true},
                {VK_HOME, {}, true},       {VK_HOME, {VK_CONTROL}, false},         {VK_NEXT, {}, true},
                {VK_UP, {}, true},         {VK_PRIOR, {}, false},                  {VK_SPACE, {}, true},
                {VK_SPACE, {VK_CONTROL}, true}, {VK_SPACE, {VK_SHIFT}, false}};
    for (const auto& k : keys) {
        test::HeldKeys held(k.held);
        SendMessageW(viewer.Handle(), WM_KEYDOWN, k.key, 0);
        EXPECT_EQ(GetScrollPos(viewer.Handle(), SB_VERT) > 0, k.down) << k.key << " " << k.held.size();
    }
    // At the top, the first line is the link.
    SendMessageW(viewer.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 8));
    SendMessageW(viewer.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 8));
    EXPECT_EQ(recorder.clicked, std::vector<std::wstring>{L"sub/two.htm"});
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Caf\u00E9");
    viewer.SetParent(nullptr);
}

// A META character set decodes the bytes after it; bytes that read as UTF-8
// stay UTF-8 whatever a META says, so a readme saved as UTF-8 without a
// byte-order mark is not garbled.
TEST_F(HtmlViewerFiles, MetaCharsetAndUtf8WithoutByteOrderMark) {
    WriteBytes(folder / L"cyr.htm", "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\xC4\xE0");
    WriteBytes(folder / L"utf8.htm", "<meta charset=iso-8859-1>caf\xC3\xA9 \xF0\x9F\x98\x80");
    viewer.LoadFromFile(folder / L"cyr.htm");
    EXPECT_EQ(viewer.Document().Runs.at(0).Text, L"\u0414\u0430");
    viewer.LoadFromFile(folder / L"utf8.htm");
    EXPECT_EQ(viewer.Document().Runs.at(0).Text, L"caf\u00E9 \U0001F600");
}

// A byte-order mark names a document's encoding, whatever a META says:
// UTF-16 or UTF-32, in either byte order.
TEST_F(HtmlViewerFiles, AByteOrderMarkNamesTheDocumentsEncoding) {
    for (TUnicodeForm form :
         {TUnicodeForm::Utf16Le, TUnicodeForm::Utf16Be, TUnicodeForm::Utf32Le, TUnicodeForm::Utf32Be}) {
        SCOPED_TRACE(static_cast<int>(form));
        WriteBytes(folder / L"marked.htm", UnicodeBytes(U"<meta charset=windows-1251>caf\u00E9 \U0001F600", form));
        viewer.LoadFromFile(folder / L"marked.htm");
        EXPECT_EQ(viewer.Document().Runs.at(0).Text, L"caf\u00E9 \U0001F600");
    }
}

// A document from a stream (read from its start) or from a string takes
// the name it is given: the current file, the folder its links resolve
// against, its anchor. A string of another type is plain text; a string
// cannot be an image.
TEST_F(HtmlViewerFiles, StreamAndStringDocumentsTakeTheNameGiven) {
    std::istringstream stream("<title>Streamed</title><a href=x.htm>x</a>");
    stream.seekg(9);
    viewer.LoadStreamDocument(folder / L"page.htm#top", stream);
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Streamed");
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"page.htm");
    EXPECT_EQ(viewer.ExpandSourceName(L"x.htm"), folder / L"x.htm");

    viewer.LoadStringDocument(L"<title>Given</title>caf\u00E9", folder / L"sub\\given.htm");
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Given");
    EXPECT_EQ(viewer.Document().Runs.at(0).Text, L"caf\u00E9");
    EXPECT_EQ(viewer.ExpandSourceName(L"two.htm"), folder / L"sub\\two.htm");
    viewer.LoadStringDocument(L"<b>as written</b>", L"", TextType);
    EXPECT_EQ(viewer.GetDocumentTitle(), L"");
    EXPECT_EQ(viewer.Document().Runs.at(0).Text, L"<b>as written</b>");
    EXPECT_THROW(viewer.LoadStringDocument(L"x", L"", ImgType), EEngineError);
}

namespace {

void CollectImages(const TCellBasic& cell, std::vector<const TImageObj*>& found) {
    for (const TSectionPtr& section : cell.Sections()) {
        if (auto* text = dynamic_cast<TSection*>(section.get()))
            for (const auto& object : text->Images) found.push_back(dynamic_cast<TImageObj*>(object.get()));
        if (auto* block = dynamic_cast<TBlock*>(section.get())) CollectImages(*block->BlockCell, found);
    }
}

}  // namespace

// A picture from a stream is a document of that one image, whatever the
// name says of where it lies.
TEST_F(HtmlViewerFiles, AnImageStreamShowsAsItsOneImage) {
    TForm form(nullptr);
    viewer.SetParent(&form);
    viewer.SetBounds(0, 0, 200, 100);
    viewer.HandleNeeded();
    std::istringstream png(MakePng(16, 12, [](int, int) { return 0x00FF00u; }, [](int, int) { return 255; }));
    viewer.LoadStreamDocument(L"C:\\nowhere\\logo.png", png, ImgType);
    std::vector<const TImageObj*> images;
    CollectImages(*viewer.Document().Tree, images);
    viewer.SetParent(nullptr);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_NE(images[0], nullptr);
    EXPECT_EQ(images[0]->ImageWidth, 16);
    EXPECT_EQ(images[0]->ImageHeight, 12);
}

// Clearing empties what is shown and keeps the current file; the form
// values are collected per form, disabled controls too.
TEST_F(HtmlViewerFiles, ClearingKeepsTheFileAndFormsGiveTheirValues) {
    viewer.LoadStringDocument(LR"(<title>Forms</title>
<form><input name=a value=1><input name=b value=2 disabled></form>
<form><select name=c><option>x<option selected>y</select></form>)",
                              folder / L"forms.htm");
    EXPECT_EQ(viewer.CollectFormData(),
              (std::vector<std::vector<std::wstring>>{{L"a=1", L"b=2"}, {L"c=y"}}));
    viewer.ClearDocument();
    EXPECT_EQ(viewer.GetDocumentTitle(), L"");
    EXPECT_TRUE(viewer.Document().Runs.empty() || viewer.Document().Runs.front().Text.empty());
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"forms.htm");
    EXPECT_TRUE(viewer.CollectFormData().empty());
}
