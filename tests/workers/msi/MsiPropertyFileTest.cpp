// The property file the package's custom actions read: its records and
// bytes, the names it leaves out, and how it is created and removed.
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/SystemInfo.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "workers/MsiPropertyFile.h"

#include <utility>

#include <gtest/gtest.h>

namespace kf::test {
namespace {

TEST(MsiPropertyFile, GoldenBytes) {
    TMsiPropertyInputs in;
    in.DataDir = L"C:\\SETUP\\DATA\\";
    in.MediaPath = L"\\SETUP\\";
    in.Properties = {L"A0000001", L"TRUE", L"P0000001_1", L"C:\\\\App\\\\bin"};
    in.Variables = {L"supportdir", L"C:\\temp\\zov1", L"APPNAME", L"Kite", L"NOTES", L"one\r\ntwo",
                    L"UNCPATH", L"\\\\server\\\\share", L"ProductLanguage", L"1033"};
    const std::string expected =
        "SourceDir\r\nC:\\SETUP\\DATA\\\r\n$ex\r\n"
        "MEDIAPACKAGEPATH\r\n\\SETUP\\\r\n$ex\r\n"
        "A0000001\r\nTRUE\r\n$ex\r\n"
        "P0000001_1\r\nC:\\App\\bin\r\n$ex\r\n"
        "APPNAME\r\nKite\r\n$ex\r\n"
        "NOTES\r\none\r\ntwo\r\n$ex\r\n"
        "UNCPATH\r\n\\\\server\\share\r\n$ex\r\n";
    EXPECT_EQ(MsiPropertyFileText(MsiPropertyRecords(in)), expected);
}

TEST(MsiPropertyFile, PatchRecordsAndRemovalPaths) {
    TempDir dir;
    TMsiPropertyInputs in;
    in.PatchMode = true;
    in.MediaDir = L"C:\\PATCH\\";
    auto records = MsiPropertyRecords(in);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Name, L"SRCDIREX");
    EXPECT_EQ(records[1].Value, L"C:\\PATCH\\");

    TMsiPropertyInputs removal;
    removal.Removal = true;
    removal.DataDir = L"D:\\DATA\\";
    removal.Properties = {L"GONE", L"Q:\\no\\such\\folder", L"HERE", dir.Path(), L"WORD", L"plain"};
    removal.Variables = {L"GONEVAR", L"Q:\\no\\such\\folder"};
    records = MsiPropertyRecords(removal);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2].Value, L"D:\\DATA\\");
    EXPECT_EQ(records[3].Value, dir.Path());
    EXPECT_EQ(records[4].Value, L"plain");
    EXPECT_EQ(records[5].Value, L"Q:\\no\\such\\folder");  // variables keep theirs
}

TEST(MsiPropertyFile, ReservedNamesAndBackslashes) {
    for (const wchar_t* name : {L"SUPPORTDIR", L"supportdir", L"SourceDir", L"msilogging", L"ProductLanguage"})
        EXPECT_TRUE(IsReservedVariable(name)) << name;
    for (const wchar_t* name : {L"APPNAME", L"SUPPORTDIRX", L""}) EXPECT_FALSE(IsReservedVariable(name)) << name;

    SetScriptVariable(L"KFROOT", L"C:\\\\Root", L"test");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\\\a\\\\b", L"C:\\a\\b"},
        {L"\\\\server\\\\share", L"\\\\server\\share"},
        {L"$KFROOT$\\\\x", L"C:\\Root\\x"},
        {L"plain", L"plain"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(CollapseBackslashes(in), out) << in;
}

// What another program gets when it opens the file for Access, sharing
// everything: 0 when it may.
DWORD OpenError(const std::wstring& path, DWORD access) {
    HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return 0;
}

// The file holds the run's secrets for the package's actions: it replaces
// any file of its name with one of the secret list (the user, the system
// and, for an elevated run, the administrators, labelled so that the
// user's programs that are not elevated can neither read nor change it),
// is held so that it is read but neither written nor deleted nor replaced,
// and the process's temporary folder, where the actions look for it, is
// its folder while it lives. It goes at Delete, and the temporary folder
// is the user's again.
TEST(MsiPropertyFile, MadeSecretHeldAndToldThroughTheTemporaryFolder) {
    TempDir dir;
    const std::wstring folder = dir.Path() + L"\\";
    const std::wstring path = folder + L"{PRODUCT}";
    const std::wstring temp = GetTempDirectory();
    WriteBytes(path, "left by an earlier file");
    {
        TMsiPropertyFile file;
        file.Create(path, "x\r\n");
        EXPECT_EQ(ReadBytes(path), "x\r\n");
        EXPECT_EQ(EntriesBeyond(path, SecretFileListText()), L"");
        EXPECT_EQ(OpenError(path, GENERIC_READ), 0u);
        EXPECT_EQ(OpenError(path, GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(OpenError(path, DELETE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(SameText(GetTempDirectory(), folder)) << GetTempDirectory();
    }
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(GetTempDirectory(), temp);
}

// The file's place is the run's private folder, never the user's temporary
// folder: without one there is none.
TEST(MsiPropertyFile, LiesInTheRunsPrivateFolder) {
    const std::wstring saved = std::exchange(Engine().SupportDir, L"C:\\Temp\\zov7\\");
    EXPECT_EQ(MsiPropertyFilePath(L"{PRODUCT}"), L"C:\\Temp\\zov7\\{PRODUCT}");
    Engine().SupportDir.clear();
    EXPECT_THROW(MsiPropertyFilePath(L"{PRODUCT}"), EEngineError);
    Engine().SupportDir = saved;
}

}  // namespace
}  // namespace kf::test
