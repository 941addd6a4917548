#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageRegistry.h"
#include "engine/core/EngineError.h"
#include "engine/core/TraceLog.h"

using namespace kf;
using namespace kf::test;

using PageRegistry = PageTest;

TEST_F(PageRegistry, NamesIgnoreCaseAndARegisteredAgainPageReloadsItsNewFile) {
    std::wstring first = AddPageFile(L"first.dfm", {L"rule of the first file"});
    std::wstring second = AddPageFile(L"second.dfm", {L"rule of the second file"});
    ASSERT_NE(RegisterDialogPage(L"page", first), -1);
    TPoolTemplate* page = GetDialogPage(L"PAGE");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Hint(), L"first.dfm");
    EXPECT_EQ(page->Rules, std::vector<std::wstring>{L"rule of the first file"});

    ASSERT_NE(RegisterDialogPage(L"Page", second), -1);
    EXPECT_EQ(GetDialogPage(L"page")->Rules, std::vector<std::wstring>{L"rule of the second file"});
    // A reload (after the form was freed to make room) reads the new file too.
    ASSERT_NE(RegisterDialogPage(L"other", first), -1);
    UnloadDialogPage(L"page");
    ASSERT_NE(GetDialogPage(L"page"), nullptr);
    EXPECT_EQ(GetDialogPage(L"page")->Hint(), L"second.dfm");
    EXPECT_EQ(GetDialogPage(L"nobody"), nullptr);
}

TEST_F(PageRegistry, AMissingRulesFileRaisesAndABrokenFormIsTriedAgainWhenNeeded) {
    std::wstring good = AddPageFile(L"good.dfm");
    DeleteFileW((good + L".zovf").c_str());
    EXPECT_THROW(RegisterDialogPage(L"0", good), EEngineError);

    std::wstring broken = folder / L"broken.dfm";
    WriteBytes(broken, "not a form file");
    WriteBytes(broken + L".zovf", "");
    EXPECT_EQ(RegisterDialogPage(L"1", broken), -1);
    // Nothing else is loaded that could make room: no page.
    EXPECT_EQ(GetDialogPage(L"1"), nullptr);

    // Mended on disk, it loads once another page can be freed for it.
    CopyFileW(BuiltFixture(L"licence.dfm").c_str(), broken.c_str(), FALSE);
    ASSERT_NE(RegisterDialogPage(L"2", AddPageFile(L"third.dfm")), -1);
    ASSERT_NE(GetDialogPage(L"1"), nullptr);
    EXPECT_EQ(GetDialogPage(L"1")->Hint(), L"broken.dfm");
}

TEST_F(PageRegistry, ThePageOnScreenIsNeverFreedForAReload) {
    ASSERT_NE(RegisterDialogPage(L"shown", AddPageFile(L"a.dfm")), -1);
    ASSERT_NE(RegisterDialogPage(L"wanted", AddPageFile(L"b.dfm")), -1);
    TPoolTemplate* shown = GetDialogPage(L"shown");
    SetShownPage(shown);
    UnloadDialogPage(L"wanted");
    EXPECT_EQ(GetDialogPage(L"wanted"), nullptr);
    EXPECT_EQ(GetDialogPage(L"shown"), shown);
    SetShownPage(nullptr);
}

namespace {

int WindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND, LPARAM counter) {
            ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace

// The preload builds the page and reads its rules at once, but makes its
// window only when the page is first asked for; what is broken still shows
// at the preload.
TEST_F(PageRegistry, APreloadedPageMakesItsWindowAtItsFirstUse) {
    const int before = WindowsOfThisThread();
    ASSERT_TRUE(PreloadDialogPage(L"0", AddPageFile(L"later.dfm", {L"its rule"})));
    EXPECT_EQ(WindowsOfThisThread(), before);
    TPoolTemplate* page = GetDialogPage(L"0");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->HandleAllocated());
    EXPECT_GT(WindowsOfThisThread(), before);
    EXPECT_EQ(page->Rules, std::vector<std::wstring>{L"its rule"});

    std::wstring noRules = AddPageFile(L"norules.dfm");
    DeleteFileW((noRules + L".zovf").c_str());
    EXPECT_THROW(PreloadDialogPage(L"1", noRules), EEngineError);
    std::wstring broken = folder / L"broken.dfm";
    WriteBytes(broken, "not a form file");
    WriteBytes(broken + L".zovf", "");
    EXPECT_FALSE(PreloadDialogPage(L"2", broken));
}

// A cut page file: the error names the file and where its stream ends.
TEST_F(PageRegistry, APageThatCannotBeLoadedSaysWhy) {
    std::string whole = ReadBytes(BuiltFixture(L"licence.dfm"));
    std::wstring cut = folder / L"cut.dfm";
    WriteBytes(cut, whole.substr(0, whole.size() - 40));
    WriteBytes(cut + L".zovf", "");
    EXPECT_EQ(RegisterDialogPage(L"37", cut), -1);
    const struct {
        const wchar_t* Page;
        std::wstring Message;
    } cases[] = {
        {L"37", L"The dialog page \"37\" cannot be loaded from \"cut.dfm\": Invalid stream format: the stream ends at offset "},
        {L"38", L"The dialog page \"38\" cannot be loaded."},
    };
    for (const auto& c : cases) {
        try {
            PrepareDialogPage(c.Page);
            ADD_FAILURE() << "prepared page " << WideToUtf8(c.Page);
        } catch (const EEngineError& e) {
            EXPECT_TRUE(e.Message().starts_with(c.Message)) << WideToUtf8(e.Message());
        }
    }
}

// What this engine lacks is left out of the page, and the trace says what.
TEST_F(PageRegistry, AClassOrPropertyTheEngineLacksGoesToTheTrace) {
    std::wstring trace = folder / L"trace.log";
    Trace().SetFileName(trace);
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"strange.dfm", {}, L"strange.dfm")), -1);
    Trace().SetFileName(L"");
    std::string bytes = ReadBytes(trace);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_NE(text.find(L"Dialog page \"strange.dfm\": Class TFancyButton not found\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"Dialog page \"strange.dfm\": Error reading Heading.Glitter: Property Glitter does not exist\r\n"),
              std::wstring::npos);
    EXPECT_NE(GetDialogPage(L"0")->FindComponent(L"Heading"), nullptr);
}
