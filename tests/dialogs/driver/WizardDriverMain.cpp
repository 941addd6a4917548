// Walks any setup's wizard where nobody can (a run without a display, a
// test): starts the setup, and for every page or message box it shows saves
// a screenshot, presses its default button (or the button named for the
// page) and waits until it goes; it reports the pages it saw and ends with
// the setup's exit code.
//
//     wizard_driver [--press "PAGE CAPTION=BUTTON CAPTION"]... SCREENSHOT-FOLDER SETUP.EXE [SETUP ARGUMENTS...]
//
// A page caption given with --press is matched at the start of the page's
// caption; button captions are compared without their "&" marks.
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "tests/dialogs/driver/WizardDriver.h"

namespace {

using kf::test::TWizardDriver;

constexpr DWORD kSetupTimeoutMs = 600000;
// A wizard that goes round and round would otherwise never end.
constexpr int kMostPages = 100;

struct TPress {
    std::wstring Page, Button;
};

struct TOptions {
    std::vector<TPress> Presses;
    std::wstring ShotFolder;
    std::wstring CommandLine;
};

// The splash and the start-up window come and go by themselves.
bool IsWizardWindow(HWND window) {
    const std::wstring windowClass = kf::test::WindowClass(window);
    return windowClass != L"TSetupSplash" && windowClass != L"TSetupInit";
}

bool Ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// The next page or box the setup shows; null once the setup has ended.
HWND NextWindow(const TWizardDriver& user, HANDLE process) {
    HWND shown = nullptr;
    user.WaitUntil([&] { return (shown = user.ShownWindow(IsWizardWindow)) || Ended(process); },
                   "a page, or the end of the setup");
    return Ended(process) ? nullptr : shown;
}

HWND ButtonToPress(const TWizardDriver& user, HWND window, const TOptions& options, std::wstring& caption) {
    for (const TPress& press : options.Presses) {
        if (!kf::StartsWithText(caption, press.Page)) continue;
        if (HWND button = user.ButtonNamed(window, press.Button)) return button;
        throw std::runtime_error("the page \"" + kf::WideToUtf8(caption) + "\" has no button \"" +
                                 kf::WideToUtf8(press.Button) + "\"");
    }
    if (HWND button = user.DefaultButton(window)) return button;
    throw std::runtime_error("the page \"" + kf::WideToUtf8(caption) + "\" has no default button: name one with --press");
}

// A file name of the caption: letters and digits kept, the rest "-".
std::wstring ShotName(int number, const std::wstring& caption) {
    std::wstring name = (number < 10 ? L"0" : L"") + std::to_wstring(number) + L"-";
    for (wchar_t c : caption) name += iswalnum(c) ? c : L'-';
    return name + L".png";
}

void Answer(const TWizardDriver& user, HANDLE process, HWND window, int number, const TOptions& options) {
    std::wstring caption = kf::test::ShownCaption(window);
    user.Screenshot(window, options.ShotFolder + L"\\" + ShotName(number, caption));
    HWND button = ButtonToPress(user, window, options, caption);
    user.WaitUntil([&] { return IsWindowEnabled(button) || Ended(process); }, "the button to press enabled");
    std::printf("   page %d: %s: pressed %s\n", number, kf::WideToUtf8(caption).c_str(),
                kf::WideToUtf8(kf::test::WindowText(button)).c_str());
    std::fflush(stdout);
    user.Click(button);
    user.WaitUntil([&] {
        return Ended(process) || !IsWindow(window) || !IsWindowVisible(window) ||
               kf::test::ShownCaption(window) != caption;
    }, "the page " + kf::WideToUtf8(caption) + " to go");
}

void Walk(const TWizardDriver& user, HANDLE process, const TOptions& options) {
    int pages = 0;
    while (HWND window = NextWindow(user, process)) {
        if (++pages > kMostPages) throw std::runtime_error("more than 100 pages: the wizard goes round in a loop");
        Answer(user, process, window, pages, options);
    }
    std::printf("   pages seen: %d\n", pages);
}

bool ReadOptions(int argc, wchar_t** argv, TOptions& options) {
    int i = 1;
    for (; i + 1 < argc && std::wstring_view(argv[i]) == L"--press"; i += 2) {
        std::wstring press = argv[i + 1];
        size_t equals = press.find(L'=');
        if (equals == std::wstring::npos) return false;
        options.Presses.push_back({press.substr(0, equals), press.substr(equals + 1)});
    }
    if (argc - i < 2) return false;
    options.ShotFolder = argv[i];
    options.CommandLine = L"\"" + std::wstring(argv[i + 1]) + L"\"";
    for (int k = i + 2; k < argc; ++k) options.CommandLine += L" \"" + std::wstring(argv[k]) + L"\"";
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    TOptions options;
    if (!ReadOptions(argc, argv, options)) {
        std::fputs("usage: wizard_driver [--press \"PAGE=BUTTON\"]... SCREENSHOT-FOLDER SETUP.EXE [SETUP ARGUMENTS...]\n",
                   stderr);
        return 2;
    }
    CreateDirectoryW(options.ShotFolder.c_str(), nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, options.CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "wizard_driver: cannot start the setup (error %lu)\n", GetLastError());
        return 2;
    }
    try {
        Walk(TWizardDriver(process.dwProcessId), process.hProcess, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wizard_driver: %s\n", e.what());
        TerminateProcess(process.hProcess, 2);
    }
    DWORD exitCode = 2;
    if (WaitForSingleObject(process.hProcess, kSetupTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 2);
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("   exit code: %lu\n", exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
