#include <gtest/gtest.h>

#include <windows.h>
#include <shobjidl.h>

#include <string>

#include "PageFixture.h"
#include "dialogs/PageDecoration.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/Transition.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "tests/MessagePumping.h"
#include "tests/controls/FakeComposition.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/ListControls.h"
#include "ui/ListView.h"

using namespace kf;
using namespace kf::test;

namespace {

TEST(PageDecoration, RoundingAndBackdropFollowTheBuildAndTheScript) {
    EXPECT_EQ(CornerPreferenceFor(L"small"), 3);
    EXPECT_EQ(CornerPreferenceFor(L"True"), 2);
    EXPECT_EQ(CornerPreferenceFor(L"FALSE"), 1);
    EXPECT_EQ(CornerPreferenceFor(L"#ROUNDING#"), 0);

    using A = std::vector<std::pair<DWORD, DWORD>>;
    const struct {
        const char* What;
        DWORD Build;
        bool Dark;
        const wchar_t* Mica;
        bool Requested;
        A Expected;
    } cases[] = {
        {"dark title bar", 19041, true, L"", false, {{20, 1}}},
        {"dark title bar of older builds", 18363, true, L"", false, {{19, 1}}},
        {"a backdrop asked for before Windows 11", 19045, false, L"MICA", true, {}},
        {"DISABLE is no request: nothing written", 22621, false, L"DISABLE", false, {}},
        {"system backdrop", 22621, false, L"acrylic", true, {{38, 3}}},
        {"system backdrop, automatic", 22523, true, L"AUTO", true, {{20, 1}, {38, 0}}},
        {"mica effect builds always write 1", 22494, false, L"UNTINTED", true, {{2, 1}}},
        {"first Windows 11 builds", 22000, false, L"ACRYLIC", true, {{1029, 1}}},
    };
    for (const auto& c : cases) {
        A written;
        for (TWindowAttribute a : DecorationAttributes(c.Build, c.Dark, c.Mica, c.Requested))
            written.push_back({a.Id, a.Value});
        EXPECT_EQ(written, c.Expected) << c.What;
    }
}

TEST(WindowManagerBindings, TransitionsAreSwitchedOnlyWithComposition) {
    HWND window = reinterpret_cast<HWND>(0x4321);
    const struct {
        const char* What;
        DWORD Major;
        bool Composited;
        size_t Calls;
    } cases[] = {{"Windows XP", 5, true, 0}, {"composition off", 10, false, 0}, {"composition on", 6, true, 2}};
    for (const auto& c : cases) {
        TFakeComposition fake;
        fake.Major = c.Major;
        fake.Composited = c.Composited;
        EXPECT_EQ(IsCompositionEnabled(), c.Calls != 0) << c.What;
        DisableFormTransitions(window);
        EnableFormTransitions(window);
        ASSERT_EQ(fake.Attributes.size(), c.Calls) << c.What;
        for (size_t i = 0; i < c.Calls; ++i) {
            EXPECT_EQ(fake.Attributes[i].Window, window);
            EXPECT_EQ(fake.Attributes[i].Id, kTransitionsForceDisabledAttribute);
            EXPECT_EQ(fake.Attributes[i].Value, i == 0 ? 1u : 0u);
            EXPECT_EQ(fake.Attributes[i].Size, 4u);
        }
    }
}

TEST(WindowManagerBindings, OnlyAGlassFormLosesItsCaption) {
    TFakeComposition fake;
    fake.Composited = true;
    Win11Forms::TForm form(nullptr);
    form.HandleNeeded();
    HideGlassCaption(form);
    EXPECT_TRUE(fake.ThemeAttributes.empty());
    form.SetSheetOfGlass(true);
    HideGlassCaption(form);
    ASSERT_EQ(fake.ThemeAttributes.size(), 1u);
    EXPECT_EQ(fake.ThemeAttributes[0].Window, form.Handle());
    EXPECT_EQ(fake.ThemeAttributes[0].Type, 1);
    EXPECT_EQ(fake.ThemeAttributes[0].Flags, 3u);
    EXPECT_EQ(fake.ThemeAttributes[0].Mask, 3u);
    EXPECT_EQ(fake.ThemeAttributes[0].Size, 8u);
}

TEST(WindowManagerBindings, AFormShownWithoutActivationLeavesTheActiveWindowActive) {
    TForm active(nullptr), quiet(nullptr);
    active.Show();
    ShowFormNoActivate(quiet);
    EXPECT_TRUE(IsWindowVisible(quiet.Handle()));
    EXPECT_EQ(GetActiveWindow(), active.Handle());
    ShowFormNoActivate(quiet, false);
    EXPECT_FALSE(IsWindowVisible(quiet.Handle()));
}

class PageWindow : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        previousBox = SetMessageBoxSeam(&box);
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        page = GetDialogPage(L"0");
    }
    void TearDown() override {
        HideDialogPage(L"temp");
        SetMessageBoxSeam(previousBox);
        Engine().Script.BuildConstants.Clear();
        DeleteScriptVariable(L"DARK");
        PageTest::TearDown();
    }
    HWND ShowModeless() {
        PrepareDialogPage(L"0");
        std::wstring action;
        return reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
    }
    // The About items of the window's system menu, each with its picture.
    int AboutItems(HWND window) {
        HMENU menu = GetSystemMenu(window, FALSE);
        int found = 0;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (GetMenuItemID(menu, i) != kAboutCommand) continue;
            MENUITEMINFOW item{};
            item.cbSize = sizeof item;
            item.fMask = MIIM_CHECKMARKS;
            GetMenuItemInfoW(menu, i, TRUE, &item);
            found += item.hbmpChecked && item.hbmpUnchecked;
        }
        return found;
    }
    LONG_PTR ExStyle() { return GetWindowLongPtrW(page->Handle(), GWL_EXSTYLE); }

    TFakeComposition fake;
    test::TRecordingMessageBoxes box;
    IMessageBoxSeam* previousBox = nullptr;
    TPoolTemplate* page = nullptr;
};

}  // namespace

// Shown, hidden, shown again, and shown once more while still on screen:
// each showing's new window gets its own.
TEST_F(PageWindow, EveryShowingAddsOneAboutItem) {
    for (int showing = 0; showing < 3; ++showing) {
        HWND window = ShowModeless();
        EXPECT_EQ(AboutItems(window), 1);
        if (showing == 0) HideDialogPage(L"temp");
    }
    SendMessageW(page->Handle(), WM_SYSCOMMAND, kAboutCommand, 0);
    EXPECT_EQ(box.Captions(), std::vector<std::wstring>{L"Kestrelforge Wizard"});
}

namespace {

// A second process gives Window a WM_COMMAND in the way Mode names (see
// helpers/SendCommand.cpp); this thread handles its messages until that
// process has ended and what it sent has been handled.
void CommandFromAnotherProcess(const std::string& mode, HWND window, WPARAM wParam, LPARAM lParam) {
    std::wstring command = L"\"" KF_BUILT_FIXTURES L"\\SendCommand.exe\" " + std::wstring(mode.begin(), mode.end()) + L" " +
                           std::to_wstring(reinterpret_cast<ULONG_PTR>(window)) + L" " + std::to_wstring(wParam) +
                           L" " + std::to_wstring(static_cast<ULONG_PTR>(lParam));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << "error " << GetLastError();
    DWORD waited = WAIT_TIMEOUT;
    for (ULONGLONG deadline = GetTickCount64() + 60000; waited != WAIT_OBJECT_0 && GetTickCount64() < deadline;) {
        waited = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 1000, QS_ALLINPUT);
        Application().ProcessMessages();
    }
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the sender never ended: " << mode;
    EXPECT_EQ(code, 0u) << mode;
}

}  // namespace

// However another process gives a page a command (sent, sent as a
// notification, sent with a callback, posted), only the taskbar's About
// click is taken from it; the page's own button still works.
TEST_F(PageWindow, OnlyTheTaskbarsAboutClickIsTakenFromAnotherProcess) {
    HWND window = ShowModeless();
    HWND next = dynamic_cast<TWinControl*>(page->FindComponent(L"NextButton"))->Handle();
    const WPARAM click = MAKEWPARAM(GetDlgCtrlID(next), BN_CLICKED);
    const WPARAM about = MAKEWPARAM(0, THBN_CLICKED);
    size_t abouts = 0;
    for (std::string mode : {"send", "notify", "callback", "post"}) {
        ASSERT_NO_FATAL_FAILURE(CommandFromAnotherProcess(mode, window, click, reinterpret_cast<LPARAM>(next)));
        EXPECT_EQ(page->PageResult, kPageWaiting) << "Next pressed by " << mode;
        ASSERT_NO_FATAL_FAILURE(CommandFromAnotherProcess(mode, window, about, 0));
        EXPECT_EQ(box.Shown.size(), ++abouts) << "About lost from " << mode;
    }

    SendMessageW(next, BM_CLICK, 0, 0);
    EXPECT_EQ(page->PageResult, kPageResultNext);
}

TEST_F(PageWindow, TheWindowFollowsTheBuildConstantsAndTheDarkVariable) {
    Engine().Script.BuildConstants.Add(L"ROUNDING");
    Engine().Script.BuildConstants.Add(L"small");
    OverrideScriptVariable(L"DARK", L"true", L"test");
    fake.Build = 19045;
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"rounded.dfm")), -1);
    page = GetDialogPage(L"0");
    HWND window = ShowModeless();
    bool rounded = false, dark = false;
    for (const auto& a : fake.Attributes) {
        if (a.Window != window) continue;
        rounded |= a.Id == 33 && a.Value == 3;
        dark |= a.Id == 20 && a.Value == 1;
    }
    EXPECT_TRUE(rounded);
    EXPECT_TRUE(dark);
    EXPECT_TRUE(ExStyle() & WS_EX_APPWINDOW);
    EXPECT_TRUE(ExStyle() & WS_EX_COMPOSITED);
}

TEST_F(PageWindow, APageWithACheckListOrAComposerSwitchedOffIsNotComposited) {
    auto* list = new TCheckListBox(page);
    list->SetParent(page);
    page->RecreateWnd();
    page->HandleNeeded();
    EXPECT_FALSE(ExStyle() & WS_EX_COMPOSITED);
    delete list;
    Engine().Script.BuildConstants.Add(L"ENABLE_COMPOSER");
    Engine().Script.BuildConstants.Add(L"false");
    page->RecreateWnd();
    page->HandleNeeded();
    EXPECT_FALSE(ExStyle() & WS_EX_COMPOSITED);
}

TEST_F(PageWindow, ListViewsPaintThroughABufferInEveryNewWindow) {
    auto* view = new TListView(page);
    view->SetParent(page);
    for (int showing = 0; showing < 2; ++showing) {
        ShowModeless();
        EXPECT_TRUE(SendMessageW(view->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_DOUBLEBUFFER);
        HideDialogPage(L"temp");
    }
}

// Windows 10 from 19H1 on blurs behind a sheet of glass: the page asks for
// the blur and, shortly after its window is made, puts the frame back.
TEST_F(PageWindow, ASheetOfGlassOnTheBlurringBuildsGetsTheBlurAndItsFrameReset) {
    fake.Composited = true;
    fake.Build = 19045;
    page->GlassFrame().SetEnabled(true);
    page->GlassFrame().SetTop(20);
    ShowModeless();
    EXPECT_TRUE(fake.Accents.empty());  // a glass margin alone is extended, not blurred
    HideDialogPage(L"temp");
    page->SetSheetOfGlass(true);
    HWND window = ShowModeless();
    ASSERT_FALSE(fake.Accents.empty());
    EXPECT_EQ(fake.Accents.back().Window, window);
    auto reset = [&] {
        for (const auto& frame : fake.Frames)
            if (frame.first == window && frame.second.cxLeftWidth == 0 && frame.second.cyTopHeight == 0) return true;
        return false;
    };
    EXPECT_TRUE(test::PumpMessagesUntil(reset));
}

TEST_F(PageWindow, TheApplicationMenusCommandsActOnThePage) {
    ShowModeless();
    RunAppMenuCommand(*page, kAboutCommand);
    RunAppMenuCommand(*page, SC_CLOSE);  // the cancel question, answered OK (not Yes)
    EXPECT_EQ(box.Captions(), (std::vector<std::wstring>{L"Kestrelforge Wizard", GetWizardTitle()}));
    EXPECT_EQ(page->PageResult, kPageWaiting);
}
