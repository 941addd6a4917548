// The demo package's wizard end to end: setup.exe runs under Wine as a child
// process, this test drives its real page windows by window messages, and
// checks what the script received in the log the script writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "tests/dialogs/driver/PackageDrive.h"
#include "tests/dialogs/wizard/DemoProductState.h"
#include "tests/engine/PackageRun.h"
#include "ui/Bitmap.h"
#include "ui/PngImage.h"

namespace kf::test {
namespace {

const std::wstring kDefaultFolder = L"C:\\Program Files\\Kestrelforge Demo";

// The lines the script wrote after its first one (the readme report).
std::vector<std::wstring> WizardLog(const TPackageRun& run) {
    std::vector<std::wstring> lines;
    if (ReadUtf8Lines(run.Temp() + L"\\kestrelforge-demo.log", lines) && !lines.empty()) lines.erase(lines.begin());
    return lines;
}

// The demo installs itself at the end of its wizard: each test that gets
// that far removes it again, so that the next run is a first install. A
// removal that failed ends with 1603, and its log says what it answered.
void RemoveDemo(TPackageRun& run) {
    const TTracedRun removal = RunTraced(run, L"/s REMOVE=TRUE");
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Trace;
    const std::vector<std::wstring> log = WizardLog(run);
    EXPECT_EQ(log.empty() ? L"" : log.back(), L"removed: SUCCESS") << removal.Trace;
}

// Tests that may install the demo start without it and leave none of it.
class DemoWizard : public ::testing::Test {
    TDemoProductScope scope_;
};
class WizardDriverProgram : public ::testing::Test {
    TDemoProductScope scope_;
};

// The page transitions have a test program of their own; here they would
// only add their time.
constexpr const wchar_t* kNoTransitions = L"FX=NONE";

// Screenshots for reviewers, beside the test program.
const std::wstring kShotFolder = std::wstring(KF_BUILT_FIXTURES) + L"\\..";
std::wstring Shot(const wchar_t* page) { return kShotFolder + L"\\wizard-" + page + L".png"; }

HWND Button(const TWizardDriver& user, HWND page, std::wstring_view caption) {
    return user.Child(page, L"Button", caption);
}

// The licence's Qz check box: a window of its own class that takes mouse clicks.
HWND AcceptBox(const TWizardDriver& user, HWND licence) {
    return user.Child(licence, L"TQzCheckBox", L"I &accept the licence");
}

// Whether the process has a top-level window of that class, shown or not.
bool HasWindowOfClass(DWORD processId, const wchar_t* windowClass) {
    return std::ranges::any_of(TopLevelWindows(processId), [&](HWND w) { return WindowClass(w) == windowClass; });
}

HWND NextFromWelcome(const TWizardDriver& user) {
    user.Click(Button(user, user.WaitForPage(L"Welcome"), L"&Next >"));
    return user.WaitForPage(L"Licence agreement");
}

TEST_F(DemoWizard, AUserWalksThroughTheRealPages) {
    TPackageRun run(L"demo");
    DWORD exitCode = Drive(run.Start(kNoTransitions), [](const TWizardDriver& user) {
        HWND welcome = user.WaitForPage(L"Welcome");
        user.Screenshot(welcome, Shot(L"welcome"));
        user.Click(Button(user, welcome, L"Read &me first"));
        HWND readme = user.WaitForPage(L"Read me");
        EXPECT_NO_THROW(user.OnlyChild(readme, L"THtmlViewer"));  // index.htm, with its picture
        user.Screenshot(readme, Shot(L"readme"));
        user.Click(Button(user, readme, L"< &Back"));

        // The licence: "I accept" waits for the end of the text, Next for the tick.
        HWND licence = NextFromWelcome(user);
        HWND accept = AcceptBox(user, licence);
        HWND next = Button(user, licence, L"&Next >");
        EXPECT_FALSE(IsWindowEnabled(accept));
        EXPECT_FALSE(IsWindowEnabled(next));
        user.Screenshot(licence, Shot(L"licence"));
        user.ScrollToEnd(user.OnlyChild(licence, L"Edit"));
        user.WaitUntil([&] { return IsWindowEnabled(accept); }, "I accept enabled");
        EXPECT_FALSE(IsWindowEnabled(next));
        user.ClickInto(accept);
        user.WaitUntil([&] { return IsWindowEnabled(next); }, "Next enabled");
        user.Screenshot(licence, Shot(L"licence-accepted"));
        user.Click(Button(user, licence, L"< &Back"));

        // The right arrow is Next; shown again, the page keeps the answer.
        user.PressKey(Button(user, user.WaitForPage(L"Welcome"), L"&Next >"), VK_RIGHT);
        licence = user.WaitForPage(L"Licence agreement");
        EXPECT_EQ(SendMessageW(AcceptBox(user, licence), BM_GETCHECK, 0, 0), BST_CHECKED);
        next = Button(user, licence, L"&Next >");
        EXPECT_TRUE(IsWindowEnabled(next));
        user.Click(next);

        HWND folder = user.WaitForPage(L"Destination folder");
        HWND edit = user.OnlyChild(folder, L"Edit");
        next = Button(user, folder, L"&Next >");
        EXPECT_EQ(WindowText(edit), kDefaultFolder);
        // Browse: the picker keeps the page disabled; the chosen folder
        // takes the product's own folder name.
        user.Click(Button(user, folder, L"B&rowse..."));
        HWND picker = user.WaitForDialogBox();
        EXPECT_EQ(GetWindow(picker, GW_OWNER), folder);
        EXPECT_FALSE(IsWindowEnabled(folder));
        user.Type(user.Child(picker, L"Edit", L""), L"C:\\windows");
        user.Click(Button(user, picker, L"&Open"));
        user.WaitUntil([&] { return WindowText(edit) == L"C:\\windows\\Kestrelforge Demo"; }, "the browsed folder");
        user.Type(edit, L"");
        user.WaitUntil([&] { return !IsWindowEnabled(next); }, "Next disabled without a folder");
        user.Type(edit, L"C:\\Demo Targt");
        user.WaitUntil([&] { return IsWindowEnabled(next); }, "Next enabled with a folder");
        // In the edit the arrows move the caret and leave the page alone.
        user.ClickInto(edit);
        for (WORD key : {VK_END, VK_LEFT, VK_LEFT, VK_RIGHT}) user.PressKey(edit, key);
        PostMessageW(edit, WM_CHAR, L'e', 1);
        user.WaitUntil([&] { return WindowText(edit) == L"C:\\Demo Target"; }, "the letter typed after the arrows");
        user.Screenshot(folder, Shot(L"folder"));
        user.Click(next);
    });
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(WizardLog(run), (std::vector<std::wstring>{
                                  L"page 1: BTNREADME", L"readme: BACK", L"page 1: NEXT", L"page 2: BACK",
                                  L"page 1: NEXT", L"page 2: NEXT", L"page 3: NEXT",
                                  L"wizard: NEXT, licence accepted TRUE, folder C:\\Demo Target",
                                  L"installed: SUCCESS"}));
    RemoveDemo(run);
}

// Cancel asks first: "No" stays on the page; the close box asks again and
// "Yes" ends the run.
TEST_F(DemoWizard, CancelAsksAndEndsTheRun) {
    TPackageRun run(L"demo");
    DWORD exitCode = Drive(run.Start(kNoTransitions), [](const TWizardDriver& user) {
        HWND licence = NextFromWelcome(user);
        user.Click(Button(user, licence, L"Cancel"));
        HWND box = user.WaitForDialogBox();
        user.Click(Button(user, box, L"&No"));
        user.WaitUntil([&] { return !IsWindow(box); }, "the question closed");
        EXPECT_TRUE(IsWindowVisible(licence));
        user.CloseBox(licence);
        user.Click(Button(user, user.WaitForDialogBox(), L"&Yes"));
    });
    EXPECT_EQ(exitCode, 1602u);
    EXPECT_EQ(WizardLog(run), (std::vector<std::wstring>{
                                  L"page 1: NEXT", L"page 2: CANCEL",
                                  L"wizard: CANCEL, licence accepted FALSE, folder " + kDefaultFolder}));
}

// "setup.bmp" beside the setup brings the splash; it and the start-up
// window show, painted, while the setup prepares its pages, and both are
// gone when the first page shows. Each shows for some tens of milliseconds:
// on a loaded machine the driver may look only before its painting reached
// the screen, and the setup is then run again, a few times at most.
TEST_F(DemoWizard, TheSplashAndTheStartupWindowAreGoneBeforeTheFirstPage) {
    TPackageRun run(L"demo");
    const TPngRgb splashColour{0x30, 0x60, 0x90};
    TBitmap splash(240, 160);
    for (int y = 0; y < splash.Height(); ++y) std::fill_n(splash.ScanLine(y), splash.Width(), 0x306090u);
    splash.SaveToFile(run.Package(L"setup.bmp"));
    for (const wchar_t* name : {L"\\splash.png", L"\\startup-window.png"}) DeleteFileW((kShotFolder + name).c_str());

    TStartupSighting seen;
    for (int attempt = 1; attempt <= 3 && !(seen.SplashDrawn && seen.StartupWindowDrawn); ++attempt) {
        seen = {};
        PROCESS_INFORMATION process = run.Start(kNoTransitions);
        bool applicationWindow = true;
        DWORD exitCode = Drive(process, [&](const TWizardDriver& user) {
            HWND welcome = user.WaitForFirstPage(L"Welcome", kShotFolder, seen);
            applicationWindow = HasWindowOfClass(process.dwProcessId, L"TApplication");
            user.Click(Button(user, welcome, L"Cancel"));
            user.Click(Button(user, user.WaitForDialogBox(), L"&Yes"));
        });
        EXPECT_EQ(exitCode, 1602u);
        EXPECT_FALSE(seen.LeftOpen);
        // Nor does the first page make the application's hidden window: only
        // its menu needs it, at a right click on a borderless page's caption.
        EXPECT_FALSE(applicationWindow);
    }
    ASSERT_TRUE(seen.SplashDrawn) << "the splash not seen painted in three runs";
    ASSERT_TRUE(seen.StartupWindowDrawn) << "the start-up window not seen painted in three runs";
    TPngImage shown;
    shown.LoadFromFile(kShotFolder + L"\\splash.png");
    EXPECT_EQ(shown.PixelColor(shown.Width() / 2, shown.Height() / 2), splashColour);
    // Painted: its progress bar stands out from the face below it.
    shown.LoadFromFile(kShotFolder + L"\\startup-window.png");
    EXPECT_NE(shown.PixelColor(shown.Width() / 2, shown.Height() - 30),
              shown.PixelColor(shown.Width() / 2, shown.Height() - 8));
}

TEST_F(DemoWizard, ASilentRunShowsNoPageAndGoesOnAtOnce) {
    TPackageRun run(L"demo");
    PROCESS_INFORMATION process = run.Start(L"/s");
    TWizardDriver watcher(process.dwProcessId);
    bool shown = false;
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT && !shown) shown = watcher.ShowsAWindow();
    EXPECT_FALSE(shown);
    EXPECT_EQ(TPackageRun::Finish(process), 0u);
    EXPECT_EQ(WizardLog(run), (std::vector<std::wstring>{
                                  L"page 1: NEXT", L"page 2: NEXT", L"page 3: NEXT",
                                  L"wizard: NEXT, licence accepted FALSE, folder " + kDefaultFolder,
                                  L"installed: SUCCESS"}));
    RemoveDemo(run);
}

// wizard_driver walks a wizard as a person would: a button pressed on a
// page's first showing and another on its second, the licence read and
// accepted, the cancel question answered, a screenshot folder made with
// its parents. A walk that fails cancels the setup, which then removes its
// support folder, and the driver ends with 2.
TEST_F(WizardDriverProgram, DoesWhatAPersonDoes) {
    struct TCase {
        const wchar_t* Options;
        DWORD DriverCode;
        std::vector<std::wstring> Log;
    };
    const std::wstring accepted = L"wizard: NEXT, licence accepted TRUE, folder " + kDefaultFolder;
    const TCase cases[] = {
        {L"--press \"Welcome=Read me first\" --press \"Read me=< Back\" "
         L"--check \"Licence agreement=I accept the licence\"",
         0, {L"page 1: BTNREADME", L"readme: BACK", L"page 1: NEXT", L"page 2: NEXT", L"page 3: NEXT", accepted,
             L"installed: SUCCESS"}},
        {L"--press \"Licence agreement=Cancel\" --press \"Are you sure=Yes\"", 1602,
         {L"page 1: NEXT", L"page 2: CANCEL", L"wizard: CANCEL, licence accepted FALSE, folder " + kDefaultFolder}},
        {L"--press \"Welcome=No such button\"", 2,
         {L"page 1: CANCEL", L"wizard: CANCEL, licence accepted FALSE, folder " + kDefaultFolder}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        TPackageRun run(L"demo");
        const std::wstring shots = run.Temp() + L"\\..\\shots\\of\\walk";
        const DWORD code = TPackageRun::Finish(run.StartCommand(L"\"" + std::wstring(KF_WIZARD_DRIVER) + L"\" " +
                                                                c.Options + L" \"" + shots + L"\" \"" +
                                                                run.Package(L"setup.exe") + L"\" " + kNoTransitions));
        EXPECT_EQ(code, c.DriverCode);
        EXPECT_EQ(WizardLog(run), c.Log);
        EXPECT_TRUE(std::filesystem::exists(shots + L"\\01-Welcome---Kestrelforge-Wizard.png"));
        for (const std::wstring& left : run.TempLeftovers()) EXPECT_FALSE(left.starts_with(L"zov")) << left;
        if (c.DriverCode == 0) RemoveDemo(run);
    }
}

// A page that a question cancelled stays on the screen while the setup ends,
// a page shown without waiting too: the driver takes neither for a new page
// that it must answer, and ends with the setup's own code. "No" keeps the
// page, which is answered again. A box already ticked stays ticked. The
// screenshot folder is written as a shell user writes it.
TEST_F(WizardDriverProgram, TakesNoPageTheSetupShowsWhileItEndsForANewOne) {
    struct TCase {
        const wchar_t* Options;
        DWORD SetupCode;
    };
    const TCase cases[] = {
        {L"--press \"Ready=Cancel\" --press \"Are you sure=Yes\"", 1602},
        {L"--press \"Ready=Install\" --press \"Installing=Cancel\" --press \"Are you sure=Yes\"", 11},
        {L"--press \"Ready=Install\" --press \"Installing=Cancel\" --press \"Are you sure=No\" "
         L"--press \"Installing=Cancel\" --press \"Are you sure=Yes\"", 11},
        {L"--check \"Ready=Create a shortcut\" --press \"Ready=Install\" --press \"Installing=Cancel\" "
         L"--press \"Are you sure=Yes\"", 11},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        TPackageRun run(L"cancel-while-working");
        std::wstring shots = run.Temp() + L"/../shots/of/walk";
        const DWORD code = TPackageRun::Finish(run.StartCommand(L"\"" + std::wstring(KF_WIZARD_DRIVER) + L"\" " +
                                                                c.Options + L" \"" + shots + L"\" \"" +
                                                                run.Package(L"setup.exe") + L"\" " + kNoTransitions));
        EXPECT_EQ(code, c.SetupCode);
        std::replace(shots.begin(), shots.end(), L'/', L'\\');
        EXPECT_TRUE(std::filesystem::exists(shots + L"\\01-Ready-to-install---Kestrelforge-Wizard.png"));
    }
}

// A setup in two languages asks for one at its start; its first page then
// shows the chosen language's texts. Silently it asks nothing.
TEST(LanguageChoice, TheChosenLanguageTranslatesTheFirstPage) {
    TPackageRun run(L"languages");
    DWORD exitCode = Drive(run.Start(kNoTransitions), [](const TWizardDriver& user) {
        HWND choice = user.WaitForPage(L"Select Setup Language");
        HWND combo = user.OnlyChild(choice, L"ComboBox");
        SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Deutsch"));
        user.Screenshot(choice, Shot(L"language-choice"));
        user.Click(Button(user, choice, L"&OK"));
        HWND page = user.WaitForPage(L"Willkommen");
        user.Screenshot(page, Shot(L"language-first-page"));
        user.Click(Button(user, page, L"&Next >"));
    });
    EXPECT_EQ(exitCode, 0u);

    PROCESS_INFORMATION silent = run.Start(L"/s");
    TWizardDriver watcher(silent.dwProcessId);
    bool shown = false;
    while (WaitForSingleObject(silent.hProcess, 10) == WAIT_TIMEOUT && !shown) shown = watcher.ShowsAWindow();
    EXPECT_FALSE(shown);
    EXPECT_EQ(TPackageRun::Finish(silent), 0u);
}

}  // namespace
}  // namespace kf::test
