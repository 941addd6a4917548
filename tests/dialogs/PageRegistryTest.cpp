#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/PageForm.h"
#include "engine/EngineError.h"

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
