// The native operations on the shell: shortcut files.
#include "engine/LongPath.h"
#include "engine/MessageTable.h"
#include "engine/NativeLog.h"
#include "engine/PathText.h"
#include "engine/ScriptVariables.h"
#include "engine/SystemError.h"
#include "engine/Text.h"
#include "services/ShortcutProperties.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"
#include "workers/ReplacedFile.h"
#include "workers/Wow64Scope.h"

namespace kf {

namespace {

// "0" normal, "1" maximised, "2" minimised without taking the focus; any
// other mode opens a normal window.
int ShowCommand(std::wstring_view mode) {
    if (mode == L"1") return SW_SHOWMAXIMIZED;
    if (mode == L"2") return SW_SHOWMINNOACTIVE;
    return SW_SHOWNORMAL;
}

TShellLinkFields ShortcutFields(const TNativeItems& items) {
    long long iconIndex = 0;
    if (!TryTextToInt(Item(items, 7), iconIndex) || iconIndex < INT32_MIN || iconIndex > INT32_MAX) iconIndex = 0;
    std::wstring workingFolder = Item(items, 5);
    // An empty working folder stays empty: "\" would name the drive's root.
    if (!workingFolder.empty()) workingFolder = IncludeTrailingBackslash(workingFolder);
    return {Item(items, 3), Item(items, 4), workingFolder, Item(items, 1), Item(items, 6),
            static_cast<int>(iconIndex), ShowCommand(Item(items, 8))};
}

std::wstring ShortcutErrorText(HRESULT result) {
    std::wstring text = SystemErrorText(static_cast<unsigned long>(result));
    return text.empty() ? MessageText(kMsgUnableToCreateShortcut) : text;
}

}  // namespace

bool NativeCreateShortcut(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    std::wstring folder = Item(items, 2);
    if (!IsExistingFolder(folder) && !thread.PerformNested(L"Create Folder", ToCommaText({folder}))) return false;
    std::wstring link = IncludeTrailingBackslash(folder) + Item(items, 0) + L".lnk";
    if (!thread.AddNativeProgress(link, 10240)) return false;
    // A shortcut that is there already waits in the backup place, so that a
    // rollback puts it back; a new one gets the entry that deletes it.
    TReplaced replaced;
    if (IsExistingFile(link)) {
        TCopyOutcome kept = KeepReplacedFile(thread, link, replaced);
        if (kept != TCopyOutcome::Copied) return kept != TCopyOutcome::Stop;
    }
    const bool keptAside = !replaced.Backup.empty();
    if (!keptAside) WriteNativeLogEntry(L"Create File", link);
    TShellLinkFields fields = ShortcutFields(items);
    for (;;) {
        HRESULT result = CreateShellLink(link, fields);
        if (SUCCEEDED(result)) {
            RestorePermissions(replaced.Security, link);
            OperationLine(link);
            return true;
        }
        bool retry = false;
        // Code -1: a failed shortcut always goes through the error policy.
        bool abort = thread.HandleOperationError(ShortcutErrorText(result) + L"\r\r" + link, retry, DWORD(-1));
        if (abort || !retry) {
            if (!keptAside || PutReplacedFileBack(link, replaced)) RemoveLastNativeLogEntry();
            return !abort;
        }
    }
}

}  // namespace kf
