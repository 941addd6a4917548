#include "workers/GacTool.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/platform/DotNetTools.h"
#include "engine/platform/LibFusion.h"
#include "engine/platform/RawResource.h"
#include "engine/platform/SystemError.h"
#include "workers/MsiHandle.h"

#include <windows.h>
#include <msiquery.h>

namespace kf {

namespace {

struct TToolFile {
    const wchar_t* Resource;
    const wchar_t* File;
};

constexpr TToolFile kPrimaryTool[] = {
    {L"MGACY", L"mgacy.exe"}, {L"MGACEY", L"mgacy.exe.config"}, {L"MGACEZ", L"gacutlrc.dll"}};
constexpr TToolFile kFallbackTool[] = {{L"MGAC", L"mgac.exe"}, {L"MGACEX", L"mgac.exe.config"}};

template <size_t N>
std::wstring ExtractTool(const TToolFile (&files)[N]) {
    // The engine's own support folder: the tool is run from there.
    const std::wstring& folder = Engine().SupportDir;
    for (const TToolFile& file : files) SaveRawDataResource(nullptr, file.Resource, folder + file.File);
    return folder + files[0].File;
}

std::wstring AssemblyIdentity(const TMsiAssembly& assembly) { return assembly.Name + L",Version=" + assembly.Version; }

// Why the cache kept an assembly it answered for without an error; empty
// when it went (or goes at the next restart, or was not there).
std::wstring KeptReason(ULONG disposition) {
    switch (disposition) {
        case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_STILL_IN_USE: return L"it is in use";
        case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_HAS_INSTALL_REFERENCES:
            return L"other installations hold references to it";
        case IASSEMBLYCACHE_UNINSTALL_DISPOSITION_REFERENCE_NOT_FOUND: return L"its reference was not found";
        default: return {};
    }
}

}  // namespace

std::wstring ExtractPrimaryGacTool() { return ExtractTool(kPrimaryTool); }
std::wstring ExtractFallbackGacTool() { return ExtractTool(kFallbackTool); }

// The component names reach the queries as parameters, never as query text.
std::vector<TMsiAssembly> ReadMsiAssemblies(const std::wstring& packagePath) {
    TMsiHandle database;
    if (MsiOpenDatabaseW(packagePath.c_str(), nullptr /* read-only */, database.Receive()) != ERROR_SUCCESS) return {};
    std::vector<std::wstring> components, names, versions;
    if (!QueryFirstColumn(database.Get(), L"SELECT `Component_` FROM `MsiAssembly`", {}, components)) return {};
    for (const std::wstring& component : components) {
        constexpr const wchar_t* kQuery = L"SELECT `Value` FROM `MsiAssemblyName` WHERE `Component_`=? AND `Name`=?";
        if (!QueryFirstColumn(database.Get(), kQuery, {component, L"Name"}, names) ||
            !QueryFirstColumn(database.Get(), kQuery, {component, L"Version"}, versions))
            return {};
    }
    if (names.size() != versions.size()) return {};
    std::vector<TMsiAssembly> assemblies;
    for (size_t i = 0; i < names.size(); ++i) assemblies.push_back({names[i], versions[i]});
    return assemblies;
}

// The assembly's identity is one quoted argument; one with a quotation
// mark of its own could carry further switches and is not passed.
long RemoveAssembliesWithGacTool(const std::vector<TMsiAssembly>& assemblies, const std::wstring& tool) {
    long exitCode = 0;
    for (const TMsiAssembly& assembly : assemblies) {
        const std::wstring identity = AssemblyIdentity(assembly);
        if (identity.find(L'"') != std::wstring::npos) {
            exitCode = -1;
            continue;
        }
        exitCode = RunDotNetTool({tool, L"/u \"" + identity + L"\"", ExtractFilePath(tool)});
    }
    return exitCode;
}

std::vector<std::wstring> RemoveAssembliesFromCache(const std::vector<TMsiAssembly>& assemblies) {
    TAssemblyCacheInfo cache;
    std::vector<std::wstring> kept;
    for (const TMsiAssembly& assembly : assemblies) {
        const std::wstring identity = AssemblyIdentity(assembly);
        ULONG disposition = 0;
        const HRESULT result = cache.UninstallAssembly(identity, {}, true, &disposition);
        const std::wstring why = FAILED(result) ? SystemErrorText(static_cast<unsigned long>(result)) : KeptReason(disposition);
        if (!why.empty()) kept.push_back(identity + L": " + why);
    }
    return kept;
}

}  // namespace kf
