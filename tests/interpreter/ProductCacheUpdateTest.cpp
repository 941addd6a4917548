// The product cache's removal, as "Apply Changes" runs it for a removal.
#include "interpreter/ProductCacheUpdate.h"

#include "engine/core/PathText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "tests/TestTrees.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

// A cache folder that others may change (here with a hard link in it to a
// file of the setup's user) is left as it stands by the removal: nothing of
// it is deleted, taken over or moved aside for a deletion at the restart.
// The run's own folder goes whole.
TEST(ProductCacheRemoval, RemovesOnlyAFolderThatPassesItsCheck) {
    TempDir dir;
    const std::wstring own = dir / L"own", theirs = dir / L"theirs", mine = dir / L"mine.txt";
    ASSERT_TRUE(CreatePrivateFolder(own));
    trees::WriteTree(own, {{L"setup.dat", "state"}, {L"Block1\\a.txt", "block"}});
    RemoveProductCache(own + L"\\");
    EXPECT_FALSE(IsExistingFolder(own));

    WriteBytes(mine, "the user's own");
    trees::WriteTree(theirs, {{L"setup.dat", "their state"}});
    ASSERT_TRUE(CreateHardLinkW((theirs + L"\\mine.txt").c_str(), mine.c_str(), nullptr));
    ASSERT_TRUE(SetAccessList(theirs, kEveryoneMayWrite));
    const trees::Tree before = trees::ReadTree(theirs);
    const std::wstring mineSecurity = FileSecurityText(mine);
    RemoveProductCache(theirs + L"\\");
    EXPECT_EQ(trees::ReadTree(theirs), before);
    EXPECT_EQ(FileSecurityText(mine), mineSecurity);
    EXPECT_FALSE(IsExistingFolder(dir / L"~0")) << "nothing is moved aside";
}

}  // namespace
}  // namespace kf::test
