#include <gtest/gtest.h>

#include <functional>

#include "PageFixture.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/ServiceForm.h"
#include "engine/core/MessageTable.h"
#include "tests/MessagePumping.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "tests/ui/RecordingTrayShell.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"
#include "ui/Label.h"

using namespace kf;
using namespace kf::test;

namespace {

// Key going down, or up with KEYEVENTF_KEYUP, as the keyboard gives it.
INPUT KeyInput(WORD key, DWORD flags = 0) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    return input;
}

// Runs the steps one by one, a few milliseconds apart, from inside the
// message loop of a waiting page.
class TUserSteps {
public:
    explicit TUserSteps(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
        current = this;
        id_ = SetTimer(nullptr, 0, 30, &TUserSteps::Tick);
    }
    ~TUserSteps() {
        KillTimer(nullptr, id_);
        current = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!current || current->next_ >= current->steps_.size()) return;
        current->steps_[current->next_++]();
    }
    static inline TUserSteps* current = nullptr;
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    UINT_PTR id_;
};

class PageDisplay : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        previousBox = SetMessageBoxSeam(&box);
        OverrideScriptVariable(L"PRODUCT", L"Alpha", L"test");
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        page = GetDialogPage(L"0");
    }
    void TearDown() override {
        SetMessageBoxSeam(previousBox);
        PageTest::TearDown();
    }

    HWND Control(const wchar_t* name) { return dynamic_cast<TWinControl*>(page->FindComponent(name))->Handle(); }
    std::function<void()> Click(const wchar_t* name) {
        return [this, name] { SendMessageW(Control(name), BM_CLICK, 0, 0); };
    }
    std::function<void()> Key(const wchar_t* focus, WPARAM key) {
        return [this, focus, key] {
            SetFocus(Control(focus));
            PostMessageW(Control(focus), WM_KEYDOWN, key, 0);
        };
    }
    // A key sent to a control after its page lost the focus (another
    // program's window came to the front): it is still that control's key.
    std::function<void()> KeyWithoutFocus(const wchar_t* control, WPARAM key) {
        return [this, control, key] {
            SetFocus(Control(control));
            SetFocus(nullptr);
            PostMessageW(Control(control), WM_KEYDOWN, key, 0);
        };
    }
    // Keys typed on the keyboard (the system's input queue, as a user's
    // come) with the focus on Focus: each pressed in order, then all let go.
    std::function<void()> Typed(const wchar_t* focus, std::vector<WORD> keys) {
        return [this, focus, keys] {
            SetFocus(Control(focus));
            std::vector<INPUT> inputs;
            for (WORD key : keys) inputs.push_back(KeyInput(key));
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) inputs.push_back(KeyInput(*key, KEYEVENTF_KEYUP));
            SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        };
    }
    int ShowWaiting(std::wstring& action) {
        PrepareDialogPage(L"0");
        return static_cast<int>(ShowDialogPage(L"0", action, true));
    }

    TRecordingMessageBoxes box;
    IMessageBoxSeam* previousBox = nullptr;
    TPoolTemplate* page = nullptr;
};

}  // namespace

TEST_F(PageDisplay, TheClickedControlsTagGivesThePageResult) {
    struct Case {
        const wchar_t* name;
        std::vector<std::function<void()>> steps;
        int answer;
        int result;
        std::wstring action;
    };
    const Case cases[] = {
        {L"next", {Click(L"NextButton")}, IDNO, kPageResultNext, L""},
        {L"back", {Click(L"BackButton")}, IDNO, kPageResultBack, L""},
        {L"named", {Click(L"btnRepair")}, IDNO, kPageResultNamed, L"btnRepair"},
        {L"cancel confirmed", {Click(L"CancelButton")}, IDYES, kPageResultCancel, L""},
        {L"cancel refused, then next", {Click(L"CancelButton"), Click(L"NextButton")}, IDNO, kPageResultNext, L""},
        {L"close box", {[this] { PostMessageW(page->Handle(), WM_CLOSE, 0, 0); }}, IDYES, kPageResultCancel, L""},
        {L"right arrow", {Key(L"BackButton", VK_RIGHT)}, IDNO, kPageResultNext, L""},
        {L"left arrow", {Key(L"NextButton", VK_LEFT)}, IDNO, kPageResultBack, L""},
        {L"left arrow in an edit", {KeyWithoutFocus(L"TargetEdit", VK_LEFT), Click(L"NextButton")}, IDNO,
         kPageResultNext, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        box.Answer = c.answer;
        std::wstring action = L"stale";
        TUserSteps user(c.steps);
        EXPECT_EQ(ShowWaiting(action), c.result);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(GetScriptVariable(L"VRYN_IsCancelled"), c.result == kPageResultCancel ? L"TRUE" : L"FALSE");
    }
    // The cancel question (twice by the button, once by the close box): the
    // message table's text under the wizard title.
    std::vector<std::wstring> asked;
    for (const auto& shown : box.Shown) asked.push_back(shown.Text + L"|" + shown.Caption);
    EXPECT_EQ(asked, std::vector<std::wstring>(3, MessageText(kMsgConfirmCancel) + L"|" + GetWizardTitle()));
}

// Real keys go to the window in front on the Wine server's desktop, so the
// keyboard's test runs as a ctest entry with a Wine server of its own
// (CMakeLists.txt).
class PageKeyboard : public PageDisplay {};

// Enter presses the focused push button, else the page's default one; a
// button's Alt+letter presses it.

TEST_F(PageKeyboard, EnterAndAcceleratorsTypedOnTheKeyboardPressButtons) {
    dynamic_cast<TButton*>(page->FindComponent(L"NextButton"))->SetDefault(true);
    const struct {
        const char* Name;
        const wchar_t* Focus;
        std::vector<WORD> Keys;
        int Result;
    } cases[] = {
        {"Enter in an edit", L"TargetEdit", {VK_RETURN}, kPageResultNext},
        {"Enter on a button", L"BackButton", {VK_RETURN}, kPageResultBack},
        {"Alt+B", L"TargetEdit", {VK_MENU, 'B'}, kPageResultBack},
        {"Alt+N", L"BackButton", {VK_MENU, 'N'}, kPageResultNext},
    };
    // Keys that press nothing would leave the page waiting: only then does
    // the close box end it, as a cancel.
    static TPoolTemplate* shown = nullptr;
    shown = page;
    box.Answer = IDYES;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::wstring action;
        TUserSteps user({Typed(c.Focus, c.Keys)});
        UINT_PTR bound = SetTimer(nullptr, 0, kFaultBoundMs, [](HWND, UINT, UINT_PTR, DWORD) {
            PostMessageW(shown->Handle(), WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(ShowWaiting(action), c.Result);
        KillTimer(nullptr, bound);
    }
}

TEST_F(PageDisplay, CaptionsAreExpandedAfreshAtEveryShowing) {
    auto* heading = dynamic_cast<TLabel*>(page->FindComponent(L"Heading"));
    std::wstring action;
    TUserSteps first({Click(L"NextButton")});
    ShowWaiting(action);
    EXPECT_EQ(heading->Text(), L"Please read the licence of Alpha");
    EXPECT_EQ(page->Text(), L"Licence of Alpha" + GetWizardTitleSuffix());

    OverrideScriptVariable(L"PRODUCT", L"Beta", L"test");
    TUserSteps second({Click(L"NextButton")});
    ShowWaiting(action);
    EXPECT_EQ(heading->Text(), L"Please read the licence of Beta");
    EXPECT_EQ(page->Text(), L"Licence of Beta" + GetWizardTitleSuffix());
}

TEST_F(PageDisplay, ABoundCheckBoxWritesItsVariableAndTheLicenceRuleEnablesIt) {
    page->Rules = {L"IF (LicenceText.MaxLength = 2147483647)  THEN  Accept.Enabled := True;"};
    std::wstring longText;
    for (int i = 0; i < 200; ++i) longText += L"Licence line " + std::to_wstring(i) + L"\r\n";
    WriteBytes(folder / L"license.txt", WideToUtf8(longText));
    auto* accept = dynamic_cast<TCheckBox*>(page->FindComponent(L"Accept"));
    bool enabledBeforeScroll = true;
    std::wstring action;
    TUserSteps user({[&] { enabledBeforeScroll = accept->Enabled(); },
                     [&] { SendMessageW(Control(L"LicenceText"), WM_VSCROLL, SB_BOTTOM, 0); },
                     Click(L"Accept"), Click(L"NextButton")});
    EXPECT_EQ(ShowWaiting(action), kPageResultNext);
    EXPECT_FALSE(enabledBeforeScroll);
    EXPECT_TRUE(accept->Enabled());
    EXPECT_EQ(GetScriptVariable(L"ACCEPTED"), L"TRUE");
}

TEST_F(PageDisplay, ASilentRunShowsNothingAndGoesOn) {
    SetSilent(true);
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    std::wstring action = L"kept";
    PrepareDialogPage(L"0");
    EXPECT_EQ(ShowDialogPage(L"0", action, true), kPageResultNext);
    EXPECT_EQ(action, L"kept");
    EXPECT_FALSE(page->HandleAllocated() && IsWindowVisible(page->Handle()));
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);
}

TEST_F(PageDisplay, ANextPageOfTheSameSizeOpensWhereTheUserLeftThePreviousOne) {
    ASSERT_NE(RegisterDialogPage(L"1", AddPageFile(L"second.dfm")), -1);
    std::wstring action;
    TUserSteps user({[this] { SetWindowPos(page->Handle(), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
                     Click(L"NextButton")});
    ShowWaiting(action);
    TPoolTemplate* second = GetDialogPage(L"1");
    PrepareDialogPage(L"1");
    HWND window = reinterpret_cast<HWND>(ShowDialogPage(L"1", action, false));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_FALSE(IsWindowVisible(page->Handle()));
    EXPECT_EQ(GetCurrentPageName(), L"1");
    HideDialogPage(L"temp");
    EXPECT_FALSE(IsWindowVisible(second->Handle()));
    EXPECT_EQ(GetCurrentPageName(), L"");
}

namespace {

int topLevelWindowsMade = 0;

LRESULT CALLBACK CountTopLevelWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && !reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->hwndParent) ++topLevelWindowsMade;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// A preloaded page is prepared without a window and shown with one made
// once, not made for the preparation and made again for the showing. (A
// memo's scroll bars are fitted to its wrapped lines, which its window
// counts: a page with one still has its window made for the preparation.)
TEST_F(PageDisplay, APreloadedPageMakesOneWindowForItsFirstShowing) {
    ASSERT_TRUE(PreloadDialogPage(L"1", AddPageFile(L"second.dfm", {}, L"choices.dfm")));
    topLevelWindowsMade = 0;
    HHOOK hook = SetWindowsHookExW(WH_CBT, CountTopLevelWindows, nullptr, GetCurrentThreadId());
    std::wstring action;
    PrepareDialogPage(L"1");
    HWND window = reinterpret_cast<HWND>(ShowDialogPage(L"1", action, false));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(topLevelWindowsMade, 1);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(window, GetDialogPage(L"1")->Handle());
    HideDialogPage(L"temp");
}

TEST_F(PageDisplay, MinimisedIntoTheNotificationAreaPagesWaitForTheTrayIcon) {
    test::TRecordingTrayShell tray;
    ASSERT_NE(RegisterDialogPage(L"1", AddPageFile(L"second.dfm")), -1);
    std::wstring action;
    PrepareDialogPage(L"0");
    ShowDialogPage(L"0", action, false);
    ImageListPool().Tray().SetVisible(true);
    SendMessageW(page->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(IsWindowVisible(page->Handle()));
    EXPECT_TRUE(ImageListPool().TrayRestore);

    TPoolTemplate* second = GetDialogPage(L"1");
    PrepareDialogPage(L"1");
    ShowDialogPage(L"1", action, false);
    EXPECT_FALSE(IsWindowVisible(second->Handle()));
    ImageListPool().RestoreMainWindow();
    EXPECT_TRUE(IsWindowVisible(second->Handle()));
    EXPECT_TRUE(second->Visible()) << "shown as a page, not only as a window";
    EXPECT_EQ(ImageListPool().PendingForm, nullptr);
    EXPECT_FALSE(IsWindowVisible(page->Handle()));
    ImageListPool().Tray().SetVisible(false);
    HideDialogPage(L"temp");
}
