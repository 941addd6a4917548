#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageForm.h"
#include "ui/Application.h"
#include "ui/ComCtrls.h"
#include "ui/ListControls.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::test;

namespace {

using PagePreparation = PageTest;

}  // namespace

// A bound track bar whose variable holds no integer keeps its position: the
// script goes on.
TEST_F(PagePreparation, ATrackBarTakesAnIntegerValueAndIgnoresAnyOther) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    auto* track = new TTrackBar(page);
    track->SetName(L"Volume");
    track->SetParent(page);
    track->SetHint(L"VOLUME");
    const struct {
        const wchar_t* Value;
        int Position;
    } cases[] = {{L"7", 7}, {L"loud", 7}, {L"", 7}, {L"3", 3}, {L"2.5", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.Value)));
        OverrideScriptVariable(L"VOLUME", c.Value, L"test");
        EXPECT_NO_THROW(PrepareDialogPage(L"0"));
        EXPECT_EQ(track->Position(), c.Position);
    }
    DeleteScriptVariable(L"VOLUME");
}

// Page display makes the page's windows anew for the showing: the lists
// show the variables' choices there, and a click writes its choice back.
TEST_F(PagePreparation, ListBoxesShowTheChoiceTheirVariablesHold) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"choices.dfm", {}, L"choices.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    OverrideScriptVariable(L"EDITION", L"Professional", L"test");
    OverrideScriptVariable(L"EXTRAS", L"Docs$NEWLINE$Sources$NEWLINE$Nothing$NEWLINE$", L"test");
    PrepareDialogPage(L"0");
    std::wstring action;
    auto window = reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
    Application().ProcessMessages();
    SaveWindowScreenshot(window, std::wstring(KF_BUILT_FIXTURES) + L"\\..\\choices-page.png");

    HWND edition = dynamic_cast<TListBox*>(page->FindComponent(L"Edition"))->Handle();
    HWND extras = dynamic_cast<TListBox*>(page->FindComponent(L"Extras"))->Handle();
    EXPECT_EQ(SendMessageW(edition, LB_GETCURSEL, 0, 0), 1);
    std::vector<LRESULT> chosen;
    for (int i = 0; i < 4; ++i) chosen.push_back(SendMessageW(extras, LB_GETSEL, i, 0));
    EXPECT_EQ(chosen, (std::vector<LRESULT>{1, 0, 1, 0}));

    RECT item{};
    SendMessageW(edition, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    SendMessageW(edition, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 2, item.top + 2));
    SendMessageW(edition, WM_LBUTTONUP, 0, MAKELPARAM(item.left + 2, item.top + 2));
    EXPECT_EQ(GetScriptVariable(L"EDITION"), L"Server$NEWLINE$");
    HideDialogPage(L"temp");
    DeleteScriptVariable(L"EDITION");
    DeleteScriptVariable(L"EXTRAS");
}

