// The property file the package's custom actions read: its records and
// bytes, the names it leaves out, and how it is created and removed.
#include "engine/core/EngineError.h"
#include "engine/core/ScriptVariables.h"
#include "tests/engine/TestFiles.h"
#include "workers/MsiPropertyFile.h"

#include <aclapi.h>
#include <algorithm>
#include <sddl.h>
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

std::vector<std::wstring> AllowedSids(const std::wstring& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::vector<std::wstring> sids;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return sids;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
        wchar_t* text = nullptr;
        if (ConvertSidToStringSidW(&ace->SidStart, &text)) {
            sids.push_back(text);
            LocalFree(text);
        }
    }
    LocalFree(descriptor);
    return sids;
}

TEST(MsiPropertyFile, MadeFreshForTheUserAndSystemAndDeleted) {
    TempDir dir;
    const std::wstring path = dir / L"{PRODUCT}";
    {
        TMsiPropertyFile file;
        file.Create(path, "x\r\n");
        EXPECT_EQ(ReadBytes(path), "x\r\n");
        auto sids = AllowedSids(path);
        std::sort(sids.begin(), sids.end());
        ASSERT_EQ(sids.size(), 2u);
        EXPECT_EQ(sids[0], L"S-1-5-18");  // the system
        EXPECT_EQ(sids[1].rfind(L"S-1-5-21-", 0), 0u) << "the user";
    }
    EXPECT_FALSE(FileExists(path));

    // A file that a killed run left, which nothing holds, is replaced by a
    // fresh one; a living run's file is neither used nor touched.
    WriteBytes(path, "left by a killed run");
    TMsiPropertyFile living;
    living.Create(path, "mine\r\n");
    EXPECT_EQ(ReadBytes(path), "mine\r\n");
    EXPECT_EQ(AllowedSids(path).size(), 2u);
    TMsiPropertyFile refused;
    EXPECT_THROW(refused.Create(path, "x"), EEngineError);
    refused.Delete();
    EXPECT_EQ(ReadBytes(path), "mine\r\n");
    living.Delete();
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
}  // namespace kf::test
