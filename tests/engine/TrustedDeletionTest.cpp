#include "engine/records/TrustedDeletion.h"

#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "tests/TestTrees.h"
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

}  // namespace
}  // namespace kf
