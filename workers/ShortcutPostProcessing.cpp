#include "workers/ShortcutPostProcessing.h"

#include "engine/core/EngineValues.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/SecurityBasic.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/ShortcutLists.h"
#include "services/ShortcutPinning.h"
#include "services/ShortcutProperties.h"
#include "workers/SignatureCheck.h"

namespace kf {

namespace {

std::vector<std::wstring> WaitingNoPinShortcuts() {
    std::lock_guard guard(NoPinShortcutLock);
    return NoPinShortcutList;
}

// A property the shortcut could not take leaves it as it was; the trace
// says which.
void Traced(HRESULT result, std::wstring_view property, const std::wstring& shortcut) {
    if (SUCCEEDED(result)) return;
    AppendLogLine({L"        Shortcut property ", std::wstring(property), L" of ", shortcut, L": ",
                   ErrorCodeToText(static_cast<DWORD>(result))});
}

void ApplyProperties(const TWindowsVersion& version) {
    const TShortcutLists& lists = ShortcutLists();
    const bool windows7 = IsVersionAtLeast(version, 6, 1);
    if (IsVersionAtLeast(version, 6, 2))
        for (const auto& shortcut : WaitingNoPinShortcuts())
            Traced(SetNoPinOnInstall(shortcut), L"no pin on install", shortcut);
    if (windows7)
        for (const auto& shortcut : lists.NoNewInstall)
            Traced(SetExcludeFromShowInNewInstall(shortcut), L"not new", shortcut);
    for (const auto& shortcut : lists.RunAsAdmin) Traced(SetShortcutRunAsAdmin(shortcut), L"run as administrator", shortcut);
    // Windows 8 and later have no such property.
    if (version.major == 6 && version.minor == 1)
        for (const auto& shortcut : lists.PreventPin) Traced(SetPreventPinning(shortcut), L"prevent pinning", shortcut);
    if (windows7)
        for (const auto& [shortcut, id] : lists.AppIds) Traced(SetAppUserModelId(shortcut, id), L"app id", shortcut);
}

TPinApplets SetupApplets() {
    // The applets are loaded: from the engine's own support folder.
    return {Engine().SupportDir + L"pPin32.cpl", Engine().SupportDir + L"pPin64.cpl", VerifyFileTrust};
}

void ReportPinProgress(const std::wstring& verb, int index, int count) {
    ReportThreadProgress(verb, index, count, 0);
    ProcessPendingMessages();
}

void PinEntries(const std::vector<std::wstring>& entries, bool pin) {
    const TPinApplets applets = SetupApplets();
    for (const std::wstring& text : entries) {
        const TPinEntry entry = SplitPinEntry(text);
        if (entry.Flags.empty()) continue;
        const std::wstring result = PinShortcut(
            {entry.Shortcut, entry.Second, entry.Taskbar(), entry.StartMenu(), entry.StartScreen(), pin}, applets,
            ReportPinProgress);
        AppendLogLine({L"        ", pin ? TTextPart(L"Pin ") : TTextPart(L"Unpin "), entry.Shortcut, L" (", entry.Flags,
                       L"): ", result.empty() ? TTextPart(L"done") : TTextPart(result)});
    }
}

}  // namespace

void ApplyShortcutPostProcessing(TPinChange change) {
    ApplyProperties(CurrentPinShell().Version());
    const TShortcutLists& lists = ShortcutLists();
    switch (change) {
        case TPinChange::None: break;
        case TPinChange::PinRun: PinEntries(lists.Pins, true); break;
        case TPinChange::UnpinInstalled: PinEntries(lists.Unpins, false); break;
        case TPinChange::RestoreInstalled: PinEntries(lists.Unpins, true); break;
    }
}

}  // namespace kf
