// Registry commands: "Read Registry" and "Check Registry" read one value
// as text, "Find All Registry" lists a key's value or subkey names, and
// "Delete Registry" deletes a value or a whole key, keeping what it deleted
// in the undo record so that a rollback puts it back. They work in the
// registry view of the setup's platform and, under HKEY_LOCAL_MACHINE and
// HKEY_USERS, on another computer's registry.
#include "engine/core/HexText.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/RegistryTree.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/PermissionOverride.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"

#include <array>

namespace kf {

namespace {

const std::array<HKEY, 5> kRoots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                                    HKEY_CURRENT_CONFIG};

constexpr std::wstring_view kMarkers[] = {L"READ$ERROR", L"NO$KEY", L"NO$VALUE", L"UNKNOWN$TYPE", L"BINARY$VALUE",
                                          L"NO$COMPUTER"};

// Parameter 1 split at its first "|" and parameter 2: the result variable,
// the root (null outside 0-4) and the computer, which counts only for
// roots 2 and 3.
struct TRegistryTarget {
    std::wstring Result;
    HKEY Root = nullptr;
    std::wstring Computer;
};

TRegistryTarget ReadTarget(const TScriptRun& run) {
    auto [result, computer] = SplitAtSeparator(Param(run, 1), L"|");
    long long root = ParamNumber(run, 2);
    TRegistryTarget target{VariableName(result), nullptr, L""};
    if (root >= 0 && root < static_cast<long long>(kRoots.size())) target.Root = kRoots[static_cast<size_t>(root)];
    if (Param(run, 2) == L"2" || Param(run, 2) == L"3") {
        target.Computer = ExpandScriptVariables(computer);
        if (!target.Computer.empty() && !target.Computer.starts_with(L"\\\\")) target.Computer = L"\\\\" + target.Computer;
    }
    return target;
}

// The strings of a multi-string up to the first empty one.
std::wstring MultiStringText(const std::wstring& raw) {
    std::wstring text;
    for (const std::wstring& item : MultiStringItems(raw)) {
        if (!text.empty()) text += kNewlineToken;
        text += item;
    }
    return text;
}

bool ComputerReachable(const TRegistryTarget& target) {
    TRegKey remote, opened;
    return target.Computer.empty() ||
           OpenRegistryKey(target.Root, L"", KEY_READ, target.Computer, remote, opened, RegistryViewFlag()) == 0;
}

std::wstring ValueText(const TRegistryTarget& target, const std::wstring& key, const std::wstring& name) {
    if (!ComputerReachable(target)) return L"NO$COMPUTER";
    if (!target.Root || !RegistryKeyExists(target.Root, key, target.Computer)) return L"NO$KEY";
    DWORD type = 0, error = 0;
    if (!RegistryValueType(target.Root, key, name, type, target.Computer)) return L"NO$VALUE";
    std::wstring text;
    TRegistryBytes bytes;
    DWORD number = 0;
    switch (type) {
        case REG_SZ:
            return RegistryReadString(target.Root, key, name, text, error, target.Computer) ? text : L"READ$ERROR";
        case REG_EXPAND_SZ:
            return RegistryReadExpandString(target.Root, key, name, text, error, target.Computer) ? text
                                                                                                  : L"READ$ERROR";
        case REG_DWORD:
            if (!RegistryReadDWord(target.Root, key, name, number, error, target.Computer)) return L"READ$ERROR";
            return IntToText(static_cast<int32_t>(number));
        case REG_BINARY:
            if (!RegistryReadBinaryByPath(target.Root, key + L"\\" + name, bytes, target.Computer))
                return L"READ$ERROR";
            return HexText(bytes.data(), bytes.size());
        default:
            if (!RegistryReadMultiStringByPath(target.Root, key + L"\\" + name, text, target.Computer))
                return L"UNKNOWN$TYPE";
            return MultiStringText(text);
    }
}

void RunReadRegistry(TScriptRun& run) {
    TRegistryViewScope view;
    TRegistryTarget target = ReadTarget(run);
    CreateResultVariable(run, target.Result);
    std::wstring result;
    try {
        result = ValueText(target, ParamPathOnce(run, 3), ParamPathOnce(run, 4));
    } catch (const std::exception&) {
        result = L"READ$ERROR";
    }
    if (run.CurrentCommand == L"Read Registry")
        for (std::wstring_view marker : kMarkers)
            if (result == marker) result.clear();
    SetCommandResult(run, target.Result, result);
}

void RunFindAllRegistry(TScriptRun& run) {
    TRegistryViewScope view;
    TRegistryTarget target = ReadTarget(run);
    CreateResultVariable(run, target.Result);
    std::wstring result;
    std::vector<std::wstring> names;
    DWORD error = 0;
    bool subKeys = ParamFlag(run, 4);
    std::wstring key = ParamPathOnce(run, 3);
    bool listed = target.Root && (subKeys ? RegistryListSubKeyNames(target.Root, key, names, error, target.Computer)
                                          : RegistryListValueNames(target.Root, key, names, error, target.Computer));
    for (size_t i = 0; listed && i < names.size(); ++i)
        result += (i ? std::wstring(kNewlineToken) : L"") + (names[i].empty() && !subKeys ? L"(Default)" : names[i]);
    SetCommandResult(run, target.Result, result);
}

// "TRUE" once deleted, a marker of "Check Registry" for what is not
// there, else the system's error text. Nothing is deleted that could not
// be kept whole first.
std::wstring DeleteEntries(const TRegistryTarget& target, const std::wstring& key, const std::wstring& name,
                           bool wholeKey) {
    // The undo record names only the four roots; a whole root is never deleted.
    if (!target.Root || target.Root == HKEY_CURRENT_CONFIG || (wholeKey && key.empty()))
        return SystemErrorText(ERROR_INVALID_PARAMETER);
    if (!ComputerReachable(target)) return L"NO$COMPUTER";
    if (!RegistryKeyExists(target.Root, key, target.Computer)) return L"NO$KEY";
    if (!wholeKey && !RegistryValueExists(target.Root, key, name, target.Computer)) return L"NO$VALUE";
    TRegistryTree kept;
    DWORD error = wholeKey ? ReadRegistryTree(target.Root, key, target.Computer, kept)
                           : ReadRegistryEntry(target.Root, key, name, target.Computer, kept);
    if (error) return SystemErrorText(error);
    std::vector<std::wstring> record = {RootKeyText(target.Root) + L"|" + target.Computer, key};
    for (auto& field : RegistryTreeFields(kept)) record.push_back(std::move(field));
    WriteNativeLogEntry(L"Delete Registry", ToCommaText(record));
    TSavedSecurity saved = OverrideRegistryKeyPermissions(target.Root, key, target.Computer);
    error = DeleteRegistryTree(target.Root, key, target.Computer, kept);
    if (RegistryKeyExists(target.Root, key, target.Computer)) RestorePermissions(saved);
    return error ? SystemErrorText(error) : L"TRUE";
}

// Parameters as "Check Registry" has them, and 5: true deletes the key
// with all its values and subkeys (parameter 4 is not used then). The
// result variable is optional.
void RunDeleteRegistry(TScriptRun& run) {
    TRegistryViewScope view;
    TRegistryTarget target = ReadTarget(run);
    const bool wholeKey = ParamFlag(run, 5);
    std::wstring key = ExcludeTrailingBackslash(ParamNamedPathOnce(run, 3, L"key"));
    std::wstring name = wholeKey ? std::wstring() : ParamNamedPathOnce(run, 4, L"value");
    std::wstring result = DeleteEntries(target, key, name, wholeKey);
    if (target.Result.empty()) return;
    CreateResultVariable(run, target.Result);
    SetCommandResult(run, target.Result, result);
}

constexpr TCommandEntry kRegistryCommands[] = {
    {L"Delete Registry", RunDeleteRegistry},
    {L"Find All Registry", RunFindAllRegistry},
    {L"Read Registry", RunReadRegistry},
    {L"Check Registry", RunReadRegistry},
};

}  // namespace

std::span<const TCommandEntry> RegistryCommands() { return kRegistryCommands; }

}  // namespace kf
