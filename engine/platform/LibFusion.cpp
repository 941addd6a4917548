#include "engine/platform/LibFusion.h"

#include "engine/core/PathText.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Wow64.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

namespace kf {

namespace {

// {2ec93463-b0c3-45e1-8364-327e96aea856}: FUSION_REFCOUNT_OPAQUE_STRING_GUID.
constexpr GUID kOpaqueStringScheme = {0x2ec93463, 0xb0c3, 0x45e1, {0x83, 0x64, 0x32, 0x7e, 0x96, 0xae, 0xa8, 0x56}};
constexpr wchar_t kFrameworkKey[] = L"SOFTWARE\\Microsoft\\.NETFramework";

// What was found, by registry view: a 32-bit setup that works on the 64-bit
// side of the system must get that side's framework, not the one an earlier
// call found on the 32-bit side.
struct TFrameworkPlaces {
    std::wstring InstallRoot;
    std::array<std::wstring, 4> Folders;
};
std::mutex placesLock;
std::map<uint32_t, TFrameworkPlaces> placesByView;
std::atomic<TCreateAssemblyCache> createOverride{nullptr};

TFrameworkPlaces& PlacesOfCurrentView() { return placesByView[RegistryViewFlag()]; }

bool PolicyKeyExists(const wchar_t* version) {
    return RegistryKeyExists(HKEY_LOCAL_MACHINE, std::wstring(kFrameworkKey) + L"\\Policy\\" + version);
}

FUSION_INSTALL_REFERENCE InstallReference(const std::wstring& identifier) {
    FUSION_INSTALL_REFERENCE reference{};
    reference.cbSize = sizeof reference;
    reference.guidScheme = kOpaqueStringScheme;
    reference.szIdentifier = identifier.c_str();
    reference.szNonCannonicalData = L"Kestrelforge";
    return reference;
}

}  // namespace

std::wstring GetDotNetInstallRoot() {
    std::lock_guard guard(placesLock);
    std::wstring& installRoot = PlacesOfCurrentView().InstallRoot;
    if (installRoot.empty()) {
        std::wstring root;
        DWORD error = 0;
        // An unreadable value is not cached: the next call asks again.
        if (RegistryReadString(HKEY_LOCAL_MACHINE, kFrameworkKey, L"InstallRoot", root, error) && !root.empty())
            installRoot = IncludeTrailingBackslash(root);
    }
    return installRoot;
}

std::wstring GetDotNetFrameworkFolder(int index) {
    if (index < 0 || index > 3) return {};
    {
        std::lock_guard guard(placesLock);
        const std::wstring& cached = PlacesOfCurrentView().Folders[size_t(index)];
        if (!cached.empty()) return cached;
    }
    const std::wstring root = GetDotNetInstallRoot();
    if (root.empty()) return {};
    constexpr struct {
        const wchar_t *Policy, *Folder;
        int Index;
    } kVersions[] = {{L"v4.0", L"v4.0.30319\\", 2}, {L"v2.0", L"v2.0.50727\\", 1}, {L"v1.1", L"v1.1.4322\\", 0}};
    for (const auto& version : kVersions) {
        if ((index != version.Index && index != 3) || !PolicyKeyExists(version.Policy)) continue;
        std::lock_guard guard(placesLock);
        return PlacesOfCurrentView().Folders[size_t(index)] = root + version.Folder;
    }
    return {};
}

TAssemblyCacheInfo::TAssemblyCacheInfo() {
    TCreateAssemblyCache create = createOverride;
    if (!create) {
        std::wstring folder = GetDotNetFrameworkFolder(3);
        if (folder.empty()) return;
        // No error box for a library that is missing or cannot load.
        UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
        module_.Reset(LoadLibraryExW((folder + L"Fusion.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        SetErrorMode(mode);
        if (!module_) return;
        create = reinterpret_cast<TCreateAssemblyCache>(GetProcAddress(module_.Get(), "CreateAssemblyCache"));
        if (!create) return;
    }
    if (FAILED(create(cache_.ReleaseAndGetAddressOf(), 0))) cache_.Reset();
}

HRESULT TAssemblyCacheInfo::InstallAssembly(const std::wstring& manifestPath, const std::wstring& identifier,
                                            bool force) {
    if (!cache_) return E_NOINTERFACE;
    FUSION_INSTALL_REFERENCE reference = InstallReference(identifier);
    DWORD flags = force ? IASSEMBLYCACHE_INSTALL_FLAG_FORCE_REFRESH : IASSEMBLYCACHE_INSTALL_FLAG_REFRESH;
    HRESULT result = cache_->InstallAssembly(flags, manifestPath.c_str(), &reference);
    return FAILED(result) ? result : S_OK;
}

HRESULT TAssemblyCacheInfo::UninstallAssembly(const std::wstring& assemblyName, const std::wstring& identifier,
                                              bool withoutReference, ULONG* disposition) {
    if (disposition) *disposition = 0;
    if (!cache_) return E_NOINTERFACE;
    FUSION_INSTALL_REFERENCE reference = InstallReference(identifier);
    HRESULT result =
        cache_->UninstallAssembly(0, assemblyName.c_str(), withoutReference ? nullptr : &reference, disposition);
    return FAILED(result) ? result : S_OK;
}

void SetCreateAssemblyCache(TCreateAssemblyCache create) { createOverride = create; }

}  // namespace kf
