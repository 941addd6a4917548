#include "engine/records/StateFile.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/Wow64.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ShortcutLists.h"

#include <algorithm>

namespace kf {

namespace {

constexpr std::wstring_view kStateListEnd = L"$";
constexpr std::wstring_view kContext = L"LoadComponents";
constexpr std::wstring_view kPlatformName = L"VRYN64WOW";
constexpr std::wstring_view kAppliedName = L"ANAPPLYINSTALLWASCALLED";

using Lines = std::vector<std::wstring>;

void AddList(Lines& out, const Lines& list) {
    for (const auto& entry : list) out.push_back(EncodeStateValue(entry));
    out.emplace_back(kStateListEnd);
}

void AddPair(Lines& out, std::wstring_view name, std::wstring_view value) {
    out.emplace_back(name);
    out.push_back(EncodeStateValue(value));
}

// Kept variables, then the four trailer pairs.
void AddTail(Lines& out, const TStateValues& values) {
    for (const auto& [name, value] : values.Persistent) AddPair(out, name, value);
    AddPair(out, kPlatformName, values.Trailer.SetupPlatform);
    AddPair(out, L"OVERRIDECACHE", values.OverrideCache);
    AddPair(out, L"NATIVE_ENGINE", values.NativeEngine);
    AddPair(out, kAppliedName, BoolToText(values.Trailer.ApplyInstallCalled));
}

void SetLoadedVariable(std::wstring_view name, std::wstring_view value) { SetScriptVariable(name, value, kContext); }

void AppendLists(const TStateFileContent& content, bool oldData, TComponentTable& table) {
    Lines* targets[6] = {&table.Names, &table.States, &table.Deleted, &table.Hidden, &table.ChoiceLocked,
                         oldData ? nullptr : &table.Sizes};
    for (int i = 0; i < 6; ++i)
        if (targets[i]) targets[i]->insert(targets[i]->end(), content.Lists[i].begin(), content.Lists[i].end());
}

void MergeLists(const TStateFileContent& content, TComponentTable& table) {
    const Lines& names = content.Lists[0];
    const Lines& states = content.Lists[1];
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t k = 0; k < table.Names.size() && k < table.States.size(); ++k)
            if (SameText(table.Names[k], names[i])) table.States[k] = states[i];
    }
    table.Deleted = content.Lists[2];
    table.Hidden = content.Lists[3];
    table.ChoiceLocked = content.Lists[4];
}

// Every name of the file needs its state, appended lists must keep one
// state per name, and appended sizes must be pairs of a name and a whole
// number. A file that breaks this is refused before anything changes, so
// that no component is left without a state, with another's, or with a
// size that fails every later space computation.
void CheckStateLists(const TStateFileContent& content, bool merge, bool oldData) {
    const size_t names = content.Lists[0].size(), states = content.Lists[1].size();
    if (states < names || (!merge && states != names))
        throw EEngineError(L"List index out of bounds (" + IntToText(static_cast<long long>(std::min(names, states))) +
                           L")");
    if (!merge && !oldData) CheckComponentSizes(content.Lists[5], L"the state file");
}

void ApplyPairs(const TStateFileContent& content, TStateTrailer& trailer) {
    const auto& pairs = content.Pairs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [name, value] = pairs[i];
        if (name == kPlatformName) {
            trailer.SetupPlatform = value;
            // The two pairs after the platform are set by their own names.
            for (size_t k = i + 1; k < pairs.size() && k <= i + 2; ++k) SetLoadedVariable(pairs[k].first, pairs[k].second);
            i += 2;
        } else if (name == kAppliedName) {
            trailer.ApplyInstallCalled = value == L"TRUE";
        } else {
            AddPersistentVariable(name);
            SetLoadedVariable(name, value);
        }
    }
}

}  // namespace

std::vector<std::wstring>& PersistentVariables() {
    static Lines names;
    return names;
}

void AddPersistentVariable(std::wstring_view name) {
    for (const auto& known : PersistentVariables())
        if (SameText(known, name)) return;
    PersistentVariables().emplace_back(name);
}

std::wstring EncodeStateValue(std::wstring_view value) {
    std::wstring text = CrlfToNewlineTokens(value);
    text = ReplaceAll(text, L"\r", L"$NEWLINE$");
    return ReplaceAll(text, L"\n", L"$NEWLINE$");
}

std::vector<std::wstring> FormatStateFile(const TComponentTable& table, const TStateValues& values) {
    Lines out;
    for (const Lines* list : {&table.Names, &table.States, &table.Deleted, &table.Hidden, &table.ChoiceLocked,
                              &table.Sizes})
        AddList(out, *list);
    for (const auto* value : {&values.TargetDir, &values.AllUsers, &values.StartMenu, &values.ShortDataDir})
        out.push_back(EncodeStateValue(*value));
    AddTail(out, values);
    return out;
}

std::vector<std::wstring> RewriteStateTail(const std::vector<std::wstring>& old, const TStateValues& values) {
    Lines out;
    size_t line = 0;
    for (int lists = 0; line < old.size() && lists < 6; ++line) {
        out.push_back(old[line]);
        if (old[line] == kStateListEnd) ++lists;
    }
    if (std::count(out.begin(), out.end(), std::wstring(kStateListEnd)) < 6) return old;
    for (int kept = 0; kept < 4 && line < old.size(); ++kept) out.push_back(old[line++]);
    AddTail(out, values);
    return out;
}

TStateFileContent ParseStateFile(const std::vector<std::wstring>& lines) {
    TStateFileContent content;
    size_t line = 0;
    for (int list = 0; line < lines.size() && list < 6; ++line) {
        if (lines[line] == kStateListEnd) {
            content.HasTail = ++list == 6;
        } else {
            content.Lists[list].push_back(lines[line]);
        }
    }
    if (!content.HasTail) return content;
    std::wstring* values[] = {&content.TargetDir, &content.AllUsers, &content.StartMenu};
    for (auto* value : values)
        if (line < lines.size()) *value = lines[line++];
    if (line < lines.size()) content.ShortDataDir = lines[line];
    ++line;
    for (; line < lines.size(); line += 2)
        content.Pairs.emplace_back(lines[line], line + 1 < lines.size() ? lines[line + 1] : L"");
    return content;
}

void ApplyStateFile(const TStateFileContent& content, bool merge, bool oldData, TComponentTable& table,
                    TStateTrailer& trailer) {
    CheckStateLists(content, merge, oldData);
    if (content.HasTail) {
        SetLoadedVariable(L"TARGETDIR", content.TargetDir);
        SetLoadedVariable(L"ALLUSERS", content.AllUsers);
        SetLoadedVariable(L"STARTMENU", content.StartMenu);
        ApplyPairs(content, trailer);
    }
    if (merge) {
        MergeLists(content, table);
    } else {
        AppendLists(content, oldData, table);
    }
}

namespace {

// The state keeps the variables a later run reads back, a password the
// command line gave among them, often in a cache folder every user may
// read: a state that holds one lets in only the run's user, the system and
// the administrators, as the undo record does.
void SaveStateLines(std::wstring_view path, const Lines& lines) {
    const bool secret = std::any_of(lines.begin(), lines.end(),
                                    [](const std::wstring& line) { return SecretValues().Holds(line); });
    if (secret)
        SaveSecretFile(std::wstring(path), JoinUtf8Lines(lines));
    else
        SaveUtf8Lines(path, lines, false);
}

}  // namespace

void SaveStateFile(std::wstring_view path, const TComponentTable& table, const TStateValues& values, bool wholeFile) {
    if (wholeFile) {
        SaveStateLines(path, FormatStateFile(table, values));
    } else if (IsExistingFile(path)) {
        SaveStateLines(path, RewriteStateTail(LoadUtf8Lines(path), values));
    }
}

std::wstring LoadStateFile(std::wstring_view path, bool merge, bool oldData, TComponentTable& table,
                           TStateTrailer& trailer) {
    std::wstring file(path);
    if (!IsExistingFile(file)) {
        if (merge) return {};
        file = FindCachedSetupDat(ExtractFilePath(path));
        if (file.empty()) return {};
    }
    const TStateFileContent content = ParseStateFile(LoadUtf8Lines(file));
    ApplyStateFile(content, merge, oldData, table, trailer);
    return content.ShortDataDir;
}

namespace {

// The run's data folder when it holds the setup sources (the file named by
// the product code), else the one the installed product's state recorded:
// a run of the cached setup, whose product cache holds none, keeps where
// they are for the next.
std::wstring SourcesDataDir() {
    const TStartupValues& startup = Startup();
    if (!startup.InstalledDataDir.empty() && !FileExistsLongPath(startup.DataDir + Engine().Script.ProductCode))
        return startup.InstalledDataDir;
    return GetShortPath(startup.DataDir);
}

}  // namespace

void SaveFeatureSelections(std::wstring_view path, bool noSource, bool wholeFile) {
    TStateValues values;
    values.TargetDir = GetScriptVariable(L"TARGETDIR");
    values.AllUsers = GetScriptVariable(L"ALLUSERS");
    values.StartMenu = GetScriptVariable(L"STARTMENU");
    if (!noSource) values.ShortDataDir = SourcesDataDir();
    for (const auto& name : PersistentVariables()) values.Persistent.emplace_back(name, GetScriptVariable(name));
    values.OverrideCache = GetScriptVariable(L"OVERRIDECACHE");
    values.NativeEngine = GetScriptVariable(L"NATIVE_ENGINE");
    values.Trailer = {GetSetupPlatform(), ApplyInstallCalled};
    SaveStateFile(path, Components(), values, wholeFile);
}

namespace {

// The data folder the loaded file records.
std::wstring LoadSelections(std::wstring_view path, bool merge, bool oldData) {
    TStateTrailer trailer{GetSetupPlatform(), ApplyInstallCalled};
    std::wstring dataDir = LoadStateFile(path, merge, oldData, Components(), trailer);
    SetSetupPlatform(trailer.SetupPlatform);
    ApplyInstallCalled = trailer.ApplyInstallCalled;
    return dataDir;
}

}  // namespace

void LoadFeatureSelections(std::wstring_view path, bool merge, bool oldData) { LoadSelections(path, merge, oldData); }

std::wstring InstalledStateBase(std::wstring_view packagePath) {
    return ProductCacheFolderIn(UseCommonCacheRoot(packagePath)) + ExtractFileBaseName(packagePath);
}

void LoadInstalledProductState(std::wstring_view packagePath) {
    const std::wstring base = InstalledStateBase(packagePath);
    Startup().InstalledDataDir.clear();
    if (!MayUseFolder(ExtractFilePath(base), TFolderOwner::Run)) return;
    Startup().InstalledDataDir = LoadSelections(base + L".dat", false, false);
    if (IsExistingFile(base + L".par")) DeferredCommandList() = LoadUtf8Lines(base + L".par");
    if (IsExistingFile(base + L".lnk")) LoadInstalledPins(base + L".lnk");
}

// The product's pins: kept by a change, removed with it.
void LoadInstalledPins(std::wstring_view path) { ShortcutLists().Pins = ShortcutLists().Unpins = LoadUtf8Lines(path); }

}  // namespace kf
