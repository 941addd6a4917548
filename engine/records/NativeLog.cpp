#include "engine/records/NativeLog.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/MsiProductRecords.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/RegistryTree.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemLibrary.h"
#include "engine/platform/TrustedEntries.h"
#include "engine/platform/Wow64.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ReplayMark.h"
#include "engine/records/UndoRecordPlace.h"
#include "engine/records/WrittenLogSets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>

namespace kf {

namespace {

constexpr TNativeLogAction kActions[] = {
    {L"Write Registry", L"Delete Registry", 512},
    {L"Create File", L"Delete File", 1024},
    {L"Register File", L"Unregister File", 102400},
    {L"Share File", L"Unshare File", 512},
    {L"Share Self Registering File", L"Unshare Self Registering File", 102912},
    {L"Install Assembly", L"Remove Assembly", 102400},
    {L"Create Service", L"Delete Service", 5120},
    {L"Install ODBC Driver", L"Delete ODBC Driver", 10240},
    {L"Set Environment", L"Delete Environment", 1024},
    {L"Edit INI File", L"Remove INI Entry", 10240},
    {L"Create ODBC DSN", L"Remove ODBC DSN", 5120},
    {L"Create Folder", L"Delete Folder", 1024},
    {L"Delete Registry", L"Restore Deleted Registry", 512},
    {L"Replace File", L"Restore File", 1024},
    {L"Move File", L"Move File Back", 1024},
    {L"Replace INI Entry", L"Restore INI Entry", 10240},
    {kReplaceAssociation, L"Delete Registry", 512},
    {kAddRegistryItem, L"Remove Registry Item", 512},
    {kKeepFileAtRestart, L"Queue File at Restart", 512},
    {kCreateFileWhereNoneWas, L"Delete File Unless Changed", 1024},
    {L"Change Service", L"Restore Service", 5120},
    {L"Create User", L"Delete User", 1024},
    {L"Create Group", L"Delete Group", 1024},
    {L"Create Share", L"Delete Share", 1024},
    {L"Register Assembly", L"Unregister Assembly", 102400},
    {L"Generate Native Images", L"Remove Native Images", 102400},
    {L"Run .NET Installer Class", L"Uninstall .NET Installer Class", 102400},
};
constexpr std::wstring_view kRestoreRegistry = L"Restore Registry";
constexpr std::wstring_view kRestoreAssociation = L"Restore Association";
constexpr long long kKeyWeight = 512;
constexpr long long kFolderWeight = 1024;

const std::array<std::pair<HKEY, std::wstring_view>, 4> kRoots = {{
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, L"HKEY_USERS"},
}};

constexpr std::wstring_view kLogSuffixes[] = {L".native.elements.log", L".native.data.log", L".native.weight.log",
                                              L".native.bitness.log"};

class TSystemProbe : public INativeLogProbe {
public:
    bool RegistryKeyExists(HKEY root, std::wstring_view computer, std::wstring_view key) override {
        return kf::RegistryKeyExists(root, key, computer);
    }
    bool ReadRegistryValue(HKEY root, std::wstring_view computer, std::wstring_view key, std::wstring_view name,
                           DWORD& type, std::vector<uint8_t>& data) override {
        DWORD error = 0;
        return RegistryReadAnyValue(root, key, name, type, data, error, computer);
    }
    bool FolderExists(std::wstring_view folder) override { return IsExistingFolder(folder); }
};

// The pending entries: the native engine's worker writes them while the
// main thread waits, but the end of a run that gave up on that worker
// takes them while it may still be writing.
std::mutex pendingLock;

TSystemProbe systemProbe;
INativeLogProbe* probe = &systemProbe;
TNativeLogAppend appendLines = AppendUtf8Lines;
// Set on the native engine's thread, read by the main thread at the run's end.
std::atomic<bool> changesMade{false};

// Item 0 of a registry entry: the root and, for HKEY_LOCAL_MACHINE and
// HKEY_USERS, the computer.
HKEY EntryRoot(const std::vector<std::wstring>& items, std::wstring& computer) {
    std::wstring root = items.size() > 0 ? items[0] : L"";
    computer.clear();
    if (size_t bar = root.find(L'|'); bar != std::wstring::npos) {
        computer = root.substr(bar + 1);
        root.erase(bar);
    }
    HKEY rootKey = RootKeyFromText(root);
    if (rootKey != HKEY_LOCAL_MACHINE && rootKey != HKEY_USERS) computer.clear();
    return rootKey;
}

// A value that is there already: its type and data, so that a rollback
// can write it back as it was.
bool ReadFormerValue(const std::vector<std::wstring>& items, TRegistryEntry& former) {
    std::wstring computer;
    HKEY root = EntryRoot(items, computer);
    former.Name = items.size() > 2 ? items[2] : L"";
    return root && items.size() >= 3 &&
           probe->ReadRegistryValue(root, computer, items[1], items[2], former.Type, former.Data);
}

// The former value is the string Text, up to its first null.
bool IsStringValue(const TRegistryEntry& former, const std::wstring& text) {
    if (former.Type != REG_SZ) return false;
    std::wstring stored(former.Data.size() / sizeof(wchar_t), L'\0');
    std::copy_n(former.Data.data(), stored.size() * sizeof(wchar_t), reinterpret_cast<uint8_t*>(stored.data()));
    return stored.substr(0, stored.find(L'\0')) == text;
}

// Adds the keys the write will create, deepest first.
long long AddMissingKeys(std::vector<std::wstring>& items) {
    std::wstring computer;
    HKEY rootKey = EntryRoot(items, computer);
    long long weight = kKeyWeight;
    std::wstring key = ExcludeTrailingBackslash(items.size() > 1 ? items[1] : L"");
    while (!key.empty() && !probe->RegistryKeyExists(rootKey, computer, key)) {
        std::wstring parent = ParentPath(key, L"");
        if (parent == key) break;
        items.push_back(key);
        key = parent;
        weight += kKeyWeight;
    }
    return weight;
}

// The folders the creation will make, deepest first.
long long AddMissingFolders(std::wstring_view data, std::vector<std::wstring>& items) {
    long long weight = 0;
    std::wstring folder = ExcludeTrailingBackslash(data);
    while (!folder.empty() && !probe->FolderExists(folder)) {
        std::wstring parent = ParentPath(folder, folder);
        if (parent == folder) break;
        items.push_back(folder);
        folder = parent;
        weight += kFolderWeight;
    }
    return weight;
}

void AppendEntry(TNativeLogLists& log, std::wstring_view undo, const std::vector<std::wstring>& items,
                 long long weight) {
    log.Elements.emplace_back(undo);
    log.Data.push_back(ToCommaText(items));
    log.Weight.push_back(IntToText(weight));
    log.Bitness.push_back(GetSetupPlatform());
}

// A log file's lines for the repair; a missing file has none. False for a
// file that is there but cannot be read now (held open by another process)
// or whose whole lines are no UTF-8 text (damaged): trimming the set to it
// would lose the others' entries, and writing it back would replace its
// bytes.
bool ReadRepairableLog(const std::wstring& file, std::vector<std::wstring>& lines, std::wstring& cut) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) return !IsExistingFile(file);
    std::string cutBytes;
    lines = SplitAppendedLines(bytes, cutBytes);
    std::wstring text;
    if (!TryUtf8ToWide(std::string_view(bytes).substr(0, bytes.size() - cutBytes.size()), text)) return false;
    cut = Utf8ToWide(cutBytes);
    return true;
}

std::vector<std::wstring>* ListsOf(TNativeLogLists& lists, size_t index) {
    std::vector<std::wstring>* all[] = {&lists.Elements, &lists.Data, &lists.Weight, &lists.Bitness};
    return all[index];
}

bool AllFilesExist(const std::vector<std::wstring>& files) {
    return std::all_of(files.begin(), files.end(), [](const auto& f) { return IsExistingFile(f); });
}

TNativeLogLists& LoadedNativeLog() {
    static TNativeLogLists lists;
    return lists;
}

std::mutex secretLock;
// The record's files (upper case) this process gave the secret list.
std::set<std::wstring>& SecretLogFiles() {
    static std::set<std::wstring> files;
    return files;
}

void NoteSecretLogFile(const std::wstring& file) {
    const std::lock_guard<std::mutex> hold(secretLock);
    SecretLogFiles().insert(UpperCase(file));
}

// The record keeps the values written (a password the command line gave
// among them) and may lie in a folder every user reads: a file gets the
// secret file's list when it is made, and one an older build made gets it
// at this process's first write to it. One that others could have
// written keeps its list: the elevated replay still refuses it. False when
// it cannot be made or given the list.
bool KeepLogFileSecret(const std::wstring& file) {
    if (!IsExistingFile(file)) {
        if (!CreateSecretFile(file)) return false;
    } else {
        {
            const std::lock_guard<std::mutex> hold(secretLock);
            if (SecretLogFiles().contains(UpperCase(file))) return true;
        }
        if (!IsEntryWritableOnlyByTrusted(file)) return true;
        std::string bytes;
        if (!ReadWholeFile(file, bytes)) return false;
        try {
            SaveSecretFile(file, bytes);
        } catch (const EEngineError&) {
            return false;
        }
    }
    NoteSecretLogFile(file);
    return true;
}

// A file's lines written whole (with a byte-order mark) under the secret
// list; EEngineError, with the old file as it was, when they cannot be.
void SaveLogFile(const std::wstring& file, const std::vector<std::wstring>& lines) {
    SaveSecretFile(file, std::string(kUtf8Bom) + JoinUtf8Lines(lines));
    NoteSecretLogFile(file);
}

// Appends Pending's lines to the four files and, once all four took them,
// takes them out of the pending lists (entries added meanwhile stay).
// Entries that did not reach all four files stay pending: the repair takes
// them out of the files that got them, the next append writes them again.
bool AppendToFiles(const std::vector<std::wstring>& files, TNativeLogLists& pending) {
    bool written = true;
    for (size_t i = 0; i < 4; ++i) written = appendLines(files[i], *ListsOf(pending, i)) && written;
    if (!written) return false;
    const std::lock_guard<std::mutex> hold(pendingLock);
    for (size_t i = 0; i < 4; ++i) {
        std::vector<std::wstring>& list = *ListsOf(PendingNativeLog(), i);
        list.erase(list.begin(), list.begin() + std::min(list.size(), ListsOf(pending, i)->size()));
    }
    return true;
}

}  // namespace

void TNativeLogLists::Clear() {
    for (auto* list : {&Elements, &Data, &Weight, &Bitness}) list->clear();
}

const TNativeLogAction* FindNativeLogAction(std::wstring_view operation) {
    auto found = std::find_if(std::begin(kActions), std::end(kActions),
                              [&](const TNativeLogAction& a) { return a.Operation == operation; });
    return found == std::end(kActions) ? nullptr : found;
}

namespace {
const std::pair<TIniKeyPlace, std::wstring_view> kIniKeyPlaceWords[] = {
    {TIniKeyPlace::Key, L"KEY WAS THERE"},
    {TIniKeyPlace::NoSection, L"SECTION ADDED"},
    {TIniKeyPlace::NoSectionBelowText, L"SECTION ADDED BELOW A BLANK LINE"},
    {TIniKeyPlace::NoFile, L"FILE ADDED"},
};
}  // namespace

std::wstring IniKeyPlaceWord(TIniKeyPlace place) {
    for (const auto& [known, word] : kIniKeyPlaceWords)
        if (known == place) return std::wstring(word);
    return {};
}

TIniKeyPlace IniKeyPlaceFromWord(std::wstring_view word) {
    for (const auto& [place, known] : kIniKeyPlaceWords)
        if (known == word) return place;
    return TIniKeyPlace::NoKey;
}

std::wstring RootKeyText(HKEY root) {
    return IntToText(static_cast<LONG>(static_cast<ULONG_PTR>(reinterpret_cast<uintptr_t>(root))));
}

HKEY RootKeyFromText(std::wstring_view text) {
    for (const auto& [root, name] : kRoots)
        if (RootKeyText(root) == Trim(text)) return root;
    return nullptr;
}

std::wstring RootKeyName(HKEY root) {
    for (const auto& [key, name] : kRoots)
        if (key == root) return std::wstring(name);
    return {};
}

void SetNativeLogProbe(INativeLogProbe* replacement) { probe = replacement ? replacement : &systemProbe; }

TNativeLogAppend SetNativeLogAppend(TNativeLogAppend append) {
    return std::exchange(appendLines, append ? append : AppendUtf8Lines);
}

TNativeLogLists& PendingNativeLog() {
    static TNativeLogLists lists;
    return lists;
}

bool IsNativeLoggingOff() { return SameText(GetScriptVariable(L"NATIVE_LOGGING"), L"FALSE"); }

bool NativeChangesMade() { return changesMade.load(); }

void ResetNativeChangesMade() { changesMade.store(false); }

void WriteNativeLogEntry(std::wstring_view operation, std::wstring_view data) {
    const TNativeLogAction* action = FindNativeLogAction(operation);
    if (action) changesMade.store(true);
    if (IsNativeLoggingOff() || !action) return;
    std::vector<std::wstring> items;
    long long weight = action->Weight;
    std::wstring_view undo = action->Undo;
    if (operation == L"Write Registry" || operation == kReplaceAssociation) {
        items = FromCommaText(data);
        const std::wstring written = items.size() > 3 ? items[3] : L"";
        if (items.size() > 3) items.resize(3);
        TRegistryEntry former;
        if (!ReadFormerValue(items, former)) {
            weight = AddMissingKeys(items);
        } else {
            const bool replaces = operation == kReplaceAssociation && !IsStringValue(former, written);
            if (replaces) items.push_back(written);
            undo = replaces ? kRestoreAssociation : kRestoreRegistry;
            for (auto& field : RegistryTreeFields({former})) items.push_back(std::move(field));
        }
    } else if (operation == kAddRegistryItem) {
        items = FromCommaText(data);
        items.resize(5);
        TRegistryEntry former;
        if (ReadFormerValue(items, former)) {
            items.emplace_back(L"TRUE");
            for (auto& field : RegistryTreeFields({former})) items.push_back(std::move(field));
        } else {
            items.emplace_back(L"FALSE");
            weight = AddMissingKeys(items);
        }
    } else if (operation == L"Create Folder") {
        weight = AddMissingFolders(data, items);
        if (items.empty()) return;  // nothing will be created, nothing to undo
    } else {
        items.emplace_back(data);
    }
    {
        const std::lock_guard<std::mutex> hold(pendingLock);
        AppendEntry(PendingNativeLog(), undo, items, weight);
    }
    UndoRecordPlace().WriteAhead();
}

void RemoveLastNativeLogEntry() {
    if (IsNativeLoggingOff()) return;
    {
        const std::lock_guard<std::mutex> hold(pendingLock);
        TNativeLogLists& log = PendingNativeLog();
        if (!log.Elements.empty()) {
            for (size_t i = 0; i < 4; ++i)
                if (!ListsOf(log, i)->empty()) ListsOf(log, i)->pop_back();
            return;
        }
    }
    UndoRecordPlace().TakeBackLastWritten();
}

std::wstring OutermostMissingFolder(const std::wstring& folder) {
    std::wstring missing = ExcludeTrailingBackslash(folder);
    for (std::wstring parent = ParentPath(missing, missing); parent != missing && !IsExistingFolder(parent);
         parent = ParentPath(missing, missing))
        missing = parent;
    return IncludeTrailingBackslash(missing);
}

std::vector<std::wstring> NativeLogFileNames(std::wstring_view base) {
    std::vector<std::wstring> names;
    for (auto suffix : kLogSuffixes) names.push_back(std::wstring(base) + std::wstring(suffix));
    return names;
}

TNativeLogLists TakePendingNativeLog() {
    const std::lock_guard<std::mutex> hold(pendingLock);
    return std::exchange(PendingNativeLog(), {});
}

size_t PendingNativeLogCount() {
    const std::lock_guard<std::mutex> hold(pendingLock);
    return PendingNativeLog().Count();
}

bool HasPendingNativeLog() { return PendingNativeLogCount() > 0; }

bool AppendNativeLogs(std::wstring_view base, std::wstring& createdFolder) {
    createdFolder.clear();
    // A copy: a worker given up may still add entries while these are
    // written; they stay pending, for the next append.
    TNativeLogLists pending;
    {
        const std::lock_guard<std::mutex> hold(pendingLock);
        pending = PendingNativeLog();
    }
    const std::wstring folder = ExtractFilePath(base);
    if (!IsExistingFolder(folder)) {
        if (pending.Elements.empty()) return true;
        createdFolder = OutermostMissingFolder(folder);
        if (!ForceDirectoriesLongPath(folder)) return false;
    }
    auto files = NativeLogFileNames(base);
    if (!std::all_of(files.begin(), files.end(), KeepLogFileSecret)) return false;
    // An entry an earlier append left in some of the files only (a kill
    // between two of them) or cut short inside its line (a kill or a full
    // disk in the middle of one) goes first: appended to, the files would
    // pair one entry's lines with another's, or its line take in the next.
    if (!pending.Elements.empty() && !RepairNativeLogFiles(base)) return false;
    const bool written = AppendToFiles(files, pending);
    RepairNativeLogFiles(base);
    NoteWrittenLogSet(base);
    return written;
}

size_t AppendToCheckedNativeLogs(std::wstring_view base) {
    TNativeLogLists pending;
    {
        const std::lock_guard<std::mutex> hold(pendingLock);
        pending = PendingNativeLog();
    }
    const auto files = NativeLogFileNames(base);
    // Files gone since are the full append's to find out about: made anew
    // here, they would not get the record's list.
    if (pending.Elements.empty() || !AllFilesExist(files)) return 0;
    if (!AppendToFiles(files, pending)) {
        RepairNativeLogFiles(base);
        return 0;
    }
    NoteAppendedLogLines(base, pending);
    return pending.Count();
}

bool TrimListsToCommonCount(TNativeLogLists& lists) {
    size_t common = lists.Elements.size();
    for (size_t i = 1; i < 4; ++i) common = std::min(common, ListsOf(lists, i)->size());
    bool differed = false;
    for (size_t i = 0; i < 4; ++i) {
        if (ListsOf(lists, i)->size() == common) continue;
        differed = true;
        ListsOf(lists, i)->resize(common);
    }
    return differed;
}

bool RepairNativeLogFiles(std::wstring_view base, bool alreadyRepaired) {
    auto files = NativeLogFileNames(base);
    TNativeLogLists lists;
    std::wstring cuts[4];
    for (size_t i = 0; i < 4; ++i)
        if (!ReadRepairableLog(files[i], *ListsOf(lists, i), cuts[i])) return true;
    const bool cutShort = std::any_of(std::begin(cuts), std::end(cuts), [](const auto& cut) { return !cut.empty(); });
    if (!TrimListsToCommonCount(lists) && !cutShort) return true;
    for (size_t i = 0; i < 4; ++i) {
        if (!cuts[i].empty())
            AppendLogLine({L"        The undo record ends inside an entry its append did not finish, which is dropped: ",
                           files[i], L" < ", cuts[i], L" >"});
        try {
            SaveLogFile(files[i], *ListsOf(lists, i));
        } catch (const EEngineError&) {
            // The next append, load or save repairs the set again.
        }
    }
    return alreadyRepaired ? !cutShort : RepairNativeLogFiles(base, true);
}

bool EnsureNativeLogFiles(std::wstring_view base, bool create) {
    if (ExtractFilePath(base).empty()) return false;
    auto files = NativeLogFileNames(base);
    // A set this process wrote that no longer holds what it wrote (emptied,
    // cut short, replaced under the same names) is not there for it.
    if (AllFilesExist(files)) return create || HoldsWrittenLogSet(base);
    if (!create || std::any_of(files.begin(), files.end(), [](const auto& f) { return IsExistingFile(f); }))
        return false;
    ForgetWrittenLogSet(base);
    // A set that cannot be made whole is taken back, so that no partial set
    // blocks a later attempt.
    for (size_t made = 0; made < files.size(); ++made) {
        if (KeepLogFileSecret(files[made])) continue;
        while (made-- > 0) DeleteFileW(files[made].c_str());
        return false;
    }
    return true;
}

std::wstring ChangeNativeLogging(std::wstring_view value) {
    if (value.empty()) {
        UndoRecordPlace().Append();
        return {};
    }
    if (SameText(value, L"FALSE")) return std::wstring(value);
    // A folder the script names is checked as it stands, never made over.
    const std::wstring folder = ExtractFilePath(value);
    if (folder.empty() || !MayUseFolder(folder, TFolderOwner::Script)) return {};
    const auto files = NativeLogFileNames(value);
    const bool made = std::none_of(files.begin(), files.end(), [](const auto& f) { return IsExistingFile(f); });
    if (made) DropReplayMark(value, TFolderOwner::Script);
    if (!EnsureNativeLogFiles(value, true)) return {};
    if (made) UndoRecordPlace().NamedSetMade(std::wstring(value));
    if (HasPendingNativeLog()) UndoRecordPlace().Append();
    return std::wstring(value);
}

size_t NativeLogEntryCount(std::wstring_view base) {
    size_t count = SIZE_MAX;
    for (const std::wstring& file : NativeLogFileNames(base)) {
        std::vector<std::wstring> lines;
        std::wstring cut;
        if (!IsExistingFile(file) || !ReadRepairableLog(file, lines, cut)) return 0;
        count = std::min(count, lines.size());
    }
    return count;
}

bool ReadNativeLogFile(std::wstring_view file, std::vector<std::wstring>& lines, std::wstring* cut) {
    std::string bytes, cutBytes;
    if (!ReadWholeFile(file, bytes)) return false;
    lines = SplitAppendedLines(bytes, cutBytes);
    if (cut) *cut = Utf8ToWide(cutBytes);
    return true;
}

TNativeLogLists ReadNativeLogFiles(std::wstring_view base, std::vector<std::wstring>* cuts) {
    auto files = NativeLogFileNames(base);
    TNativeLogLists lists;
    if (cuts) cuts->assign(4, {});
    for (size_t i = 0; i < 4; ++i) ReadNativeLogFile(files[i], *ListsOf(lists, i), cuts ? &(*cuts)[i] : nullptr);
    return lists;
}

TNativeLogLists ReadNativeLogSet(std::wstring_view base, TFolderOwner owner) {
    const std::wstring folder = ExtractFilePath(base);
    if (!MayUseFolder(folder, owner))
        throw EEngineError(L"The uninstall log set " + std::wstring(base) + L" is not read: its folder is missing, or others could change it");
    auto files = NativeLogFileNames(base);
    TNativeLogLists lists;
    for (size_t i = 0; i < 4; ++i)
        if (!ReadNativeLogFile(files[i], *ListsOf(lists, i)))
            throw EEngineError(L"Cannot read file " + files[i] + L" (error " + IntToText(GetLastError()) + L")");
    TrimListsToCommonCount(lists);
    return lists;
}

void WriteNativeLogSet(std::wstring_view base, const TNativeLogLists& lists) {
    ForceDirectoriesLongPath(ExtractFilePath(base));
    auto files = NativeLogFileNames(base);
    TNativeLogLists copy = lists;
    for (size_t i = 0; i < 4; ++i) SaveLogFile(files[i], *ListsOf(copy, i));
    RepairNativeLogFiles(base);
    NoteWrittenLogSet(base);
}

void LoadNativeLogs() {
    TUndoRecordPlace& place = UndoRecordPlace();
    LoadedNativeLog() = ReadNativeLogSet(place.Base(), place.FolderOwner());
}

// An empty set records nothing to undo and is not written back. The set's
// folder is made as the install made the product's cache folder, so that a
// later run, an elevated one too, still trusts what it holds; the set goes
// into the folder so made or checked, the revision code's folder under the
// root later runs look in (never a fresh folder, nor the run's own).
bool SaveNativeLogs() {
    bool saved = true;
    if (LoadedNativeLog().Count() > 0) {
        const std::wstring base = UndoRecordPlace().KeptBase();
        const std::wstring wanted = ExtractFilePath(base);
        const std::wstring folder = CreateCacheFolder(wanted, IsAllUsersProduct());
        if (!folder.empty() && SameText(folder, IncludeTrailingBackslash(wanted))) {
            DropReplayMark(base, TFolderOwner::Run);
            WriteNativeLogSet(base, LoadedNativeLog());
        } else {
            AppendLogLine({L"      Uninstall log set not kept, its folder cannot be used (",
                           SystemErrorText(GetLastError()), L"): ", wanted});
            saved = false;
        }
    }
    LoadedNativeLog().Clear();
    return saved;
}

bool HasNativeLogs(std::wstring_view productCode) {
    std::wstring base = GetIdentCacheEntry(productCode);
    return !base.empty() && AllFilesExist(NativeLogFileNames(base));
}

bool IsNativeInstallPresent() {
    TUndoRecordPlace& place = UndoRecordPlace();
    if (!place.OutlivesRun() || !AllFilesExist(NativeLogFileNames(place.Base()))) return false;
    const auto& script = Engine().Script;
    bool allUsers = UseCommonCacheRoot(SetupPackagePath());
    HKEY first = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    std::wstring folder;
    bool opened = ReadIdentCacheFolder(first, script.ProductCode, folder);
    bool accepted = opened && IsExistingFolder(folder) &&
                    AllFilesExist(NativeLogFileNames(folder + script.ProductCode)) &&
                    IsExistingFile(folder + L"zov.lib");
    if (!accepted) {
        std::wstring other;
        if (ReadIdentCacheFolder(allUsers ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, script.ProductCode, other))
            folder = other;
    }
    return !folder.empty() && IsCacheFolderName(ExtractFileName(ExcludeTrailingBackslash(folder)), script.RevisionCode);
}

int QueryNativeProductState(std::wstring_view productCode) {
    return HasNativeLogs(productCode) ? kProductInstalled : kProductAbsent;
}

int QueryMsiProductState(std::wstring_view productCode) {
    if (!MsiMayKnowProduct(productCode)) return -1;  // INSTALLSTATE_UNKNOWN, as Windows Installer says
    using QueryFn = INT(WINAPI*)(LPCWSTR);
    auto query = SystemFunction<QueryFn>(L"msi.dll", "MsiQueryProductStateW");
    return query ? query(std::wstring(productCode).c_str()) : -1;  // INSTALLSTATE_UNKNOWN
}

int QueryProductStateAnyEngine(std::wstring_view productCode) {
    return IsNativeInstallPresent() ? kProductInstalled : QueryMsiProductState(productCode);
}

std::wstring SetupPackagePath() {
    return Engine().SupportDir + ExtractFileBaseName(CommandLineParam(0)) + L".msi";
}

}  // namespace kf
