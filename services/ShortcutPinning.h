#pragma once
// Pinning installed shortcuts to the taskbar, the start menu and the start
// screen, or unpinning them: through the context-menu verbs the shell
// offers for the shortcut, through the start pin option on Windows 8, and
// on Windows 10 and later through a pin applet that Explorer's control
// panel loads from the system folder.
#include "engine/platform/Platform.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kf {

struct TPinRequest {
    std::wstring Path;
    // Used in Path's place when the shell offers no verbs for Path; its
    // pinned copy then takes Path's name.
    std::wstring Path2;
    bool Taskbar = false, StartMenu = false, StartScreen = false;
    bool Pin = true;  // false: unpin
};

// The pin applets of the setup package. An applet runs inside Explorer, so
// it is used only when the copy in the system folder passes IsTrusted.
struct TPinApplets {
    std::wstring Applet32, Applet64;
    std::function<bool(const std::wstring& file)> IsTrusted;
    // How long the applet has to answer, in milliseconds.
    DWORD AnswerLimit = 31414;
};

// Called for every verb looked at (Index from 1 to Count).
using TPinProgress = std::function<void(const std::wstring& verb, int index, int count)>;

// The outcome: "" done; "FILE" neither shortcut exists; "UNDONE" a target
// asked for found no verb or its verb failed; "APPLET" the applet step
// failed (no verb texts, no trusted applet, no answer in time); "EXCEPT" an
// error stopped it.
std::wstring PinShortcut(const TPinRequest& request, const TPinApplets& applets, const TPinProgress& progress);

// The exchange key of an applet file: its path with every "\" made "|",
// directly under HKEY_CURRENT_USER.
std::wstring PinAppletKey(const std::wstring& appletFile);

// What pinning asks of the system; tests put a recording shell in its place.
class TPinShell {
public:
    virtual ~TPinShell() = default;
    virtual TWindowsVersion Version() = 0;
    // The names of the shell item's verbs in menu order; empty when there
    // are none or they cannot be read.
    virtual std::vector<std::wstring> Verbs(const std::wstring& shortcut) = 0;
    virtual bool InvokeVerb(const std::wstring& shortcut, size_t index) = 0;
    // The text of shell32's string Id in every installed language.
    virtual std::vector<std::wstring> VerbTexts(UINT id, bool legacy) = 0;
    // Starts Explorer's control panel, which loads the system folder's applets.
    virtual bool OpenControlPanel() = 0;
};
// Null restores the system's; returns the previous one.
TPinShell* SetPinShell(TPinShell* shell);
TPinShell& CurrentPinShell();

// The lower-cased shortcuts this run pinned to the start menu.
std::vector<std::wstring>& PinnedShortcutList();

}  // namespace kf
