#include "interpreter/BootStrap.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/CommandLine.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemLibrary.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/InstanceFile.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/StateFile.h"
#include "interpreter/ScriptRun.h"
#include "interpreter/WebMediaAcquisition.h"

#include <windows.h>

#include <optional>


namespace kf {

namespace {

constexpr std::wstring_view kContext = L"Bootstrap";

class TSystemBootStrap : public IBootStrapSystem {
public:
    std::wstring ExecutableFolder() override { return ExtractFilePath(CommandLineParam(0)); }
    int ProductState(std::wstring_view code) override { return QueryProductStateAnyEngine(code); }
    int MsiProductState(std::wstring_view code) override { return QueryMsiProductState(code); }
    bool PackageCodeMatches(std::wstring_view code, std::wstring_view packageCode) override {
        using InfoFn = UINT(WINAPI*)(LPCWSTR, LPCWSTR, LPWSTR, LPDWORD);
        auto info = SystemFunction<InfoFn>(L"msi.dll", "MsiGetProductInfoW");
        wchar_t held[64] = {};
        DWORD size = 64;
        if (!info || info(std::wstring(code).c_str(), L"PackageCode", held, &size) != ERROR_SUCCESS) return false;
        return SameText(held, packageCode);
    }
};

TSystemBootStrap systemBootStrap;
IBootStrapSystem* bootStrapSystem = &systemBootStrap;

std::wstring InstanceFile() { return bootStrapSystem->ExecutableFolder() + L"instance.dat"; }

// The instance file beside the executable (a cached setup's, in its cache
// folder) gives the run its identity; one in a folder others could change
// is not read. True when there is one to read.
bool TakeInstanceFile() {
    const std::wstring folder = bootStrapSystem->ExecutableFolder();
    if (!IsExistingFile(InstanceFile()) || !MayUseFolder(folder, TFolderOwner::Run)) return false;
    const std::optional<TInstanceFile> instance = ReadInstanceFile(folder);
    if (!instance) return true;
    CompiledScriptValues& script = Engine().Script;
    script.ProductCode = instance->ProductCode;
    script.RevisionCode = instance->RevisionCode;
    script.ProductTitle = instance->Title;
    return true;
}

void PublishCacheFolders() {
    const std::wstring folder = ProductCacheFolderIn(IsNtAdministrator());
    SetScriptVariable(L"UNINSTALLLINK", folder + ExtractFileName(CommandLineParam(0)), kContext);
    SetScriptVariable(L"ENGINECACHE", folder, kContext);
    if (Engine().Script.BuildMode == kWebBuild) {
        Startup().SourceDataDir = bootStrapSystem->ExecutableFolder() + L"data\\";
        // Until a block is acquired into a checked cache folder, "DATADIR"
        // names no folder others could change: a refused one gives way to a
        // folder of the run's own.
        Startup().DataDir = folder;
        if (IsExistingFolder(folder) && !MayUseFolder(folder, TFolderOwner::Run))
            Startup().DataDir = UseOwnMediaFolder();
    }
    SetScriptVariable(L"DATADIR", Startup().DataDir, kContext);
}

// Whether the product is installed, asked of the system once per bootstrap
// (a walk of Windows Installer's registry lists, or its library): the
// upgrade and the maintenance decisions both need it. A question that
// raised is asked again.
class TInstalledState {
public:
    explicit TInstalledState(const std::wstring& code) : code_(code) {}
    bool Get() {
        if (!answer_) answer_ = bootStrapSystem->ProductState(code_) == kProductInstalled;
        return *answer_;
    }

private:
    const std::wstring& code_;
    std::optional<bool> answer_;
};

// The cache folder an earlier build of the product registered. For an
// all-users product the per-user record is not consulted.
std::wstring RegisteredFolder(const std::wstring& code) {
    try {
        std::wstring user, machine;
        bool userOpened =
            !IsAllUsersProduct() && ReadIdentCacheFolder(HKEY_CURRENT_USER, code, user);
        ReadIdentCacheFolder(HKEY_LOCAL_MACHINE, code, machine);
        bool takeUser = userOpened && IsExistingFolder(user) &&
                        (EnsureNativeLogFiles(user + code, false) || !EnsureNativeLogFiles(machine + code, false));
        return takeUser ? user : machine;
    } catch (const std::exception&) {
        return {};
    }
}

// Whether the build the product registered (its cache folder, named by its
// revision code) is this one: such a product is maintained, on either
// engine, whatever package code Windows Installer holds for it.
bool RegisteredBuildIsThis(const std::wstring& code) {
    const std::wstring folder = RegisteredFolder(code);
    return !folder.empty() &&
           IsCacheFolderName(ExtractFileName(ExcludeTrailingBackslash(folder)), Engine().Script.RevisionCode);
}

// Installed, and Windows Installer holds it from another package than this
// build's: neither its package code is this revision's nor is the build the
// product registered this one.
bool NeedsUpgrade(const std::wstring& code, TInstalledState& installed) {
    try {
        return installed.Get() && !bootStrapSystem->PackageCodeMatches(code, Engine().Script.RevisionCode) &&
               bootStrapSystem->MsiProductState(code) == kProductInstalled && !RegisteredBuildIsThis(code);
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadOldDataRequested() { return SameText(ExpandBuildConstants(L"#LOADOLDDATA#"), L"TRUE"); }

// Sets "MAINTENANCE"; true when the old build's data are to be loaded.
bool DecideMaintenance(TInstalledState& installed) {
    bool maintenance = false, oldData = false;
    try {
        if (!ScriptVariableExists(L"NEEDSUPGRADE") || GetScriptVariable(L"NEEDSUPGRADE") == L"FALSE") {
            maintenance = installed.Get();
        } else {
            oldData = LoadOldDataRequested();
        }
    } catch (const std::exception&) {
        maintenance = false;
    }
    SetScriptVariable(L"MAINTENANCE", BoolToText(maintenance), kContext);
    return oldData;
}

void LoadProductState(const std::wstring& packagePath) {
    const CompiledScriptValues& script = Engine().Script;
    TComponentTable& table = Components();
    table.BaselineSize = 0;
    if (IsTrueText(GetScriptVariable(L"MAINTENANCE"))) {
        LoadInstalledProductState(packagePath);
        table.BaselineSize = table.InstalledSize();
        return;
    }
    table.ClearComponents();
    table.DefineComponent(kPredefinedComponent, L"", true);
    DeferredCommandList().clear();
    Startup().InstalledDataDir.clear();
    SetScriptVariable(L"TARGETDIR", GetDefaultInstallRoot() + script.ProductTitle + L"\\", kContext);
    SetScriptVariable(L"STARTMENU", script.ProductTitle, kContext);
    SetScriptVariable(L"ALLUSERS", BoolToText(IsNtAdministrator()), kContext);
    // A state file of a folder that others could change would set any
    // variable it names (the target folder, the cache root): it is not read;
    // nor is another product's, kept in a folder of the same name.
    const std::wstring base = InstalledStateBase(packagePath);
    const std::wstring folder = ExtractFilePath(base);
    if (MayUseFolder(folder, TFolderOwner::Run) && OtherProductIn(folder).empty())
        LoadFeatureSelections(base + L".dat", false, false);
}

struct TOldBuild {
    std::wstring StateFile, PinList;
};

// The old build's state file in Folder: the only ".dat" besides the
// instance file, else the one of a cached setup; and its pin list beside it.
TOldBuild FindOldBuild(const std::wstring& folder) {
    std::vector<std::wstring> candidates;
    for (const std::wstring& found : FindFilesByMaskW(folder + L"*.dat", false))
        if (!SameText(ExtractFileName(found), L"instance.dat")) candidates.push_back(folder + ExtractFileName(found));
    auto withPins = [&](const std::wstring& candidate) {
        const std::wstring pins = folder + ExtractFileBaseName(candidate) + L".lnk";
        return TOldBuild{candidate, IsExistingFile(pins) ? pins : L""};
    };
    if (candidates.size() == 1) return withPins(candidates.front());
    for (const std::wstring& candidate : candidates) {
        std::wstring base = folder + ExtractFileBaseName(candidate);
        if (IsExistingFile(base + L".exe") && IsExistingFile(base + L".res") && IsExistingFile(base + L".par"))
            return withPins(candidate);
    }
    return {};
}

void FindOlderBuild(const std::wstring& code, bool oldData) {
    const std::wstring registered = RegisteredFolder(code);
    // Nothing is read from a registered folder that others could change.
    const std::wstring folder = registered.empty() || !MayUseFolder(registered, TFolderOwner::Run)
                                    ? std::wstring()
                                    : AddTrailingBackslash(registered);
    SetScriptVariable(L"NATIVE_OLDLOG", L"", kContext);
    if (!folder.empty() && EnsureNativeLogFiles(folder + code, false) &&
        !IsCacheFolderName(ExtractFileName(ExcludeTrailingBackslash(folder)), Engine().Script.RevisionCode))
        SetScriptVariable(L"NATIVE_OLDLOG", folder + code, kContext);
    TOldBuild old = !folder.empty() && IsExistingFolder(folder) ? FindOldBuild(folder) : TOldBuild{};
    if (oldData && !old.StateFile.empty()) {
        LoadFeatureSelections(old.StateFile, false, true);
        old.StateFile.clear();
    }
    // The older build's pins are the ones this run keeps and its removal unpins.
    if (!old.PinList.empty()) LoadInstalledPins(old.PinList);
    bool older = !GetScriptVariable(L"NATIVE_OLDLOG").empty();
    SetScriptVariable(L"RECOMMENDEDUPGRADE", BoolToText(older), kContext);
    if (older && LoadOldDataRequested() && !old.StateFile.empty()) LoadFeatureSelections(old.StateFile, false, true);
}

void DecideNewInstance(bool hadInstanceFile) {
    SetScriptVariable(L"NEWINSTANCE", L"FALSE", L"Initialization");
    if (hadInstanceFile) return;
    bool installedBuild = IsTrueText(GetScriptVariable(L"MAINTENANCE")) || IsTrueText(GetScriptVariable(L"NEEDSUPGRADE"));
    if (installedBuild) SetScriptVariable(L"NEWINSTANCE", L"TRUE", L"Initialization");
}

}  // namespace

void SetBootStrapSystem(IBootStrapSystem* system) { bootStrapSystem = system ? system : &systemBootStrap; }

void RunBootStrap() {
    // The cache folders are looked up again by each step below; nothing
    // here moves a shell folder.
    TShellFolderMemo folders;
    const bool hadInstanceFile = TakeInstanceFile();
    const std::wstring code = Engine().Script.ProductCode;
    SetScriptVariable(L"PRODUCTCODE", code, kContext);
    SetScriptVariable(L"REVISIONCODE", Engine().Script.RevisionCode, kContext);
    PublishCacheFolders();
    TInstalledState installed(code);
    SetScriptVariable(L"NEEDSUPGRADE", BoolToText(NeedsUpgrade(code, installed)), kContext);
    bool oldData = DecideMaintenance(installed);
    LoadProductState(ScriptRun().PackagePath);
    FindOlderBuild(code, oldData);
    DecideNewInstance(hadInstanceFile);
}

}  // namespace kf
