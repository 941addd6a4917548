#include "workers/MsiSourceLists.h"

#include "engine/core/Text.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/UserToken.h"

#include <algorithm>

namespace kf {

namespace {

constexpr std::wstring_view kTempPackages = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\TempPackages";

// Registry failures leave the records as they are: Windows Installer then
// asks for its sources itself.
void WriteSource(HKEY root, const std::wstring& key, std::wstring_view name, std::wstring_view value) {
    DWORD error = 0;
    RegistryWriteExpandString(root, key, name, value, error);
}

void FixLastUsedSource(HKEY root, const std::wstring& key, std::wstring_view msiDir) {
    std::wstring lastUsed;
    DWORD error = 0;
    if (!RegistryReadExpandString(root, key, L"LastUsedSource", lastUsed, error) &&
        !RegistryReadString(root, key, L"LastUsedSource", lastUsed, error))
        lastUsed.clear();
    WriteSource(root, key, L"LastUsedSource", LastUsedSourceWith(lastUsed, msiDir));
}

void FixNetSources(HKEY root, const std::wstring& key, std::wstring_view msiDir, std::wstring_view dataDir) {
    std::vector<std::wstring> names;
    DWORD error = 0;
    RegistryListValueNames(root, key, names, error);
    const long long next = NextSourceNumber(names);
    WriteSource(root, key, IntToText(next), msiDir);
    WriteSource(root, key, IntToText(next + 1), dataDir);
}

}  // namespace

void PurgeTempPackages(std::wstring_view productCode) {
    if (!RegistryKeyExists(HKEY_LOCAL_MACHINE, kTempPackages)) return;
    const std::wstring code = UpperCase(productCode);
    std::vector<std::wstring> names;
    DWORD error = 0;
    if (!RegistryListValueNames(HKEY_LOCAL_MACHINE, kTempPackages, names, error)) return;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (name->find(code) != std::wstring::npos) RegistryDeleteValue(HKEY_LOCAL_MACHINE, kTempPackages, *name, error);
}

std::wstring LastUsedSourceWith(std::wstring_view lastUsed, std::wstring_view msiDir) {
    const size_t separator = lastUsed.rfind(L';');
    std::wstring kept = separator == std::wstring_view::npos ? std::wstring() : std::wstring(lastUsed.substr(0, separator + 1));
    return kept + std::wstring(msiDir);
}

long long NextSourceNumber(const std::vector<std::wstring>& valueNames) {
    long long largest = 0;
    for (const std::wstring& name : valueNames) {
        long long number = 0;
        if (!name.empty() && std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
            TryTextToInt(name, number))
            largest = std::max(largest, number);
    }
    return largest + 1;
}

void FixSourceListKey(HKEY root, std::wstring_view rootPath, std::wstring_view productCode,
                      std::wstring_view msiDir, std::wstring_view dataDir, std::wstring_view mediaPath) {
    const std::wstring sourceList = std::wstring(rootPath) + GuidToPackedGuid(productCode) + L"\\SourceList\\";
    if (RegistryKeyExists(root, sourceList)) FixLastUsedSource(root, sourceList, msiDir);
    const std::wstring media = sourceList + L"Media\\";
    if (RegistryValueExists(root, media, L"MediaPackage")) WriteSource(root, media, L"MediaPackage", mediaPath);
    const std::wstring net = sourceList + L"Net\\";
    if (RegistryKeyExists(root, net)) FixNetSources(root, net, msiDir, dataDir);
}

void FixSourceLists(std::wstring_view productCode, std::wstring_view msiDir, std::wstring_view dataDir,
                    std::wstring_view mediaPath) {
    FixSourceListKey(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Installer\\Products\\", productCode, msiDir, dataDir,
                     mediaPath);
    FixSourceListKey(HKEY_CLASSES_ROOT, L"Installer\\Products\\", productCode, msiDir, dataDir, mediaPath);
}

std::wstring GetCurrentUserAccount() {
    const std::wstring user = GetUserOrDomainName(true);
    const std::wstring domain = GetUserOrDomainName(false);
    if (user.empty() || domain.empty()) return {};
    return domain + L"\\" + user;
}

}  // namespace kf
