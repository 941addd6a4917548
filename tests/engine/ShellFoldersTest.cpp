#include "engine/platform/ShellFolders.h"
#include "engine/platform/Wow64.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kf;

namespace {

constexpr const wchar_t* kUserShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Replaces a value of the user's shell folders for one test.
class TUserShellValue {
public:
    TUserShellValue(const wchar_t* name, const wchar_t* value) : name_(name) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        DWORD size = sizeof saved_;
        hadValue_ = RegQueryValueExW(key_, name, nullptr, &type_, reinterpret_cast<BYTE*>(saved_), &size) == 0;
        savedSize_ = size;
        if (value)
            RegSetValueExW(key_, name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value),
                           DWORD((wcslen(value) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key_, name);
    }
    ~TUserShellValue() {
        if (hadValue_) RegSetValueExW(key_, name_, 0, type_, reinterpret_cast<BYTE*>(saved_), savedSize_);
        RegCloseKey(key_);
    }

private:
    const wchar_t* name_;
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD type_ = 0, savedSize_ = 0;
    wchar_t saved_[1024] = L"";
};

}  // namespace

TEST(ShellFolders, TheUserProfileWinsAndIsExpanded) {
    TUserShellValue value(L"AppData", L"%SystemDrive%\\Profile\\Roaming");
    wchar_t drive[8];
    GetEnvironmentVariableW(L"SystemDrive", drive, 8);
    EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), std::wstring(drive) + L"\\Profile\\Roaming\\");
}

TEST(ShellFolders, WithoutTheProfileValueTheShellAnswers) {
    TUserShellValue value(L"AppData", nullptr);
    std::wstring folder = GetShellFolder(CSIDL_APPDATA);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_EQ(GetShellFolder(0x7F), L"") << "an identifier nobody knows";
}

TEST(ShellFolders, ProgramFilesFollowTheRegistryView) {
    // A prefix made by 64-bit Wine alone has no 32-bit value: give it one.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t x86Folder[] = L"C:\\Program Files (x86)";
    bool added = RegQueryValueExW(key, L"ProgramFilesDir", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
    if (added) RegSetValueExW(key, L"ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(x86Folder), sizeof x86Folder);

    SetSetupPlatform(L"x64");
    ApplyRegistryView();
    EXPECT_EQ(GetShellFolder(CSIDL_PROGRAM_FILES), L"C:\\Program Files\\");
    SetSetupPlatform(L"Win32");
    ApplyRegistryView();
    EXPECT_EQ(GetShellFolder(CSIDL_PROGRAM_FILES), L"C:\\Program Files (x86)\\");
    UseRegistryView32();

    if (added) RegDeleteValueW(key, L"ProgramFilesDir");
    RegCloseKey(key);
}

// Within a memo an identifier is asked of the system once: a folder moved
// meanwhile is still answered as first found, and as the system now says
// once the memo is gone; a memo inside it changes nothing.
TEST(ShellFolders, AMemoAsksTheSystemOncePerIdentifier) {
    TUserShellValue first(L"AppData", L"C:\\First");
    std::optional<TShellFolderMemo> memo(std::in_place);
    EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), L"C:\\First\\");
    TUserShellValue second(L"AppData", L"C:\\Second");
    { TShellFolderMemo inner; }
    EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), L"C:\\First\\");
    memo.reset();
    EXPECT_EQ(GetShellFolder(CSIDL_APPDATA), L"C:\\Second\\");
}
