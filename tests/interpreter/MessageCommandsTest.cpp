// "MessageBox", "Task Dialog", "MessageBalloon", "System Tray" and "Play
// Sound" in short scripts, with the task dialog, the notification icon and
// the sound player replaced by recorders.
#include "dialogs/ServiceForm.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/Sound.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/ui/RecordingTrayShell.h"

#include <gtest/gtest.h>

#include <mmsystem.h>


namespace kf::test {
namespace {

using Texts = std::vector<std::wstring>;

// Keeps what each dialog offered and presses the button (by caption for a
// link, else by id) that the test asked for.
class TAnsweringTaskDialog : public ITaskDialogSeam {
public:
    struct TShown {
        std::wstring Title, Text;
        DWORD CommonButtons, Flags;
        PCWSTR MainIcon;
        Texts Links, Radios;
        int DefaultButton, DefaultRadio;
    };
    std::vector<TShown> Shown;
    int Press = IDOK;       // a standard button's id, or
    std::wstring PressLink;  // the caption of the link to press
    int Radio = -1;          // index of the radio button chosen; -1: the default
    bool Verify = false;

    HRESULT Show(const TASKDIALOGCONFIG& c, int* button, int* radio, BOOL* verified) override {
        TShown shown{c.pszMainInstruction, c.pszContent, static_cast<DWORD>(c.dwCommonButtons),
                     static_cast<DWORD>(c.dwFlags), c.pszMainIcon, {}, {}, c.nDefaultButton, c.nDefaultRadioButton};
        *button = Press;
        for (UINT i = 0; i < c.cButtons; ++i) {
            shown.Links.push_back(c.pButtons[i].pszButtonText);
            if (!PressLink.empty() && shown.Links.back() == PressLink) *button = c.pButtons[i].nButtonID;
        }
        for (UINT i = 0; i < c.cRadioButtons; ++i) shown.Radios.push_back(c.pRadioButtons[i].pszButtonText);
        *radio = Radio >= 0 ? c.pRadioButtons[Radio].nButtonID : c.nDefaultRadioButton;
        *verified = Verify;
        Shown.push_back(shown);
        return S_OK;
    }
};

class MessageCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetTaskDialogSeam(&dialog); }
    void TearDown() override {
        SetTaskDialogSeam(previous_);
        SetSilent(false);
        FreeImageListPool();
    }
    TAnsweringTaskDialog dialog;
    TScriptRunner runner;

private:
    ITaskDialogSeam* previous_ = nullptr;
};

constexpr DWORD kOk = TDCBF_OK_BUTTON, kCancel = TDCBF_CANCEL_BUTTON, kRetry = TDCBF_RETRY_BUTTON,
                kClose = TDCBF_CLOSE_BUTTON, kYes = TDCBF_YES_BUTTON, kNo = TDCBF_NO_BUTTON;

// Abort/Retry/Ignore is offered as Cancel, Retry and Close: Cancel aborts,
// Close ignores.
TEST_F(MessageCommandsTest, MessageBoxOffersItsButtonsAndNamesTheAnswer) {
    struct TCase {
        const wchar_t *Icon, *Buttons;
        int Press;
        DWORD Offered;
        PCWSTR MainIcon;
        const wchar_t* Answer;
    } cases[] = {
        {L"0", L"0", IDCANCEL, kCancel | kRetry | kClose, TD_INFORMATION_ICON, L"ABORT"},
        {L"0", L"0", IDCLOSE, kCancel | kRetry | kClose, TD_INFORMATION_ICON, L"IGNORE"},
        {L"0", L"0", IDRETRY, kCancel | kRetry | kClose, TD_INFORMATION_ICON, L"RETRY"},
        {L"1", L"1", IDOK, kOk, nullptr, L"OK"},
        {L"2", L"2", IDCANCEL, kOk | kCancel, TD_WARNING_ICON, L"CANCEL"},
        {L"3", L"3", IDRETRY, kCancel | kRetry, TD_ERROR_ICON, L"RETRY"},
        {L"1", L"4", IDNO, kYes | kNo, nullptr, L"NO"},
        {L"1", L"5", IDYES, kYes | kNo | kCancel, nullptr, L"YES"},
    };
    for (const TCase& c : cases) {
        dialog.Shown.clear();
        dialog.Press = c.Press;
        runner.RunLines({{L"Set Variable", {L"WHO", L"you"}},
                         {L"MessageBox", {L"Hello $WHO$", L"Go on?", c.Icon, c.Buttons, L"$ANSWER$"}}});
        ASSERT_EQ(dialog.Shown.size(), 1u);
        EXPECT_EQ(dialog.Shown[0].Title, L"Hello you");
        EXPECT_EQ(dialog.Shown[0].Text, L"Go on?");
        EXPECT_EQ(dialog.Shown[0].CommonButtons, c.Offered) << c.Buttons;
        EXPECT_EQ(dialog.Shown[0].MainIcon, c.MainIcon) << c.Icon;
        EXPECT_EQ(dialog.Shown[0].Flags, static_cast<DWORD>(TDF_ENABLE_HYPERLINKS));
        EXPECT_EQ(TScriptRunner::Var(L"ANSWER"), c.Answer) << c.Buttons << L" " << c.Press;
    }
}

TEST_F(MessageCommandsTest, ABoxCodeThatIsNoNumberEndsTheRun) {
    EXPECT_EQ(runner.RunLines({{L"MessageBox", {L"t", L"m", L"warn", L"1", L"ANSWER"}}}).ExitCode, 11);
    EXPECT_TRUE(dialog.Shown.empty());
    EXPECT_EQ(TScriptRunner::Var(L"ANSWER"), L"<absent>");
}

// The task dialog's parameters: 1 title, 2 text, 3 icon, 4 standard buttons,
// 5 links, 6 link variable, 7 radio buttons, 8 radio variable, 9 and 10 the
// expandable part, 11 and 12 the check box, 13 footer, 14 footer icon, 15
// the standard button pressed.
TLine TaskDialogLine(const std::wstring& buttons, const std::wstring& links, const std::wstring& radios,
                     const std::wstring& check = L"") {
    return {L"Task Dialog", {L"Pick", L"Which one?", L"1", buttons, links, L"LINK", radios, L"RADIO", L"", L"",
                             check, L"CHECKED", L"", L"0", L"BUTTON"}};
}

TEST_F(MessageCommandsTest, TaskDialogLinksAndTheirDefault) {
    dialog.PressLink = L"Third";
    runner.RunLines({{L"Set Variable", {L"LINK", L"2"}},
                     TaskDialogLine(L"", L"First,FALSE,\"Second\r\nwith a note\",TRUE,Third,FALSE", L"")});
    ASSERT_EQ(dialog.Shown.size(), 1u);
    const auto& shown = dialog.Shown[0];
    EXPECT_EQ(shown.Links, (Texts{L"First", L"Second\nwith a note", L"Third"}));
    EXPECT_TRUE(shown.Flags & TDF_USE_COMMAND_LINKS);
    EXPECT_EQ(shown.CommonButtons, 0u);
    EXPECT_EQ(TScriptRunner::Var(L"LINK"), L"3");
    EXPECT_EQ(TScriptRunner::Var(L"BUTTON"), L"");
    // The default is the second link: pressed without a choice, it answers.
    dialog.PressLink.clear();
    dialog.Press = shown.DefaultButton;
    runner.RunLines({{L"Set Variable", {L"LINK", L"2"}},
                     TaskDialogLine(L"", L"First,FALSE,Second,TRUE,Third,FALSE", L"")});
    EXPECT_EQ(TScriptRunner::Var(L"LINK"), L"2");
}

TEST_F(MessageCommandsTest, TaskDialogStandardButtonsComeFromTrueNamedPairs) {
    struct TCase {
        const wchar_t* List;
        DWORD Offered;
    } cases[] = {
        {L"Ok,TRUE,Cancel,FALSE", kOk},
        {L"ok,true,Yes,TRUE,No,TRUE", kOk | kYes | kNo},
        {L"RetryCancel,TRUE,Close,TRUE", kRetry | kCancel | kClose},
        {L"OK,FALSE,cancel,TRUE,Yes", 0},
    };
    for (const TCase& c : cases) {
        dialog.Shown.clear();
        dialog.Press = IDOK;
        runner.RunLines({{L"Set Variable", {L"LINK", L"1"}}, TaskDialogLine(c.List, L"", L"")});
        ASSERT_EQ(dialog.Shown.size(), 1u);
        EXPECT_EQ(dialog.Shown[0].CommonButtons, c.Offered) << c.List;
        EXPECT_EQ(TScriptRunner::Var(L"BUTTON"), L"OK");
        EXPECT_EQ(TScriptRunner::Var(L"LINK"), L"");
    }
}

// Each dialog starts from nothing: the second shows only its own radio
// buttons; the check box reports its state.
TEST_F(MessageCommandsTest, TaskDialogRadioButtonsAndCheckBoxPerDialog) {
    dialog.Radio = 1;
    dialog.Verify = true;
    runner.RunLines({{L"Set Variable", {L"RADIO", L"2"}},
                     {L"Set Variable", {L"CHECKED", L"true"}},
                     TaskDialogLine(L"Ok,TRUE", L"", L"Red,,Green,", L"Remember"),
                     {L"Set Variable", {L"FIRST", L"$RADIO$ $CHECKED$"}},
                     TaskDialogLine(L"Ok,TRUE", L"", L"Small,x,Large")});
    ASSERT_EQ(dialog.Shown.size(), 2u);
    EXPECT_EQ(dialog.Shown[0].Radios, (Texts{L"Red", L"Green"}));
    EXPECT_TRUE(dialog.Shown[0].Flags & TDF_VERIFICATION_FLAG_CHECKED);
    EXPECT_EQ(dialog.Shown[1].Radios, (Texts{L"Small", L"Large"}));
    EXPECT_FALSE(dialog.Shown[1].Flags & TDF_VERIFICATION_FLAG_CHECKED);
    EXPECT_EQ(TScriptRunner::Var(L"FIRST"), L"2 TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"RADIO"), L"2");
    EXPECT_EQ(TScriptRunner::Var(L"CHECKED"), L"") << "no check box: no state";
}

// A silent run shows neither box and writes nothing: a variable the script
// set keeps its value and a missing one is not created. The codes are still
// read: one that is no number ends the run as it would with a person there.
TEST_F(MessageCommandsTest, SilentBoxesShowNothingAndWriteNothing) {
    SetSilent(true);
    TScriptRunResult result =
        runner.RunLines({{L"Set Variable", {L"KEPT", L"mine"}},
                         {L"Set Variable", {L"LINK", L"1"}},
                         {L"MessageBox", {L"Question", L"Sure?", L"1", L"4", L"KEPT"}},
                         {L"MessageBox", {L"Note", L"Done", L"0", L"1", L"ANSWER"}},
                         TaskDialogLine(L"Ok,TRUE", L"First,FALSE,Second,FALSE", L"Red,,Green,", L"Remember"),
                         {L"Set Variable", {L"AFTER", L"reached"}},
                         {L"MessageBox", {L"t", L"m", L"warn", L"1", L"ANSWER"}}});
    EXPECT_TRUE(dialog.Shown.empty());
    EXPECT_EQ(TScriptRunner::Var(L"KEPT"), L"mine");
    EXPECT_EQ(TScriptRunner::Var(L"LINK"), L"1");
    for (const wchar_t* untouched : {L"ANSWER", L"BUTTON", L"RADIO", L"CHECKED"})
        EXPECT_EQ(TScriptRunner::Var(untouched), L"<absent>") << untouched;
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"reached");
    EXPECT_EQ(result.ExitCode, 11);
}

const TLine kModelessPage = {L"Display Dialog", {L"progress", L"", L"FALSE", L"", L"", L"FALSE"}};

class TrayCommandsTest : public ::testing::Test {
protected:
    void TearDown() override {
        FreeImageListPool();
        SetSilent(false);
    }
    test::TRecordingTrayShell shell;
    TScriptRunner runner;
};

TEST_F(TrayCommandsTest, BalloonShowsForTenToThirtySeconds) {
    struct TCase {
        const wchar_t *Icon, *Seconds;
        UINT Timeout;
        DWORD InfoFlags;
    } cases[] = {{L"0", L"5", 10000, NIIF_INFO}, {L"1", L"soon", 10000, NIIF_WARNING},
                 {L"2", L"90", 30000, NIIF_ERROR}, {L"0", L"20", 20000, NIIF_INFO}};
    for (const TCase& c : cases) {
        shell.Calls.clear();
        runner.RunLines({{L"Set Variable", {L"TITLE", L"Demo"}},
                         {L"MessageBalloon", {L"Copied", L"All files are in place", c.Icon, c.Seconds}}});
        ASSERT_FALSE(shell.Calls.empty());
        const NOTIFYICONDATAW& last = shell.Calls.back().Data;
        EXPECT_EQ(last.uTimeout, c.Timeout) << c.Seconds;
        EXPECT_EQ(last.dwInfoFlags, c.InfoFlags);
        EXPECT_STREQ(last.szInfo, L"All files are in place");
        EXPECT_STREQ(last.szInfoTitle, L"Copied");
        EXPECT_STREQ(last.szTip, L"Demo");
        EXPECT_TRUE(ImageListPool().Win7Timer.Enabled());
        EXPECT_EQ(ImageListPool().Win7Timer.Interval(), c.Timeout);
        FreeImageListPool();
    }
}

TEST_F(TrayCommandsTest, SilentBalloonShowsNothing) {
    SetSilent(true);
    runner.RunLines({{L"MessageBalloon", {L"Copied", L"Done", L"0", L"10"}}});
    EXPECT_TRUE(shell.Calls.empty());
}

// The page shown without waiting goes into the notification area and back;
// only the exact "TRUE" counts; a silent run moves the page but shows no icon.
TEST_F(TrayCommandsTest, SystemTrayHidesAndRestoresThePage) {
    struct TCase {
        const char* Name;
        Texts Params;
        bool Silent;
        std::vector<DWORD> Shell;
        bool Visible;
        bool TrayRestore;
    } cases[] = {
        {"into the tray", {L"TRUE", L"", L"", L""}, false, {NIM_ADD}, false, true},
        {"lower case", {L"true", L"true", L"true", L"true"}, false, {}, true, false},
        {"icon only", {L"", L"TRUE", L"", L""}, false, {NIM_ADD}, true, false},
        {"and back", {L"TRUE", L"", L"", L"TRUE"}, false, {NIM_ADD, NIM_DELETE}, true, false},
        {"silent", {L"TRUE", L"TRUE", L"", L""}, true, {}, false, true},
    };
    for (const TCase& c : cases) {
        HWND page = CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr);
        runner.Pages.ModelessWindow = reinterpret_cast<intptr_t>(page);
        shell.Calls.clear();
        SetSilent(c.Silent);
        runner.RunLines({kModelessPage, {L"System Tray", c.Params}});
        EXPECT_EQ(shell.Messages(), c.Shell) << c.Name;
        if (!c.Silent) {
            EXPECT_EQ(IsWindowVisible(page) != FALSE, c.Visible) << c.Name;
        }
        EXPECT_EQ(ImageListPool().TrayRestore, c.TrayRestore) << c.Name;
        DestroyWindow(page);
        FreeImageListPool();
    }
}

// A shell that refuses the icon leaves the page where it is.
TEST_F(TrayCommandsTest, ARefusedIconKeepsThePageShown) {
    HWND page = CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
    runner.Pages.ModelessWindow = reinterpret_cast<intptr_t>(page);
    shell.Refuse = NIM_ADD;
    runner.RunLines({kModelessPage, {L"System Tray", {L"TRUE", L"", L"", L""}}});
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_FALSE(ImageListPool().TrayRestore);
    DestroyWindow(page);
}

class TRecordingSounds : public ISoundPlayer {
public:
    std::vector<std::pair<std::wstring, DWORD>> Played;
    BOOL Play(const wchar_t* sound, DWORD flags) override {
        Played.emplace_back(sound ? sound : L"<none>", flags);
        return TRUE;
    }
};

TEST(Sounds, SystemSoundsFilesLoopsAndStop) {
    TRecordingSounds sounds;
    ISoundPlayer* previous = SetSoundPlayer(&sounds);
    TScriptRunner runner;
    runner.RunLines({{L"Play Sound", {L"SystemExit", L"", L"FALSE", L"FALSE"}},
                     {L"Play Sound", {L"systemexit", L"", L"FALSE", L"FALSE"}},
                     {L"Play Sound", {L"$SUPPORTDIR$\\chime.wav", L"", L"TRUE", L"FALSE"}},
                     {L"Play Sound", {L"SystemStart", L"", L"TRUE", L"TRUE"}}});
    SetSilent(true);
    runner.RunLines({{L"Play Sound", {L"SystemExit", L"", L"FALSE", L"FALSE"}}});
    SetSilent(false);
    SetSoundPlayer(previous);
    ASSERT_EQ(sounds.Played.size(), 4u);
    EXPECT_EQ(sounds.Played[0], std::make_pair(std::wstring(L"SystemExit"), DWORD{SND_ASYNC | SND_ALIAS}));
    EXPECT_EQ(sounds.Played[1], std::make_pair(std::wstring(L"systemexit"), DWORD{SND_ASYNC | SND_FILENAME}));
    EXPECT_EQ(sounds.Played[2],
              std::make_pair(runner.SupportDir + L"chime.wav", DWORD{SND_ASYNC | SND_FILENAME | SND_LOOP}));
    EXPECT_EQ(sounds.Played[3], std::make_pair(std::wstring(L"<none>"), DWORD{0}));
}

}  // namespace
}  // namespace kf::test
