#include "TestSupport.h"

#include "engine/FolderTree.h"
#include "engine/LongPath.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kf::test {

namespace {
std::atomic<int> folderCounter{0};
}

TTestFolder::TTestFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"kftest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(folderCounter++);
    EXPECT_TRUE(ForceDirectoriesLongPath(path_));
}

TTestFolder::~TTestFolder() { DeleteTree(ExtendedLengthPath(path_) + L"\\*.*"); }

std::wstring TTestFolder::operator/(std::wstring_view relative) const { return path_ + L"\\" + std::wstring(relative); }

void WriteTestFile(const std::wstring& path, std::string_view content, DWORD attributes) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create test file";
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    SetFileAttributesW(path.c_str(), attributes);
}

std::string ReadTestFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string content(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    CloseHandle(file);
    content.resize(read);
    return content;
}

bool RunningUnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace kf::test
