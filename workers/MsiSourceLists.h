#pragma once
// The registry records Windows Installer keeps for a product, repaired
// around a run: leftover temporary package registrations go, and before a
// removal the product's source lists point at the folders this setup runs
// from, so that Windows Installer finds its sources without asking.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Deletes the TempPackages values whose names hold the product code.
void PurgeTempPackages(std::wstring_view productCode);

// "LastUsedSource" with its last folder replaced: the text up to and
// including its last ";" (its type and index) followed by MsiDir.
std::wstring LastUsedSourceWith(std::wstring_view lastUsed, std::wstring_view msiDir);
// The first free number after the numbered values of a Net key (1 for none).
long long NextSourceNumber(const std::vector<std::wstring>& valueNames);

// One product root ("SOFTWARE\Microsoft\Installer\Products\" of the user,
// "Installer\Products\" of the classes); keys that are missing stay so.
void FixSourceListKey(HKEY root, std::wstring_view rootPath, std::wstring_view productCode,
                      std::wstring_view msiDir, std::wstring_view dataDir, std::wstring_view mediaPath);
void FixSourceLists(std::wstring_view productCode, std::wstring_view msiDir, std::wstring_view dataDir,
                    std::wstring_view mediaPath);

// "DOMAIN\user" of the process token; empty after any error.
std::wstring GetCurrentUserAccount();

}  // namespace kf
