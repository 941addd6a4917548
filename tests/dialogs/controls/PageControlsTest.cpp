#include <gtest/gtest.h>

#include <windows.h>

#include "controls/FlashFrame.h"
#include "dialogs/PageDecoration.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/ServiceForm.h"
#include "tests/controls/MovieHeader.h"
#include "tests/dialogs/PageFixture.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"

namespace kf {
namespace {

class PageControls : public test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"movie.dfm", {}, L"movie.dfm")), -1);
        page = dynamic_cast<TPoolTemplate*>(GetDialogPage(L"0"));
        ASSERT_TRUE(page);
    }
    void TearDown() override {
        DeleteScriptVariable(L"LANGUAGE");
        PageTest::TearDown();
    }
    TFlashFrame& Frame(const wchar_t* name) { return *dynamic_cast<TFlashFrame*>(page->FindComponent(name)); }

    TPoolTemplate* page = nullptr;
};

// The movie frame (Tag 1) previews the dialog folder's movie in the
// current language, else the plain one: sized from its header, and saying
// that nothing can play it. Other frames are left alone.
TEST_F(PageControls, TheMovieFrameShowsTheFoldersMovie) {
    struct Case {
        const char* Name;
        std::vector<std::pair<const wchar_t*, SIZE>> Movies;
        const wchar_t* Language;
        const wchar_t* Caption;
        SIZE Client;
    } cases[] = {
        {"no movie", {}, L"", L"Add a movie.swf file to your project to display it here.", {200, 120}},
        {"plain", {{L"movie.swf", {320, 200}}}, L"", L"Unable to play Flash movie", {320, 200}},
        {"in the language",
         {{L"movie.swf", {320, 200}}, {L"movie.German.swf", {160, 90}}},
         L"German",
         L"Unable to play Flash movie",
         {160, 90}},
        {"the plain one for another language", {{L"movie.swf", {320, 200}}}, L"French", L"Unable to play Flash movie", {320, 200}},
        {"too short to size", {{L"movie.swf", {0, 0}}}, L"", L"Unable to play Flash movie", {200, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const wchar_t* name : {L"movie.swf", L"movie.German.swf"}) DeleteFileW((folder / name).c_str());
        for (const auto& [name, size] : c.Movies)
            test::WriteBytes(folder / name, size.cx ? test::MovieHeader(size.cx, size.cy) : "FWS\x0A");
        OverrideScriptVariable(L"LANGUAGE", c.Language, L"test");
        Frame(L"Movie").SetBounds(8, 8, 200, 120);
        PrepareDialogPage(L"0");
        RECT client = Frame(L"Movie").ClientRect();
        EXPECT_EQ(Frame(L"Movie").Text(), c.Caption);
        EXPECT_EQ(std::pair(client.right, client.bottom), std::pair(c.Client.cx, c.Client.cy));
        EXPECT_EQ(Frame(L"Banner").Text(), L"Banner");
        EXPECT_EQ(Frame(L"Banner").Width(), 180);
    }
}

MENUITEMINFOW AboutItem(HMENU menu) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_CHECKMARKS;
    GetMenuItemInfoW(menu, kAboutCommand, FALSE, &item);
    return item;
}

// The About item of the page's and the application's system menus shows
// the service form's glyph, also after a new service form replaced the one
// whose glyph the application's item got first.
TEST_F(PageControls, TheAboutItemShowsTheServiceFormsGlyph) {
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            FreeDialogRuntime();
            InitDialogRuntime(folder.Path());
            ASSERT_NE(RegisterDialogPage(L"0", folder / L"movie.dfm"), -1);
        }
        std::wstring action;
        PrepareDialogPage(L"0");
        auto window = reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
        auto* glyph = dynamic_cast<TBitmap*>(ImageListPool().Image7On.Picture().Graphic());
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->Width(), 16);
        for (HMENU menu : {GetSystemMenu(window, FALSE), AppSystemMenu()}) {
            MENUITEMINFOW item = AboutItem(menu);
            EXPECT_EQ(item.hbmpChecked, glyph->Handle()) << run;
            EXPECT_EQ(item.hbmpUnchecked, glyph->Handle()) << run;
        }
        HideDialogPage(L"0");
    }
}

}  // namespace
}  // namespace kf
