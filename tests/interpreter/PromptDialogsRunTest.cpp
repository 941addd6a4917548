// The message box, the task dialog and the input box of a real run: the
// setup runs under Wine as a child process and this test answers its
// dialogs by window messages, saving a screenshot of each kind beside the
// test program.
#include "engine/core/TextFile.h"
#include "tests/dialogs/driver/WizardDriver.h"
#include "tests/engine/PackageRun.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

std::wstring Shot(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\..\\" + name + L".png"; }

std::vector<std::wstring> Answers(const TPackageRun& run) {
    std::vector<std::wstring> lines;
    ReadUtf8Lines(run.Temp() + L"\\prompts.log", lines);
    return lines;
}

// Waits for the next dialog box whose caption is not Previous's.
HWND NextBox(const TWizardDriver& user, HWND previous) {
    user.WaitUntil([&] { return !IsWindow(previous); }, "the earlier box closed");
    return user.WaitForDialogBox();
}

TEST(PromptDialogs, APersonAnswersEachKind) {
    TPackageRun run(L"prompts");
    PROCESS_INFORMATION process = run.Start(L"");
    try {
        TWizardDriver user(process.dwProcessId);
        HWND box = user.WaitForDialogBox();
        user.Screenshot(box, Shot(L"message-box"));
        user.Click(user.Child(box, L"Button", L"&No"));

        HWND task = NextBox(user, box);
        user.Click(user.Child(task, L"Button", L"With a warning"));
        user.Click(user.Child(task, L"Button", L"Remember my choice"));
        user.Screenshot(task, Shot(L"task-dialog"));
        user.Click(user.Child(task, L"Button", L"Now"));

        HWND prompt = NextBox(user, task);
        user.Type(user.OnlyChild(prompt, L"Edit"), L"KF-1234");
        user.Screenshot(prompt, Shot(L"prompt"));
        user.Click(user.Child(prompt, L"Button", L"OK"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        TerminateProcess(process.hProcess, 0xDEAD);
    }
    EXPECT_EQ(TPackageRun::Finish(process), 0u);
    EXPECT_EQ(Answers(run), std::vector<std::wstring>{L"NO/1/2/TRUE//KF-1234"});
}

// A silent run shows none of them and answers nothing: the box leaves the
// value given on the command line, the task dialog's variables are neither
// written nor created (their references stay as written), and the prompt
// keeps its value too.
TEST(PromptDialogs, ASilentRunAsksNobody) {
    TPackageRun run(L"prompts");
    EXPECT_EQ(run.Run(L"/s ANSWER=unasked SERIAL=KF-9"), 0u);
    EXPECT_EQ(Answers(run), std::vector<std::wstring>{L"unasked/2/$MODE$/$REMEMBER$/$BUTTON$/KF-9"});
}

}  // namespace
}  // namespace kf::test
