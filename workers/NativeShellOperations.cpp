// The native operations on the shell: shortcut files and file types.
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SystemError.h"
#include "engine/records/NativeLog.h"
#include "services/ShortcutProperties.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"
#include "workers/ReplacedFile.h"
#include "workers/Wow64Scope.h"

#include <algorithm>

namespace kf {

namespace {

constexpr std::wstring_view kClassesPrefix = L"SOFTWARE\\Classes\\";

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

// The file type's values below its root, each with its data.
struct TFileTypeValue {
    std::wstring Key, Name, Data;
};

// One key name below the classes key: neither empty nor a path, so that
// no value lands on the classes key itself or on another key.
bool IsClassKeyName(std::wstring_view name) { return !name.empty() && name.find(L'\\') == std::wstring_view::npos; }

bool IsExtension(const std::wstring& name) { return name.size() > 1 && name.front() == L'.' && IsClassKeyName(name); }

// The id, every extension and every verb name are key names of their own.
bool AreFileTypeNames(const TNativeItems& items) {
    const TNativeItems extensions = FromCommaText(Item(items, 10)), verbs = FromCommaText(Item(items, 11));
    return IsClassKeyName(Item(items, 0)) && std::all_of(extensions.begin(), extensions.end(), IsExtension) &&
           std::all_of(verbs.begin(), verbs.end(),
                       [](const std::wstring& verb) { return IsClassKeyName(Item(FromCommaText(verb), 0)); });
}

// Items 0 id, 1 program, 2 description, 3 icon file, 4 icon index, 5
// "OpenWithProgIDs", 6 user choice, 10 extensions, 11 verbs (each a comma
// text: name, arguments, DDE command, DDE application, DDE topic).
std::vector<TFileTypeValue> FileTypeValues(const TNativeItems& items) {
    const std::wstring id = Item(items, 0), base = std::wstring(kClassesPrefix) + Item(items, 0);
    std::vector<TFileTypeValue> values = {{base, L"", Item(items, 2)}};
    if (const std::wstring icon = Item(items, 3); !icon.empty())
        values.push_back({base + L"\\DefaultIcon", L"", Item(items, 4).empty() ? icon : icon + L"," + Item(items, 4)});
    for (const auto& extension : FromCommaText(Item(items, 10))) {
        const std::wstring key = std::wstring(kClassesPrefix) + extension;
        values.push_back({key, L"", id});
        if (IsTrueText(Item(items, 5))) values.push_back({key + L"\\OpenWithProgIDs", id, L""});
        if (IsTrueText(Item(items, 6))) values.push_back({key + L"\\UserChoice", L"ProgID", id});
    }
    for (const auto& verbText : FromCommaText(Item(items, 11))) {
        const TNativeItems verb = FromCommaText(verbText);
        const std::wstring shell = base + L"\\Shell\\" + Item(verb, 0);
        values.push_back({shell + L"\\Command", L"", L"\"" + Item(items, 1) + L"\" " + Item(verb, 1)});
        if (Item(verb, 2).empty()) continue;
        values.push_back({shell + L"\\ddeexec", L"", Item(verb, 2)});
        values.push_back({shell + L"\\ddeexec\\application", L"", Item(verb, 3)});
        values.push_back({shell + L"\\ddeexec\\topic", L"", Item(verb, 4)});
    }
    return values;
}

// Item 8 per machine, item 9 per user, else as "ALLUSERS" says.
HKEY FileTypeRoot(const TNativeItems& items) {
    if (IsTrueText(Item(items, 8))) return HKEY_LOCAL_MACHINE;
    if (IsTrueText(Item(items, 9))) return HKEY_CURRENT_USER;
    return IsTrueText(GetScriptVariable(L"ALLUSERS")) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

}  // namespace

std::atomic<bool> FileTypesChanged{false};

// Each value goes through a nested "Write Registry", in the setup's registry view.
bool NativeCreateFileType(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    const std::wstring id = Item(items, 0);
    const std::wstring details =
        std::wstring(kClassesPrefix) + id + L": " + Item(items, 2) + L"/" + Item(items, 1);
    if (!thread.AddNativeProgress(details, 5120)) return false;
    if (!AreFileTypeNames(items)) {
        bool abort = false;
        thread.RetryLoop(details, [] { return DWORD(ERROR_INVALID_NAME); }, abort);
        return !abort;
    }
    const HKEY root = FileTypeRoot(items);
    for (const auto& value : FileTypeValues(items))
        if (!WriteNativeAssociation(thread, root, value.Key, value.Name, value.Data)) return false;
    FileTypesChanged = true;
    OperationLine(details);
    return true;
}

bool NativeCreateShortcut(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    std::wstring folder = Item(items, 2);
    if (!IsExistingFolder(folder) && !thread.PerformNested(L"Create Folder", ToCommaText({folder}))) return false;
    std::wstring link = IncludeTrailingBackslash(folder) + Item(items, 0) + L".lnk";
    if (!thread.AddNativeProgress(link, 10240) || !KeepPlacedFile(thread, link)) return false;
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
