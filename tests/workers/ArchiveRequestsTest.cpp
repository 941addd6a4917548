// The archive requests over the real library, on archives that the Linux
// 7-Zip made (tests/fixtures/archives/make_archives.py) and on archives the
// requests make themselves, which the Linux 7-Zip checks afterwards
// (check_made_archives.sh).
#include "engine/core/EngineValues.h"
#include "engine/core/Text.h"
#include "tests/TestTrees.h"
#include "workers/ArchiveLibrary.h"
#include "workers/ArchivePresets.h"
#include "workers/ArchiveRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace kf;
using namespace kf::trees;

namespace {

const std::wstring kFixtures = std::wstring(KF_BUILT_FIXTURES) + L"\\archives\\";
const std::wstring kTree = kFixtures + L"tree";

std::wstring Password() { return Utf8ToWide(ReadFileBytes(kFixtures + L"password.txt")); }

ArchiveList Sorted(ArchiveList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

ArchiveList NamesFile(const std::wstring& path)
{
    ArchiveList names;
    const std::wstring text = Utf8ToWide(ReadFileBytes(path));
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            names.push_back(text.substr(start, end - start));
    }
    return names;
}

void WriteNamesFile(const std::wstring& path, const ArchiveList& names)
{
    std::string text;
    for (const std::wstring& name : names)
        text += WideToUtf8(name) + "\n";
    WriteFileBytes(path, text);
}

class ArchiveRequests : public ::testing::Test {
protected:
    ArchiveRequests() : previousSupport_(std::exchange(Engine().SupportDir, support + L"\\")) {}
    ~ArchiveRequests() override { Engine().SupportDir = previousSupport_; }

    std::wstring scratch = ScratchFolder(KF_BUILT_FIXTURES, L"scratch");
    std::wstring making = ScratchFolder(KF_BUILT_FIXTURES, L"making");
    std::wstring support = ScratchFolder(KF_BUILT_FIXTURES, L"support");  // the out-of-process road's requests
    std::wstring error;

private:
    std::wstring previousSupport_;
};

TEST_F(ArchiveRequests, ArchivesOfTheLinux7ZipExtractExactly)
{
    const Tree expected = ReadTree(kTree);
    ASSERT_EQ(expected.size(), 8u);  // files, folders, the empty folder and the 0-byte file
    for (const wchar_t* name : {L"lzma2.7z", L"bcj2.7z", L"solid.7z", L"aes.7z"}) {
        const std::wstring target = ScratchFolder(scratch, name);
        const std::wstring password = std::wstring(name) == L"aes.7z" ? Password() : L"";
        ASSERT_TRUE(ExtractArchiveFiles(kFixtures + name, password, target, true, false, error)) << name << error;
        EXPECT_EQ(ReadTree(target), expected) << name;
    }
}

TEST_F(ArchiveRequests, MemberListExtractsOnlyThoseMembers)
{
    const ArchiveList members = {L"readme.txt", L"sub dir\\code.exe"};
    ASSERT_TRUE(ExtractArchiveFiles(kFixtures + L"solid.7z", L"", scratch, true, false, error, &members)) << error;
    const Tree extracted = ReadTree(scratch);
    EXPECT_EQ(extracted.size(), 3u);  // and the folder that holds code.exe
    EXPECT_EQ(extracted.at(L"sub dir\\code.exe"), ReadFileBytes(kTree + L"\\sub dir\\code.exe"));
    EXPECT_EQ(extracted.at(L"readme.txt"), ReadFileBytes(kTree + L"\\readme.txt"));

    const ArchiveList missing = {L"no such member"};
    EXPECT_FALSE(ExtractArchiveFiles(kFixtures + L"solid.7z", L"", scratch, true, false, error, &missing));
    EXPECT_EQ(error, L"#1013");
}

TEST_F(ArchiveRequests, ListingAgreesWith7Zip)
{
    for (const wchar_t* name : {L"lzma2.7z", L"aes.7z"}) {
        ArchiveList names;
        const std::wstring password = std::wstring(name) == L"aes.7z" ? Password() : L"";
        ASSERT_TRUE(ListArchiveContents(kFixtures + name, password, error, names)) << error;
        EXPECT_EQ(Sorted(names), Sorted(NamesFile(kFixtures + name + L".names"))) << name;
    }
    ArchiveList names;
    EXPECT_FALSE(ListArchiveContents(kFixtures + L"aes.7z", L"wrong", error, names));
    EXPECT_EQ(error, L"#1004");
}

TEST_F(ArchiveRequests, TestFindsWrongPasswordsAndDamage)
{
    EXPECT_TRUE(TestArchiveFile(kFixtures + L"aes.7z", Password(), error)) << error;
    struct Case {
        const wchar_t* archive;
        const wchar_t* password;
        const wchar_t* error;
    } cases[] = {
        {L"aes.7z", L"wrong", L"#1004"},
        {L"corrupt.7z", L"", L"#1005"},
        {L"truncated.7z", L"", L"#1006"},
        {L"missing.7z", L"", L"#1002"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(TestArchiveFile(kFixtures + c.archive, c.password, error));
        EXPECT_EQ(error, c.error) << c.archive;
    }
}

TEST_F(ArchiveRequests, HostileMembersExtractNothing)
{
    for (const wchar_t* name : {L"hostile-parent.7z", L"hostile-drive.7z", L"hostile-root.7z"}) {
        const std::wstring box = ScratchFolder(scratch, name);
        const std::wstring target = box + L"\\target";
        EXPECT_FALSE(ExtractArchiveFiles(kFixtures + name, L"", target, true, true, error)) << name;
        EXPECT_EQ(error, L"#1007") << name;
        EXPECT_EQ(ReadTree(box), Tree{}) << name;  // nothing, anywhere
    }
}

TEST_F(ArchiveRequests, DamagedArchivesGiveErrorsAndNoDamagedFiles)
{
    for (const wchar_t* name : {L"corrupt.7z", L"truncated.7z"}) {
        const std::wstring target = ScratchFolder(scratch, name);
        EXPECT_FALSE(ExtractArchiveFiles(kFixtures + name, L"", target, true, true, error)) << name;
        EXPECT_EQ(error.substr(0, 1), L"#") << name;
        for (const auto& [path, content] : ReadTree(target)) {
            if (content != kFolderMarker) {
                EXPECT_EQ(content, ReadFileBytes(kTree + L"\\" + path)) << name;
            }
        }
    }
}

// Made here, checked by the Linux 7-Zip after this program ran. Each test
// makes its archives in a folder of its own and then puts each in place
// whole, replacing only its own: a run of this program beside another in
// the same build neither deletes the other's archive while it is read nor
// leaves the check half of one.
const std::wstring kMade = std::wstring(KF_BUILT_FIXTURES) + L"\\made\\";

// The archive made at Path, and its names file if it has one, where the
// check reads them.
void PutInPlace(const std::wstring& path)
{
    CreateDirectoryW(kMade.c_str(), nullptr);
    const std::wstring name = path.substr(path.rfind(L'\\') + 1);
    for (const std::wstring suffix : {L".names", L""}) {
        if (GetFileAttributesW((path + suffix).c_str()) != INVALID_FILE_ATTRIBUTES)
            EXPECT_TRUE(MoveFileExW((path + suffix).c_str(), (kMade + name + suffix).c_str(), MOVEFILE_REPLACE_EXISTING))
                << name << suffix << " " << GetLastError();
    }
}

TEST_F(ArchiveRequests, EveryPresetMakesArchivesThatComeBackIntact)
{
    const Tree expected = ReadTree(kTree);
    for (const wchar_t* preset : {L"0", L"1", L"2", L"3", L"4"}) {
        for (bool encrypted : {false, true}) {
            const std::wstring archive =
                making + L"\\preset" + std::wstring(preset) + (encrypted ? L"-encrypted.7z" : L".7z");
            const std::wstring password = encrypted ? Password() : L"";
            ArchiveList include = {kTree + L"\\*.*"};
            ASSERT_TRUE(CreateArchiveFiles(archive, password, ArchiveCompressionSwitches(preset, encrypted), 0, 0,
                                           error, &include, nullptr))
                << preset << error;
            const std::wstring target = ScratchFolder(scratch, L"out");
            ASSERT_TRUE(ExtractArchiveFiles(archive, password, target, true, false, error)) << preset << error;
            EXPECT_EQ(ReadTree(target), expected) << preset;
            PutInPlace(archive);
        }
    }
}

TEST_F(ArchiveRequests, DeletionLeavesTheOtherMembers)
{
    const std::wstring archive = making + L"\\deleted.7z";
    ASSERT_TRUE(CopyFileW((kFixtures + L"lzma2.7z").c_str(), archive.c_str(), FALSE));
    const ArchiveList members = {L"readme.txt", L"sub dir\\*.*"};
    ASSERT_TRUE(DeleteArchiveFiles(archive, L"", error, &members)) << error;
    ArchiveList names;
    ASSERT_TRUE(ListArchiveContents(archive, L"", error, names)) << error;
    ArchiveList expected = NamesFile(kFixtures + L"lzma2.7z.names");
    std::erase_if(expected, [](const std::wstring& name) {
        return name == L"readme.txt" || name.starts_with(L"sub dir\\");
    });
    EXPECT_EQ(Sorted(names), Sorted(expected));
    WriteNamesFile(archive + L".names", names);
    PutInPlace(archive);
}

}  // namespace

namespace {

TEST_F(ArchiveRequests, DeletionKeepsHeadersEncrypted)
{
    const std::wstring archive = making + L"\\deleted-encrypted.7z";
    ArchiveList include = {kTree + L"\\*"};
    ASSERT_TRUE(CreateArchiveFiles(archive, Password(), ArchiveCompressionSwitches(L"1", true), 0, 0, error,
                                   &include, nullptr))
        << error;
    const ArchiveList members = {L"zero.bin"};
    ASSERT_TRUE(DeleteArchiveFiles(archive, Password(), error, &members)) << error;
    ArchiveList names;
    EXPECT_FALSE(ListArchiveContents(archive, L"", error, names));
    EXPECT_EQ(error, L"#1004");
    ASSERT_TRUE(ListArchiveContents(archive, Password(), error, names)) << error;
    EXPECT_EQ(names.size(), 7u);
    WriteNamesFile(archive + L".names", names);
    PutInPlace(archive);
}

}  // namespace

namespace {

// The out-of-process road end to end, the helper run in this process: the
// library runs out of memory twice (a fake), the helper extracts with the
// real library from the request file, password and Unicode names included.
uint32_t fakeCode = 0;
BOOL ZOV_API OutOfMemoryExtract(const wchar_t*, int32_t, const wchar_t*, const TSZW_TARGETFILES*, int32_t,
                                const wchar_t*, ArchivePasswordCallback, ArchiveProgressCallback,
                                ArchiveQueryCallback, ArchiveOverwriteCallback)
{
    fakeCode = kArchiveErrorOutOfMemory;
    return FALSE;
}
uint32_t ZOV_API FakeCodeLastError() { return fakeCode; }

TEST_F(ArchiveRequests, HelperRunExtractsWhatTheRequestNames)
{
    ArchiveLibrary outOfMemory = TheArchiveLibrary();
    outOfMemory.ExtractArchive = OutOfMemoryExtract;
    outOfMemory.GetLastArchiveError = FakeCodeLastError;
    UseArchiveLibrary(&outOfMemory);
    std::vector<int> exitCodes;
    UseOutOfProcessRunner([&](const std::wstring& path) {
        UseArchiveLibrary(nullptr);
        exitCodes.push_back(PerformOutOfProcessExtract(path));
        UseArchiveLibrary(&outOfMemory);
        return static_cast<long>(exitCodes.back());
    });
    const ArchiveList members = {L"\u00fcn\u00efc\u00f8d\u00e9\\\u65e5\u672c\u8a9e.txt", L"readme.txt"};
    EXPECT_TRUE(ExtractArchiveFiles(kFixtures + L"aes.7z", Password(), scratch, true, false, error, &members))
        << error;
    EXPECT_EQ(ReadTree(scratch).size(), 3u);
    EXPECT_FALSE(ExtractArchiveFiles(kFixtures + L"aes.7z", L"wrong", scratch, true, false, error, &members));
    EXPECT_EQ(error, L"#1004");  // the helper's own error, handed back
    EXPECT_FALSE(ExtractArchiveFiles(kFixtures + L"missing.7z", L"", scratch, true, false, error, &members));
    EXPECT_EQ(error, L"#1016");
    EXPECT_EQ(exitCodes, (std::vector<int>{0, 0, 2}));
    UseArchiveLibrary(nullptr);
    UseOutOfProcessRunner(nullptr);
    EXPECT_EQ(PerformOutOfProcessExtract(scratch + L"\\no request"), 1);
}

}  // namespace
