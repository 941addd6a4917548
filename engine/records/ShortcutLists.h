#pragma once
// The shell properties and pins that the script's shortcut commands ask for.
// The shortcuts may not exist yet when a command runs (a queued or Windows
// Installer shortcut), so the install engines apply the lists afterwards:
// the native "PIN" and "UNPIN" steps and the post-processing around
// Windows Installer runs.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kf {

// Shortcut files still waiting for their no-pin-on-install mark; the
// service form's timer and the pin steps read it under NoPinShortcutLock.
extern std::mutex NoPinShortcutLock;
extern std::vector<std::wstring> NoPinShortcutList;

struct TShortcutLists {
    std::vector<std::pair<std::wstring, std::wstring>> AppIds;  // shortcut, application user model id
    std::vector<std::wstring> NoNewInstall;                    // not highlighted as newly installed
    std::vector<std::wstring> RunAsAdmin;
    std::vector<std::wstring> PreventPin;
    // Entries "shortcut|flags|second shortcut"; flags: "7" taskbar, "X" start
    // menu, "8" start screen. Pins holds the run's (saved with the product),
    // Unpins the installed product's, which its removal unpins.
    std::vector<std::wstring> Pins, Unpins;
};

// The run's lists (main thread only).
TShortcutLists& ShortcutLists();
// Empties every list but the no-pin one, whose shortcuts of an earlier run
// may still be waiting.
void ResetShortcutLists();

// One pin entry taken apart.
struct TPinEntry {
    std::wstring Shortcut, Flags, Second;
    bool Taskbar() const { return Flags.find(L'7') != std::wstring::npos; }
    bool StartMenu() const { return Flags.find(L'X') != std::wstring::npos; }
    bool StartScreen() const { return Flags.find(L'8') != std::wstring::npos; }
};
TPinEntry SplitPinEntry(const std::wstring& entry);

}  // namespace kf
