#include <gtest/gtest.h>

#include "engine/platform/SystemError.h"
#include "tests/MessagePumping.h"
#include "tests/ui/RecordingTaskDialog.h"
#include "ui/TaskDialog.h"

namespace kf {
namespace {

struct TLinkListener : TObject {
    void Clicked(TObject* sender) { Url = static_cast<TTaskDialog*>(sender)->URL(); }
    std::wstring Url;
};

class TaskDialogTest : public testing::Test {
protected:
    test::TRecordingTaskDialog fake;
};

TEST_F(TaskDialogTest, CommandLinksRadioButtonsAndResults) {
    TTaskDialog dialog(nullptr);
    dialog.Caption = L"Kestrelforge Wizard";
    dialog.Title = L"Choose";
    dialog.Text = L"See <a href=\"https://example.test/\">the notes</a>";
    dialog.CommonButtons = (1u << tcbOk) | (1u << tcbCancel);
    dialog.Flags = (1u << tfEnableHyperlinks) | (1u << tfUseCommandLinks);
    dialog.MainIcon = TTaskDialogIcon::tdiWarning;
    dialog.Buttons = {{L"Repair", L"Puts back missing files", 0}, {L"Remove", L"", 10, true, true}};
    dialog.RadioButtons = {{L"Typical"}, {L"Custom", true}};
    dialog.VerificationText = L"Do not ask again";
    TLinkListener listener;
    dialog.OnHyperlinkClicked = TNotifyEvent::Bind<&TLinkListener::Clicked>(&listener);
    fake.Link = L"https://example.test/";
    fake.Pressed = 10;

    HWND owner = GetDesktopWindow();
    ASSERT_TRUE(dialog.Execute(owner));
    const TASKDIALOGCONFIG& c = fake.Config;  // its pointers: only the dialog's own texts are still valid
    EXPECT_EQ(c.hwndParent, owner);
    EXPECT_EQ(c.dwFlags, static_cast<DWORD>(TDF_ENABLE_HYPERLINKS | TDF_USE_COMMAND_LINKS));
    EXPECT_EQ(c.dwCommonButtons, static_cast<DWORD>(TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON));
    EXPECT_STREQ(c.pszWindowTitle, L"Kestrelforge Wizard");
    EXPECT_STREQ(c.pszMainInstruction, L"Choose");
    EXPECT_EQ(c.pszMainIcon, TD_WARNING_ICON);
    EXPECT_EQ(c.pszFooterIcon, nullptr);
    EXPECT_STREQ(c.pszVerificationText, L"Do not ask again");
    EXPECT_EQ(fake.ButtonTexts, (std::vector<std::wstring>{L"Repair\nPuts back missing files", L"Remove"}));
    EXPECT_EQ(c.nDefaultButton, 10);
    ASSERT_EQ(fake.RadioButtons.size(), 2u);
    EXPECT_EQ(c.nDefaultRadioButton, fake.RadioButtons[1].nButtonID);

    EXPECT_EQ(listener.Url, L"https://example.test/");
    EXPECT_EQ(dialog.ModalResult(), 10);
    EXPECT_EQ(dialog.RadioButton(), 1);
    EXPECT_NE(dialog.Flags & (1u << tfVerificationFlagChecked), 0u);
}

TEST_F(TaskDialogTest, ARefusedDialogRaises) {
    TTaskDialog dialog(nullptr);
    fake.Result = E_INVALIDARG;
    EXPECT_THROW(dialog.Execute(nullptr), EOSError);
}

TEST(TaskDialog, CommonControlsWithoutTaskDialogsAreAnError) {
    EXPECT_THROW(FindTaskDialogIndirect(GetModuleHandleW(L"kernel32.dll")), EEngineError);
}

// The dialog the hooks below answer, and whether only the fault bound did.
TTaskDialog* answered = nullptr;
bool answeredLate = false;

// The task dialog is activated once it shows: a click on Cancel is posted
// to it then, which it takes as soon as it reads its messages.
LRESULT CALLBACK CancelOnActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) PostMessageW(reinterpret_cast<HWND>(wParam), TDM_CLICK_BUTTON, IDCANCEL, 0);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK CancelAfterFaultBound(HWND, UINT, UINT_PTR, DWORD) {
    answeredLate = true;
    if (HWND window = answered->Handle()) PostMessageW(window, TDM_CLICK_BUTTON, IDCANCEL, 0);
}

// The system's own dialog under Wine: shown, and answered by a click on
// Cancel once it is active.
TEST(TaskDialog, TheSystemDialogShowsAndAnswers) {
    TTaskDialog dialog(nullptr);
    dialog.Title = L"A real task dialog";
    dialog.CommonButtons = (1u << tcbOk) | (1u << tcbCancel);
    answered = &dialog;
    HHOOK hook = SetWindowsHookExW(WH_CBT, &CancelOnActivation, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    UINT_PTR bound = SetTimer(nullptr, 0, test::kFaultBoundMs, &CancelAfterFaultBound);
    try {
        EXPECT_TRUE(dialog.Execute(nullptr));
        EXPECT_EQ(dialog.ModalResult(), IDCANCEL);
    } catch (const EEngineError& e) {
        ADD_FAILURE() << std::string(e.Message().begin(), e.Message().end());
    }
    KillTimer(nullptr, bound);
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(answeredLate) << "the dialog was never activated";
}

}  // namespace
}  // namespace kf
