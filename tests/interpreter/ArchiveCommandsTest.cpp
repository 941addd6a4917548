// The archive commands over the real archive library, from compiled
// scripts, on archives that the Linux 7-Zip made for the workers' tests and
// on archives the commands make themselves.
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "tests/TestTrees.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/ArchiveLibrary.h"
#include "workers/ArchiveThreads.h"

#include <gtest/gtest.h>

#include <string>

namespace kf::test {
namespace {

using kf::trees::ReadTree;
using kf::trees::Tree;
using kf::trees::WriteTree;

const std::wstring kArchives = std::wstring(KF_WORKERS_FIXTURES) + L"\\archives";

TEST(ArchiveCommands, ScriptPacksListsTestsTrimsAndExtracts) {
    TempDir work;
    WriteTree(work.Path(), {{L"in\\a file.txt", "A"},
                            {L"in\\b file.txt", "B"},
                            {L"in\\sub\\c.txt", "C"},
                            {L"in\\sub\\skip.tmp", "T"},
                            {L"keep\\a file.txt", "stale"},
                            {L"replace\\a file.txt", "stale"}});
    TScriptRunner runner;
    CommandLineOverridesEx = {L"WORK", work.Path(), L"ARCHIVES", kArchives, L"PASSWORD",
                              Utf8ToWide(ReadBytes(kArchives + L"\\password.txt"))};
    runner.Run(L"archive-commands");
    CommandLineOverridesEx.clear();

    EXPECT_EQ(TScriptRunner::Var(L"COMPRESSED"), L"SUCCESS");
    EXPECT_EQ(TScriptRunner::Var(L"LISTED"), L"sub|\"a file.txt\"|\"b file.txt\"|sub\\c.txt");
    // The headers are encrypted: without the password not even the names show.
    EXPECT_EQ(TScriptRunner::Var(L"LISTEDWITHOUTPASSWORD"), L"#ERROR\\#1004");
    EXPECT_EQ(TScriptRunner::Var(L"TESTED"), L"SUCCESS");
    EXPECT_EQ(TScriptRunner::Var(L"TESTEDWRONG"), L"#1004");
    EXPECT_EQ(TScriptRunner::Var(L"DELETED"), L"SUCCESS");
    // A member that is not there fails the whole deletion: the one that is stays.
    EXPECT_EQ(TScriptRunner::Var(L"DELETEDNOTTHERE"), L"#1013");
    EXPECT_EQ(TScriptRunner::Var(L"LISTEDAFTERDELETE"), L"sub|\"a file.txt\"");
    // Deleting from an archive that is not there fails and makes none.
    EXPECT_EQ(TScriptRunner::Var(L"DELETEDMISSING"), L"#1002");
    EXPECT_FALSE(FileExists(work / L"missing.7z"));

    // Without OverwriteAll an existing file stays; with it, it is replaced.
    EXPECT_EQ(TScriptRunner::Var(L"KEPT"), L"SUCCESS");
    EXPECT_EQ(ReadBytes(work / L"keep\\a file.txt"), "stale");
    EXPECT_EQ(TScriptRunner::Var(L"REPLACED"), L"SUCCESS");
    EXPECT_EQ(ReadTree(work / L"replace"), (Tree{{L"a file.txt", "A"}, {L"sub", kf::trees::kFolderMarker}}));

    EXPECT_EQ(TScriptRunner::Var(L"AES"), L"SUCCESS");
    EXPECT_EQ(ReadTree(work / L"aes"), ReadTree(kArchives + L"\\tree"));

    EXPECT_EQ(TScriptRunner::Var(L"DAMAGED"), L"#1005");
    EXPECT_EQ(ReadTree(work / L"damaged"), Tree{});
    EXPECT_EQ(TScriptRunner::Var(L"HOSTILE"), L"#1007");
    EXPECT_EQ(ReadTree(work / L"hostile"), Tree{});
}

TEST(ArchiveCommands, ListingQuotesNamesAndReportsFailures) {
    TempDir work;
    WriteTree(work.Path(), {{L"a.txt", "a"}, {L"my file.txt", "m"}, {L"junk.7z", "no"}});
    TScriptRunner runner;
    runner.RunLines({
        {L"Compress 7Zip Archive", {work / L"two.7z", L"", work / L"a.txt|\"" + work / L"my file.txt\"", L"", L"0",
                                    L"-mx=1", L"", L"", L"", L"MADE"}},
        {L"List 7Zip Archive", {work / L"two.7z", L"", L"TWO"}},
        {L"List 7Zip Archive", {work / L"junk.7z", L"", L"JUNK"}},
        {L"List 7Zip Archive", {work / L"missing.7z", L"", L"MISSING"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"MADE"), L"SUCCESS");
    EXPECT_EQ(TScriptRunner::Var(L"TWO"), L"a.txt|\"my file.txt\"");
    EXPECT_EQ(TScriptRunner::Var(L"JUNK"), L"#ERROR\\#1003");
    EXPECT_EQ(TScriptRunner::Var(L"MISSING"), L"#ERROR\\#1002");
}

// Unquoted, a path with spaces is cut at them: neither half exists, and
// files that cannot be read are left out.
TEST(ArchiveCommands, UnquotedPathsWithSpacesAreCut) {
    TempDir work;
    WriteTree(work.Path(), {{L"my file.txt", "m"}});
    TScriptRunner runner;
    runner.RunLines({{L"Compress 7Zip Archive",
                      {work / L"cut.7z", L"", work / L"my file.txt", L"", L"0", L"-mx=1", L"", L"", L"", L"RESULT"}},
                     {L"List 7Zip Archive", {work / L"cut.7z", L"", L"LISTED"}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    EXPECT_EQ(TScriptRunner::Var(L"LISTED"), L"");
}

// A cancel stops the request through its progress answer: one box, the run
// goes on, and the result is the stopped request's error.
TEST(ArchiveCommands, CancelledExtractionReportsTheStoppedRequest) {
    TempDir work;
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
        {L"Set Variable", {L"VRYN_thCancelled", L"TRUE"}},
        {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
        {L"Extract 7Zip Archive", {kArchives + L"\\lzma2.7z", work / L"out", L"RESULT", L"", L"TRUE", L"TRUE"}},
        {L"Set Variable", {L"AFTER", L"yes"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"#1011");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    ASSERT_EQ(runner.Host.Boxes.size(), 1u);
    EXPECT_EQ(runner.Host.Boxes[0].Text, L"Setup cancelled");
}

// What the compression passes to the library, recorded by a fake.
int32_t recordedMode = -1;
int32_t recordedUpdate = -1;

BOOL ZOV_API RecordCreate(const wchar_t*, int32_t mode, const TSZW_TARGETFILES*, const TSZW_TARGETFILES*,
                          int32_t update, const wchar_t*, const wchar_t*, ArchiveProgressCallback,
                          ArchiveQueryCallback, int32_t) {
    recordedMode = mode;
    recordedUpdate = update;
    return TRUE;
}

// The mode index and the update flags; an index outside the table and no
// true flag keep the values of the compression before.
TEST(ArchiveCommands, CompressionModeAndUpdateCarryOver) {
    ArchiveLibrary fake{};
    fake.CreateArchive = RecordCreate;
    UseArchiveLibrary(&fake);
    struct Case {
        const wchar_t* index;
        const wchar_t *freshen, *add, *newer;
        int32_t mode, update;
    };
    const Case cases[] = {
        {L"1", L"FALSE", L"FALSE", L"TRUE", 5, 1},  {L"7", L"FALSE", L"FALSE", L"FALSE", 5, 1},
        {L"-1", L"TRUE", L"FALSE", L"FALSE", 5, 2}, {L"4", L"TRUE", L"FALSE", L"TRUE", 0x82, 1},
        {L"5", L"TRUE", L"TRUE", L"FALSE", 0x84, 0}, {L"6", L"", L"", L"", 1, 0},
    };
    for (const Case& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Compress 7Zip Archive",
                          {L"C:\\x.7z", L"", L"a", L"", c.index, L"", c.freshen, c.add, c.newer, L"RESULT"}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << c.index;
        EXPECT_EQ(recordedMode, c.mode) << c.index;
        EXPECT_EQ(recordedUpdate, c.update) << c.index;
    }
    UseArchiveLibrary(nullptr);
}

// The command reference's example line (docs/commands.md shows it) makes
// its archive with the real library, which makes 7z archives alone.
TEST(ArchiveCommands, TheReferencesExampleMakesItsArchive) {
    const std::wstring reference = Utf8ToWide(ReadBytes(KF_COMMAND_REFERENCE));
    const std::wstring key = L"example = Compress 7Zip Archive: ";
    const size_t from = reference.find(key);
    ASSERT_NE(from, std::wstring::npos);
    std::wstring example = reference.substr(from + key.size(), reference.find(L'\n', from) - from - key.size());
    TempDir work;
    WriteTree(work.Path(), {{L"target\\logs\\setup.log", "logged"}});
    example = ReplaceAll(ReplaceAll(example, L"$TEMPDIR$", work.Path() + L"\\"), L"$TARGETDIR$", work / L"target");
    std::vector<std::wstring> params;
    for (size_t start = 0, end; start <= example.size(); start = end + 1) {
        end = std::min(example.find(L'|', start), example.size());
        params.push_back(Trim(example.substr(start, end - start)));
    }
    TScriptRunner runner;
    runner.RunLines({{L"Compress 7Zip Archive", params}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << WideToUtf8(example);
    runner.RunLines({{L"List 7Zip Archive", {work / L"logs.7z", L"", L"LISTED"}}});
    EXPECT_EQ(TScriptRunner::Var(L"LISTED"), L"setup.log");
}

TEST(ArchiveCommands, PercentagesStayWithinOneToHundred) {
    struct Case {
        int64_t done, total;
        int32_t percent;
    };
    const Case cases[] = {{0, 10, 1}, {5, 10, 51}, {10, 10, 100}, {12, 10, 100}, {0, 0, 100}, {3, -1, 100}};
    for (const Case& c : cases) EXPECT_EQ(ArchivePercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

}  // namespace
}  // namespace kf::test
