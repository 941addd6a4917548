// Walks any setup's wizard where nobody can (a run without a display, a
// test), as a person would: starts the setup, and for every page, message
// box or question it shows saves a screenshot, ticks the check boxes named
// for it, presses its default button (or the button named for it) and waits
// until it goes or asks a question; a page without an enabled default button
// is one the setup shows while it works, and the driver waits while it is
// up. It reports the pages it saw and ends with the setup's exit code.
//
//     wizard_driver [--press "CAPTION=BUTTON"]... [--check "CAPTION=BOX"]... SCREENSHOT-FOLDER SETUP.EXE [ARGUMENTS...]
//
// CAPTION is matched at the start of a page's caption, or of a message box's
// caption or text. The options for one caption are used in turn, one each
// time a window of that caption shows; once they are used up its default
// button is pressed. A check box is ticked after the page was read (its
// multi-line texts scrolled to their end) and once it is enabled; one
// already ticked stays so. Button and
// box captions are compared without their "&" marks. When the walk fails,
// the driver cancels the setup as a person would (the close box, then "Yes"
// to the question), so that the setup removes its support folder, and ends
// with 2.
#include <windows.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "tests/dialogs/driver/WizardDriver.h"

namespace {

using kf::test::StartSetup;
using kf::test::TWizardDriver;

constexpr DWORD kSetupTimeoutMs = 600000;
// A wizard that goes round and round would otherwise never end.
constexpr int kMostPages = 100;
constexpr int kWalkFailed = 2;

// What to do on a window whose caption (or box text) starts with Caption.
struct TRule {
    std::wstring Caption, Control;
};

struct TOptions {
    std::vector<TRule> Presses, Checks;
    std::wstring ShotFolder;
    std::wstring CommandLine;
};

// What the walk has done so far: the rules of each kind already used, by
// their place in the options, and the control pressed on each window.
struct TUsed {
    std::vector<bool> Presses, Checks;
    std::map<HWND, HWND> Pressed;
};

bool IsDialogBox(HWND window) { return kf::test::WindowClass(window) == L"#32770"; }

// The splash and the start-up window come and go by themselves.
bool IsWizardWindow(HWND window) {
    const std::wstring windowClass = kf::test::WindowClass(window);
    return windowClass != L"TSetupSplash" && windowClass != L"TSetupInit";
}

// A question the setup asks: a message box, or one of its own small forms
// (the retry questions) shown over the window that asked it.
bool IsQuestion(HWND window) {
    if (IsDialogBox(window)) return true;
    HWND owner = GetWindow(window, GW_OWNER);
    return owner && IsWindowVisible(owner) && IsWizardWindow(window);
}

bool Ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

// Whether the page still takes the press it was given: after "Yes" to the
// cancel question the setup disables the control that asked it (or the whole
// page, after its close box), and the page then stays on the screen until
// the setup has cleaned up and ended, or shows its next page. A page kept by
// "No", or by the folder picker, is answered again.
bool StillAsks(const std::map<HWND, HWND>& pressed, HWND page) {
    auto found = pressed.find(page);
    if (found == pressed.end() || !IsChild(page, found->second)) return true;
    return IsWindowEnabled(found->second) && IsWindowVisible(found->second);
}

// The next window to answer, a question before the page that asked it;
// null once the setup has ended. A page is answered once its thread has
// handled what it was doing, while it is enabled and asks for an answer.
// Every page shown anew is a new window.
HWND NextWindow(const TWizardDriver& user, HANDLE process, const TUsed& used) {
    auto answerable = [&](HWND window) {
        if (!IsWizardWindow(window)) return false;
        user.Settle(window);
        return IsWindowVisible(window) && IsWindowEnabled(window) && StillAsks(used.Pressed, window);
    };
    auto question = [&](HWND window) { return IsQuestion(window) && answerable(window); };
    HWND shown = nullptr;
    user.WaitUntil([&] {
        return (shown = user.ShownWindow(IsDialogBox)) || (shown = user.ShownWindow(question)) ||
               (shown = user.ShownWindow(answerable)) || Ended(process);
    }, "a page, or the end of the setup", kSetupTimeoutMs);
    return Ended(process) ? nullptr : shown;
}

BOOL CALLBACK AddStaticText(HWND child, LPARAM texts) {
    if (kf::test::WindowClass(child) == L"Static")
        reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(kf::test::WindowText(child));
    return TRUE;
}

// The texts a rule's caption may match: the caption, and a box's message.
std::vector<std::wstring> MatchedTexts(HWND window) {
    std::vector<std::wstring> texts = {kf::test::ShownCaption(window)};
    if (IsDialogBox(window)) EnumChildWindows(window, AddStaticText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The first rule for the window not used yet, marked used; null when none.
const TRule* TakeRule(const std::vector<TRule>& rules, std::vector<bool>& used, HWND window) {
    const std::vector<std::wstring> texts = MatchedTexts(window);
    for (size_t i = 0; i < rules.size(); ++i) {
        if (used[i]) continue;
        for (const std::wstring& text : texts) {
            if (!kf::StartsWithText(text, rules[i].Caption)) continue;
            used[i] = true;
            return &rules[i];
        }
    }
    return nullptr;
}

[[noreturn]] void Missing(const std::wstring& caption, const char* what, const std::wstring& name) {
    throw std::runtime_error("the window \"" + kf::WideToUtf8(caption) + "\" has no " + what + " \"" +
                             kf::WideToUtf8(name) + "\"");
}

HWND NamedButton(const TWizardDriver& user, HWND window, const TRule& rule, const std::wstring& caption) {
    if (HWND button = user.ButtonNamed(window, rule.Control)) return button;
    Missing(caption, "button", rule.Control);
}

HWND EnabledDefaultButton(const TWizardDriver& user, HWND window) {
    HWND button = user.DefaultButton(window);
    return button && IsWindowEnabled(button) ? button : nullptr;
}

bool Ticked(HWND box) {
    DWORD_PTR state = BST_UNCHECKED;
    SendMessageTimeoutW(box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kf::test::kFaultBoundMs, &state);
    return state == BST_CHECKED;
}

// A person reads the page to its end before ticking: a licence's box is
// often enabled only then. A box already ticked stays so.
void Tick(const TWizardDriver& user, HANDLE process, HWND window, const TRule& rule, const std::wstring& caption) {
    for (HWND memo : user.MultiLineEdits(window)) user.ScrollToEnd(memo);
    HWND box = user.ControlNamed(window, rule.Control);
    if (!box) Missing(caption, "check box", rule.Control);
    if (Ticked(box)) {
        std::printf("   already ticked %s\n", kf::WideToUtf8(rule.Control).c_str());
        return;
    }
    user.WaitUntil([&] { return IsWindowEnabled(box) || Ended(process); }, "the check box to tick enabled");
    if (kf::test::WindowClass(box) == L"Button") user.Click(box);
    else user.ClickInto(box);
    user.WaitUntil([&] { return Ticked(box) || Ended(process); }, "the check box ticked");
    std::printf("   ticked %s\n", kf::WideToUtf8(rule.Control).c_str());
}

// A file name of the caption: letters and digits kept, the rest "-".
std::wstring ShotName(int number, const std::wstring& caption) {
    std::wstring name = (number < 10 ? L"0" : L"") + std::to_wstring(number) + L"-";
    for (wchar_t c : caption) name += iswalnum(c) ? c : L'-';
    return name + L".png";
}

// The window is answered once it goes, changes its caption, or a question
// shows above it.
bool Answered(const TWizardDriver& user, HANDLE process, HWND window, const std::wstring& caption) {
    return Ended(process) || !IsWindow(window) || !IsWindowVisible(window) ||
           kf::test::ShownCaption(window) != caption || (!IsQuestion(window) && user.ShownWindow(IsQuestion) != nullptr);
}

// A page without an enabled default button and without a press named for it
// is one the setup shows while it works (a progress page, shown without
// waiting): it is watched, within the time given to the whole setup, until
// it goes or asks a question (then false), or its default button is enabled
// (then true: it is pressed).
bool WaitWhileTheSetupWorks(const TWizardDriver& user, HANDLE process, HWND window, int number,
                            const std::wstring& caption) {
    std::printf("   page %d: %s: no default button to press: waits while the setup works\n", number,
                kf::WideToUtf8(caption).c_str());
    std::fflush(stdout);
    user.WaitUntil([&] { return Answered(user, process, window, caption) || EnabledDefaultButton(user, window); },
                   "the page " + kf::WideToUtf8(caption) + " to go or enable its default button", kSetupTimeoutMs);
    return !Answered(user, process, window, caption);
}

void Answer(const TWizardDriver& user, HANDLE process, HWND window, int number, const TOptions& options,
            TUsed& used) {
    std::wstring caption = kf::test::ShownCaption(window);
    user.Screenshot(window, options.ShotFolder + L"\\" + ShotName(number, caption));
    while (const TRule* check = TakeRule(options.Checks, used.Checks, window))
        Tick(user, process, window, *check, caption);
    const TRule* press = TakeRule(options.Presses, used.Presses, window);
    if (!press && !EnabledDefaultButton(user, window) && !WaitWhileTheSetupWorks(user, process, window, number, caption))
        return;
    HWND button = press ? NamedButton(user, window, *press, caption) : EnabledDefaultButton(user, window);
    if (!button) throw std::runtime_error("the default button of \"" + kf::WideToUtf8(caption) + "\" went");
    user.WaitUntil([&] { return IsWindowEnabled(button) || Ended(process); }, "the button to press enabled");
    std::printf("   page %d: %s: pressed %s\n", number, kf::WideToUtf8(caption).c_str(),
                kf::WideToUtf8(kf::test::WindowText(button)).c_str());
    std::fflush(stdout);
    used.Pressed[window] = button;
    user.Click(button);
    user.WaitUntil([&] { return Answered(user, process, window, caption); },
                   "the page " + kf::WideToUtf8(caption) + " to go", kSetupTimeoutMs);
}

void Walk(const TWizardDriver& user, HANDLE process, const TOptions& options) {
    TUsed used{std::vector<bool>(options.Presses.size()), std::vector<bool>(options.Checks.size()), {}};
    int pages = 0;
    while (HWND window = NextWindow(user, process, used)) {
        if (++pages > kMostPages) throw std::runtime_error("more than 100 pages: the wizard goes round in a loop");
        try {
            Answer(user, process, window, pages, options, used);
        } catch (const std::exception&) {
            // A window that went while it was answered (the setup ending
            // after a question) was no page to answer.
            if (IsWindow(window) && !Ended(process)) throw;
            --pages;
        }
    }
    std::printf("   pages seen: %d\n", pages);
}

// What a person does to stop a setup: the close box of the page, "Yes" to
// the question whether to cancel; then the setup cleans up after itself.
void CancelSetup(const TWizardDriver& user, HANDLE process) {
    try {
        for (int round = 0; round < 3 && !Ended(process); ++round) {
            if (HWND box = user.ShownWindow(IsDialogBox)) {
                HWND yes = user.ButtonNamed(box, L"&Yes");
                user.Click(yes ? yes : user.DefaultButton(box));
            } else if (HWND page = user.ShownWindow(IsWizardWindow)) {
                user.CloseBox(page);
            }
            user.WaitUntil([&] { return Ended(process) || user.ShownWindow(IsDialogBox); }, "the setup to cancel");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wizard_driver: %s\n", e.what());
    }
}

bool ReadRule(const wchar_t* text, std::vector<TRule>& rules) {
    std::wstring rule = text;
    size_t equals = rule.find(L'=');
    if (equals == std::wstring::npos) return false;
    rules.push_back({rule.substr(0, equals), rule.substr(equals + 1)});
    return true;
}

bool ReadOptions(int argc, wchar_t** argv, TOptions& options) {
    const std::map<std::wstring_view, std::vector<TRule>*> kinds = {{L"--press", &options.Presses},
                                                                     {L"--check", &options.Checks}};
    int i = 1;
    for (; i + 1 < argc && kinds.contains(argv[i]); i += 2)
        if (!ReadRule(argv[i + 1], *kinds.at(argv[i]))) return false;
    if (argc - i < 2) return false;
    // Written with "/" or relative, as a shell user may give it.
    options.ShotFolder = kf::ExpandFileName(argv[i]);
    options.CommandLine = L"\"" + std::wstring(argv[i + 1]) + L"\"";
    for (int k = i + 2; k < argc; ++k) options.CommandLine += L" \"" + std::wstring(argv[k]) + L"\"";
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    TOptions options;
    if (!ReadOptions(argc, argv, options)) {
        std::fputs("usage: wizard_driver [--press \"CAPTION=BUTTON\"]... [--check \"CAPTION=BOX\"]... "
                   "SCREENSHOT-FOLDER SETUP.EXE [SETUP ARGUMENTS...]\n",
                   stderr);
        return kWalkFailed;
    }
    if (!kf::ForceDirectoriesLongPath(options.ShotFolder)) {
        std::fprintf(stderr, "wizard_driver: cannot create the screenshot folder (error %lu)\n", GetLastError());
        return kWalkFailed;
    }
    PROCESS_INFORMATION process{};
    if (!StartSetup(options.CommandLine, process)) {
        std::fprintf(stderr, "wizard_driver: cannot start the setup (error %lu)\n", GetLastError());
        return kWalkFailed;
    }
    const TWizardDriver user(process.dwProcessId);
    bool walked = true;
    try {
        Walk(user, process.hProcess, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wizard_driver: %s\n", e.what());
        walked = false;
        CancelSetup(user, process.hProcess);
    }
    DWORD exitCode = kWalkFailed;
    if (WaitForSingleObject(process.hProcess, kSetupTimeoutMs) != WAIT_OBJECT_0) {
        std::fputs("wizard_driver: the setup did not end: ended by force, its support folder stays\n", stderr);
        TerminateProcess(process.hProcess, kWalkFailed);
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("   exit code: %lu\n", exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return walked ? static_cast<int>(exitCode) : kWalkFailed;
}
