#include "engine/records/ProductCache.h"

#include "engine/core/EngineValues.h"
#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/platform/PrivateAccess.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf {
namespace {

constexpr wchar_t kCode[] = L"{KF-TEST-PRODUCT}";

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

}  // namespace
}  // namespace kf
