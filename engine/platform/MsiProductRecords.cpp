#include "engine/platform/MsiProductRecords.h"

#include "engine/platform/GuidText.h"
#include "engine/platform/RegistryAccess.h"

#include <cwctype>
#include <string>

namespace kf {

namespace {

// Windows Installer keeps its lists in the 64-bit view; a 32-bit setup
// reads them there too.
constexpr REGSAM kInstallerView = KEY_WOW64_64KEY;
constexpr std::wstring_view kInstallerKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\";

bool IsRegistryFormGuid(std::wstring_view code) {
    if (code.size() != 38 || code.front() != L'{' || code.back() != L'}') return false;
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? code[i] != L'-' : !std::iswxdigit(code[i])) return false;
    }
    return true;
}

// A key that cannot be read for another reason than its absence counts as
// there: only Windows Installer can then say what it holds.
bool InstallerKeyExists(HKEY root, const std::wstring& path) {
    TRegKey remote, key;
    const DWORD error = OpenRegistryKey(root, path, KEY_READ, {}, remote, key, kInstallerView);
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// Below each user's key (by SID) of Folder, "<user>Tail<packed>"; a list of
// users that cannot be read to its end counts as holding it.
bool AnyUserHolds(std::wstring_view folder, std::wstring_view tail, const std::wstring& packed) {
    const std::wstring base = std::wstring(kInstallerKey) + std::wstring(folder);
    TRegKey remote, key;
    const DWORD error = OpenRegistryKey(HKEY_LOCAL_MACHINE, base, KEY_READ, {}, remote, key, kInstallerView);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    if (error != ERROR_SUCCESS) return true;
    wchar_t user[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        const LONG result = RegEnumKeyExW(key.Get(), i, user, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return false;
        if (result != ERROR_SUCCESS) return true;
        if (InstallerKeyExists(HKEY_LOCAL_MACHINE, base + std::wstring(user, size) + std::wstring(tail) + packed))
            return true;
    }
}

}  // namespace

bool MsiMayKnowProduct(std::wstring_view code) {
    if (!IsRegistryFormGuid(code)) return true;
    const std::wstring packed = GuidToPackedGuid(code);
    return InstallerKeyExists(HKEY_CURRENT_USER, L"Software\\Microsoft\\Installer\\Products\\" + packed) ||
           InstallerKeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\Installer\\Products\\" + packed) ||
           InstallerKeyExists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Installer\\Products\\" + packed) ||
           AnyUserHolds(L"Managed\\", L"\\Installer\\Products\\", packed) ||
           AnyUserHolds(L"UserData\\", L"\\Products\\", packed);
}

}  // namespace kf
