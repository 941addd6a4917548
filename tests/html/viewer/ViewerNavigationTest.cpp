// Links followed, anchors, the history and the visited links, under Wine.
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "tests/html/viewer/ViewerWindow.h"
#include "tests/ui/HeldKeys.h"

#include <algorithm>
#include <filesystem>

using namespace kf;
using namespace kf::test;

namespace {

std::string Paragraphs(int count) {
    std::string html;
    for (int i = 0; i < count; ++i) html += "<p>Paragraph " + std::to_string(i) + "</p>";
    return html;
}

const std::string kIndex = "<title>Index</title><p><a href=\"two.htm\">first</a></p>" + Paragraphs(40) +
                           "<h2 id=Intro>Introduction</h2>" + Paragraphs(40) + "<p><a href=\"two.htm\">last</a></p>";

struct THistoryRecorder : TObject {
    void Changed(TObject*) { ++changes; }
    int changes = 0;
};

class ViewerNavigation : public ViewerWindow {
protected:
    void SetUp() override {
        ViewerWindow::SetUp();
        WriteBytes(folder / L"two.htm", "<title>Two</title><p>The second page");
        viewer.OnHistoryChange = TNotifyEvent::Bind<&THistoryRecorder::Changed>(&recorder);
        viewer.SetHistoryMaxCount(10);
        Load(L"index.htm", kIndex);
    }
    std::vector<std::wstring> HistoryFiles() const {
        std::vector<std::wstring> files;
        for (const THistoryEntry& entry : viewer.History()) files.push_back(entry.File);
        return files;
    }
    THistoryRecorder recorder;
};

}  // namespace

// Back returns to the place the link was clicked at; Forward goes again.
TEST_F(ViewerNavigation, ALinkClickedAtTheEndAndBack) {
    {
        HeldKeys ctrl{VK_CONTROL};
        Send(WM_KEYDOWN, VK_END, 0);
    }
    const int bottom = ScrollPosition();
    ASSERT_GT(bottom, 0);
    Click(PointOf(CaretOf(L"last")));
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Two");
    EXPECT_EQ(ScrollPosition(), 0);
    EXPECT_EQ(HistoryFiles(), (std::vector<std::wstring>{folder / L"two.htm", folder / L"index.htm"}));
    viewer.GoBack();
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Index");
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"index.htm");
    EXPECT_EQ(viewer.HistoryIndex(), 1);
    EXPECT_EQ(ScrollPosition(), bottom);
    viewer.GoBack();  // nothing further back
    EXPECT_EQ(viewer.HistoryIndex(), 1);
    viewer.GoForward();
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Two");
    EXPECT_EQ(viewer.HistoryIndex(), 0);
    EXPECT_EQ(recorder.changes, 4);  // the first load, the link, back, forward
}

TEST_F(ViewerNavigation, AnAnchorScrollsAndRecordsThePlaceLeftInTheSameFile) {
    viewer.FollowLink(L"#intro");
    const int intro = ScrollPosition();
    EXPECT_GT(intro, 0);
    EXPECT_EQ(HistoryFiles(), (std::vector<std::wstring>{folder / L"index.htm", folder / L"index.htm"}));
    // The same file with an anchor it lacks changes nothing.
    viewer.FollowLink(L"index.htm#nowhere");
    EXPECT_EQ(ScrollPosition(), intro);
    EXPECT_EQ(viewer.History().size(), 2u);
    viewer.GoBack();
    EXPECT_EQ(ScrollPosition(), 0);
    // A file name with an anchor opens the file at it; the anchor is no part of the name.
    viewer.LoadFromFile(folder / L"two.htm");
    viewer.LoadFromFile(folder / L"index.htm#INTRO");
    EXPECT_EQ(ScrollPosition(), intro);
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"index.htm");
}

// An anchor in a caption scrolls to the caption wherever it is shown: a
// bottom caption's text follows the table's cells in caret order, though it
// comes first in the source.
TEST_F(ViewerNavigation, AnAnchorInACaptionScrollsToTheCaptionAboveOrBelowItsTable) {
    std::string rows;
    for (int i = 0; i < 60; ++i) rows += "<tr><td>Row " + std::to_string(i) + "</td></tr>";
    for (const char* align : {"bottom", "top"}) {
        Load(L"caption.htm", Paragraphs(20) + "<table><caption align=" + align +
                                 "><a name=cap>Caption words</a></caption>" + rows + "</table>" + Paragraphs(40));
        const ThtDocument& tree = *viewer.Document().Tree;
        const auto* anchor = dynamic_cast<const TChPosObj*>(tree.IDNameList.Find(L"cap"));
        ASSERT_NE(anchor, nullptr);
        const int caption = CaretOf(L"Caption words");
        EXPECT_EQ(DocumentSourceToCaret(tree, anchor->Position), caption) << align;
        viewer.FollowLink(L"#cap");
        ThtScreenDevice device;
        int x = 0, y = 0;
        ASSERT_TRUE(DocumentCaretToPoint(tree, device, caption, x, y));
        EXPECT_EQ(ScrollPosition(), y) << align;
    }
}

// The shown document, its file and the history stay; the caller hears why
// (LoadFromFile through its result, never an exception).
TEST_F(ViewerNavigation, AMissingTargetChangesNothingAndTellsTheCaller) {
    const size_t entries = viewer.History().size();
    WriteBytes(folder / L"huge.htm", std::string(kMaxHtmlLength + 1, 'x'));
    for (const wchar_t* link : {L"missing.htm", L"missing.txt#x", L"huge.htm"}) {
        SCOPED_TRACE(testing::PrintToString(link));
        EXPECT_THROW(viewer.FollowLink(link), EEngineError);
        EXPECT_FALSE(viewer.LoadFromFile(folder / link));
        EXPECT_NE(viewer.LoadError().find(L"The document"), std::wstring::npos) << viewer.LoadError();
        EXPECT_EQ(viewer.GetCurrentFile(), folder / L"index.htm");
        EXPECT_EQ(viewer.GetDocumentTitle(), L"Index");
        EXPECT_EQ(viewer.History().size(), entries);
    }
    // A click on such a link keeps the page as well.
    Load(L"broken.htm", "<title>Broken</title><a href=\"missing.htm\">gone</a>");
    Click(PointOf(CaretOf(L"gone")));
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Broken");
}

// Programs, other files and web addresses are left to OnHotSpotClick; a
// style sheet opens as an HTML document, a text file as text.
TEST_F(ViewerNavigation, OnlyLocalDocumentsAreOpened) {
    WriteBytes(folder / L"setup.exe", "MZ");
    WriteBytes(folder / L"style.css", "<title>Sheet</title>p { color: red }");
    WriteBytes(folder / L"notes.txt", "<b>plain</b>");
    for (const wchar_t* link : {L"setup.exe", L"https://example.com/a.htm", L"mailto://x@example.com", L"x.pdf"}) {
        viewer.FollowLink(link);
        EXPECT_EQ(viewer.GetCurrentFile(), folder / L"index.htm") << testing::PrintToString(link);
    }
    viewer.FollowLink(L"style.css");
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Sheet");
    viewer.FollowLink(L"notes.txt");
    EXPECT_EQ(viewer.GetCurrentFile(), folder / L"notes.txt");
    EXPECT_GE(DocumentFind(*viewer.Document().Tree, 0, L"<b>plain</b>", true, false), 0);
}

// Names resolve against the BASE, the document's folder or the viewer's
// root, as a browser joins them: a local file is taken wherever it is on the
// machine's drives, a server's share never (the empty name).
TEST_F(ViewerNavigation, SourceNamesAgainstTheBaseTheFolderOrTheServerRoot) {
    viewer.SetServerRoot(L"  C:\\root\\ ");
    EXPECT_EQ(viewer.ServerRoot(), L"C:\\root");
    std::string url = "file:///" + WideToUtf8(folder.Path()) + "/";
    std::ranges::replace(url, '\\', '/');
    const std::wstring above = std::filesystem::path(folder.Path()).parent_path().wstring();
    const struct {
        std::string base;
        std::wstring name, expected;
    } cases[] = {
        {"", L"sub/a.htm", folder / L"sub\\a.htm"},
        {"", L"\\img\\a.gif", L"C:\\root\\img\\a.gif"},
        {"", L"https://example.com/a.htm", L"https://example.com/a.htm"},
        {"", Utf8ToWide(url) + L"a%20b.htm", folder / L"a b.htm"},
        {"DosPath", folder / L"a.htm", folder / L"a.htm"},
        {url + "sub/", L"a.htm", folder / L"sub\\a.htm"},
        {"", L"D:\\x.htm", L"D:\\x.htm"},
        {"", L"../outside.htm", above + L"\\outside.htm"},
        {"file:///C:/docs/", L"../a.htm", L"C:\\a.htm"},
        {"", L"\\\\host\\share\\a.gif", L""},
        {"", L"\\\\?\\UNC\\host\\share\\a.gif", L""},
        {"", L"file://host/share/a.gif", L""},
        {"file://host/share/", L"a.gif", L""},
    };
    for (const auto& c : cases) {
        Load(L"base.htm", "<base href=\"" + c.base + "\">");
        EXPECT_EQ(viewer.ExpandSourceName(c.name), c.expected) << c.base << " " << testing::PrintToString(c.name);
    }
}

TEST_F(ViewerNavigation, FollowedLinksAreVisitedUntilTheListIsEmptied) {
    auto visited = [&] {
        std::vector<bool> states;
        for (const auto& link : DocumentLinks(*viewer.Document().Tree)) states.push_back(link->Visited);
        return states;
    };
    EXPECT_EQ(visited(), (std::vector<bool>{false, false}));
    viewer.FollowLink(L"two.htm");
    viewer.GoBack();
    EXPECT_EQ(visited(), (std::vector<bool>{true, true}));
    EXPECT_EQ(viewer.VisitedLinks(), std::vector<std::wstring>{folder / L"two.htm"});
    viewer.SetVisitedMaxCount(0);
    EXPECT_EQ(visited(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(viewer.VisitedLinks().empty());
}

TEST_F(ViewerNavigation, ASmallerHistoryForgetsItAndTheCurrentFile) {
    viewer.FollowLink(L"two.htm");
    ASSERT_EQ(viewer.History().size(), 2u);
    viewer.SetHistoryMaxCount(12);
    EXPECT_EQ(viewer.History().size(), 2u);
    viewer.SetHistoryMaxCount(3);
    EXPECT_TRUE(viewer.History().empty());
    EXPECT_EQ(viewer.GetCurrentFile(), L"");
    EXPECT_EQ(viewer.GetDocumentTitle(), L"Two");
}
