// The archive library at its interface: archives made with 7-Zip switch
// texts come back intact, passwords and header encryption hold, callbacks
// are obeyed, and bad arguments give codes rather than crashes.
#include "tests/TestTrees.h"
#include "workers/ArchiveLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kf;
using namespace kf::trees;

namespace {

const Tree kSample = {
    {L"readme.txt", "Read me.\r\n"},
    {L"sub dir", kFolderMarker},
    {L"sub dir\\data.bin", std::string(3000, 'x') + "tail"},
    {L"sub dir\\zero.bin", ""},
    {L"empty", kFolderMarker},
    {L"\u00fcn\u00efc\u00f8d\u00e9", kFolderMarker},
    {L"\u00fcn\u00efc\u00f8d\u00e9\\\u65e5\u672c.txt", "\xE6\x97\xA5"},
};

class Record {
public:
    explicit Record(std::vector<std::wstring> entries) : entries_(std::move(entries))
    {
        for (auto& entry : entries_)
            pointers_.push_back(entry.data());
        record_ = {pointers_.empty() ? nullptr : pointers_.data(), static_cast<int32_t>(pointers_.size())};
    }
    const TSZW_TARGETFILES* get() const { return &record_; }

private:
    std::vector<std::wstring> entries_;
    std::vector<wchar_t*> pointers_;
    TSZW_TARGETFILES record_{};
};

class ZovLib : public ::testing::Test {
protected:
    const ArchiveLibrary& lib = TheArchiveLibrary();
    std::wstring root = ScratchFolder(KF_BUILT_FIXTURES, L"zovlib");
    std::wstring source = root + L"\\source";
    std::wstring archive = root + L"\\test.7z";

    void SetUp() override { WriteTree(source, kSample); }

    bool Create(const std::wstring& switches, const wchar_t* password = L"")
    {
        Record include({source + L"\\*"});
        Record none({});
        return lib.CreateArchive(archive.c_str(), kArchiveMode7z, include.get(), none.get(), kUpdateAdd,
                                 switches.c_str(), password, nullptr, nullptr, 0);
    }
    bool Extract(const std::wstring& target, const wchar_t* password = L"",
                 ArchiveProgressCallback progress = nullptr, ArchiveOverwriteCallback overwrite = nullptr)
    {
        Record all({});
        return lib.ExtractArchive(archive.c_str(), 1, target.c_str(), all.get(), kPathModeFull, password, nullptr,
                                  progress, nullptr, overwrite);
    }
};

TEST_F(ZovLib, SwitchTextsRoundTrip)
{
    const wchar_t* cases[] = {
        L"-ssw -mhe=off -mmt=4 -ms=off -mhc=off -m0=None -m0=Copy ",
        L"-ssw -mhe=off -mmt=off -ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=23 -m1mf=hc4 -m1fb=64 ",
        L"-ssw -mhe=off -mmt=3 -ms=on -mhc=on -m0=BCJ2 -m1=LZMA2 -m1d=25 -m1mf=bt4 -m1fb=64 -m2=LZMA2 -m2d=20 "
        L"-m2mf=bt4 -m2fb=64 -m3=LZMA2 -m3d=20 -m3mf=bt4 -m3fb=64 -mb0:1 -mb0s1:2 -mb0s2:3 ",
        L"-m0=LZMA2:c=64k -mmt=4 -ms=2f",
    };
    for (const wchar_t* switches : cases) {
        DeleteFileW(archive.c_str());
        ASSERT_TRUE(Create(switches)) << lib.GetLastArchiveError() << " for " << switches;
        const std::wstring target = ScratchFolder(root, L"out");
        ASSERT_TRUE(Extract(target)) << lib.GetLastArchiveError();
        EXPECT_EQ(ReadTree(target), kSample);
        ASSERT_TRUE(lib.TestArchive(archive.c_str(), 0, 0, 0, 0, L"", nullptr, nullptr));
    }
}

TEST_F(ZovLib, EncryptedHeadersNeedThePassword)
{
    ASSERT_TRUE(Create(L"-mhe=on -m0=LZMA2", L"s\u00e9cret"));
    TArchiveListItem* items = nullptr;
    int32_t count = -1;
    EXPECT_EQ(lib.OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, L"", &items, &count), nullptr);
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorWrongPassword);
    EXPECT_FALSE(Extract(ScratchFolder(root, L"wrong"), L"wrong"));
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorWrongPassword);

    const std::wstring target = ScratchFolder(root, L"right");
    ASSERT_TRUE(Extract(target, L"s\u00e9cret")) << lib.GetLastArchiveError();
    EXPECT_EQ(ReadTree(target), kSample);
}

BOOL ZOV_API HandOutPassword(wchar_t* buffer)
{
    wcscpy(buffer, L"pw");
    return TRUE;
}

TEST_F(ZovLib, PasswordCallbackIsAskedWhenNoneIsPassed)
{
    ASSERT_TRUE(Create(L"-mhe=off", L"pw"));  // names readable, data encrypted
    Record all({});
    const std::wstring target = ScratchFolder(root, L"out");
    ASSERT_TRUE(lib.ExtractArchive(archive.c_str(), 1, target.c_str(), all.get(), kPathModeFull, L"",
                                   HandOutPassword, nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadTree(target), kSample);
}

TEST_F(ZovLib, ListingGivesNamesSizesAndFolders)
{
    ASSERT_TRUE(Create(L"-m0=LZMA2"));
    TArchiveListItem* items = nullptr;
    int32_t count = 0;
    HANDLE listing = lib.OpenListArchive(archive.c_str(), 0, nullptr, 0, 0, 0, L"", &items, &count);
    ASSERT_NE(listing, nullptr) << lib.GetLastArchiveError();
    Tree listed;
    for (int32_t i = 0; i < count; ++i)
        listed[items[i].Name] = (items[i].Attributes & FILE_ATTRIBUTE_DIRECTORY)
                                    ? kFolderMarker
                                    : std::to_string(items[i].Size);
    EXPECT_EQ(listed.size(), kSample.size());
    EXPECT_EQ(listed[L"sub dir\\data.bin"], "3004");
    EXPECT_EQ(listed[L"empty"], kFolderMarker);
    EXPECT_TRUE(lib.CloseListArchive(listing));
    EXPECT_FALSE(lib.CloseListArchive(listing));  // no longer live
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorInvalidArgument);
}

struct ProgressSeen {
    std::vector<std::wstring> names;
    bool withinTotal = true;
} progressSeen;
BOOL ZOV_API RecordProgress(const wchar_t* name, int64_t done, int64_t total)
{
    if (progressSeen.names.empty() || progressSeen.names.back() != name)
        progressSeen.names.emplace_back(name);
    progressSeen.withinTotal = progressSeen.withinTotal && done >= 0 && done <= total;
    return TRUE;
}

TEST_F(ZovLib, ProgressNamesEachMemberWithinTheTotal)
{
    ASSERT_TRUE(Create(L"-m0=LZMA2"));
    progressSeen = {};
    ASSERT_TRUE(Extract(ScratchFolder(root, L"out"), L"", RecordProgress));
    EXPECT_TRUE(progressSeen.withinTotal);
    for (const wchar_t* member : {L"readme.txt", L"sub dir\\data.bin", L"sub dir\\zero.bin"})
        EXPECT_NE(std::find(progressSeen.names.begin(), progressSeen.names.end(), member), progressSeen.names.end())
            << "no report for a member";
}

int stopAfter = 0;
BOOL ZOV_API StopAfterSome(const wchar_t*, int64_t, int64_t) { return --stopAfter > 0; }

TEST_F(ZovLib, ProgressAnsweringStopCancels)
{
    ASSERT_TRUE(Create(L"-m0=Copy"));
    stopAfter = 2;
    const std::wstring target = ScratchFolder(root, L"out");
    EXPECT_FALSE(Extract(target, L"", StopAfterSome));
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorCancelled);
    for (const auto& [path, content] : ReadTree(target)) {
        if (content != kFolderMarker) {
            EXPECT_EQ(content, kSample.at(path)) << "a damaged file stayed";
        }
    }
}

int32_t lastOverwriteAnswer = kOverwriteSkip;
int32_t ZOV_API AnswerOverwrite(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t)
{
    return lastOverwriteAnswer;
}

TEST_F(ZovLib, OverwriteAnswersDecideAboutExistingFiles)
{
    ASSERT_TRUE(Create(L"-m0=LZMA2"));
    const std::wstring target = ScratchFolder(root, L"out");
    WriteFileBytes(target + L"\\readme.txt", "mine");
    lastOverwriteAnswer = kOverwriteSkipAll;
    ASSERT_TRUE(Extract(target, L"", nullptr, AnswerOverwrite));
    EXPECT_EQ(ReadFileBytes(target + L"\\readme.txt"), "mine");
    lastOverwriteAnswer = kOverwriteAll;
    ASSERT_TRUE(Extract(target, L"", nullptr, AnswerOverwrite));
    EXPECT_EQ(ReadTree(target), kSample);
}

TEST_F(ZovLib, WorksWithDataAppendedToItsFile)
{
    ASSERT_TRUE(Create(L"-m0=LZMA2"));
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring original(self);
    original = original.substr(0, original.find_last_of(L'\\') + 1) + L"zov.lib";
    const std::wstring copy = root + L"\\zovtail.lib";
    WriteFileBytes(copy, ReadFileBytes(original) + std::string(5000, '\x7f') + "language file");
    HMODULE module = LoadLibraryW(copy.c_str());
    ASSERT_NE(module, nullptr);
    auto extract = reinterpret_cast<decltype(&::ExtractArchive)>(
        reinterpret_cast<void*>(GetProcAddress(module, "ExtractArchive")));
    ASSERT_NE(extract, nullptr);
    Record all({});
    const std::wstring target = ScratchFolder(root, L"out");
    EXPECT_TRUE(extract(archive.c_str(), 1, target.c_str(), all.get(), kPathModeFull, L"", nullptr, nullptr,
                        nullptr, nullptr));
    EXPECT_EQ(ReadTree(target), kSample);
    FreeLibrary(module);
}

TEST_F(ZovLib, BadRequestsGiveCodes)
{
    Record include({source + L"\\*"});
    Record none({});
    struct Case {
        const wchar_t* switches;
        int32_t mode;
        int32_t update;
        uint32_t code;
    } cases[] = {
        {L"-zz", kArchiveMode7z, kUpdateAdd, kArchiveErrorBadSwitches},
        {L"-so", kArchiveMode7z, kUpdateAdd, kArchiveErrorBadSwitches},
        {L"-m0=NoSuchMethod", kArchiveMode7z, kUpdateAdd, kArchiveErrorBadSwitches},
        {L"", 7, kUpdateAdd, kArchiveErrorInvalidArgument},
        {L"", kArchiveMode7z, 9, kArchiveErrorInvalidArgument},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(lib.CreateArchive(archive.c_str(), c.mode, include.get(), none.get(), c.update, c.switches,
                                       L"", nullptr, nullptr, 0))
            << c.switches;
        EXPECT_EQ(lib.GetLastArchiveError(), c.code) << c.switches;
    }
    EXPECT_FALSE(Extract(root + L"\\out"));
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorArchiveNotFound);
    Record member({L"readme.txt"});
    EXPECT_FALSE(lib.DeleteFromArchive(archive.c_str(), 1, member.get(), 0, 0, 0, L"", nullptr, nullptr, nullptr));
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorArchiveNotFound);
    EXPECT_EQ(GetFileAttributesW(archive.c_str()), INVALID_FILE_ATTRIBUTES) << "no archive is made";
    WriteFileBytes(archive, "not an archive at all");
    EXPECT_FALSE(Extract(root + L"\\out"));
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorCannotOpen);
    TSZW_TARGETFILES broken{nullptr, 3};
    EXPECT_FALSE(lib.CreateArchive(archive.c_str(), kArchiveMode7z, &broken, none.get(), kUpdateAdd, L"", L"",
                                   nullptr, nullptr, 0));
    EXPECT_EQ(lib.GetLastArchiveError(), kArchiveErrorInvalidArgument);
}

}  // namespace
