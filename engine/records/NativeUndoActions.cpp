#include "engine/records/NativeUndoActions.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextListItem.h"
#include "engine/core/TraceLog.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/DotNetTools.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileDigest.h"
#include "engine/platform/IniFile.h"
#include "engine/platform/LibFusion.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Registration.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/RegistryTree.h"
#include "engine/platform/RestartQueue.h"
#include "engine/platform/RestartQueuePairs.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/platform/Wow64.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeBackups.h"
#include "engine/records/NativeLog.h"
#include "engine/records/PermissionOverride.h"
#include "engine/records/RestartFiles.h"
#include <lmerr.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace kf {

namespace {

constexpr std::wstring_view kSharedDllsKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
constexpr std::wstring_view kOdbcInstKey = L"SOFTWARE\\ODBC\\ODBCINST.INI\\";
constexpr int kMaxUnwrap = 314;

// A registry root, on the local computer or on another one.
struct TRegistryTarget {
    explicit TRegistryTarget(HKEY root) : Root(root) {}
    HKEY Root;
    std::wstring Computer;

    std::wstring Name() const { return IncludeTrailingBackslash(RootKeyName(Root)); }
    bool KeyExists(std::wstring_view key) const { return RegistryKeyExists(Root, key, Computer); }
    bool ValueExists(std::wstring_view key, std::wstring_view value) const {
        return RegistryValueExists(Root, key, value, Computer);
    }
    DWORD DeleteValue(std::wstring_view key, std::wstring_view value) const {
        DWORD error = 0;
        RegistryDeleteValue(Root, key, value, error, Computer);
        return error;
    }
    DWORD DeleteKey(std::wstring_view key) const {
        DWORD error = 0;
        RegistryDeleteKey(Root, key, error, Computer);
        return error;
    }
    DWORD SetText(std::wstring_view key, std::wstring_view value, std::wstring_view text, DWORD type) const {
        DWORD error = 0;
        if (type == REG_EXPAND_SZ)
            RegistryWriteExpandString(Root, key, value, text, error, Computer);
        else
            RegistryWriteString(Root, key, value, text, error, Computer);
        return error;
    }
    DWORD SetNumber(std::wstring_view key, std::wstring_view value, DWORD number) const {
        DWORD error = 0;
        RegistryWriteDWord(Root, key, value, number, error, Computer);
        return error;
    }
    // A number value; none when missing, unreadable or of another type.
    std::optional<DWORD> Number(std::wstring_view key, std::wstring_view value) const {
        DWORD number = 0, error = 0;
        if (!RegistryReadDWord(Root, key, value, number, error, Computer)) return std::nullopt;
        return number;
    }
};

// Item 1 of a registry entry: the root number, "|" and the computer name,
// which counts only for HKEY_LOCAL_MACHINE and HKEY_USERS.
TRegistryTarget ParseTarget(const std::wstring& item) {
    size_t bar = item.find(L'|');
    TRegistryTarget target(RootKeyFromText(item.substr(0, bar)));
    std::wstring computer = bar == std::wstring::npos ? L"" : item.substr(bar + 1);
    if (!computer.empty() && (target.Root == HKEY_LOCAL_MACHINE || target.Root == HKEY_USERS))
        target.Computer = computer.rfind(L"\\\\", 0) == 0 ? computer : L"\\\\" + computer;
    return target;
}

const TRegistryTarget kLocalMachine(HKEY_LOCAL_MACHINE);

void DeleteRegistry(TUndoStep& step) {
    TRegistryTarget target = ParseTarget(step.Field(0));
    std::wstring key = step.Field(1), value = step.Field(2);
    std::wstring valueText = target.Name() + IncludeTrailingBackslash(key) + value;
    if (target.Root) {
        TSavedSecurity saved = OverrideRegistryKeyPermissions(target.Root, key, target.Computer);
        bool deleted = step.RetryLoop(valueText, [&] { return target.DeleteValue(key, value); },
                                      [&] { return target.ValueExists(key, value); });
        RestorePermissions(saved);
        if (deleted) DetailLine(valueText, true);
        for (size_t i = 3; i < step.Fields.size() && !step.Abort; ++i) {
            const std::wstring& created = step.Fields[i];
            if (!IsRegistryKeyEmpty(target.Root, created, target.Computer)) break;
            std::wstring keyText = target.Name() + IncludeTrailingBackslash(created);
            TSavedSecurity keySaved = OverrideRegistryKeyPermissions(target.Root, created, target.Computer);
            bool gone = step.RetryLoop(keyText, [&] { return target.DeleteKey(created); },
                                       [&] { return target.KeyExists(created); });
            if (target.KeyExists(created)) RestorePermissions(keySaved);
            if (gone) DetailLine(keyText, true);
        }
    }
    step.Progress(valueText);
}

// What the script's "Delete Registry" deleted: a rollback writes it back
// as it was; an uninstall leaves it deleted, as the install did.
void RestoreDeletedRegistry(TUndoStep& step) {
    TRegistryTarget target = ParseTarget(step.Field(0));
    std::wstring key = step.Field(1);
    std::wstring keyText = target.Name() + key;
    TRegistryTree tree;
    std::span<const std::wstring> entries(step.Fields);
    if (step.Rollback && target.Root && entries.size() >= 2 && RegistryTreeFromFields(entries.subspan(2), tree) &&
        step.RetryLoop(keyText, [&] { return WriteRegistryTree(target.Root, key, target.Computer, tree); }))
        DetailLine(keyText, true);
    step.Progress(keyText);
}

void DeleteFileEntry(TUndoStep& step) {
    step.RemoveFile(step.Field(0), true);
    DetailLine(step.Field(0), true);
    step.Progress(step.Field(0));
}

// Writes the value of Former (registry tree fields) back below Key.
void PutFormerValueBack(TUndoStep& step, const TRegistryTarget& target, const TRegistryTree& former) {
    const std::wstring key = step.Field(1);
    const std::wstring valueText = target.Name() + IncludeTrailingBackslash(key) + step.Field(2);
    TSavedSecurity saved = OverrideRegistryKeyPermissions(target.Root, key, target.Computer);
    if (step.RetryLoop(valueText, [&] { return WriteRegistryTree(target.Root, key, target.Computer, former); }))
        DetailLine(valueText, true);
    RestorePermissions(saved);
    step.Progress(valueText);
}

// A value that was there before the install (items 3 on: the value as the
// registry tree's fields): a rollback writes its former type and data
// back; an uninstall deletes it as the install left it.
void RestoreRegistry(TUndoStep& step) {
    TRegistryTarget target = ParseTarget(step.Field(0));
    TRegistryTree former;
    std::span<const std::wstring> fields(step.Fields);
    if (!step.Rollback || !target.Root || fields.size() < 3 || !RegistryTreeFromFields(fields.subspan(3), former)) {
        step.Fields.resize(std::min<size_t>(step.Fields.size(), 3));
        return DeleteRegistry(step);
    }
    PutFormerValueBack(step, target, former);
}

// The place of Item in Items: the first when it was prepended, else the
// last; npos when none.
size_t ItemPlace(const std::vector<std::wstring>& items, const std::wstring& item, bool prepended) {
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t at = prepended ? i : items.size() - 1 - i;
        if (items[at] == item) return at;
    }
    return std::wstring::npos;
}

// A text an install added to a value others share that no longer stands
// there whole (the user or another program took it out or changed it):
// there is nothing of the install's to take out.
void NotThereWhole(TUndoStep& step, const std::wstring& object) {
    AppendLogLine({L"          Not there whole, nothing taken out: ", object});
    step.Progress(object);
}

// A value written only where none was, which the user may have changed
// since the install: it is the user's then, and the uninstall leaves it.
// A rollback takes back what its own run wrote (a copy cut short too).
bool ChangedSinceWritten(TUndoStep& step, const std::wstring& now, const std::wstring& written,
                         const std::wstring& object) {
    if (step.Rollback || now == written) return false;
    AppendLogLine({L"          Changed since the install wrote it where none was, kept: ", object});
    step.Progress(object);
    return true;
}

// Whether the value the install found (Fields, items 6 on) was a
// multi-string of exactly Items.
bool WasListOf(std::span<const std::wstring> fields, const std::vector<std::wstring>& items, TRegistryTree& former) {
    return fields.size() > 6 && RegistryTreeFromFields(fields.subspan(6), former) && former.size() == 1 &&
           former[0].Type == REG_MULTI_SZ && MultiStringItems(RegistryBytesToText(former[0].Data)) == items;
}

// An item the install added to a multi-string (items 3 to 5: the item,
// "APPEND" or "PREPEND", and whether the value was there before). An
// uninstall takes that item out again, the last such item of an append and
// the first of a prepend, as the environment's removal does for a list such
// as PATH: the items other programs keep there stay. Left with the items
// the install found, the value gets back the very bytes it had (items 6
// on), as a rollback always writes them. A value the install made is
// deleted once it has no item left, with the keys made for it (items 6 on);
// one that no longer holds the item, or is no multi-string now, is left as
// it is.
void RemoveRegistryItem(TUndoStep& step) {
    TRegistryTarget target = ParseTarget(step.Field(0));
    const std::wstring key = step.Field(1), name = step.Field(2), item = step.Field(3);
    const bool existed = IsTrueText(step.Field(5));
    const std::wstring valueText = target.Name() + IncludeTrailingBackslash(key) + name;
    const std::span<const std::wstring> fields(step.Fields);
    TRegistryTree former;
    if (existed && step.Rollback && target.Root && fields.size() > 6 &&
        RegistryTreeFromFields(fields.subspan(6), former))
        return PutFormerValueBack(step, target, former);
    auto deleteMadeValue = [&] {
        step.Fields.erase(step.Fields.begin() + 3, step.Fields.begin() + std::min<size_t>(step.Fields.size(), 6));
        DeleteRegistry(step);
    };
    if (!target.Root || !target.ValueExists(key, name))
        return existed ? NotThereWhole(step, valueText) : deleteMadeValue();
    std::wstring stored;
    DWORD error = 0;
    if (!RegistryReadMultiString(target.Root, key, name, stored, error, target.Computer))
        return step.Progress(valueText);
    std::vector<std::wstring> items = MultiStringItems(stored);
    // Taken out by a replay that was stopped.
    if (step.ChangeMade(TUndoStep::ValueState(JoinMultiString(items)))) return step.Progress(valueText);
    const size_t at = ItemPlace(items, item, step.Field(4) == L"PREPEND");
    // An empty item was never added; the value the install made for it holds none.
    if (at == std::wstring::npos)
        return item.empty() ? (items.empty() && !existed ? deleteMadeValue() : step.Progress(valueText))
                            : NotThereWhole(step, valueText + L": " + item);
    items.erase(items.begin() + static_cast<ptrdiff_t>(at));
    if (items.empty() && !existed) return deleteMadeValue();
    step.AnnounceChange(TUndoStep::ValueState(JoinMultiString(items)));
    if (existed && WasListOf(fields, items, former)) return PutFormerValueBack(step, target, former);
    TSavedSecurity saved = OverrideRegistryKeyPermissions(target.Root, key, target.Computer);
    if (step.RetryLoop(valueText, [&] {
            DWORD written = 0;
            RegistryWriteMultiString(target.Root, key, name, JoinMultiString(items), written, target.Computer);
            return written;
        }))
        DetailLine(valueText, true);
    RestorePermissions(saved);
    step.Progress(valueText);
}

// A file association's value that replaced another program's (item 3 the
// data written, items 4 on the former value): a rollback puts the former
// value back, and so does an uninstall while the value still holds the
// data written; one that a later program changed stays as it is now.
void RestoreAssociation(TUndoStep& step) {
    TRegistryTarget target = ParseTarget(step.Field(0));
    TRegistryTree former;
    std::span<const std::wstring> fields(step.Fields);
    std::wstring current;
    DWORD error = 0;
    const bool unchanged = RegistryReadString(target.Root, step.Field(1), step.Field(2), current, error,
                                              target.Computer) &&
                           current == step.Field(3);
    if (target.Root && fields.size() >= 4 && RegistryTreeFromFields(fields.subspan(4), former) &&
        (step.Rollback || unchanged))
        return PutFormerValueBack(step, target, former);
    step.Progress(target.Name() + IncludeTrailingBackslash(step.Field(1)) + step.Field(2));
}

// A file installed only where none was (item 1 the digest of its bytes):
// removed as "Delete File" does while it still holds them.
void DeleteFileUnlessChangedEntry(TUndoStep& step) {
    const std::wstring path = step.Field(0);
    if (!step.Rollback && IsExistingFile(path) && ChangedSinceWritten(step, FileSha256(path), step.Field(1), path))
        return;
    DeleteFileEntry(step);
}

// A file the install replaced (item 1 its backup, item 2 the staging file
// of a replacement at the next restart). A rollback calls the replacement
// off and puts the backup back; no backup means the file never left its
// place. An uninstall removes the file as "Delete File" does.
void RestoreFileEntry(TUndoStep& step) {
    if (!step.Rollback) return DeleteFileEntry(step);
    const std::wstring target = step.Field(0), backup = step.Field(1), staging = step.Field(2);
    if (!staging.empty()) DeleteFileW(ExtendedLengthPath(staging).c_str());
    if (!backup.empty() && IsExistingFile(backup) &&
        step.RetryLoop(target, [&] { return PutNativeBackupBack(backup, target); },
                       [&] { return IsExistingFile(backup); }))
        DetailLine(target, true);
    step.Progress(target);
}

// A file the install moved from item 1 to item 0. A rollback moves it back
// while the source place is free; an uninstall removes it.
void MoveFileBackEntry(TUndoStep& step) {
    if (!step.Rollback) return DeleteFileEntry(step);
    const std::wstring target = step.Field(0), source = step.Field(1);
    auto movedAway = [&] { return IsExistingFile(target) && !IsExistingFile(source); };
    if (movedAway() && step.RetryLoop(target, [&] {
            ForceDirectoriesLongPath(ExtractFilePath(source));
            return MoveFileExW(ExtendedLengthPath(target).c_str(), ExtendedLengthPath(source).c_str(),
                               MOVEFILE_COPY_ALLOWED)
                       ? 0
                       : GetLastError();
        }, movedAway))
        DetailLine(target + L" -> " + source, true);
    step.Progress(target);
}

// The pairs of the restart queue an install took off for the file it wrote
// or kept (items 1 on, source and destination): a rollback takes the file
// off again (what the rollback itself queued for it included) and queues
// the pairs once more, so that a repeat queues them once. A part of the
// queue it cannot take the file off (one it cannot read) fails the step,
// but the pairs are queued all the same: the file is to go at the restart.
void QueueFileAtRestartEntry(TUndoStep& step) {
    const std::wstring file = step.Field(0);
    if (step.Rollback &&
        step.RetryLoop(file, [&] {
            DWORD error = KeepFileAtRestart(file);
            for (size_t i = 1; i + 1 < step.Fields.size(); i += 2) {
                const DWORD queued = QueueRestartPair({step.Fields[i], step.Fields[i + 1]});
                if (!error) error = queued;
            }
            return error;
        }))
        DetailLine(file, true);
    step.Progress(file);
}

// An elevated uninstall runs unregistration programs only for files of the
// product's own folder: a log set can name any file.
bool MayUnregister(const std::wstring& path) { return !RunIsElevated() || IsInsideProductFolder(path); }

// The count as a change's mark compares it; none when the value is gone.
std::wstring CountState(std::optional<DWORD> count) {
    return TUndoStep::ValueState(count ? std::optional(IntToText(*count)) : std::nullopt);
}

// The count is lowered once: a replay stopped after lowering it finds it
// lowered, and goes on with what a count of 0 asks.
void UnshareFile(TUndoStep& step, bool selfRegistering) {
    std::wstring path = step.Field(0);
    step.Progress(L"HKEY_LOCAL_MACHINE\\" + std::wstring(kSharedDllsKey) + L"\\" + path);
    std::optional<DWORD> now;
    if (kLocalMachine.ValueExists(kSharedDllsKey, path))
        now = kLocalMachine.Number(kSharedDllsKey, path).value_or(10000);
    DWORD count = now.value_or(0);
    if (!step.ChangeMade(CountState(now))) {
        if (!now) return;
        --count;
        step.AnnounceChange(CountState(count ? std::optional(count) : std::nullopt));
        std::wstring object = L"HKEY_LOCAL_MACHINE\\" + std::wstring(kSharedDllsKey) + L"\\" + path;
        step.RetryLoop(object, [&] {
            return count ? kLocalMachine.SetNumber(kSharedDllsKey, path, count)
                         : kLocalMachine.DeleteValue(kSharedDllsKey, path);
        });
    }
    if (count == 0) {
        if (selfRegistering) {
            step.Progress(L"unregsvr32 " + path, 0);
            step.RunUnregistration(path);
        }
        step.RemoveFile(path);
    }
    DetailLine(path, false);
}

void UnshareFileEntry(TUndoStep& step) { UnshareFile(step, false); }
void UnshareSelfRegisteringEntry(TUndoStep& step) { UnshareFile(step, true); }

void UnregisterFileEntry(TUndoStep& step) {
    step.Progress(L"unregsvr32 " + step.Field(0));
    step.RunUnregistration(step.Field(0));
    DetailLine(step.Field(0), false);
}

// The product's reference taken off the assembly; a failed removal reports
// nothing (the assembly stays, counted for the product).
void RemoveAssemblyEntry(TUndoStep& step) {
    TAssemblyCacheInfo cache;
    if (SUCCEEDED(cache.UninstallAssembly(step.Field(0), Engine().Script.ProductCode, false)))
        DetailLine(L"GAC: " + step.Field(0), false);
    step.Progress(L"GAC: " + step.Field(0));
}

// Opens the manager and the service in retry loops; Gone tells that the
// service no longer exists (no failure).
bool OpenRecordedService(TUndoStep& step, const std::wstring& name, TServiceHandle& manager, TServiceHandle& service,
                         bool& gone) {
    gone = false;
    return step.RetryLoop(name, [&] {
               manager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
               return manager ? 0 : GetLastError();
           }) &&
           step.RetryLoop(name, [&] {
               service.Reset(OpenServiceW(manager.Get(), name.c_str(), SERVICE_ALL_ACCESS));
               gone = !service && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
               return service || gone ? 0 : GetLastError();
           });
}

// The service is stopped before it is deleted: a running one would stay
// until the next restart, with its program locked against the removal of
// its files.
void DeleteServiceEntry(TUndoStep& step) {
    std::wstring name = step.Field(0);
    TServiceHandle manager, service;
    bool gone = false;
    if (OpenRecordedService(step, name, manager, service, gone) && !gone) {
        bool stopped = step.RetryLoop(name, [&] {
            return step.Admin().StopService(service.Get(), [&] { return step.StopRequested(); });
        });
        if ((stopped || !step.Abort) &&
            step.RetryLoop(name, [&] { return DeleteService(service.Get()) ? 0 : GetLastError(); }))
            DetailLine(name, false);
    } else if (gone) {
        DetailLine(name, false);
    }
    step.Progress(name);
}

// A setting of a service that the install changed; nothing to put back
// when the service is gone.
void RestoreServiceEntry(TUndoStep& step) {
    std::wstring name = step.Field(0);
    TServiceHandle manager, service;
    bool gone = false;
    const std::vector<std::wstring> former(step.Fields.begin() + std::min<size_t>(1, step.Fields.size()),
                                           step.Fields.end());
    long long level = 0;
    TryTextToInt(step.Field(1), level);
    std::wstring object = name + L", " + IntToText(level);
    if (OpenRecordedService(step, name, manager, service, gone) && !gone &&
        step.RetryLoop(object, [&] { return step.Admin().RestoreServiceSetting(service.Get(), former); }))
        DetailLine(object, false);
    step.Progress(object);
}

void DeleteOdbcDriverEntry(TUndoStep& step) {
    std::wstring name = step.Field(0);
    step.Progress(name);
    std::wstring key = std::wstring(kOdbcInstKey) + name;
    long long usage = 0;
    if (kLocalMachine.KeyExists(key)) {
        usage = kLocalMachine.Number(key, L"UsageCount").value_or(1);
        // Lowered already by a replay that was stopped.
        if (step.ChangeMade(CountState(DWORD(usage)))) return;
    }
    --usage;
    if (usage > 0) {
        step.AnnounceChange(CountState(DWORD(usage)));
        std::wstring object = L"HKEY_LOCAL_MACHINE\\" + IncludeTrailingBackslash(key) + L"UsageCount\\" + IntToText(usage);
        if (step.RetryLoop(object, [&] { return kLocalMachine.SetNumber(key, L"UsageCount", DWORD(usage)); }))
            DetailLine(object, true);
        return;
    }
    // A driver whose key is already gone is treated as removed: its files go too.
    step.RemoveFile(step.Field(1));
    DetailLine(step.Field(1), true);
    if (!step.Field(2).empty()) {
        step.RemoveFile(step.Field(2));
        DetailLine(step.Field(2), true);
    }
    std::wstring drivers = std::wstring(kOdbcInstKey) + L"ODBC Drivers";
    if (step.RetryLoop(key, [&] { return kLocalMachine.KeyExists(key) ? kLocalMachine.DeleteKey(key) : 0; }) &&
        step.RetryLoop(key, [&] {
            return kLocalMachine.ValueExists(drivers, name) ? kLocalMachine.DeleteValue(drivers, name) : 0;
        }))
        DetailLine(name, true);
}

void RemoveOdbcDsnEntry(TUndoStep& step) {
    std::wstring name = step.Field(0);
    step.Progress(name);
    std::wstring attributes = L"DSN=" + name + std::wstring(2, L'\0');
    WORD request = IsTrueText(step.Field(2)) ? 6 : 3;  // ODBC_REMOVE_SYS_DSN, ODBC_REMOVE_DSN
    if (step.Admin().RemoveDataSource(request, step.Field(1), attributes)) DetailLine(name, false);
}

// A variable's text and, where it is one, its type now (a string or an
// expandable string).
std::wstring ReadStoredText(HKEY root, const std::wstring& key, const std::wstring& value, DWORD& type) {
    std::wstring text;
    DWORD error = 0;
    if (RegistryReadString(root, key, value, text, error)) type = REG_SZ;
    else if (RegistryReadExpandString(root, key, value, text, error)) type = REG_EXPAND_SZ;
    return text;
}

// Where the text an install added to a variable stands now, never inside
// another program's entry: whole as an entry where it brought its own ";"
// to the join (";C:\App" appended), else glued to the entry before it (an
// append) or after it (a prepend) and bounded on its other side. The last
// such place of an append, the first of a prepend (item 6). A record of an
// older build names neither: a text that begins with ";" was appended, one
// that ends with it prepended, and other text may be glued on either side.
size_t AddedEnvironmentText(const TUndoStep& step, std::wstring_view stored, std::wstring_view added) {
    const auto find = [&](bool last, TGluedSide glued) {
        return FindTextListItem(stored, added, kEnvironmentListForm, last, glued);
    };
    const std::wstring how = step.Field(6);
    if (how == L"APPEND") return find(true, TGluedSide::Front);
    if (how == L"PREPEND" || added.ends_with(L';')) return find(false, TGluedSide::Back);
    if (added.starts_with(L';')) return find(false, TGluedSide::Front);
    return std::min(find(false, TGluedSide::Front), find(false, TGluedSide::Back));
}

// A variable the install set: its added part is taken out again, one it
// set whole is deleted; a rollback writes back the value that one replaced
// (items 6 and 7, its type and text, when there was one). An uninstall
// deletes it, as it does a registry value the install overwrote; one set
// only where none was (item 6 kWrittenWhereNoneWas) only while it still
// holds what the install wrote, and a rollback deletes that one too.
void DeleteEnvironmentEntry(TUndoStep& step) {
    TRegistryTarget target(RootKeyFromText(step.Field(0)));
    std::wstring key = step.Field(1), name = step.Field(2), added = step.Field(3);
    DWORD type = step.Field(4) == L"1" ? REG_SZ : REG_EXPAND_SZ;
    bool createdWhole = IsTrueText(step.Field(5));
    std::wstring newValue;
    if (!target.Root) return;
    const bool whereNoneWas = createdWhole && step.Field(6) == kWrittenWhereNoneWas;
    if (whereNoneWas && target.ValueExists(key, name)) {
        const std::wstring now = ReadStoredText(target.Root, key, name, type);
        if (ChangedSinceWritten(step, now, added, name + L"=" + now)) return;
    }
    const bool restore = createdWhole && step.Rollback && !step.Field(6).empty() && !whereNoneWas;
    if (restore) {
        type = step.Field(6) == L"2" ? REG_EXPAND_SZ : REG_SZ;
        newValue = step.Field(7);
    } else if (!createdWhole) {
        // Written back as the type it has now: another program may have
        // made it an expandable string for an entry of its own since.
        std::wstring stored = ReadStoredText(target.Root, key, name, type);
        const size_t at = AddedEnvironmentText(step, stored, added);
        // Taken out by a replay that was stopped: another copy of the text
        // is another program's.
        if (step.ChangeMade(TUndoStep::ValueState(stored))) return step.Progress(name + L"=" + stored);
        if (added.empty()) return;
        if (at == std::wstring::npos) return NotThereWhole(step, name + L"=" + stored);
        newValue = stored.erase(at, added.size());
        step.AnnounceChange(TUndoStep::ValueState(newValue));
    }
    std::wstring object = name + L"=" + newValue;
    const bool deletes = !restore && (createdWhole || newValue.empty());
    // A variable already gone (an earlier step of the same removal deleted
    // it) is done.
    if (step.RetryLoop(
            object,
            [&] { return deletes ? target.DeleteValue(key, name) : target.SetText(key, name, newValue, type); },
            [&] { return !deletes || target.ValueExists(key, name); })) {
        DetailLine(object, false);
        BroadcastEnvironmentChange();
    }
    step.Progress(object);
}

// The key an INI edit wrote: an item it added to the key's comma list
// (item 3) is taken out again, else the key is removed, one written only
// where it had no value (item 4 kWrittenWhereNoneWas, item 5 the value)
// only while it still holds what the edit wrote. A key taken out gives
// back what stood there (item 6): the key's line without a value, or no
// section, or no file; a file of ASCII text before (item 7) is written as
// such again where it holds ASCII text alone.
void RemoveIniEntry(TUndoStep& step) {
    std::wstring file = step.Field(0), section = step.Field(1), key = step.Field(2), appended = step.Field(3);
    const bool whereNoneWas = step.Field(4) == kWrittenWhereNoneWas;
    const TIniKeyPlace place = IniKeyPlaceFromWord(step.Field(6));
    const bool wasAscii = step.Field(7) == kIniFileWasAscii;
    std::wstring newValue;
    if (!appended.empty() || whereNoneWas) {
        // A file that cannot be read is answered by the error policy: an
        // empty reading would leave the appended text and say it was gone.
        std::wstring now;
        if (!step.RetryLoop(file, [&] { return ReadIniValue(file, section, key, now); }))
            return step.Progress(file);
        const std::wstring nowObject = file + L": [" + section + L"] " + key + L"=" + now;
        if (whereNoneWas) {
            // The file keeps the value as written; a reading trims its blanks.
            if (ChangedSinceWritten(step, now, Trim(step.Field(5)), nowObject)) return;
        } else {
            // Taken out by a replay that was stopped.
            if (step.ChangeMade(TUndoStep::ValueState(now))) return step.Progress(nowObject);
            if (!RemoveFromIniList(now, appended, newValue)) return NotThereWhole(step, nowObject);
            step.AnnounceChange(TUndoStep::ValueState(newValue));
        }
    }
    std::wstring object = file + L": [" + section + L"] " + key + L"=" + newValue;
    if (step.RetryLoop(object, [&] {
            if (!newValue.empty()) return WriteIniValue(file, section, key, newValue, wasAscii);
            DWORD error = RemoveIniKey(file, section, key, place, wasAscii);
            // The file the edit made goes once nothing is left in it.
            if (!error && place == TIniKeyPlace::NoFile && IsEmptyIniFile(file) &&
                !DeleteFileW(ExtendedLengthPath(file).c_str()))
                error = GetLastError();
            return IsMissingFileError(error) ? DWORD(0) : error;
        }))
        DetailLine(object, false);
    step.Progress(object);
}

// A value that an INI edit replaced or deleted: a rollback puts the key's
// line back as it stood, at its place (items 5 and 6; an older build's
// entry has the value alone, which it writes back), in a file of ASCII
// text as before (item 7) where it holds ASCII text alone; an uninstall removes
// the key when the edit wrote it (item 4), and leaves it as the edit left
// it otherwise.
void RestoreIniEntry(TUndoStep& step) {
    if (!step.Rollback) {
        if (!IsTrueText(step.Field(4))) return;
        step.Fields = {step.Field(0), step.Field(1), step.Field(2), L"", L"", L"", L"", step.Field(7)};
        return RemoveIniEntry(step);
    }
    const std::wstring file = step.Field(0), section = step.Field(1), key = step.Field(2);
    TIniKey former{TIniKeyPlace::Key, step.Field(3), step.Field(5)};
    former.Plain = step.Field(7) == kIniFileWasAscii;
    long long index = 0;
    if (TryTextToInt(step.Field(6), index) && index >= 0) former.Index = size_t(index);
    const std::wstring object = file + L": [" + section + L"] " + key + L"=" + former.Value;
    if (step.RetryLoop(object, [&] {
            return former.Line.empty() ? WriteIniValue(file, section, key, former.Value)
                                       : RestoreIniLine(file, section, key, former);
        }))
        DetailLine(object, false);
    step.Progress(object);
}

void DeleteFolderEntry(TUndoStep& step) {
    for (const auto& folder : step.Fields) {
        if (step.Abort) break;
        // A folder already gone counts as removed; removal goes on upward.
        if (!IsExistingFolder(folder)) continue;
        if (!IsFolderEmpty(folder)) break;
        std::wstring longPath = ExtendedLengthPath(folder);
        if (step.RetryLoop(folder, [&] { return RemoveDirectoryW(longPath.c_str()) ? 0 : GetLastError(); },
                           [&] { return IsExistingFolder(folder); }))
            DetailLine(folder, true);
    }
    step.Progress(step.Field(0));
}

// Removes what the script created; one already gone counts as removed.
void DeleteCreatedEntry(TUndoStep& step,
                        NET_API_STATUS (INativeAdminUndo::*remove)(const std::wstring&, const std::wstring&),
                        NET_API_STATUS missing) {
    const std::wstring server = step.Field(0), name = step.Field(1);
    std::wstring object = server.empty() ? name : server + L"\\" + name;
    bool removed = step.RetryLoop(object, [&]() -> DWORD {
        NET_API_STATUS status = (step.Admin().*remove)(server, name);
        return status == missing ? 0 : status;
    });
    if (removed) DetailLine(object, false);
    step.Progress(object);
}

void DeleteUserEntry(TUndoStep& step) { DeleteCreatedEntry(step, &INativeAdminUndo::DeleteUser, NERR_UserNotFound); }
void DeleteGroupEntry(TUndoStep& step) {
    DeleteCreatedEntry(step, &INativeAdminUndo::DeleteGroup, NERR_GroupNotFound);
}
void DeleteShareEntry(TUndoStep& step) {
    DeleteCreatedEntry(step, &INativeAdminUndo::DeleteShare, NERR_NetNameNotFound);
}

// The framework tool's reversing call. An elevated uninstall reverses only
// assemblies of the product's own folder: a log set can name any file.
void ReverseDotNetAction(TUndoStep& step, TDotNetAction action) {
    const TDotNetAssembly assembly = DotNetAssemblyFromFields(step.Fields);
    TDotNetToolCall call;
    if (MayUnregister(assembly.File) &&
        step.RetryLoop(assembly.File, [&] { return DWORD(RunDotNetAction(action, assembly, true, call)); }))
        DetailLine(ExtractFileName(call.Program) + L" " + assembly.File, false);
    step.Progress(assembly.File);
}

void UnregisterAssemblyEntry(TUndoStep& step) { ReverseDotNetAction(step, TDotNetAction::Register); }
void RemoveNativeImagesEntry(TUndoStep& step) { ReverseDotNetAction(step, TDotNetAction::NativeImage); }
void UninstallInstallerClassEntry(TUndoStep& step) { ReverseDotNetAction(step, TDotNetAction::InstallerClass); }

const TUndoOperation kOperations[] = {
    {L"Delete Registry", true, DeleteRegistry},
    {L"Delete File", false, DeleteFileEntry},
    {L"Delete File Unless Changed", true, DeleteFileUnlessChangedEntry},
    {L"Unshare File", false, UnshareFileEntry},
    {L"Unshare Self Registering File", false, UnshareSelfRegisteringEntry},
    {L"Unregister File", false, UnregisterFileEntry},
    {L"Remove Assembly", false, RemoveAssemblyEntry},
    {L"Delete Service", false, DeleteServiceEntry},
    {L"Restore Service", true, RestoreServiceEntry},
    {L"Delete ODBC Driver", true, DeleteOdbcDriverEntry},
    {L"Remove ODBC DSN", true, RemoveOdbcDsnEntry},
    {L"Delete Environment", true, DeleteEnvironmentEntry},
    {L"Remove INI Entry", true, RemoveIniEntry},
    {L"Delete Folder", false, DeleteFolderEntry},
    {L"Restore Deleted Registry", true, RestoreDeletedRegistry},
    {L"Restore Registry", true, RestoreRegistry},
    {L"Remove Registry Item", true, RemoveRegistryItem},
    {L"Queue File at Restart", true, QueueFileAtRestartEntry},
    {L"Restore Association", true, RestoreAssociation},
    {L"Restore File", true, RestoreFileEntry},
    {L"Move File Back", true, MoveFileBackEntry},
    {L"Restore INI Entry", true, RestoreIniEntry},
    {L"Delete User", true, DeleteUserEntry},
    {L"Delete Group", true, DeleteGroupEntry},
    {L"Delete Share", true, DeleteShareEntry},
    {L"Unregister Assembly", true, UnregisterAssemblyEntry},
    {L"Remove Native Images", true, RemoveNativeImagesEntry},
    {L"Uninstall .NET Installer Class", true, UninstallInstallerClassEntry},
};

}  // namespace

TUndoStep::TUndoStep(INativeReplayHost& host, std::vector<std::wstring> fields, long long weight,
                     std::wstring platform, TReplayMark& mark, size_t entry)
    : Fields(std::move(fields)),
      host_(host),
      weight_(weight),
      platform_(std::move(platform)),
      mark_(mark),
      entry_(entry) {}

void TUndoStep::AnnounceChange(const std::wstring& after) { mark_.AnnounceChange(entry_, after); }

bool TUndoStep::ChangeMade(const std::wstring& now) const { return mark_.ChangeMade(entry_, now); }

std::wstring TUndoStep::ValueState(const std::optional<std::wstring>& value) {
    return value ? L"=" + *value : std::wstring();
}

void TUndoStep::Unwrap() {
    for (int i = 0; i < kMaxUnwrap && Fields.size() == 1; ++i) {
        auto inner = FromCommaText(Fields[0]);
        if (inner == Fields) break;
        Fields = std::move(inner);
    }
}

bool TUndoStep::RetryLoop(std::wstring_view object, const std::function<DWORD()>& action,
                          const std::function<bool()>& stillPresent) {
    for (;;) {
        DWORD code = action();
        if (code == 0 || (stillPresent && !stillPresent())) return true;
        bool retry = false;
        Abort = host_.HandleOperationError(SystemErrorText(code) + L"\r\r" + std::wstring(object), retry, code);
        if (Abort || !retry) return false;
    }
}

bool TUndoStep::StopRequested() { return !host_.AddNativeProgress(kProgressKeepText, 0); }

void TUndoStep::Progress(std::wstring_view text, long long weight) {
    if (!host_.AddNativeProgress(text, weight)) Stopped = true;
}

void TUndoStep::RemoveFile(const std::wstring& path, bool overridePermissions) {
    std::wstring longPath = ExtendedLengthPath(path);
    TSavedSecurity saved = overridePermissions ? OverrideFilePermissions(path) : nullptr;
    // Clearing the attributes first would open every file twice; only a
    // read-only file needs it, and its deletion fails without it. A file
    // with other names has one set of attributes for all of them, another
    // user's names too: it keeps them, and this name may then stay.
    if (DeleteFileW(longPath.c_str())) return;
    if (!HasOtherNames(longPath) && ClearEntryAttributes(longPath) && DeleteFileW(longPath.c_str())) return;
    if (!IsExistingFile(path)) return;
    RestorePermissions(saved);
    bool moved = false;
    const bool stays = DeleteOrRenameLockedFile(path, true, moved);
    if (stays) MoveFileOnReboot(path, L"");
    // Moved aside or not, a file in use is gone only at the restart: the
    // program that holds it still runs, and its folder stays until then.
    if (stays || moved) RebootNeeded = true;
}

void TUndoStep::RunUnregistration(const std::wstring& path) {
    if (!MayUnregister(path)) return;
    RevertWow64Redirection(true);
    if (SameText(ExtractFileExtNoDot(path), L"EXE")) {
        DisableWow64Redirection(true);
        try {
            RunServerRegistration(path, false);
        } catch (const std::exception&) {
            // The unregistration's outcome is not examined.
        }
        RevertWow64Redirection(true);
    } else {
        RunRegsvr32(path, L"/u /s");
    }
    SetSetupPlatform(platform_);
    DisableWow64Redirection(true);
}

const TUndoOperation* FindUndoOperation(std::wstring_view name) {
    auto found = std::find_if(std::begin(kOperations), std::end(kOperations),
                              [&](const TUndoOperation& op) { return op.Name == name; });
    return found == std::end(kOperations) ? nullptr : found;
}

void DetailLine(std::wstring_view object, bool deeper) {
    AppendLogLine({std::wstring(deeper ? 10 : 8, L' '), L"< ", std::wstring(object), L" >"});
}

}  // namespace kf
