#include "engine/records/TrustedDeletion.h"

#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "tests/TestTrees.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

const trees::Tree kHeld = {{L"a.txt", "held"}, {L"sub", trees::kFolderMarker}, {L"sub\\b.txt", "below"}};

// The gate of every deletion in a folder the run trusts: a folder of the
// run's own goes; one that others may change, or a link in its place, is
// neither entered nor emptied, and no file of it is deleted.
TEST(TrustedDeletion, OnlyAFolderThatPassesItsCheckIsEnteredOrDeleted) {
    test::TempDir dir;
    const std::wstring own = dir / L"own", theirs = dir / L"theirs", target = dir / L"target", link = dir / L"link";
    ASSERT_TRUE(CreatePrivateFolder(own));
    trees::WriteTree(own, kHeld);
    EXPECT_TRUE(DeleteTrustedTree(own));
    EXPECT_FALSE(IsExistingFolder(own));

    trees::WriteTree(theirs, kHeld);
    ASSERT_TRUE(test::SetAccessList(theirs, test::kEveryoneMayWrite));
    trees::WriteTree(target, kHeld);
    ASSERT_TRUE(test::MakeFolderLink(dir.Path(), L"link", target));
    for (const std::wstring& refused : {theirs, link}) {
        EXPECT_FALSE(MayDeleteIn(refused));
        EXPECT_FALSE(DeleteTrustedTree(refused));
        EmptyTrustedFolder(refused);
        EXPECT_FALSE(DeleteTrustedFile(refused + L"\\a.txt"));
        EXPECT_EQ(trees::ReadTree(refused), kHeld);
    }
    EXPECT_EQ(trees::ReadTree(target), kHeld);
    test::RemoveLeftoverLink(link);
}

// A folder the script names is its choice, as the folders it installs into
// are: one its user and others may write is used by a run that is not
// elevated, whose replay has no more rights than they have; an elevated
// run holds it to the run's own check. A link in its place, or no folder,
// is refused either way. In such a folder the set's files go, and nothing
// else: its tree is never walked.
TEST(TrustedDeletion, AFolderTheScriptNamesIsHeldToTheRuleOfTheScriptsFolders) {
    test::TempDir dir;
    const std::wstring own = dir / L"own", shared = dir / L"shared", link = dir / L"link", file = dir / L"file.txt";
    ASSERT_TRUE(CreatePrivateFolder(own));
    trees::WriteTree(shared, kHeld);
    ASSERT_TRUE(test::SetAccessList(shared, test::kEveryoneMayWrite));
    ASSERT_TRUE(test::MakeFolderLink(dir.Path(), L"link", own));
    test::WriteBytes(file, "file");
    const struct {
        std::wstring folder;
        DWORD notElevated, elevated;
    } cases[] = {{own, ERROR_SUCCESS, ERROR_SUCCESS},
                 {shared, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
                 {link, ERROR_REPARSE_ATTRIBUTE_CONFLICT, ERROR_REPARSE_ATTRIBUTE_CONFLICT},
                 {file, ERROR_DIRECTORY, ERROR_DIRECTORY},
                 {dir / L"missing", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(CheckScriptFolder(c.folder, false), c.notElevated);
        EXPECT_EQ(CheckScriptFolder(c.folder + L"\\", true), c.elevated);
    }

    EXPECT_FALSE(DeleteTrustedFile(shared + L"\\a.txt", TFolderOwner::Script)) << "under Wine every run is elevated";
    const test::TSeamGuard<TElevationQuery> notElevated(SetElevationQuery, [] { return false; });
    EXPECT_FALSE(DeleteTrustedFile(link + L"\\a.txt", TFolderOwner::Script));
    EXPECT_TRUE(MayDeleteIn(shared, TFolderOwner::Script));
    EXPECT_FALSE(DeleteTrustedTree(shared)) << "a tree is walked only in the run's own folders";
    EXPECT_TRUE(DeleteTrustedFile(shared + L"\\a.txt", TFolderOwner::Script));
    EXPECT_FALSE(IsExistingFile(shared + L"\\a.txt"));
    EXPECT_TRUE(IsExistingFile(shared + L"\\sub\\b.txt"));
    test::RemoveLeftoverLink(link);
}

}  // namespace
}  // namespace kf
