#pragma once
// The .NET Framework's folders and its global assembly cache, reached
// through the cache interface of the framework's own "Fusion.dll". Every
// installation carries an install reference (the opaque-string scheme with
// the product's identifier), so that the cache counts the product among
// the assembly's users.
#include "engine/core/WinHandle.h"

#include <windows.h>

#include <fusion.h>
#include <wrl/client.h>

#include <string>

namespace kf {

// Both as the current registry view tells them, each view found once.
// The framework's install root with a trailing backslash; empty when none
// is registered.
std::wstring GetDotNetInstallRoot();
// The folder of one framework version with a trailing backslash, or empty.
// Index 0: 1.1; 1: 2.0; 2: 4; 3: the newest of 4, 2.0 and 1.1.
std::wstring GetDotNetFrameworkFolder(int index);

class TAssemblyCacheInfo {
public:
    // Loads the newest framework's "Fusion.dll" and asks it for its cache;
    // without a framework the object is empty and both operations fail.
    TAssemblyCacheInfo();
    TAssemblyCacheInfo(const TAssemblyCacheInfo&) = delete;
    TAssemblyCacheInfo& operator=(const TAssemblyCacheInfo&) = delete;

    // 0, or the failure's result code (E_NOINTERFACE without a cache).
    HRESULT InstallAssembly(const std::wstring& manifestPath, const std::wstring& identifier, bool force);
    // Also 0 when the cache kept the assembly; Disposition, when given, then
    // says why (IASSEMBLYCACHE_UNINSTALL_DISPOSITION_*).
    HRESULT UninstallAssembly(const std::wstring& assemblyName, const std::wstring& identifier, bool withoutReference,
                              ULONG* disposition = nullptr);

private:
    TModule module_;
    Microsoft::WRL::ComPtr<IAssemblyCache> cache_;
};

// Test seam: the function that hands out the cache in place of the
// framework's "CreateAssemblyCache". Null restores the framework's.
using TCreateAssemblyCache = HRESULT(WINAPI*)(IAssemblyCache** cache, DWORD reserved);
void SetCreateAssemblyCache(TCreateAssemblyCache create);

}  // namespace kf
