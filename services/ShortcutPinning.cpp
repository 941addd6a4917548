#include "services/ShortcutPinning.h"

#include <algorithm>
#include <exception>

#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Wow64.h"
#include "services/PinApplet.h"
#include "services/ShortcutProperties.h"

namespace kf {

namespace {

// shell32's string ids of the pin verbs.
constexpr UINT kTaskbarPin = 5386, kTaskbarUnpin = 5387;
constexpr UINT kStartMenuPin = 5381, kStartMenuUnpin = 5382;
constexpr UINT kStartPin = 51201, kStartUnpin = 51394;

std::vector<std::wstring> SortedUnique(std::vector<std::wstring> texts) {
    auto less = [](const std::wstring& a, const std::wstring& b) { return LowerCase(a) < LowerCase(b); };
    std::sort(texts.begin(), texts.end(), less);
    texts.erase(std::unique(texts.begin(), texts.end(), [](auto& a, auto& b) { return SameText(a, b); }), texts.end());
    std::erase(texts, std::wstring());
    return texts;
}

// The verbs of Windows 8.1 and later: "Pin to Start" in place of the
// classic start menu's.
std::vector<std::wstring> ModernPinVerbNames(TPinShell& shell, bool pin, bool taskbar) {
    UINT id = taskbar ? (pin ? kTaskbarPin : kTaskbarUnpin) : (pin ? kStartPin : kStartUnpin);
    return SortedUnique(shell.VerbTexts(id, false));
}

std::vector<std::wstring> PinVerbNames(TPinShell& shell, const TWindowsVersion& version, bool pin, bool taskbar) {
    if (IsVersionAtLeast(version, 6, 3)) return ModernPinVerbNames(shell, pin, taskbar);
    UINT id = taskbar ? (pin ? kTaskbarPin : kTaskbarUnpin) : (pin ? kStartMenuPin : kStartMenuUnpin);
    // Before Windows Vista only the start menu has a pin verb.
    if (!IsVersionAtLeast(version, 6, 0))
        return taskbar ? std::vector<std::wstring>{} : SortedUnique(shell.VerbTexts(id, true));
    return SortedUnique(shell.VerbTexts(id, false));
}

bool MatchesVerb(const std::wstring& verb, const std::vector<std::wstring>& names) {
    const std::wstring bare = ReplaceAll(verb, L"&", L"");
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& name) {
        return SameText(verb, name) || SameText(bare, ReplaceAll(name, L"&", L""));
    });
}

// The verb does what is asked; when pinning, the opposite verb means the
// shortcut is pinned already.
bool IsPinVerb(TPinShell& shell, const TWindowsVersion& version, const std::wstring& verb, bool pin, bool taskbar,
               bool& alreadyDone) {
    alreadyDone = false;
    if (MatchesVerb(verb, PinVerbNames(shell, version, pin, taskbar))) return true;
    alreadyDone = pin && MatchesVerb(verb, PinVerbNames(shell, version, false, taskbar));
    return alreadyDone;
}

void ListPinned(const TPinRequest& request) {
    auto& list = PinnedShortcutList();
    for (const std::wstring& path : {request.Path, request.Path2}) {
        if (path.empty()) continue;
        const std::wstring lower = LowerCase(path);
        const bool listed = std::find(list.begin(), list.end(), lower) != list.end();
        if (request.Pin && !listed) list.push_back(lower);
        if (!request.Pin) std::erase(list, lower);
    }
}

bool IsListedPinned(const std::wstring& path) {
    const auto& list = PinnedShortcutList();
    return std::find(list.begin(), list.end(), LowerCase(path)) != list.end();
}

// The folder under which the shell keeps pinned copies of shortcuts; empty
// when it is not known.
std::wstring QuickLaunchFolder() {
    std::wstring appData;
    DWORD error = 0;
    if (!RegistryReadString(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            L"AppData", appData, error) ||
        appData.empty())
        return {};
    return IncludeTrailingBackslash(appData) + L"Microsoft\\Internet Explorer\\Quick Launch\\";
}

// Moves the pinned copy named after From to To's name, in the taskbar's and
// the start menu's folders as asked.
void MovePinnedCopy(const std::wstring& from, const std::wstring& to, bool taskbar, bool startMenu) {
    const std::wstring root = QuickLaunchFolder();
    if (root.empty()) return;
    auto move = [&](const wchar_t* folder) {
        const std::wstring base = root + L"User Pinned\\" + folder + L"\\";
        MoveFileW((base + ExtractFileBaseName(from) + L".lnk").c_str(),
                  (base + ExtractFileBaseName(to) + L".lnk").c_str());
    };
    if (taskbar) move(L"TaskBar");
    if (startMenu) move(L"StartMenu");
}

struct TPinState {
    bool TaskbarDone, StartMenuDone, StartScreenDone;
    std::wstring Result;
    bool BothDone() const { return TaskbarDone && StartMenuDone; }
};

TPinState InitialState(const TPinRequest& request, const TWindowsVersion& version) {
    return {!request.Taskbar || !IsVersionAtLeast(version, 6, 1),
            !request.StartMenu || !IsVersionAtLeast(version, 5, 1),
            !request.StartScreen || !IsVersionAtLeast(version, 6, 2), L""};
}

// Windows 10 takes taskbar pins only through the applet; Windows 8.1 and
// later the start screen's too, Windows 8 through the start pin option.
void PinThroughSystem(TPinShell& shell, const TPinRequest& request, const TPinApplets& applets,
                      const TWindowsVersion& version, TPinState& state) {
    auto applet = [&](bool taskbar) {
        TPinAppletCall call{request.Path, request.Path2, ModernPinVerbNames(shell, request.Pin, taskbar)};
        if (!PinViaControlPanelApplet(shell, call, applets)) state.Result = L"APPLET";
    };
    if (!state.TaskbarDone && version.major > 9) {
        applet(true);
        state.TaskbarDone = true;
    }
    if (state.StartScreenDone) return;
    if (IsVersionAtLeast(version, 6, 3))
        applet(false);
    else if (FAILED(request.Pin ? SetStartPinOption(request.Path, true, false)
                                : SetStartPinOption(request.Path, false, true)))
        state.Result = L"UNDONE";
    state.StartScreenDone = true;
}

// Runs the matching verbs of the shortcut; true when Path2 is to be used instead.
bool PinThroughVerbs(TPinShell& shell, const TPinRequest& request, const TWindowsVersion& version,
                     const TPinProgress& progress, TPinState& state) {
    const std::vector<std::wstring> verbs = shell.Verbs(request.Path);
    const bool secondExists = !request.Path2.empty() && IsExistingFile(request.Path2);
    if (verbs.empty()) return secondExists;
    const int count = static_cast<int>(verbs.size());
    for (size_t i = 0; i < verbs.size() && !state.BothDone(); ++i) {
        const std::wstring& verb = verbs[i];
        if (progress) progress(verb, static_cast<int>(i) + 1, count);
        bool already = false;
        auto apply = [&](bool& done, bool wanted, bool taskbar) {
            if (done || verb.empty() || !wanted || !IsPinVerb(shell, version, verb, request.Pin, taskbar, already))
                return;
            if (!already && !shell.InvokeVerb(request.Path, i)) state.Result = L"UNDONE";
            done = true;
            if (!taskbar) ListPinned(request);
        };
        apply(state.StartMenuDone, request.StartMenu, false);
        apply(state.TaskbarDone, request.Taskbar, true);
    }
    return !state.BothDone() && secondExists;
}

std::wstring PinWithSecondPath(const TPinRequest& request, const TPinApplets& applets, const TPinProgress& progress,
                               const TPinState& state) {
    TPinRequest second = request;
    second.Path = request.Path2;
    second.Path2.clear();
    second.Taskbar = request.Taskbar && !state.TaskbarDone;
    second.StartMenu = request.StartMenu && !state.StartMenuDone;
    second.StartScreen = false;
    if (!request.Pin) MovePinnedCopy(request.Path, request.Path2, second.Taskbar, second.StartMenu);
    std::wstring result = PinShortcut(second, applets, progress);
    if (request.Pin) MovePinnedCopy(request.Path2, request.Path, second.Taskbar, second.StartMenu);
    return result;
}

std::wstring PinShortcutCore(const TPinRequest& request, const TPinApplets& applets, const TPinProgress& progress) {
    if (!IsExistingFile(request.Path) && !IsExistingFile(request.Path2)) return L"FILE";
    TComInit com;
    TPinShell& shell = CurrentPinShell();
    const TWindowsVersion version = shell.Version();
    TPinState state = InitialState(request, version);
    PinThroughSystem(shell, request, applets, version, state);
    if (request.Pin && !state.StartMenuDone && IsListedPinned(request.Path)) state.StartMenuDone = true;
    if (PinThroughVerbs(shell, request, version, progress, state))
        return PinWithSecondPath(request, applets, progress, state);
    if (!state.BothDone() && state.Result.empty()) state.Result = L"UNDONE";
    return state.Result;
}

// A 64-bit system's shortcuts and shell32 are reached without redirection.
class TPinPlatformScope {
public:
    TPinPlatformScope() : active_(Is64BitWindows(true) || IsArm64Host(true)), previous_(GetSetupPlatform()) {
        if (!active_) return;
        SetSetupPlatform(L"x64");
        DisableWow64Redirection(false);
    }
    ~TPinPlatformScope() {
        if (!active_) return;
        RevertWow64Redirection(false);
        SetSetupPlatform(previous_);
    }
    TPinPlatformScope(const TPinPlatformScope&) = delete;
    TPinPlatformScope& operator=(const TPinPlatformScope&) = delete;

private:
    bool active_;
    std::wstring previous_;
};

}  // namespace

std::wstring PinShortcut(const TPinRequest& request, const TPinApplets& applets, const TPinProgress& progress) {
    try {
        TPinPlatformScope platform;
        return PinShortcutCore(request, applets, progress);
    } catch (const std::exception&) {
        return L"EXCEPT";
    }
}

std::wstring PinAppletKey(const std::wstring& appletFile) { return ReplaceAll(appletFile, L"\\", L"|"); }

std::vector<std::wstring>& PinnedShortcutList() {
    static std::vector<std::wstring> list;
    return list;
}

}  // namespace kf
