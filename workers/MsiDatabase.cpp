#include "workers/MsiDatabase.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextLines.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemError.h"
#include "workers/MsiHandle.h"
#include "workers/MsiSecrets.h"

#include <msiquery.h>
#include <wtypes.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace kf {

namespace {

constexpr UINT kRevisionNumber = 9, kTemplate = 7, kSchema = 14, kWordCount = 15;
constexpr int kComponent64Bit = 0x100, kComponentKeepsBitness = 0x200;
constexpr int kWordCountElevationNotRequired = 8, kWordCountCompressed = 2;
constexpr INT kSchemaArm64 = 500;

TMsiCommitCall& CommitCall() {
    static TMsiCommitCall call = MsiDatabaseCommit;
    return call;
}

// One statement: open, execute, close; a failure is left for the next.
void RunStatement(MSIHANDLE database, const wchar_t* query, std::initializer_list<std::wstring_view> values) {
    TMsiHandle view;
    if (MsiDatabaseOpenViewW(database, query, view.Receive()) != ERROR_SUCCESS) return;
    TMsiHandle parameters = MsiParameters(values);
    MsiViewExecute(view.Get(), parameters.Get());
    MsiViewClose(view.Get());
}

TMsiHandle OpenDirect(const std::wstring& packagePath) {
    TMsiHandle database;
    MsiOpenDatabaseW(packagePath.c_str(), reinterpret_cast<LPCWSTR>(uintptr_t{2}), database.Receive());  // direct
    return database;
}

// Opens the package for direct writing, lets `edit` change it and commits
// when it says it changed something: a package run again (a removal after
// its install) is then not written at all. A package that does not open is
// left alone.
template <typename Edit>
void EditPackage(const std::wstring& packagePath, Edit&& edit) {
    TMsiHandle database = OpenDirect(packagePath);
    if (!database) return;
    if (edit(database.Get())) MsiDatabaseCommit(database.Get());
}

// Summary properties are written through a handle of their own, persisted
// before the database is committed, when `edit` says it changed them.
template <typename Edit>
bool EditSummary(MSIHANDLE database, Edit&& edit) {
    TMsiHandle summary;
    if (MsiGetSummaryInformationW(database, nullptr, 4, summary.Receive()) != ERROR_SUCCESS) return false;
    if (!edit(summary.Get())) return false;
    MsiSummaryInfoPersist(summary.Get());
    return true;
}

INT SummaryNumber(MSIHANDLE summary, UINT property) {
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    DWORD size = 0;
    if (MsiSummaryInfoGetPropertyW(summary, property, &type, &number, &time, nullptr, &size) != ERROR_SUCCESS) return 0;
    return number;
}

void SetSummaryText(MSIHANDLE summary, UINT property, const std::wstring& text) {
    MsiSummaryInfoSetPropertyW(summary, property, VT_LPSTR, 0, nullptr, text.c_str());
}

// Every row of Query's single integer or text column through Change.
template <typename Change>
void UpdateEachRow(MSIHANDLE database, const wchar_t* query, Change&& change) {
    TMsiHandle view;
    if (MsiDatabaseOpenViewW(database, query, view.Receive()) != ERROR_SUCCESS) return;
    if (MsiViewExecute(view.Get(), 0) == ERROR_SUCCESS) {
        TMsiHandle record;
        while (MsiViewFetch(view.Get(), record.Receive()) == ERROR_SUCCESS) {
            change(record.Get());
            MsiViewModify(view.Get(), MSIMODIFY_UPDATE, record.Get());
        }
    }
    MsiViewClose(view.Get());
}

void WriteNewIdentity(MSIHANDLE database, const std::wstring& packagePath) {
    const CompiledScriptValues& script = Engine().Script;
    EditSummary(database, [&](MSIHANDLE summary) {
        SetSummaryText(summary, kRevisionNumber, script.RevisionCode);
        return true;
    });
    RunStatement(database, L"UPDATE `Property` SET `Value`=? WHERE `Property`=?", {script.ProductCode, L"ProductCode"});
    MsiInstance().TransformedPackage = packagePath;
}

std::optional<std::wstring> PropertyRow(MSIHANDLE database, std::wstring_view name) {
    std::vector<std::wstring> values;
    QueryFirstColumn(database, L"SELECT `Value` FROM `Property` WHERE `Property`=?", {name}, values);
    if (values.empty()) return std::nullopt;
    return values.front();
}

std::wstring PropertyValue(MSIHANDLE database, std::wstring_view name) {
    return PropertyRow(database, name).value_or(std::wstring());
}

// Sets a property's row; false when the package already held the value.
bool WriteProperty(MSIHANDLE database, const std::wstring& name, const std::wstring& value) {
    if (PropertyRow(database, name) == value) return false;
    // The insert fails for a property the package has; the update sets it.
    RunStatement(database, L"INSERT INTO `Property` (`Property`, `Value`) VALUES (?, ?)", {name, value});
    RunStatement(database, L"UPDATE `Property` SET `Value`=? WHERE `Property`=?", {value, name});
    return true;
}

// A recorded value as the packages' custom actions read it.
std::wstring StoredValue(const std::wstring& recorded) {
    return ReplaceAll(NewlineTokensToCrlf(recorded), L"'", L"$QUOTE$");
}

// The secret names join the hidden list once, however often the package
// runs.
bool HideSecretPairs(MSIHANDLE database, const std::vector<std::wstring>& names) {
    if (names.empty()) return false;
    std::wstring hidden = PropertyValue(database, L"MsiHiddenProperties");
    for (const std::wstring& name : names)
        if ((L";" + hidden + L";").find(L";" + name + L";") == std::wstring::npos)
            hidden += (hidden.empty() ? L"" : L";") + name;
    return WriteProperty(database, L"MsiHiddenProperties", hidden);
}

// Windows Installer changes no primary key through UPDATE: the row is
// taken out and put back under its new name.
void RenameProgIdRow(MSIHANDLE database, const std::wstring& progId, const std::wstring& newProgId) {
    TMsiHandle view;
    if (MsiDatabaseOpenViewW(database, L"SELECT * FROM `ProgId` WHERE `ProgId`=?", view.Receive()) != ERROR_SUCCESS)
        return;
    TMsiHandle parameters = MsiParameters({progId});
    TMsiHandle row;
    if (MsiViewExecute(view.Get(), parameters.Get()) == ERROR_SUCCESS &&
        MsiViewFetch(view.Get(), row.Receive()) == ERROR_SUCCESS &&
        MsiViewModify(view.Get(), MSIMODIFY_DELETE, row.Get()) == ERROR_SUCCESS) {
        MsiRecordSetStringW(row.Get(), 1, newProgId.c_str());
        MsiViewModify(view.Get(), MSIMODIFY_INSERT, row.Get());
    }
    MsiViewClose(view.Get());
}

void RenameProgId(MSIHANDLE database, const std::wstring& progId, const std::wstring& newProgId) {
    if (newProgId.empty() || newProgId == progId) return;
    RenameProgIdRow(database, progId, newProgId);
    RunStatement(database, L"UPDATE `Extension` SET `ProgId_`=? WHERE `ProgId_`=?", {newProgId, progId});
    RunStatement(database, L"UPDATE `Class` SET `ProgId_Default`=? WHERE `ProgId_Default`=?", {newProgId, progId});
    RunStatement(database, L"UPDATE `ProgId` SET `ProgId_Parent`=? WHERE `ProgId_Parent`=?", {newProgId, progId});
}

// A new instance's components get new identifiers, once in the process.
bool RenewComponentIds(MSIHANDLE database) {
    TMsiInstanceState& instance = MsiInstance();
    if (!instance.NewInstance || instance.ComponentIdsRenewed) return false;
    instance.ComponentIdsRenewed = true;
    UpdateEachRow(database, L"SELECT `ComponentId` FROM `Component`",
                  [](MSIHANDLE row) { MsiRecordSetStringW(row, 1, NewUpperGuid().c_str()); });
    return true;
}

// Writes and then drops the pending pairs, those holding a secret into
// Prepared's hidden pairs instead; true when the package changed.
bool WritePendingPairs(MSIHANDLE database, const std::wstring& packagePath, TPreparedPackage& prepared) {
    bool changed = RenewComponentIds(database);
    auto& pending = PendingMsiStringPairs();
    if (!pending) return changed;
    const TMsiStringPairs pairs = std::move(*pending);
    pending.reset();
    for (size_t i = 0; i < pairs.Names.size(); ++i) {
        if (i + 1 == pairs.Names.size() && MsiInstance().NewInstance) {
            WriteNewIdentity(database, packagePath);
            changed = true;
        }
        const std::wstring& name = pairs.Names[i];
        if (prepared.Secrets.IsSecret(name, pairs.Values[i])) {
            // Windows Installer's log, which the trace takes in line by line,
            // may show the command line: a value secret by its name alone is
            // masked there too, each of its lines as the command line has it.
            const std::wstring stored = StoredValue(pairs.Values[i]);
            if (!SecretValues().Holds(pairs.Values[i]))
                for (const std::wstring& line : SplitLines(stored)) SecretValues().AddNamedValue(line);
            prepared.HiddenPairs.push_back({name, stored});
        } else {
            changed |= WriteProperty(database, name, StoredValue(pairs.Values[i]));
        }
    }
    return HideSecretPairs(database, prepared.Secrets.SecretNames(pairs.Names, pairs.Values)) || changed;
}

std::wstring TemplateText(MSIHANDLE summary) {
    std::wstring text(260, L'\0');
    DWORD size = static_cast<DWORD>(text.size());
    UINT type = 0;
    INT number = 0;
    FILETIME time{};
    if (MsiSummaryInfoGetPropertyW(summary, kTemplate, &type, &number, &time, text.data(), &size) != ERROR_SUCCESS)
        return {};
    text.resize(size);
    return text;
}

// The template's platform, and the components' bits when it changed; true
// when the package changed.
bool WritePlatform(MSIHANDLE database, std::wstring_view platform) {
    const bool arm64 = IsArm64Host(false);
    bool matched = false;
    const bool edited = EditSummary(database, [&](MSIHANDLE summary) {
        auto [part, languages] = SplitAtSeparator(TemplateText(summary), L";");
        const std::wstring newPart = PlatformPartFor(part, platform, arm64, matched);
        const bool schemaChanges = arm64 && SummaryNumber(summary, kSchema) != kSchemaArm64;
        if (matched && !schemaChanges) return false;
        SetSummaryText(summary, kTemplate, newPart + L";" + languages);
        if (schemaChanges) MsiSummaryInfoSetPropertyW(summary, kSchema, VT_I4, kSchemaArm64, nullptr, nullptr);
        return true;
    });
    if (matched) return edited;
    const std::wstring kept(platform);
    UpdateEachRow(database, L"SELECT `Attributes` FROM `Component`", [&](MSIHANDLE row) {
        MsiRecordSetInteger(row, 1, ComponentAttributesFor(MsiRecordGetInteger(row, 1), kept));
    });
    return true;
}

// The word count says the package needs no elevation. Whether its files
// are compressed stays as the package says: without that bit, Windows
// Installer would look for a compressed package's files beside it.
bool WriteWordCount(MSIHANDLE database) {
    return EditSummary(database, [](MSIHANDLE summary) {
        const INT count = SummaryNumber(summary, kWordCount);
        const INT wanted = kWordCountElevationNotRequired | (count & kWordCountCompressed);
        if (count == wanted) return false;
        MsiSummaryInfoSetPropertyW(summary, kWordCount, VT_I4, wanted, nullptr, nullptr);
        return true;
    });
}

}  // namespace

std::wstring ReadPackageProperty(const std::wstring& packagePath, std::wstring_view name) {
    TMsiHandle database;
    if (MsiOpenDatabaseW(packagePath.c_str(), nullptr /* read-only */, database.Receive()) != ERROR_SUCCESS) return {};
    return PropertyValue(database.Get(), name);
}

void PendKeptBackPairs(const std::wstring& packagePath, const std::vector<std::wstring>& recorded) {
    const std::vector<std::wstring> hidden =
        FromDelimitedText(ReadPackageProperty(packagePath, L"MsiHiddenProperties"), L';');
    std::vector<std::wstring> taken;
    if (const auto& pending = PendingMsiStringPairs()) taken = pending->Names;
    auto listed = [](const std::vector<std::wstring>& names, const std::wstring& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (size_t i = 0; i + 1 < recorded.size(); i += 2) {
        const std::wstring &name = recorded[i], &value = recorded[i + 1];
        if (value.empty() || value.find(kMaskedValue) != std::wstring::npos || !listed(hidden, name) ||
            listed(taken, name))
            continue;
        taken.push_back(name);
        AddMsiStringPair(name, value);
    }
}

TMsiInstanceState& MsiInstance() {
    static TMsiInstanceState state;
    return state;
}

TPreparedPackage PreparePackage(const std::wstring& packagePath, const std::vector<std::wstring>& variables,
                                bool writePairs, std::wstring_view platform) {
    TMsiHandle database = OpenDirect(packagePath);
    // A package that cannot be written (held by another program, on
    // read-only media) runs as it is and still tells its hidden properties.
    if (!database) {
        if (writePairs) PendingMsiStringPairs().reset();
        return {TMsiSecrets(variables, ReadPackageProperty(packagePath, L"MsiHiddenProperties")), {}};
    }
    TPreparedPackage prepared{TMsiSecrets(variables, PropertyValue(database.Get(), L"MsiHiddenProperties")), {}};
    bool changed = writePairs && WritePendingPairs(database.Get(), packagePath, prepared);
    changed |= WritePlatform(database.Get(), platform);
    changed |= WriteWordCount(database.Get());
    if (!changed) return prepared;
    if (const UINT error = CommitCall()(database.Get()))
        throw EEngineError(L"The package " + packagePath + L" cannot be prepared: " + SystemErrorText(error));
    return prepared;
}

void SetMsiCommitCall(TMsiCommitCall call) { CommitCall() = call ? call : MsiDatabaseCommit; }

std::wstring PlatformPartFor(std::wstring_view current, std::wstring_view platform, bool arm64, bool& matched) {
    matched = false;
    std::wstring part(current);
    auto want = [&](std::wstring_view name) {
        if (part == name) {
            matched = true;
        } else {
            part = name;
        }
    };
    if (platform == L"Win32") want(L"Intel");
    if (platform == L"ia64") want(L"Intel64");
    if (platform == L"x64") want(L"x64");
    if (arm64 && platform == L"x64") {
        if (part == L"Arm64") {
            matched = true;
        } else {
            part = L"Arm64";
        }
    }
    return part;
}

int ComponentAttributesFor(int attributes, std::wstring_view platform) {
    const int plain = attributes & ~(kComponent64Bit | kComponentKeepsBitness);
    if (platform != L"Win32" && !(attributes & kComponentKeepsBitness)) return plain | kComponent64Bit;
    return plain;
}

void UpdateShortcutTable(const std::wstring& packagePath, const std::vector<TMsiNameTriple>& triples) {
    if (triples.empty()) return;
    EditPackage(packagePath, [&](MSIHANDLE database) {
        for (const TMsiNameTriple& t : triples) {
            RunStatement(database, L"UPDATE `Shortcut` SET `Name`=? WHERE `Directory_`=?", {t.Name, t.Key});
            RunStatement(database, L"UPDATE `Shortcut` SET `Description`=? WHERE `Directory_`=?",
                         {t.Description, t.Key});
        }
        return true;
    });
}

void UpdateProgIdTable(const std::wstring& packagePath, const std::vector<TMsiNameTriple>& triples) {
    if (triples.empty()) return;
    EditPackage(packagePath, [&](MSIHANDLE database) {
        for (const TMsiNameTriple& t : triples) {
            RunStatement(database, L"UPDATE `ProgId` SET `Description`=? WHERE `ProgId`=?", {t.Description, t.Key});
            RenameProgId(database, t.Key, t.Name);
        }
        return true;
    });
}

}  // namespace kf
