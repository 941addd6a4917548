// The product cache as "Apply Changes" fills it after an install and
// removes it with the product.
#include "interpreter/ProductCacheUpdate.h"

#include "engine/core/CommandLine.h"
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

// The cache takes the setup's package from beside the setup, except the
// copy Windows Installer ran from the cache: that is the product's source,
// as it ran (with what the run wrote into it), and stays.
TEST(ProductCacheFill, KeepsThePackageWindowsInstallerRanFromIt) {
    TempDir dir;
    const std::wstring base = L"kf-cache-fill", cache = dir / L"cache\\";
    const std::wstring shipped = ExtractFilePath(CommandLineParam(0)) + base + L".msi";
    WriteBytes(shipped, "shipped");
    for (bool ran : {false, true}) {
        SCOPED_TRACE(ran);
        ASSERT_TRUE(ForceDirectoriesLongPath(cache));
        WriteBytes(cache + base + L".msi", "ran");
        FillProductCache({cache, base, L"", ran ? cache + base + L".msi" : L""});
        EXPECT_EQ(ReadBytes(cache + base + L".msi"), ran ? "ran" : "shipped");
    }
    DeleteFileW(shipped.c_str());
}

}  // namespace
}  // namespace kf::test
