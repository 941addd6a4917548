#include "engine/platform/ExecutableImage.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/Registration.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <regex>

using namespace kf;

namespace {
std::wstring Fixture(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\" + name; }
}  // namespace

TEST(ExecutableImage, MachineOfTheImage) {
    EXPECT_FALSE(IsExecutable64Bit(Fixture(L"tiny-i686.exe")));
    EXPECT_TRUE(IsExecutable64Bit(Fixture(L"tiny-x86_64.exe")));
    kf::test::TempDir dir;
    kf::test::WriteBytes(dir / L"text.exe", "MZ but nothing more");
    EXPECT_FALSE(IsExecutable64Bit(dir / L"text.exe"));
    kf::test::WriteBytes(dir / L"empty.exe", "");
    EXPECT_FALSE(IsExecutable64Bit(dir / L"empty.exe"));
    EXPECT_FALSE(IsExecutable64Bit(dir / L"missing.exe"));
}

TEST(GuidText, PackedAndNewGuids) {
    EXPECT_EQ(GuidToPackedGuid(L"{12345678-9ABC-DEF0-1234-56789ABCDEF0}"), L"87654321CBA90FED21436587A9CBED0F");
    EXPECT_EQ(GuidToPackedGuid(L""), L"");
    std::wstring guid = NewUpperGuid();
    EXPECT_TRUE(std::regex_match(guid, std::wregex(L"\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}"))) << guid;
    EXPECT_NE(NewGuidText(), NewGuidText());
}

TEST(Registration, MissingEntryPointsAndTheCurrentFolder) {
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_FALSE(RegisterLibraryFile(std::wstring(system) + L"\\kernel32.dll", true)) << "no DllRegisterServer";
    EXPECT_FALSE(RegisterLibraryFile(L"C:\\no such folder\\lib.dll", true));
    EXPECT_FALSE(RegisterLibraryFile(L"C:\\no such folder\\types.tlb", true));
    EXPECT_FALSE(RegisterLibraryFile(L"C:\\no such folder\\server.exe", true)) << "cannot start";
    EXPECT_TRUE(RegisterLibraryFile(Fixture(L"tiny-x86_64.exe"), true)) << "started, not waited for";
    wchar_t after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);
}
