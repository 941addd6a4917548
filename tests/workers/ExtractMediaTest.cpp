// The web media block unpacking worker over the real archive library, on
// block archives the requests make from small trees.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/FileDigest.h"
#include "engine/platform/SystemError.h"
#include "tests/TestTrees.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"
#include "workers/ArchiveRequests.h"
#include "workers/ExtractMediaThread.h"
#include "workers/Watchdog.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kf {
namespace {

using trees::kFolderMarker;
using trees::ReadTree;
using trees::Tree;
using trees::WriteTree;
using test::TempDir;

class ExtractMedia : public ::testing::Test {
protected:
    void SetUp() override { GlobalVariables().SetItem(L"VRYN_thCancelled", L"FALSE"); }
    void TearDown() override {
        Engine().Script.PayloadFiles.Clear();
        SetScriptVariable(L"COPYWEBLOCK", L"", L"test");
    }

    // Makes Name.7z in the work folder from Tree, stored under the top folder Top.
    std::wstring MakeBlock(const std::wstring& name, const std::wstring& top, const Tree& tree) {
        CreateDirectoryW((work / L"src").c_str(), nullptr);
        WriteTree(work / L"src\\" + top, tree);
        const std::wstring archive = work / (name + L".7z");
        ArchiveList include = {work / L"src\\*"};
        std::wstring error;
        EXPECT_TRUE(CreateArchiveFiles(archive, L"", L"-mx=1", 0, 0, error, &include, nullptr)) << error;
        return archive;
    }

    void Assign(std::initializer_list<std::wstring> triples) {
        for (const std::wstring& item : triples) Engine().Script.PayloadFiles.Add(item);
    }

    // Runs the worker on Archive, authenticated by its digest as it is now
    // unless Expected says otherwise.
    TExtractMediaOutcome Run(const std::wstring& archive, bool keep = false,
                             std::optional<TMediaExpectation> expected = {}) {
        ExtractMediaInputs = {nullptr, archive, work / L"target\\", L"", L"Unpacking", keep,
                              expected.value_or(TMediaExpectation{FileSha256(archive), L""})};
        ExtractMediaOutcome = {};
        TWatchdog watchdog(ExtractMediaWorker, TWatchdogKind::Rearming);
        const auto media = std::make_shared<TExtractMedia>();
        ExtractMediaWorker.Start(media);
        WaitForWorker(ExtractMediaWorker, watchdog);
        staging = media->StagingFolder();
        return ExtractMediaOutcome;
    }

    // The last run's own staging folder is left: the common folder it lies
    // in is shared with every other setup and test running at the time.
    bool StagingLeft() const { return !staging.empty() && test::FileExists(staging); }

    std::wstring staging;

    TempDir work;
};

// A member assigned to two subfolders reaches both, as two files; what no
// triple names goes under the target's block folder; the staging folder
// goes away.
TEST_F(ExtractMedia, PlacesAssignedFilesAndMovesTheRest) {
    const std::wstring archive =
        MakeBlock(L"block1", L"block1", {{L"sub\\x.txt", "X"}, {L"y.txt", "Y"}, {L"rest\\z.txt", "Z"}});
    Assign({L"block1", L"sub\\x.txt", L"bin", L"BLOCK1", L"sub\\x.txt", L"bin2", L"other", L"y.txt", L"no"});
    const TExtractMediaOutcome outcome = Run(archive);
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_FALSE(outcome.ArchiveUnreadable);
    const Tree expected = {{L"bin", kFolderMarker},          {L"bin\\x.txt", "X"},
                           {L"bin2", kFolderMarker},         {L"bin2\\x.txt", "X"},
                           {L"block1", kFolderMarker},       {L"block1\\y.txt", "Y"},
                           {L"block1\\rest", kFolderMarker}, {L"block1\\rest\\z.txt", "Z"}};
    EXPECT_EQ(ReadTree(work / L"target"), expected);
    for (const wchar_t* place : {L"target\\bin\\x.txt", L"target\\bin2\\x.txt"})
        EXPECT_EQ(test::LinkCount(work / place), 1u) << "two files, not two names of one";
    EXPECT_FALSE(test::FileExists(archive));
    EXPECT_NE(staging, L"");
    EXPECT_FALSE(StagingLeft());
}

// A block named "data" keeps its files in "data\" inside its top folder; a
// kept archive stays, and "COPYWEBLOCK" receives a copy of it.
TEST_F(ExtractMedia, DataBlockKeptAndCopied) {
    const std::wstring archive = MakeBlock(L"DATA", L"DATA", {{L"data\\a.txt", "A"}});
    Assign({L"data", L"a.txt", L"app"});
    SetScriptVariable(L"COPYWEBLOCK", work / L"copies", L"test");
    EXPECT_TRUE(Run(archive, true).Succeeded);
    EXPECT_EQ(test::ReadBytes(work / L"target\\app\\a.txt"), "A");
    EXPECT_TRUE(test::FileExists(archive));
    EXPECT_EQ(test::ReadBytes(work / L"copies\\DATA.7z"), test::ReadBytes(archive));
}

// The archive stays for another attempt.
TEST_F(ExtractMedia, UnreadableBlockFailsAndPlacesNothing) {
    const std::wstring archive = work / L"junk.7z";
    test::WriteBytes(archive, "not an archive");
    Assign({L"junk", L"a.txt", L"app"});
    const TExtractMediaOutcome outcome = Run(archive);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_TRUE(outcome.ArchiveUnreadable);
    EXPECT_EQ(ReadTree(work / L"target"), Tree{});
    EXPECT_TRUE(test::FileExists(archive));
}

// A block whose archive names a member to lie outside the block's folder
// places nothing, and the outcome names the member, where the failure
// named neither it nor any reason.
TEST_F(ExtractMedia, AMemberThatWouldLieOutsideTheBlockIsNamed) {
    const std::wstring archive = work / L"escape.7z";
    ASSERT_TRUE(CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\archives\\hostile-parent.7z").c_str(),
                          archive.c_str(), FALSE));
    const TExtractMediaOutcome outcome = Run(archive);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_FALSE(outcome.ArchiveUnreadable);
    EXPECT_EQ(outcome.Failure, L"its member \"..\\evil.txt\" would lie outside its folder");
    EXPECT_EQ(ReadTree(work / L"target"), Tree{});
}

// What is extracted is a private copy that passed the check, never the
// archive where it lies, which others may change between the two: an
// archive that does not authenticate places nothing, stays, and says why.
TEST_F(ExtractMedia, OnlyACheckedPrivateCopyIsExtracted) {
    const std::wstring archive = MakeBlock(L"block3", L"block3", {{L"a.txt", "A"}});
    Assign({L"block3", L"a.txt", L"app"});
    const struct {
        TMediaExpectation Expected;
        const wchar_t* Refused;
    } cases[] = {
        {{std::wstring(64, L'0'), L""}, L"its digest is not the one the setup records"},
        {{L"", L""}, L"nothing authenticates it"},
        {{L"", L"Kestrel Test Signer"}, L"the setup names its signer by name alone"},
    };
    for (const auto& c : cases) {
        const TExtractMediaOutcome outcome = Run(archive, false, c.Expected);
        EXPECT_FALSE(outcome.Succeeded);
        EXPECT_EQ(outcome.Refused.find(c.Refused), 0u) << outcome.Refused;
        EXPECT_EQ(ReadTree(work / L"target"), Tree{});
        EXPECT_TRUE(test::FileExists(archive));
        EXPECT_FALSE(StagingLeft());
    }
    EXPECT_NE(Run(work / L"missing.7z", false, TMediaExpectation{std::wstring(64, L'0'), L""}).Refused, L"");
    const TExtractMediaOutcome outcome = Run(archive);
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(outcome.Refused, L"");
    EXPECT_EQ(test::ReadBytes(work / L"target\\app\\a.txt"), "A");
}

// A private copy whose write fails (here the disk is full) is named as such,
// with the copy's file and the system's reason, and the archive stays; an
// archive that is not there cannot be read.
TEST_F(ExtractMedia, APrivateCopyThatCannotBeWrittenSaysSo) {
    const std::wstring archive = MakeBlock(L"block4", L"block4", {{L"a.txt", "A"}});
    UsePrivateCopier([](LPCWSTR, LPCWSTR, BOOL) -> BOOL {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    });
    const TExtractMediaOutcome outcome = Run(archive);
    UsePrivateCopier(nullptr);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(outcome.Refused, L"its private copy " + staging + L"block4.7z cannot be written (" +
                                   SystemErrorText(ERROR_DISK_FULL) + L")");
    EXPECT_TRUE(test::FileExists(archive));
    EXPECT_FALSE(StagingLeft());
    EXPECT_EQ(Run(work / L"missing.7z", false, TMediaExpectation{std::wstring(64, L'0'), L""}).Refused,
              L"it cannot be read (" + SystemErrorText(ERROR_FILE_NOT_FOUND) + L")");
}

// Neither a move nor a copy can replace a folder: the copying second run
// fails too, the worker still ends, and the archive stays.
TEST_F(ExtractMedia, FileThatCannotBePlacedFailsTheBlock) {
    const std::wstring archive = MakeBlock(L"block2", L"block2", {{L"a.txt", "A"}});
    Assign({L"block2", L"a.txt", L"app"});
    WriteTree(work / L"target", {{L"app", kFolderMarker}, {L"app\\a.txt", kFolderMarker}, {L"app\\a.txt\\in", "I"}});
    EXPECT_FALSE(Run(archive).Succeeded);
    EXPECT_TRUE(test::FileExists(archive));
}

TEST(FolderTreeMove, CopyKeepsTheSourceAndMoveRemovesIt) {
    for (bool move : {false, true}) {
        for (bool extended : {false, true}) {
            TempDir work;
            const Tree tree = {{L"a.txt", "A"}, {L"sub", kFolderMarker}, {L"sub\\b.txt", "B"}};
            WriteTree(work / L"from", tree);
            WriteTree(work / L"to", {{L"a.txt", "old"}});
            const bool done = extended ? MoveOrCopyFolderTreeLong(work / L"from", work / L"to", move)
                                       : MoveOrCopyFolderTree(work / L"from", work / L"to", move);
            EXPECT_TRUE(done) << move << extended;
            EXPECT_EQ(ReadTree(work / L"to"), tree) << move << extended;
            EXPECT_EQ(test::FileExists(work / L"from"), !move) << move << extended;
        }
    }
}

// A link inside the tree is neither entered nor carried: what it points to
// stays where it is, in a move as in a copy.
TEST(FolderTreeMove, LinksAreNotFollowed) {
    for (bool move : {false, true}) {
        TempDir work;
        WriteTree(work / L"outside", {{L"keep.txt", "K"}});
        WriteTree(work / L"from", {{L"a.txt", "A"}});
        ASSERT_TRUE(test::MakeFolderLink(work / L"from", L"link", work / L"outside")) << "no link to test with";
        EXPECT_TRUE(MoveOrCopyFolderTree(work / L"from", work / L"to", move)) << move;
        EXPECT_EQ(ReadTree(work / L"to"), (Tree{{L"a.txt", "A"}})) << move;
        EXPECT_EQ(ReadTree(work / L"outside"), (Tree{{L"keep.txt", "K"}})) << move;
        test::RemoveLeftoverLink(work / L"from\\link");
    }
}

}  // namespace
}  // namespace kf
