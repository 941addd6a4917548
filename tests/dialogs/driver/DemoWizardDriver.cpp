// Walks the demo's wizard where nobody can (scripts/demo.sh without a
// display): starts the setup, watches its splash and start-up window, answers
// each page as a user would (the readme opened and closed, the licence read
// to its end and accepted, the folder kept), saves a screenshot of every
// window, and ends with the setup's exit code.
//
//     demo_wizard_driver SCREENSHOT-FOLDER SETUP.EXE [SETUP ARGUMENTS...]
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/dialogs/driver/WizardDriver.h"

namespace {

using kf::test::StartSetup;
using kf::test::TWizardDriver;

constexpr DWORD kSetupTimeoutMs = 300000;

HWND Button(const TWizardDriver& user, HWND page, std::wstring_view caption) {
    return user.Child(page, L"Button", caption);
}

using kf::test::TStartupSighting;

// A start-up window left open beside the wizard fails the walk.
void ReportStartup(const TStartupSighting& seen) {
    std::printf("   start-up window: %s; splash: %s\n", seen.StartupWindow ? "shown" : "not seen",
                seen.Splash ? "shown" : "not shown (no setup.bmp)");
    if (seen.LeftOpen) throw std::runtime_error("a start-up window is still shown beside the first page");
    if (seen.StartupWindow) std::puts("   gone before the first page");
}

void Walk(const TWizardDriver& user, const std::wstring& shots) {
    TStartupSighting seen;
    HWND welcome = user.WaitForFirstPage(L"Welcome", shots, seen);
    ReportStartup(seen);
    user.Screenshot(welcome, shots + L"\\1-welcome.png");
    user.Click(Button(user, welcome, L"Read &me first"));
    HWND readme = user.WaitForPage(L"Read me");
    user.Screenshot(readme, shots + L"\\2-readme.png");
    user.Click(Button(user, readme, L"< &Back"));
    user.Click(Button(user, user.WaitForPage(L"Welcome"), L"&Next >"));

    HWND licence = user.WaitForPage(L"Licence agreement");
    user.Screenshot(licence, shots + L"\\3-licence.png");
    user.ScrollToEnd(user.OnlyChild(licence, L"Edit"));
    // A Qz check box: a window of its own class that takes mouse clicks.
    HWND accept = user.Child(licence, L"TQzCheckBox", L"I &accept the licence");
    user.WaitUntil([&] { return IsWindowEnabled(accept); }, "I accept enabled");
    user.ClickInto(accept);
    HWND next = Button(user, licence, L"&Next >");
    user.WaitUntil([&] { return IsWindowEnabled(next); }, "Next enabled");
    user.Screenshot(licence, shots + L"\\4-licence-accepted.png");
    user.Click(next);

    HWND folder = user.WaitForPage(L"Destination folder");
    user.Screenshot(folder, shots + L"\\5-folder.png");
    user.Click(Button(user, folder, L"&Next >"));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: demo_wizard_driver SCREENSHOT-FOLDER SETUP.EXE [SETUP ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
    PROCESS_INFORMATION process{};
    if (!StartSetup(commandLine, process)) {
        std::fprintf(stderr, "demo_wizard_driver: cannot start the setup (error %lu)\n", GetLastError());
        return 2;
    }
    try {
        Walk(TWizardDriver(process.dwProcessId), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo_wizard_driver: %s\n", e.what());
        TerminateProcess(process.hProcess, 2);
    }
    DWORD exitCode = 2;
    if (WaitForSingleObject(process.hProcess, kSetupTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 2);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
