// The native operations that change configuration rather than files:
// registry values, environment variables, INI entries and ODBC data sources.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/IniFile.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/NativeReplay.h"
#include "engine/records/PermissionOverride.h"
#include "services/admin/ODBC.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"
#include "workers/Wow64Scope.h"

#include <algorithm>
#include <array>

namespace kf {

namespace {

const std::array<HKEY, 4> kRoots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
constexpr std::wstring_view kSystemEnvironment = L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::wstring_view kUserEnvironment = L"Environment";
constexpr std::wstring_view kOdbcIni = L"SOFTWARE\\ODBC\\ODBC.INI\\";
constexpr std::wstring_view kOdbcInst = L"SOFTWARE\\ODBC\\ODBCINST.INI\\";
// What an "INTEGER" whose data is no 32-bit number reports (RPC_S_INVALID_STRING_BINDING):
// the code setup logs have always shown for it.
constexpr DWORD kNotANumber = 1700;

std::wstring WithBackslash(std::wstring_view text) {
    return text.empty() ? std::wstring() : IncludeTrailingBackslash(text);
}

// A root digit outside 0-3 names no root: null.
HKEY RootFromDigit(std::wstring_view digit) {
    long long n = -1;
    return TryTextToInt(digit, n) && n >= 0 && n < 4 ? kRoots[static_cast<size_t>(n)] : nullptr;
}

bool IsItemType(std::wstring_view type) { return type == L"APPEND" || type == L"PREPEND"; }

// The multi-string of an "APPEND" or "PREPEND": the items of the existing
// multi-string and the new text as one more. An empty text is no item: it
// would end the list for every reader, hiding the items after it.
std::wstring CombinedMultiString(HKEY root, const std::wstring& key, const std::wstring& name,
                                 const std::wstring& computer, const std::wstring& data, bool append) {
    DWORD type = 0, error = 0;
    std::wstring existing;
    if (!RegistryValueType(root, key, name, type, computer) || type != REG_MULTI_SZ ||
        !RegistryReadMultiString(root, key, name, existing, error, computer))
        return data;
    std::vector<std::wstring> items = MultiStringItems(existing);
    if (!data.empty()) items.insert(append ? items.end() : items.begin(), data);
    return JoinMultiString(items);
}

// An item added to a multi-string, or to a value not there yet, is undone
// by taking that item out again, so that the items other programs keep in
// the value stay; an "APPEND" over a value of another type replaces it
// whole, and is undone as any other write.
bool AddsItem(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& computer,
              std::wstring_view type) {
    DWORD existing = 0;
    return IsItemType(type) && (!RegistryValueType(root, key, name, existing, computer) || existing == REG_MULTI_SZ);
}

DWORD WriteTypedValue(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& data,
                      const std::wstring& type, const std::wstring& computer) {
    DWORD error = 0;
    if (type == L"STRING") {
        RegistryWriteString(root, key, name, data, error, computer);
    } else if (type == L"INTEGER") {
        long long number = 0;
        if (!TryTextToInt(data, number) || number < INT32_MIN || number > INT32_MAX) return kNotANumber;
        RegistryWriteDWord(root, key, name, static_cast<DWORD>(static_cast<int32_t>(number)), error, computer);
    } else if (type == L"EXPANDSTRING") {
        RegistryWriteExpandString(root, key, name, data, error, computer);
    } else if (IsItemType(type)) {
        // A NUL inside the item would make it two items to every reader,
        // neither of which its removal would find.
        if (data.find(L'\0') != std::wstring::npos) return ERROR_INVALID_DATA;
        RegistryWriteMultiString(root, key, name, CombinedMultiString(root, key, name, computer, data, type == L"APPEND"),
                                 error, computer);
    } else if (type == L"BINARY") {
        RegistryWriteBinary(root, key, name, HexToBytes(data), error, computer);
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return error;
}

std::wstring RootDigit(HKEY root) {
    for (size_t i = 0; i < kRoots.size(); ++i)
        if (kRoots[i] == root) return IntToText(static_cast<long long>(i));
    return L"";
}

// Item 6, which only nested writes carry: the value is part of a file
// association, whose undo puts back the value it replaced.
constexpr std::wstring_view kAssociationMark = L"ASSOCIATION";

bool WriteNestedValue(TNativeThread& thread, HKEY root, const std::wstring& key, bool permanent,
                      const std::wstring& name, const std::wstring& data, std::wstring_view type,
                      std::wstring_view mark = {}) {
    return thread.PerformNested(L"Write Registry", ToCommaText({permanent ? L"TRUE" : L"FALSE", RootDigit(root), key,
                                                                name, data, std::wstring(type), std::wstring(mark)}));
}

// The "name=value" lines of an ODBC attribute text, separated by
// "$NEWLINE$" or CR LF.
std::vector<std::wstring> AttributeLines(const std::wstring& attributes) {
    std::vector<std::wstring> lines;
    for (std::wstring rest = ReplaceAll(attributes, L"\r\n", L"$NEWLINE$"); !rest.empty();) {
        auto [line, tail] = SplitAtSeparator(rest, L"$NEWLINE$");
        lines.push_back(line);
        rest = tail;
    }
    return lines;
}

// Every attribute line as a string value of Key.
bool WriteAttributes(TNativeThread& thread, HKEY root, const std::wstring& key, bool permanent,
                     const std::vector<std::wstring>& lines) {
    for (const auto& line : lines) {
        auto [attribute, data] = SplitAtSeparator(line, L"=");
        if (!attribute.empty() && !WriteNativeRegistryString(thread, root, key, permanent, attribute, data)) return false;
    }
    return true;
}

// The driver registered for one more user; its values are not recorded
// one by one: the driver's own undo entry, written last, takes them back.
bool RegisterOdbcDriver(TNativeThread& thread, const std::wstring& driver, const std::wstring& driverFile,
                        const std::wstring& setupFile, const std::wstring& attributes) {
    if (!thread.AddNativeProgress(driver, 0)) return false;
    const HKEY root = HKEY_LOCAL_MACHINE;
    const std::wstring key = std::wstring(kOdbcInst) + driver;
    DWORD users = 0, error = 0;
    if (RegistryKeyExists(root, key) && !RegistryReadDWord(root, key, L"UsageCount", users, error)) users = 1;
    if (!WriteNativeRegistryString(thread, root, key, true, L"", L"")) return false;
    RegistryDeleteValue(root, key, L"", error);
    if (!WriteNativeRegistryInteger(thread, root, key, true, L"UsageCount", static_cast<int32_t>(users + 1)) ||
        !WriteAttributes(thread, root, key, true, AttributeLines(attributes)) ||
        !WriteNativeRegistryString(thread, root, key, true, L"Driver", driverFile) ||
        (!setupFile.empty() && !WriteNativeRegistryString(thread, root, key, true, L"Setup", setupFile)) ||
        !WriteNativeRegistryString(thread, root, std::wstring(kOdbcInst) + L"ODBC Drivers", true, driver, L"Installed"))
        return false;
    OperationLine(driver);
    WriteNativeLogEntry(L"Install ODBC Driver", ToCommaText({driver, driverFile, setupFile}));
    return true;
}

// An environment variable's stored text and type (string or expandable
// string).
bool ReadEnvironmentValue(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring& text,
                          DWORD& type) {
    DWORD error = 0;
    if (!RegistryValueType(root, key, name, type)) return false;
    type = type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
    return type == REG_EXPAND_SZ ? RegistryReadExpandString(root, key, name, text, error)
                                 : RegistryReadString(root, key, name, text, error);
}

// The entries of a list such as PATH: the texts between ";", upper-cased,
// empty ones left out.
std::vector<std::wstring> ListEntries(std::wstring_view text) {
    std::vector<std::wstring> entries;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(L';', start), text.size());
        if (end > start) entries.push_back(UpperCase(text.substr(start, end - start)));
        start = end + 1;
    }
    return entries;
}

// Whether the variable's text holds every entry of Value already: the same
// build installed again adds nothing to a list such as PATH.
bool HoldsEntries(std::wstring_view text, std::wstring_view value) {
    const std::vector<std::wstring> held = ListEntries(text), added = ListEntries(value);
    return !added.empty() && std::all_of(added.begin(), added.end(), [&](const std::wstring& entry) {
        return std::find(held.begin(), held.end(), entry) != held.end();
    });
}

}  // namespace

bool NativeWriteRegistry(TNativeThread& thread, const TNativeItems& items) {
    TRegistryViewScope view;
    auto [digit, computer] = SplitAtSeparator(Item(items, 1), L"|");
    HKEY root = RootFromDigit(digit);
    if (root != HKEY_LOCAL_MACHINE && root != HKEY_USERS) computer.clear();
    if (!computer.empty() && !computer.starts_with(L"\\\\")) computer = L"\\\\" + computer;
    std::wstring key = Item(items, 2), name = Item(items, 3), data = Item(items, 4), type = Item(items, 5);
    std::wstring place = WithBackslash(root ? RootKeyName(root) : digit) + WithBackslash(key) + WithBackslash(name);
    if (!thread.AddNativeProgress(place + data, 512)) return false;
    bool record = root && !IsTrueText(Item(items, 0));
    if (record && AddsItem(root, key, name, computer, type))
        WriteNativeLogEntry(kAddRegistryItem, ToCommaText({RootKeyText(root) + L"|" + computer, key, name, data, type}));
    else if (record)
        WriteNativeLogEntry(Item(items, 6) == kAssociationMark ? kReplaceAssociation : L"Write Registry",
                            ToCommaText({RootKeyText(root) + L"|" + computer, key, name, data}));
    TSavedSecurity saved = root ? OverrideRegistryKeyPermissions(root, key, computer) : nullptr;
    bool abort = false;
    bool done = thread.RetryLoop(place + data, [&] {
        // Nothing is ever written to a root the digit does not name.
        return root ? WriteTypedValue(root, key, name, data, type, computer) : DWORD(ERROR_INVALID_PARAMETER);
    }, abort);
    if (done) {
        RestorePermissions(saved);
        OperationLine(WithBackslash(RootKeyName(root)) + WithBackslash(key) + ExcludeTrailingBackslash(name) + data);
    } else if (record) {
        RemoveLastNativeLogEntry();
    }
    return !abort;
}

bool WriteNativeRegistryString(TNativeThread& thread, HKEY root, const std::wstring& key, bool permanent,
                               const std::wstring& name, const std::wstring& data) {
    return WriteNestedValue(thread, root, key, permanent, name, data, L"STRING");
}

bool WriteNativeAssociation(TNativeThread& thread, HKEY root, const std::wstring& key, const std::wstring& name,
                            const std::wstring& data) {
    return WriteNestedValue(thread, root, key, false, name, data, L"STRING", kAssociationMark);
}

bool WriteNativeRegistryInteger(TNativeThread& thread, HKEY root, const std::wstring& key, bool permanent,
                                const std::wstring& name, int32_t value) {
    return WriteNestedValue(thread, root, key, permanent, name, IntToText(value), L"INTEGER");
}

bool NativeSetEnvironment(TNativeThread& thread, const TNativeItems& items) {
    TRegistryViewScope view;
    std::wstring name = Item(items, 0), value = Item(items, 1), mode = Item(items, 2), combination = Item(items, 3);
    bool system = IsTrueText(Item(items, 5));
    HKEY root = system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    std::wstring key(system ? kSystemEnvironment : kUserEnvironment);
    bool exists = RegistryValueExists(root, key, name);
    if (mode == L"1" && exists) return true;
    DWORD type = REG_SZ, formerType = REG_SZ;
    std::wstring newValue = value, former;
    // Set only where none was, the variable is set whole, whatever the combination.
    const bool replaces = combination == L"2" || mode == L"1";
    const bool formerRead = exists && ReadEnvironmentValue(root, key, name, former, formerType);
    if (!replaces && formerRead) {
        if (HoldsEntries(former, value)) return true;
        type = formerType;
        newValue = combination == L"1" ? former + value : value + former;
    }
    bool record = IsTrueText(Item(items, 4)) && mode != L"2";
    if (record) {
        std::vector<std::wstring> fields = {RootKeyText(root), key, name, value, IntToText(type),
                                            replaces ? L"TRUE" : L"FALSE"};
        // A variable replaced whole keeps its former value and type for the
        // rollback, which writes them back instead of deleting it; text
        // added to it, where it went, for the removal to take it from there.
        if (replaces && formerRead) {
            fields.push_back(IntToText(formerType));
            fields.push_back(former);
        } else if (mode == L"1") {
            fields.emplace_back(kWrittenWhereNoneWas);
        } else if (!replaces) {
            fields.push_back(combination == L"1" ? L"APPEND" : L"PREPEND");
        }
        WriteNativeLogEntry(L"Set Environment", ToCommaText(fields));
    }
    std::wstring details = name + L"=" + newValue;
    if (!thread.AddNativeProgress(details, 1024)) return false;
    bool abort = false;
    bool done = thread.RetryLoop(details, [&] {
        DWORD error = 0;
        if (mode == L"2")
            RegistryDeleteValue(root, key, name, error);
        else if (type == REG_EXPAND_SZ)
            RegistryWriteExpandString(root, key, name, newValue, error);
        else
            RegistryWriteString(root, key, name, newValue, error);
        return error;
    }, abort);
    if (done) {
        OperationLine(details);
        BroadcastEnvironmentChange();
    } else if (record) {
        RemoveLastNativeLogEntry();
    }
    return !abort;
}

bool NativeEditIniFile(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    std::wstring file = Item(items, 0), section = Item(items, 1), key = Item(items, 2), value = Item(items, 3);
    std::wstring mode = Item(items, 4);
    if (!KeepPlacedFile(thread, file)) return false;
    const std::wstring details = file + L": [" + section + L"] " + key + L"=" + value;
    bool abort = false;
    // The value the edit stands on: the one it replaces, deletes or takes
    // an item out of, or the one it appends to or keeps. A file that cannot
    // be read is the error policy's: read as empty, the edit would take
    // nothing out of a list or append to nothing, and say it had.
    TIniKey found;
    if (!thread.RetryLoop(details, [&] { return FindIniKey(file, section, key, found); }, abort)) return !abort;
    const std::wstring& current = found.Value;
    bool record = mode != L"2" && mode != L"4";
    // A key that the edit replaces or deletes is kept for the rollback,
    // one without a value too, its line as it stands and its place
    // (appending to a list or writing a missing key replaces nothing); the
    // undo of a key the edit writes gives back what stood there: the key's
    // line, or no section, or no file.
    const std::wstring former = mode == L"1" || mode == L"3" ? L"" : current;
    const bool replaces = found.Place == TIniKeyPlace::Key && mode != L"1" && mode != L"3";
    std::vector<std::wstring> fields = {file, section, key, mode == L"3" ? value : L""};
    if (mode == L"1") fields.insert(fields.end(), {std::wstring(kWrittenWhereNoneWas), value});
    const std::wstring ascii = found.Plain && !IsAsciiText(value) ? std::wstring(kIniFileWasAscii) : L"";
    if (const std::wstring word = IniKeyPlaceWord(found.Place); !word.empty() || !ascii.empty()) {
        fields.resize(6);
        fields.push_back(word);
        if (!ascii.empty()) fields.push_back(ascii);
    }
    if (replaces)
        WriteNativeLogEntry(L"Replace INI Entry",
                            ToCommaText({file, section, key, former, record ? L"TRUE" : L"FALSE", found.Line,
                                         IntToText(static_cast<long long>(found.Index)), ascii}));
    else if (record)
        WriteNativeLogEntry(L"Edit INI File", ToCommaText(fields));
    std::optional<std::wstring> newValue = value;
    if (mode == L"2") newValue.reset();
    if (mode == L"4") {
        std::wstring rest;
        if (!RemoveFromIniList(former, value, rest)) {
            if (replaces) RemoveLastNativeLogEntry();
            return true;
        }
        newValue = rest.empty() ? std::nullopt : std::optional<std::wstring>(rest);
    }
    if (mode == L"1" && !current.empty()) {
        RemoveLastNativeLogEntry();
        return true;
    }
    if (mode == L"3" && !current.empty()) newValue = value + L", " + current;
    if (!thread.AddNativeProgress(details, 10240)) return false;
    if (thread.RetryLoop(details, [&] { return WriteIniValue(file, section, key, newValue); }, abort))
        OperationLine(details);
    else if (record || replaces)
        RemoveLastNativeLogEntry();
    return !abort;
}

// Whether the data source Name is there already in Root (its name listed
// or its key there): another product's, or this one's from an earlier run.
bool DataSourceExists(HKEY root, const std::wstring& name) {
    return RegistryValueExists(root, std::wstring(kOdbcIni) + L"ODBC Data Sources", name) ||
           RegistryKeyExists(root, std::wstring(kOdbcIni) + name);
}

bool NativeCreateOdbcDsn(TNativeThread& thread, const TNativeItems& items) {
    TRegistryViewScope view;
    TForcedWow64Off redirection;
    std::wstring name = Item(items, 0), driver = Item(items, 1), attributes = Item(items, 3);
    bool system = IsTrueText(Item(items, 2));
    HKEY root = system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    if (!thread.AddNativeProgress(name, 5120)) return false;
    std::vector<std::wstring> lines = AttributeLines(attributes);
    if (!Is64BitWindows(false) || GetSetupPlatform() == L"Win32") {
        std::wstring request = L"DSN=" + name + L'\0';
        for (const auto& line : lines)
            if (!line.empty()) request += line + L'\0';
        request += L'\0';
        // The undo entry comes first: a run given up while the driver makes
        // the source still removes it. A source that is there already is
        // set as asked but not this run's: its removal would delete
        // another product's source, or one an earlier run recorded.
        const bool recorded = !DataSourceExists(root, name);
        if (recorded) WriteNativeLogEntry(L"Create ODBC DSN", ToCommaText({name, driver, Item(items, 2)}));
        else AppendLogLine(L"      Data source there already, not recorded for the removal: " + name);
        for (;;) {
            if (OdbcConfigDataSource(nullptr, system ? 4 : 1, driver, request)) {
                OperationLine(name);
                return true;
            }
            DWORD code = 0;
            std::wstring text, message;
            OdbcFirstError(code, text, message);
            bool retry = false;
            const bool abort = thread.HandleOperationError(
                text + L"\r\r" + driver + L"=" + ReplaceAll(request, std::wstring(1, L'\0'), L";"), retry,
                code ? code : ERROR_GEN_FAILURE);
            if (abort || !retry) {
                if (recorded) RemoveLastNativeLogEntry();
                return !abort;
            }
        }
    }
    // A 64-bit setup on 64-bit Windows writes the data source itself, each
    // value recorded with the one it replaces.
    std::wstring key = std::wstring(kOdbcIni) + name;
    if (!WriteNativeRegistryString(thread, root, key, false, L"", L"")) return false;
    DWORD error = 0;
    RegistryDeleteValue(root, key, L"", error);
    if (!WriteAttributes(thread, root, key, false, lines)) return false;
    return WriteNativeRegistryString(thread, root, std::wstring(kOdbcIni) + L"ODBC Data Sources", false, name, driver);
}

// The driver's files go into the target folder (item 2); the first of
// them registers the driver, with its setup library beside it, once it is
// in place. A first file that is not copied leaves the driver unregistered.
bool NativeInstallOdbcDriver(TNativeThread& thread, const TNativeItems& items) {
    thread.CountCopiedBytes = true;
    TForcedWow64Off redirection;
    TRegistryViewScope view;
    const std::wstring driver = Item(items, 1), folder = IncludeTrailingBackslash(Item(items, 2));
    bool first = true;
    for (const auto& [path, setupName] : NativeHeaderFiles(Item(items, 0))) {
        const std::wstring source = NativeSourceFolder() + path, target = folder + ExtractFileName(source);
        bool copied = false;
        if (!thread.AddNativeProgress(target, 0) || !CopyPayloadFile(thread, source, target, copied)) return false;
        if (copied) OperationLine(target);
        bool registers = first && copied;
        first = false;
        if (registers &&
            !RegisterOdbcDriver(thread, driver, target, setupName.empty() ? L"" : folder + setupName, Item(items, 3)))
            return false;
    }
    return true;
}

}  // namespace kf
