#include <gtest/gtest.h>

#include <windows.h>

#include "controls/CheckAndRadioButtons.h"
#include "controls/FlashFrame.h"
#include "dialogs/PageDecoration.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/ServiceForm.h"
#include "tests/controls/MovieHeader.h"
#include "tests/dialogs/PageFixture.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "tests/engine/TestFiles.h"
#include "ui/Application.h"
#include "ui/Bitmap.h"
#include "ui/Screenshot.h"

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

// A page whose boxes follow an action: two boxes bound to their variables
// show the action's Checked, a rule that turns the action turns both (and
// their variables), and a click on one turns the action and so the other.
// A box naming no action is left without one, and the trace says so.
TEST(PageActions, BoxesOfAPageFollowTheirAction) {
    test::TempDir folder;
    SetSilent(false);
    InitDialogRuntime(folder.Path());
    std::wstring file = folder / L"actions.dfm";
    CopyFileW(test::BuiltFixture(L"actions.dfm").c_str(), file.c_str(), FALSE);
    test::WriteBytes(file + L".zovf", "IF (ClearBox.Checked = True)  THEN  OptionAction.Checked := False;\r\n");
    std::wstring trace = folder / L"trace.log";
    Trace().SetFileName(trace);
    ASSERT_NE(RegisterDialogPage(L"0", file), -1);
    Trace().SetFileName(L"");
    std::string bytes = test::ReadBytes(trace);
    std::wstring traced(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_NE(traced.find(L"Dialog page \"actions.dfm\": Error reading LostBox.Action: Invalid property value"),
              std::wstring::npos);

    for (const wchar_t* name : {L"OPTION", L"MIRROR", L"CLEAR"}) OverrideScriptVariable(name, L"FALSE", L"test");
    TPoolTemplate* page = GetDialogPage(L"0");
    PrepareDialogPage(L"0");
    std::wstring action;
    auto window = reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
    Application().ProcessMessages();
    auto box = [&](const wchar_t* name) { return dynamic_cast<TQzCheckBox*>(page->FindComponent(name)); };
    auto shown = [&] {
        std::vector<LRESULT> states;
        for (const wchar_t* name : {L"OptionBox", L"MirrorBox", L"ClearBox"})
            states.push_back(SendMessageW(box(name)->Handle(), BM_GETCHECK, 0, 0));
        return states;
    };
    auto variables = [] {
        return std::vector<std::wstring>{GetScriptVariable(L"OPTION"), GetScriptVariable(L"MIRROR"),
                                         GetScriptVariable(L"CLEAR")};
    };
    auto click = [&](const wchar_t* name) {
        HWND handle = box(name)->Handle();
        SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    };
    EXPECT_EQ(box(L"OptionBox")->Text(), L"Install the option");
    EXPECT_EQ(box(L"MirrorBox")->Text(), L"The option again");
    EXPECT_EQ(box(L"LostBox")->Action(), nullptr);

    // Prepared from their variables, the first box's click turned the
    // action off, and the second followed.
    EXPECT_EQ(shown(), (std::vector<LRESULT>{0, 0, 0}));
    click(L"MirrorBox");
    EXPECT_EQ(shown(), (std::vector<LRESULT>{1, 1, 0}));
    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\actions-page.png");
    EXPECT_EQ(variables(), (std::vector<std::wstring>{L"TRUE", L"TRUE", L"FALSE"}));
    click(L"ClearBox");  // the rule turns the action off
    EXPECT_EQ(shown(), (std::vector<LRESULT>{0, 0, 1}));
    EXPECT_EQ(variables(), (std::vector<std::wstring>{L"FALSE", L"FALSE", L"TRUE"}));

    HideDialogPage(L"temp");
    for (const wchar_t* name : {L"OPTION", L"MIRROR", L"CLEAR"}) DeleteScriptVariable(name);
    FreeDialogRuntime();
}

}  // namespace
}  // namespace kf
