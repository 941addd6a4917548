#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PageHtml.h"
#include "dialogs/PagePreparation.h"
#include "engine/core/PathText.h"
#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/html/paint/Pixels.h"
#include "ui/Application.h"
#include "ui/Screenshot.h"
#include "ui/Timer.h"

using namespace kf;
using namespace kf::test;

namespace {

class TRecordedLinks : public ILinkActions {
public:
    void PlayWave(const std::wstring& file) override { done.push_back(L"play " + file); }
    void OpenWithShell(const std::wstring& address) override { done.push_back(L"open " + address); }
    std::vector<std::wstring> done;
};

std::wstring ExpandInDocs(const std::wstring& file) { return L"C:\\docs\\" + file; }

}  // namespace

// Links open documents, never programs.
TEST(PageLinks, ALinkPlaysASoundOrOpensAWebPageButNeverStartsAProgram) {
    using A = THotSpotAction;
    const struct {
        const wchar_t* source;
        A action;
        const wchar_t* target;
    } cases[] = {
        {L"setup.exe", A::Refuse, L"C:\\docs\\setup.exe"},
        {L"setup.exe?/silent", A::Refuse, L"C:\\docs\\setup.exe"},
        {L"C:\\Windows\\notepad.EXE evil.txt", A::Refuse, L"C:\\docs\\C:\\Windows\\notepad.EXE"},
        {L"file:///C:/tools/run.bat", A::Refuse, L"C:\\docs\\C:\\tools\\run.bat"},
        {L"tools/install.cmd", A::Refuse, L"C:\\docs\\tools/install.cmd"},
        {L"readme.vbs", A::Refuse, L"C:\\docs\\readme.vbs"},
        {L"shortcut.lnk", A::Refuse, L"C:\\docs\\shortcut.lnk"},
        {L"chime.wav", A::PlayWave, L"C:\\docs\\chime.wav"},
        {L"next.htm", A::LeaveToViewer, L""},
        {L"manual.pdf", A::LeaveToViewer, L""},
        {L"http://example.com/page", A::OpenWithShell, L"http://example.com/page"},
        {L"HTTP://EXAMPLE.COM", A::OpenWithShell, L"HTTP://EXAMPLE.COM"},
        {L"mailto:support@example.com", A::OpenWithShell, L"mailto:support@example.com"},
        // Secure web links are the viewer's; "http:" further on is no web link.
        {L"https://example.com", A::LeaveToViewer, L""},
        {L"cmd.exe /c start http://x", A::LeaveToViewer, L""},
        {L"javascript:open('http://x')", A::LeaveToViewer, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.source)));
        THotSpot hot = ResolveHotSpot(c.source, &ExpandInDocs);
        EXPECT_EQ(hot.Action, c.action);
        if (c.action != A::LeaveToViewer) {
            EXPECT_EQ(hot.Target, c.target);
        }
    }
    // A sound is played from the machine's own drives only.
    for (const wchar_t* expanded : {L"\\\\host\\share\\chime.wav", L"//host/share/chime.wav?u=http://x.wav"}) {
        const THotSpot hot = ResolveHotSpot(L"chime.wav", [&](const std::wstring&) { return std::wstring(expanded); });
        EXPECT_EQ(hot.Action, A::Refuse) << testing::PrintToString(std::wstring(expanded));
    }
}

namespace {

class PageHtml : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        previous = SetLinkActions(&links);
        CreateDirectoryW((folder / L"sub").c_str(), nullptr);
        CreateDirectoryW((outside / L"x").c_str(), nullptr);
        WriteBytes(folder / L"next.htm", "<title>Second page</title>second");
        WriteBytes(folder / L"sub\\deeper.htm", "<title>Deeper</title>");
        WriteBytes(outside / L"outside.htm", "<title>Outside</title>");
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"html.dfm", {}, L"html.dfm")), -1);
        page = GetDialogPage(L"0");
        viewer = dynamic_cast<THtmlViewer*>(page->FindComponent(L"htmlLite1"));
        ASSERT_TRUE(viewer);
    }
    void TearDown() override {
        SetLinkActions(previous);
        PageTest::TearDown();
    }
    TempDir outside;
    TRecordedLinks links;
    ILinkActions* previous = nullptr;
    TPoolTemplate* page = nullptr;
    THtmlViewer* viewer = nullptr;
};

}  // namespace

// A meta refresh never leaves the dialog folder.
TEST_F(PageHtml, AMetaRefreshLoadsOnlyADocumentInsideTheDialogFolder) {
    const std::wstring dialogs = IncludeTrailingBackslash(folder.Path());
    std::wstring outsideUrl = L"file:///" + ReplaceAll(outside / L"outside.htm", L"\\", L"/", false);
    const struct {
        std::wstring url;
        std::wstring target;
    } cases[] = {
        {L"next.htm", dialogs + L"next.htm"},
        {L"sub/deeper.htm", dialogs + L"sub\\deeper.htm"},
        {L"sub%2fdeeper.htm", dialogs + L"sub\\deeper.htm"},
        {L"file://sub/deeper.htm", dialogs + L"sub\\deeper.htm"},
        {L"sub/../next.htm", dialogs + L"next.htm"},
        {L"missing.htm", L""},
        {L"sub", L""},
        {L"", L""},
        {L"../" + ExtractFileName(outside.Path()) + L"/outside.htm", L""},
        {L"..%2f" + ExtractFileName(outside.Path()) + L"%2foutside.htm", L""},
        {L"x%2f%252e%252e%2f..%2f" + ExtractFileName(outside.Path()) + L"%2foutside.htm", L""},
        {outsideUrl, L""},
        {outside / L"outside.htm", L""},
        {L"\\" + (outside / L"outside.htm").substr(3), L""},
        {L"http://example.com/next.htm", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.url));
        EXPECT_TRUE(SameText(MetaRefreshTarget(folder.Path(), c.url), c.target))
            << testing::PrintToString(MetaRefreshTarget(folder.Path(), c.url));
    }
}

// A delay whose milliseconds pass 32 bits waits as long as a timer can,
// never a wrapped few milliseconds.
TEST_F(PageHtml, AHugeRefreshDelayWaitsAsLongAsATimerCan) {
    page->htmlLite1MetaRefresh(viewer, 4294968, L"next.htm");  // 704 ms once wrapped
    bool armed = false;
    for (int i = 0; i < page->ComponentCount(); ++i)
        if (auto* timer = dynamic_cast<TTimer*>(page->Components(i)))
            armed = armed || (timer->Enabled() && timer->Interval() == USER_TIMER_MAXIMUM);
    EXPECT_TRUE(armed);
}

TEST(PagePercentEscapes, AreDecodedOnceFromTheLeft) {
    const struct {
        const wchar_t* text;
        const wchar_t* decoded;
    } cases[] = {
        {L"a%20b%2Fc", L"a b/c"}, {L"a%252e", L"a%2e"}, {L"%41bc", L"%41bc"},
        {L"a%zz%20", L"a%zz%20"}, {L"ab%2", L"ab%2"},   {L"file:///C|/x%20y", L"file:///C|/x y"},
    };
    for (const auto& c : cases) EXPECT_EQ(page::DecodePercentEscapes(c.text), c.decoded) << testing::PrintToString(std::wstring(c.text));
    EXPECT_EQ(FileUrlToPath(L"file:///C|/a%20b/c.htm"), L"C:\\a b\\c.htm");
    EXPECT_EQ(FileUrlToPath(L"next.htm"), L"next.htm");
}

TEST_F(PageHtml, TheIndexPageShowsAndItsRefreshLoadsTheNextDocumentOnce) {
    WriteBytes(folder / L"index.htm",
               "<title>First</title><meta http-equiv=refresh content=\"0; url=next.htm\">"
               "<a href=\"setup.exe\">run</a> <a href=\"chime.wav\">hear</a>");
    page->HandleNeeded();
    PrepareDialogPage(L"0");
    EXPECT_EQ(viewer->GetDocumentTitle(), L"First");
    // Clicks through the viewer reach the page's link handling.
    viewer->FollowLink(L"setup.exe");
    viewer->FollowLink(L"chime.wav");
    EXPECT_EQ(links.done, std::vector<std::wstring>{L"play " + (folder / L"chime.wav")});
    EXPECT_EQ(viewer->GetDocumentTitle(), L"First");

    EXPECT_TRUE(test::PumpMessagesUntil([&] { return viewer->GetDocumentTitle() == L"Second page"; }))
        << WideToUtf8(viewer->GetDocumentTitle());
    EXPECT_EQ(page->Text(), L"Second page");
    EXPECT_EQ(page->MetaRefreshDocument, folder / L"index.htm");
}

TEST_F(PageHtml, AnIndexPageThatCannotBeShownSaysWhyAndAMissingOneWhatToAdd) {
    PrepareDialogPage(L"0");
    ASSERT_FALSE(viewer->Document().Runs.empty());
    EXPECT_EQ(viewer->Document().Runs[0].Text.rfind(L"Add an index.htm file", 0), 0u);

    WriteBytes(folder / L"index.htm", std::string(kMaxHtmlLength + 1, 'x'));
    PrepareDialogPage(L"0");
    ASSERT_FALSE(viewer->Document().Runs.empty());
    EXPECT_NE(viewer->Document().Runs[0].Text.find(L"larger than the viewer takes"), std::wstring::npos);
}

namespace {

// The left and right ends of the ink of each line of text a picture shows
// on a plain background (its top-left pixel's colour).
std::vector<std::pair<int, int>> InkLines(const TBitmap& picture) {
    const TColor background = PixelAt(picture, 0, 0);
    std::vector<std::pair<int, int>> lines;
    bool inLine = false;
    for (int y = 0; y < picture.Height(); ++y) {
        int left = picture.Width(), right = -1;
        for (int x = 0; x < picture.Width(); ++x)
            if (PixelAt(picture, x, y) != background) {
                left = std::min(left, x);
                right = x;
            }
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({left, right});
        lines.back() = {std::min(lines.back().first, left), std::max(lines.back().second, right)};
        inLine = true;
    }
    return lines;
}

}  // namespace

// The note a page shows for its missing index page reads like the page's
// other texts: in the page's face and wrapped within the viewer, where it
// came as a typewriter-face line cut at the viewer's right edge.
TEST_F(PageHtml, TheNoteForAMissingIndexPageFitsItsPage) {
    const std::wstring note =
        L"Add an index.htm file to your project to display it here, along with any other additional support/linked "
        L"files.";
    PrepareDialogPage(L"0");
    std::wstring action;
    auto window = reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
    Application().ProcessMessages();
    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\html-note-page.png");
    const auto picture = PictureOf(viewer->Handle());
    const std::vector<std::pair<int, int>> lines = InkLines(*picture);
    HideDialogPage(L"temp");

    ASSERT_GE(lines.size(), 2u);
    int inked = 0;
    for (const auto& [left, right] : lines) {
        EXPECT_LT(right, picture->Width() - 4);
        inked += right - left + 1;
    }
    // As wide, line by line, as the page's face writes the note.
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, page->Font().Handle());
    SIZE extent{};
    GetTextExtentPoint32W(screen, note.c_str(), static_cast<int>(note.size()), &extent);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    EXPECT_NEAR(inked, extent.cx, extent.cx * 0.15);
}
