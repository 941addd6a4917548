// The archive requests against a fake library: the out-of-memory ladder of
// creation, the retry and the out-of-process road of extraction, and the
// request file that road writes.
#include "engine/core/EngineValues.h"
#include "engine/core/Text.h"
#include "tests/TestTrees.h"
#include "tests/engine/SecurityText.h"
#include "workers/ArchiveLibrary.h"
#include "workers/ArchivePresets.h"
#include "workers/ArchiveRequests.h"
#include "workers/OutOfProcessExtractRequest.h"
#include "workers/SevenZipWrap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>
#include <utility>

using namespace kf;
using namespace kf::trees;

namespace {

struct FakeState {
    std::deque<uint32_t> codes;  // one per call: 0 succeeds, else the failure's code
    uint32_t last = 0;
    std::vector<std::wstring> switches;
    std::vector<ArchiveList> entries;
    std::vector<std::wstring> passwordsHandedOut;
    int extractCalls = 0;
    bool listFails = false;
    bool listingRunsOutOfMemory = false;
    int openListings = 0;

    BOOL Next()
    {
        last = codes.empty() ? 0 : codes.front();
        if (!codes.empty())
            codes.pop_front();
        return last == 0;
    }
};
FakeState fake;

// Set, the next allocation of the program fails: memory running out just
// then.
std::atomic<bool> failNextAllocation = false;

}  // namespace

void* operator new(size_t size)
{
    if (failNextAllocation.exchange(false))
        throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
// Out of line: inlined where a test object is deleted, the compiler would see
// a block from operator new reach free() and warn of a mismatch this
// replacement pair does not have.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

ArchiveList EntriesOf(const TSZW_TARGETFILES* record)
{
    ArchiveList list;
    for (int32_t i = 0; i < record->Count; ++i)
        list.emplace_back(record->Items[i]);
    return list;
}

BOOL ZOV_API FakeCreate(const wchar_t*, int32_t, const TSZW_TARGETFILES* include, const TSZW_TARGETFILES*, int32_t,
                        const wchar_t* switches, const wchar_t*, ArchiveProgressCallback, ArchiveQueryCallback, int32_t)
{
    fake.switches.emplace_back(switches);
    fake.entries.push_back(EntriesOf(include));
    return fake.Next();
}

BOOL ZOV_API FakeExtract(const wchar_t*, int32_t, const wchar_t*, const TSZW_TARGETFILES* members, int32_t,
                         const wchar_t*, ArchivePasswordCallback password, ArchiveProgressCallback,
                         ArchiveQueryCallback, ArchiveOverwriteCallback)
{
    ++fake.extractCalls;
    fake.entries.push_back(EntriesOf(members));
    wchar_t buffer[kArchivePasswordChars] = L"";
    fake.passwordsHandedOut.emplace_back(password(buffer) ? buffer : L"<none>");
    return fake.Next();
}

TArchiveListItem listedItems[2] = {{L"a.txt", 1, 1, {}, {}, 0}, {L"dir\\b.txt", 2, 2, {}, {}, 0}};

HANDLE ZOV_API FakeOpenList(const wchar_t*, int32_t, ArchivePasswordCallback, int32_t, int32_t, int32_t,
                            const wchar_t*, TArchiveListItem** items, int32_t* count)
{
    if (fake.listFails) {
        fake.last = kArchiveErrorCannotOpen;
        return nullptr;
    }
    *items = listedItems;
    *count = 2;
    ++fake.openListings;
    failNextAllocation = fake.listingRunsOutOfMemory;
    return reinterpret_cast<HANDLE>(1);
}

BOOL ZOV_API FakeCloseList(HANDLE)
{
    --fake.openListings;
    return TRUE;
}
uint32_t ZOV_API FakeLastError() { return fake.last; }

const ArchiveLibrary kFake = {FakeCreate, FakeExtract, nullptr, nullptr, FakeOpenList, FakeCloseList,
                              FakeLastError, nullptr};

class ArchiveRequestsFake : public ::testing::Test {
protected:
    std::vector<std::wstring> requestPaths;
    std::function<long(const std::wstring&)> helper;

    std::wstring previousSupport;

    void SetUp() override
    {
        previousSupport = std::exchange(Engine().SupportDir, ScratchFolder(KF_BUILT_FIXTURES, L"support") + L"\\");
        fake = FakeState{};
        UseArchiveLibrary(&kFake);
        UseOutOfProcessRunner([this](const std::wstring& path) {
            requestPaths.push_back(path);
            return helper(path);
        });
    }
    void TearDown() override
    {
        Engine().SupportDir = previousSupport;
        UseArchiveLibrary(nullptr);
        UseOutOfProcessRunner(nullptr);
        for (const std::wstring& path : requestPaths) {
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "request file left behind";
            EXPECT_EQ(GetFileAttributesW(ExtractRequestItemsPath(path).c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
};

TEST_F(ArchiveRequestsFake, CreationStepsDownThePresetsOnOutOfMemory)
{
    const auto preset = [](const wchar_t* name) { return ArchiveCompressionSwitches(name, true); };
    struct Case {
        const wchar_t* preset;
        std::deque<uint32_t> codes;
        std::vector<std::wstring> tried;
        bool result;
        std::wstring error;
    } cases[] = {
        {L"4", {1018, 1018, 1018, 1018}, {preset(L"4"), preset(L"3"), preset(L"2"), preset(L"1")}, false, L"#1018"},
        {L"4", {1018, 0}, {preset(L"4"), preset(L"3")}, true, L""},
        {L"3", {1018, 1018, 1018, 0}, {preset(L"3"), preset(L"2"), preset(L"1"), preset(L"1")}, true, L""},
        {L"2", {1018, 1018, 1018, 1018}, {preset(L"2"), preset(L"1"), preset(L"0"), preset(L"1")}, false, L"#1018"},
        {L"4", {1018, 1005}, {preset(L"4"), preset(L"3")}, false, L"#1005"},
        {L"1", {1018}, {preset(L"1")}, false, L"#1018"},  // preset 1 is not on the ladder
    };
    for (const Case& c : cases) {
        fake = FakeState{};
        fake.codes = c.codes;
        std::wstring error = L"stale";
        ArchiveList include = {L"C:\\src\\*.*"};
        EXPECT_EQ(CreateArchiveFiles(L"x.7z", L"", preset(c.preset), 0, 0, error, &include, nullptr), c.result);
        EXPECT_EQ(fake.switches, c.tried) << c.preset;
        EXPECT_EQ(error, c.error) << c.preset;
    }
    fake = FakeState{};
    std::wstring error;
    fake.codes = {1018};
    EXPECT_FALSE(CreateArchiveFiles(L"x.7z", L"", L"-m0=LZMA2", 0, 0, error, nullptr, nullptr));
    EXPECT_EQ(fake.switches.size(), 1u) << "a text that is no preset gets no retry";
}

TEST_F(ArchiveRequestsFake, CreationPassesEntriesOnceWithPlainMasks)
{
    ArchiveList include = {L"C:\\src\\*.*", L"C:\\Src\\A.txt", L"c:\\src\\a.TXT", L"C:\\sub\\*.*.bak"};
    std::wstring error;
    ASSERT_TRUE(CreateArchiveFiles(L"x.7z", L"", L"-mx", 0, 0, error, &include, nullptr));
    EXPECT_EQ(fake.entries.front(), (ArchiveList{L"C:\\src\\*", L"c:\\src\\a.TXT", L"C:\\sub\\*.bak"}));
}

TEST_F(ArchiveRequestsFake, ExtractionWithoutMembersListsFirst)
{
    std::wstring error;
    ASSERT_TRUE(ExtractArchiveFiles(L"x.7z", L"pw", L"C:\\out", true, false, error));
    EXPECT_EQ(fake.entries.front(), (ArchiveList{L"a.txt", L"dir\\b.txt"}));

    fake = FakeState{};
    fake.listFails = true;
    EXPECT_FALSE(ExtractArchiveFiles(L"x.7z", L"pw", L"C:\\out", true, false, error));
    EXPECT_EQ(error, L"#1003");
    EXPECT_EQ(fake.extractCalls, 0);
}

TEST_F(ArchiveRequestsFake, ExtractionRetriesOnceAfterOutOfMemory)
{
    const ArchiveList members = {L"a.txt"};
    std::wstring error;
    fake.codes = {1018, 0};
    ASSERT_TRUE(ExtractArchiveFiles(L"x.7z", L"pw", L"C:\\out", true, false, error, &members));
    EXPECT_EQ(error, L"");
    EXPECT_EQ(fake.extractCalls, 2);
    EXPECT_EQ(fake.passwordsHandedOut, (std::vector<std::wstring>{L"pw", L"pw"}));

    fake = FakeState{};
    fake.codes = {1018, 1005};
    EXPECT_FALSE(ExtractArchiveFiles(L"x.7z", L"pw", L"C:\\out", true, false, error, &members));
    EXPECT_EQ(error, L"#1005");
    EXPECT_TRUE(requestPaths.empty());
}

std::string RawBytes(const std::wstring& path) { return ReadFileBytes(path); }

TEST_F(ArchiveRequestsFake, SecondOutOfMemoryMovesExtractionToTheHelper)
{
    const std::wstring password = L"p\u00e4ss w0rd";
    const ArchiveList members = {L"a.txt", L"\u65e5\u672c\\\u00fc.txt"};
    ExtractRequestFile seen;
    std::string raw;
    std::wstring lists;
    helper = [&](const std::wstring& path) {
        raw = RawBytes(path);
        using kf::test::EntriesBeyond;
        const std::wstring secret = kf::test::SecretFileListText();
        lists = EntriesBeyond(path, secret) + EntriesBeyond(ExtractRequestItemsPath(path), secret);
        EXPECT_TRUE(ReadExtractRequest(path, seen));
        WriteExtractResult(path, L"");
        return 0L;
    };
    fake.codes = {1018, 1018};
    std::wstring error;
    ASSERT_TRUE(ExtractArchiveFiles(L"C:\\a.7z", password, L"C:\\out", false, true, error, &members));
    ASSERT_EQ(requestPaths.size(), 1u);
    // The helper extracts what the request names with the setup's rights:
    // it lies in the run's private folder, and neither file may be read or
    // changed by the user's programs that are not elevated.
    EXPECT_EQ(requestPaths[0].rfind(Engine().SupportDir, 0), 0u) << requestPaths[0];
    EXPECT_EQ(lists, L"");
    EXPECT_EQ(seen.Archive, L"C:\\a.7z");
    EXPECT_EQ(seen.Password, password);
    EXPECT_EQ(seen.TargetFolder, L"C:\\out\\");
    EXPECT_FALSE(seen.ExtractOption);
    EXPECT_TRUE(seen.OverwriteAll);
    EXPECT_EQ(seen.Members, members);
    EXPECT_EQ(raw.find(WideToUtf8(password)), std::string::npos) << "password in the clear";
    EXPECT_EQ(raw.find(std::string("p\0\xe4\0s\0s", 7)), std::string::npos);
}

TEST_F(ArchiveRequestsFake, HelperOutcomesBecomeErrorTexts)
{
    const ArchiveList members = {L"a.txt"};
    struct Case {
        long exitCode;
        const wchar_t* answer;
        bool result;
        const wchar_t* error;
    } cases[] = {
        {2, L"", false, L"#1016"},   // archive missing in the helper
        {-1, L"", false, L"#1016"},  // helper did not start
        {0, L"#1018", false, L"#1018"},
        {0, L"", true, L""},
    };
    for (const Case& c : cases) {
        fake = FakeState{};
        fake.codes = {1018, 1018};
        helper = [&](const std::wstring& path) {
            WriteExtractResult(path, c.answer);
            return c.exitCode;
        };
        std::wstring error;
        EXPECT_EQ(ExtractArchiveFiles(L"a.7z", L"", L"C:\\out", true, false, error, &members), c.result);
        EXPECT_EQ(error, c.error) << c.exitCode;
    }
}

TEST(OutOfProcessExtractRequest, ByteOrderMarkIsSkippedOnBothSides)
{
    const std::wstring folder = ScratchFolder(KF_BUILT_FIXTURES, L"request");
    const std::wstring path = folder + L"\\{REQUEST}";
    WriteFileBytes(path, "\xEF\xBB\xBF" "C:\\a.7z\r\n\r\nC:\\t\\\r\nTRUE\r\nFALSE\r\n");
    WriteFileBytes(ExtractRequestItemsPath(path), "\xEF\xBB\xBF" "x.txt\r\n");
    ExtractRequestFile request;
    ASSERT_TRUE(ReadExtractRequest(path, request));
    EXPECT_EQ(request.Archive, L"C:\\a.7z");
    EXPECT_EQ(request.Password, L"");
    EXPECT_TRUE(request.ExtractOption);
    EXPECT_EQ(request.Members, (ArchiveList{L"x.txt"}));
    WriteFileBytes(path, "\xEF\xBB\xBF#1018\r\n");
    EXPECT_EQ(ReadExtractResult(path), L"#1018");
    DeleteExtractRequest(path);
    EXPECT_FALSE(ReadExtractRequest(path, request));
}

// Member names and an error text holding line ends (a name in an archive
// may hold any character; a system message ends with CR LF) cross to the
// helper and back whole.
TEST(OutOfProcessExtractRequest, TextsWithLineEndsReadBackWhole)
{
    const std::wstring folder = ScratchFolder(KF_BUILT_FIXTURES, L"request-lines");
    const std::wstring path = folder + L"\\{REQUEST}";
    DeleteExtractRequest(path);
    const ArchiveList members = {L"a\r\nb.txt", L"c\nd.txt", L"e\rf.txt"};
    WriteExtractRequest(path, {L"C:\\a.7z", L"", L"C:\\t\\", true, false, members});
    ExtractRequestFile request;
    ASSERT_TRUE(ReadExtractRequest(path, request));
    EXPECT_EQ(request.Members, members);
    EXPECT_TRUE(request.ExtractOption);
    WriteExtractResult(path, L"The file cannot be written.\r\nThe disk is full.\r\n");
    EXPECT_EQ(ReadExtractResult(path), L"The file cannot be written.\r\nThe disk is full.\r\n");
    DeleteExtractRequest(path);
}

TEST(SevenZipWrap, DefaultCallbacksHandOutTheirAnswers)
{
    wchar_t buffer[kArchivePasswordChars];
    SetPendingArchivePassword(L"pw");
    ASSERT_TRUE(DefaultArchivePassword(buffer));
    EXPECT_STREQ(buffer, L"pw");
    EXPECT_FALSE(DefaultArchivePassword(buffer)) << "handed out once";
    SetPendingArchivePassword(std::wstring(kArchivePasswordChars, L'x'));
    EXPECT_FALSE(DefaultArchivePassword(buffer)) << "too long for the buffer";
    SetOverwriteAllAnswer(true);
    EXPECT_EQ(DefaultArchiveOverwrite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), kOverwriteAll);
    SetOverwriteAllAnswer(false);
    EXPECT_EQ(DefaultArchiveOverwrite(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), kOverwriteSkip);
}

// A listing is closed however the copy of its names ends.
TEST_F(ArchiveRequestsFake, AListingIsClosedWhenCopyingItsNamesFails)
{
    std::wstring error;
    ArchiveList names;
    EXPECT_TRUE(ListArchiveContents(L"C:\a.7z", L"", error, names)) << error;
    EXPECT_EQ(names, (ArchiveList{L"a.txt", L"dir\\b.txt"}));
    fake.listingRunsOutOfMemory = true;
    EXPECT_FALSE(ListArchiveContents(L"C:\a.7z", L"", error, names));
    EXPECT_EQ(error, L"Out of memory");
    EXPECT_EQ(fake.openListings, 0);
}

}  // namespace
