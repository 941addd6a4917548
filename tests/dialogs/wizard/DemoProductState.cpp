#include "tests/dialogs/wizard/DemoProductState.h"

#include "engine/core/Text.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/records/ProductCache.h"
#include "tests/engine/PackageRun.h"
#include "tests/engine/PendingRestartOperations.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kf::test {
namespace {

struct TProduct {
    const wchar_t* Fixture;
    const wchar_t* Code;
    const wchar_t* Revision;
    const wchar_t* Title;
};

const TProduct kProducts[] = {
    {L"demo", L"{6B657374-7265-6C00-0000-00000000DE01}", L"{6B657374-7265-6C00-0000-00000000DE02}",
     L"Kestrelforge Demo"},
    {L"second-product", L"{6B657374-7265-6C00-0000-00000000DE11}", L"{6B657374-7265-6C00-0000-00000000DE12}",
     L"Kestrelforge Second"},
    {L"shared-unregistering", L"{6B657374-7265-6C00-0000-00000000DE21}", L"{6B657374-7265-6C00-0000-00000000DE22}",
     L"Kestrelforge Waiting"},
};

// The default folder, and the one the walk through the wizard types.
const wchar_t* const kFolders[] = {L"C:\\Program Files\\Kestrelforge Demo", L"C:\\Demo Target"};
const std::wstring kDemoTagFile =
    L"C:\\ProgramData\\regid.2026-12.org.kestrelforge\\regid.2026-12.org.kestrelforge_Kestrelforge Demo.swidtag";

constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kSharedDllsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

struct TPlace {
    HKEY Root;
    REGSAM View;
    const wchar_t* Name;
};

// HKEY_CURRENT_USER\SOFTWARE has one view.
const TPlace kPlaces[] = {
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"HKLM (32-bit view)"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"HKLM (64-bit view)"},
    {HKEY_CURRENT_USER, 0, L"HKCU"},
};

bool InProductFolder(std::wstring_view path) {
    for (const wchar_t* folder : kFolders)
        if (StartsWithText(path, folder)) return true;
    return false;
}

bool KeyExists(const TPlace& place, const std::wstring& key) {
    return bool(OpenKeyForRead(place.Root, key, place.View));
}

// The products' cache folders under the all-users and the per-user cache
// roots, also those without a registration: an install finds the undo
// record in one and adds to it. A folder set aside or made fresh in place
// of one starts with the revision code too.
std::vector<std::wstring> CacheFolders() {
    std::vector<std::wstring> folders;
    wchar_t local[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    for (const std::wstring& root : {std::wstring(L"C:\\ProgramData"), std::wstring(local)}) {
        std::error_code error;
        if (root.empty() || !std::filesystem::is_directory(root, error)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(root, error))
            for (const TProduct& product : kProducts)
                if (StartsWithText(entry.path().filename().wstring(), product.Revision))
                    folders.push_back(entry.path().wstring());
    }
    return folders;
}

std::wstring Line(const std::wstring& text) { return L": " + text + L"\n"; }

// The SharedDlls values (name and count) of the files in the products' folders.
std::vector<std::pair<std::wstring, DWORD>> SharedCounts(REGSAM view) {
    std::vector<std::pair<std::wstring, DWORD>> counts;
    TRegKey key = OpenKeyForRead(HKEY_LOCAL_MACHINE, kSharedDllsKey, view);
    if (!key) return counts;
    wchar_t name[1024];
    for (DWORD i = 0;; ++i) {
        DWORD length = DWORD(std::size(name)), count = 0, size = sizeof(count), type = 0;
        LSTATUS status =
            RegEnumValueW(key.Get(), i, name, &length, nullptr, &type, reinterpret_cast<BYTE*>(&count), &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_SUCCESS && InProductFolder(name)) counts.emplace_back(name, type == REG_DWORD ? count : 0);
    }
    return counts;
}

// The pending restart operations as pairs (source, target), "\??\" kept.
std::vector<std::pair<std::wstring, std::wstring>> PendingPairs() {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    const std::wstring text = PendingRestartOperations();
    std::vector<std::wstring> items;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find(L'\0', start);
        items.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    // The value ends with an empty item after its last pair.
    for (size_t i = 0; i + 1 < items.size(); i += 2) pairs.emplace_back(items[i], items[i + 1]);
    return pairs;
}

std::wstring WithoutNtPrefix(const std::wstring& path) { return path.starts_with(L"\\??\\") ? path.substr(4) : path; }

bool NamesProductFolder(const std::pair<std::wstring, std::wstring>& pair) {
    return InProductFolder(WithoutNtPrefix(pair.first)) || InProductFolder(WithoutNtPrefix(pair.second));
}

// The product's removal as its uninstall entry runs it, where it is registered.
void RunRemovals() {
    for (const TProduct& product : kProducts) {
        for (const TPlace& place : kPlaces) {
            if (!KeyExists(place, kUninstallKey + std::wstring(product.Title))) continue;
            TPackageRun run(product.Fixture);
            run.Run(place.Root == HKEY_CURRENT_USER ? L"/s REMOVE=TRUE ALLUSERS=FALSE" : L"/s REMOVE=TRUE");
        }
    }
}

// Whatever the removals left, taken away by hand.
void ClearByHand() {
    for (const TProduct& product : kProducts) {
        for (const TPlace& place : kPlaces) {
            const std::wstring cacheKey = std::wstring(kIdentCacheKey) + product.Code;
            if (auto cache = ReadRegistryText(place.Root, cacheKey, L"", place.View); cache && !cache->empty())
                DeleteTree(IncludeTrailingBackslash(*cache) + L"*.*");
            DeleteRegistryKeyTree(place.Root, cacheKey, place.View);
            DeleteRegistryKeyTree(place.Root, kUninstallKey + std::wstring(product.Title), place.View);
        }
    }
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        for (const auto& [name, count] : SharedCounts(view))
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name, view);
    const auto pairs = PendingPairs();
    if (std::any_of(pairs.begin(), pairs.end(), NamesProductFolder)) {
        std::wstring kept;
        for (const auto& pair : pairs)
            if (!NamesProductFolder(pair)) kept += pair.first + L'\0' + pair.second + L'\0';
        SetPendingRestartOperations(kept.empty() ? kept : kept + L'\0');
    }
    for (const wchar_t* folder : kFolders) DeleteTree(folder + std::wstring(L"\\*.*"));
    for (const std::wstring& folder : CacheFolders()) DeleteTree(folder + L"\\*.*");
    DeleteFileW(kDemoTagFile.c_str());
}

void Clear() {
    RunRemovals();
    ClearByHand();
}

}  // namespace

TTracedRun RunTraced(TPackageRun& run, const std::wstring& arguments) {
    const std::wstring trace = run.Temp() + L"\\..\\trace.log";
    DeleteFileW(trace.c_str());
    const DWORD exitCode = run.Run(arguments + L" /l=" + trace);
    // The trace is UTF-16, as wchar_t is here.
    const std::string bytes = ReadBytes(trace);
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    if (text.starts_with(L'\xFEFF')) text.erase(0, 1);
    return {exitCode, "the setup's trace of \"" + WideToUtf8(arguments) + "\":\n" + WideToUtf8(text)};
}

std::wstring DemoProductLeftovers() {
    std::wstring found;
    for (const TProduct& product : kProducts) {
        for (const TPlace& place : kPlaces) {
            const std::wstring uninstall = kUninstallKey + std::wstring(product.Title);
            if (KeyExists(place, uninstall)) found += place.Name + std::wstring(L" registers") + Line(uninstall);
            const std::wstring cacheKey = std::wstring(kIdentCacheKey) + product.Code;
            if (KeyExists(place, cacheKey))
                found += place.Name + std::wstring(L" records the product cache") +
                         Line(cacheKey + L" = " +
                              ReadRegistryText(place.Root, cacheKey, L"", place.View).value_or(L""));
        }
    }
    for (const auto& [view, name] : {std::pair{KEY_WOW64_32KEY, L"32-bit"}, std::pair{KEY_WOW64_64KEY, L"64-bit"}})
        for (const auto& [file, count] : SharedCounts(view))
            found += L"SharedDlls (" + std::wstring(name) + L" view) counts " + std::to_wstring(count) + Line(file);
    for (const wchar_t* folder : kFolders) {
        std::error_code error;
        if (!std::filesystem::exists(folder, error)) continue;
        found += L"the folder" + Line(folder);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            found += (entry.is_directory() ? L"  folder" : L"  file") + Line(entry.path().wstring());
    }
    for (const std::wstring& folder : CacheFolders()) {
        found += L"the product cache folder" + Line(folder);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            found += L"  holding" + Line(entry.path().filename().wstring());
    }
    if (std::filesystem::exists(kDemoTagFile)) found += L"the identification tag" + Line(kDemoTagFile);
    for (const auto& pair : PendingPairs())
        if (NamesProductFolder(pair))
            found += L"waits for the next restart" +
                     Line(pair.first + (pair.second.empty() ? L" (deleted)" : L" -> " + pair.second));
    return found;
}

TDemoProductScope::TDemoProductScope() {
    const std::wstring found = DemoProductLeftovers();
    if (found.empty()) return;
    ADD_FAILURE() << "Before this test the prefix held what an earlier test or run left (cleared now):\n"
                  << WideToUtf8(found);
    Clear();
}

TDemoProductScope::~TDemoProductScope() {
    const std::wstring left = DemoProductLeftovers();
    if (left.empty()) return;
    ADD_FAILURE() << "This test left in the prefix:\n" << WideToUtf8(left);
    Clear();
    const std::wstring stays = DemoProductLeftovers();
    if (!stays.empty()) ADD_FAILURE() << "Still there after the removal and a clearing by hand:\n" << WideToUtf8(stays);
}

}  // namespace kf::test
