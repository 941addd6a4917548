#include "engine/records/ProductCache.h"

#include "engine/core/EngineValues.h"
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/PrivateAccess.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestKeys.h"
#include "tests/engine/TestLinks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf {
namespace {

// The product's entry in the user's identity cache is the test process's
// own: the registry is the prefix's.
const std::wstring kCode = L"{" + test::OwnName(L"KF-TEST-PRODUCT") + L"}";

void Touch(const std::wstring& path) { test::WriteBytes(path, ""); }

void RegisterUserFolder(const std::wstring& folder) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(kIdentCacheKey) + kCode;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

class ProductCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().Script.ProductCode = kCode;
        Engine().Script.RevisionCode = L"REV-2";
        SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
    }
    void TearDown() override {
        RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(kIdentCacheKey) + kCode).c_str());
    }
    test::TempDir dir;
};

TEST_F(ProductCacheTest, FindCachedSetupDatNeedsTheWholeSet) {
    std::wstring folder = dir.Path();
    EXPECT_EQ(FindCachedSetupDat(folder), L"");
    for (const wchar_t* name : {L"zov.lib", L"setup.dat", L"setup.exe", L"setup.res"}) Touch(dir / name);
    EXPECT_EQ(FindCachedSetupDat(folder), L"");  // no ".par"
    Touch(dir / L"setup.par");
    EXPECT_EQ(FindCachedSetupDat(folder), dir / L"setup.dat");
}

TEST_F(ProductCacheTest, CacheRootCandidates) {
    SetScriptVariable(L"OVERRIDECACHE", L"D:\\Cache", L"test");
    EXPECT_EQ(GetCacheRoot(false), L"D:\\Cache");
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");

    std::wstring defaultRoot = GetCacheRoot(false);
    EXPECT_EQ(defaultRoot.back(), L'\\');

    CreateDirectoryW((dir / L"REV-2").c_str(), nullptr);
    RegisterUserFolder(dir / L"REV-2\\");
    EXPECT_EQ(GetCacheRoot(false), dir.Path() + L"\\");
    EXPECT_EQ(GetIdentCacheEntry(kCode), dir / L"REV-2\\" + kCode);
    // An all-users product never takes the per-user record.
    EXPECT_NE(GetCacheRoot(true), dir.Path() + L"\\");

    RegisterUserFolder(dir / L"rev-2\\");  // another revision, by case
    Engine().Script.RevisionCode = L"REV-3";
    EXPECT_EQ(GetCacheRoot(false), defaultRoot);
}

TEST_F(ProductCacheTest, PerUserStateWithoutCachedSetupUsesUserRoot) {
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    CreateDirectoryW((dir / L"REV-2").c_str(), nullptr);
    std::wstring package = dir / L"support\\setup.msi";
    EXPECT_TRUE(UseCommonCacheRoot(package));
    Touch(dir / L"REV-2\\setup.dat");
    EXPECT_FALSE(UseCommonCacheRoot(package));

    // A patch build looks for the patched product's state, not its own.
    Engine().Script.BuildMode = kPatchBuild;
    Engine().PatchedRevisionCode = L"REV-1";
    EXPECT_TRUE(UseCommonCacheRoot(package));
    CreateDirectoryW((dir / L"REV-1").c_str(), nullptr);
    Touch(dir / L"REV-1\\setup.dat");
    EXPECT_FALSE(UseCommonCacheRoot(package));
    Engine().Script.BuildMode = 0;
    Engine().PatchedRevisionCode.clear();
}

TEST_F(ProductCacheTest, ProductCacheFolderIsCreated) {
    SetScriptVariable(L"OVERRIDECACHE", dir / L"a\\b\\", L"test");
    SetScriptVariable(L"ALLUSERS", L"TRUE", L"test");
    std::wstring folder = GetProductCacheFolder();
    EXPECT_EQ(folder, dir / L"a\\b\\REV-2\\");
    EXPECT_TRUE(IsExistingFolder(folder));
    SetScriptVariable(L"ALLUSERS", L"", L"test");
}

// A cache folder that others may change is set aside and made anew; with
// no revision code the "folder" is the cache root, which is never set aside:
// it is refused.
TEST_F(ProductCacheTest, AFolderOthersMayChangeIsSetAsideButNeverTheCacheRoot) {
    SetScriptVariable(L"OVERRIDECACHE", dir / L"root\\", L"test");
    std::filesystem::create_directories(dir / L"root\\REV-2");
    test::WriteBytes(dir / L"root\\REV-2\\zov.lib", "planted");
    ASSERT_TRUE(test::SetAccessList(dir / L"root\\REV-2", test::kEveryoneMayWrite));
    const std::wstring folder = GetProductCacheFolder();
    EXPECT_EQ(CheckPrivateFolder(ExcludeTrailingBackslash(folder)), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(IsExistingFile(folder + L"zov.lib"));

    ASSERT_TRUE(test::SetAccessList(dir / L"root", test::kEveryoneMayWrite));
    Engine().Script.RevisionCode.clear();
    EXPECT_THROW(GetProductCacheFolder(), EEngineError);
    EXPECT_TRUE(IsExistingFolder(dir / L"root\\REV-2")) << "the root stays where it is";
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

// A cache folder is no safer than the folders above it: whoever may change
// one of them could rename the cache folder away and put theirs in its
// place. A cache root in a folder that others may change (here one whose
// list lets everyone write) is refused, and nothing is made in that folder;
// a cache folder found there is refused as it stands, neither set aside nor
// read from.
TEST_F(ProductCacheTest, AFolderOnAWayOthersMayChangeIsRefusedAndNothingIsMadeThere) {
    std::filesystem::create_directories(dir / L"theirs");
    ASSERT_TRUE(test::SetAccessList(dir / L"theirs", test::kEveryoneMayWrite));
    SetScriptVariable(L"OVERRIDECACHE", dir / L"theirs\\root\\", L"test");
    EXPECT_THROW(GetProductCacheFolder(), EEngineError);
    EXPECT_FALSE(IsExistingFolder(dir / L"theirs\\root"));

    std::filesystem::create_directories(dir / L"theirs\\root\\REV-2");
    test::WriteBytes(dir / L"theirs\\root\\REV-2\\setup.dat", "planted");
    EXPECT_EQ(CheckPrivateFolder(dir / L"theirs\\root\\REV-2"), DWORD(ERROR_SUCCESS)) << "the folder itself passes";
    EXPECT_THROW(GetProductCacheFolder(), EEngineError);
    EXPECT_FALSE(MayReadCacheFolder(dir / L"theirs\\root\\REV-2"));
    EXPECT_TRUE(IsExistingFile(dir / L"theirs\\root\\REV-2\\setup.dat")) << "left where it is";
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

// A link on the way to the cache folder that only the trusted can change
// (here a link in a folder of the test's own to another of its folders)
// leads where its maker set it: the folder is used where it stands, not set
// aside. The same link in a folder that others may change could be pointed
// elsewhere: it is refused, and the folder it led to is left alone.
TEST_F(ProductCacheTest, ALinkOnTheWayIsFollowedOnlyWhereOnlyTheTrustedMayChangeIt) {
    std::filesystem::create_directories(dir / L"real");
    ASSERT_TRUE(test::MakeFolderLink(dir.Path(), L"link", dir / L"real"));
    SetScriptVariable(L"OVERRIDECACHE", dir / L"link\\", L"test");
    EXPECT_EQ(GetProductCacheFolder(), dir / L"link\\REV-2\\");
    EXPECT_EQ(GetProductCacheFolder(), dir / L"link\\REV-2\\") << "used again as it stands";
    EXPECT_TRUE(MayReadCacheFolder(dir / L"link\\REV-2"));
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / L"real")) {
        EXPECT_EQ(entry.path().filename().wstring(), L"REV-2");
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "nothing set aside";
    test::RemoveLeftoverLink(dir / L"link");

    std::filesystem::create_directories(dir / L"open");
    ASSERT_TRUE(test::MakeFolderLink(dir / L"open", L"link", dir / L"real"));
    ASSERT_TRUE(test::SetAccessList(dir / L"open", test::kEveryoneMayWrite));
    SetScriptVariable(L"OVERRIDECACHE", dir / L"open\\link\\", L"test");
    EXPECT_THROW(GetProductCacheFolder(), EEngineError);
    EXPECT_FALSE(MayReadCacheFolder(dir / L"open\\link\\REV-2"));
    EXPECT_TRUE(IsExistingFolder(dir / L"real\\REV-2")) << "not set aside through the link";
    test::RemoveLeftoverLink(dir / L"open\\link");
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

// A cache folder that others may change and that cannot be set aside
// (another user holds it open without delete sharing) stays where it is: a
// fresh private folder beside it, "{revision}-{GUID}", is the run's cache
// from then on, and a later run finds it by the product's record.
TEST_F(ProductCacheTest, AFolderThatCannotBeSetAsideGivesWayToAFreshOne) {
    SetScriptVariable(L"OVERRIDECACHE", dir / L"root\\", L"test");
    const std::wstring planted = dir / L"root\\REV-2";
    std::filesystem::create_directories(planted);
    test::WriteBytes(planted + L"\\zov.lib", "planted");
    ASSERT_TRUE(test::SetAccessList(planted, test::kEveryoneMayWrite));
    HANDLE held = CreateFileW(planted.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::wstring folder = GetProductCacheFolder();
    const std::wstring name = ExtractFileName(ExcludeTrailingBackslash(folder));
    EXPECT_EQ(ExtractFilePath(ExcludeTrailingBackslash(folder)), dir / L"root\\");
    EXPECT_NE(name, L"REV-2");
    EXPECT_TRUE(IsCacheFolderName(name, L"REV-2")) << name;
    EXPECT_EQ(CheckPrivateFolder(ExcludeTrailingBackslash(folder)), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(IsExistingFile(folder + L"zov.lib"));
    EXPECT_EQ(ProductCacheFolderIn(false), folder);
    EXPECT_EQ(GetProductCacheFolder(), folder) << "the run keeps it";
    EXPECT_TRUE(IsExistingFile(planted + L"\\zov.lib")) << "the planted folder stays";
    CloseHandle(held);

    // A later run: the record names the fresh folder under the same root.
    Engine().Script.RevisionCode = L"REV-9";
    const std::wstring later = dir / L"root\\REV-9-{00000000-0000-0000-0000-000000000009}";
    std::filesystem::create_directories(later);
    RegisterUserFolder(later + L"\\");
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
    EXPECT_EQ(ProductCacheFolderIn(false), later + L"\\");
    EXPECT_TRUE(IsCacheFolderName(L"REV-9-{00000000-0000-0000-0000-000000000009}", L"REV-9"));
    EXPECT_FALSE(IsCacheFolderName(L"REV-9.refused{00000000-0000-0000-0000-000000000009}", L"REV-9"));
    EXPECT_FALSE(IsCacheFolderName(L"REV-9-{other}", L"REV-9"));
}

// The registered fresh folder fails its check and cannot be set aside
// either: the one that takes its place is named after the revision code
// again, so that the record of it leads later runs (and the removal) there.
TEST_F(ProductCacheTest, AFreshFolderInPlaceOfAFreshOneIsKnownByItsName) {
    const std::wstring registered = dir / L"root\\REV-2-{00000000-0000-0000-0000-000000000001}";
    std::filesystem::create_directories(registered);
    ASSERT_TRUE(test::SetAccessList(registered, test::kEveryoneMayWrite));
    RegisterUserFolder(registered + L"\\");
    HANDLE held = CreateFileW(registered.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::wstring folder = GetProductCacheFolder();
    CloseHandle(held);
    const std::wstring name = ExtractFileName(ExcludeTrailingBackslash(folder));
    EXPECT_EQ(ExtractFilePath(ExcludeTrailingBackslash(folder)), dir / L"root\\");
    EXPECT_NE(folder, registered + L"\\");
    EXPECT_TRUE(IsCacheFolderName(name, L"REV-2")) << name;
    EXPECT_EQ(ProductCacheFolderIn(false), folder);

    RegisterUserFolder(folder);
    EXPECT_EQ(GetCacheRoot(false), dir / L"root\\") << "a later run finds the root by the record";
}

}  // namespace
}  // namespace kf
