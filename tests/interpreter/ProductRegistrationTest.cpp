// The product's registration taken away by its removal only where it is
// this build's: two native builds of one title installed side by side,
// the newer one registered last.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kTitle[] = L"KF Registration Test";
constexpr wchar_t kOlderCode[] = L"{KF-REGISTRATION-OLDER}";

// A value of Path under the machine's or the user's root, whichever has it.
std::wstring Registered(const std::wstring& path, const wchar_t* name) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        if (const auto value = ReadRegistryText(root, path, name)) return *value;
    return L"<none>";
}

void Unregister(const wchar_t* code) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegDeleteTreeW(root, (std::wstring(kUninstallKey) + kTitle).c_str());
        RegDeleteTreeW(root, (std::wstring(kIdentCacheKey) + code).c_str());
    }
}

// A build of the product (its codes) under the cache root Cache, running
// Lines with the native engine; the value of RESULT.
std::wstring RunBuild(const std::wstring& code, const std::wstring& revision, const std::wstring& cache,
                      std::vector<TLine> lines) {
    TScriptRunner runner;
    runner.ScriptValues = [&](CompiledScriptValues& values) {
        values.ProductCode = code;
        values.RevisionCode = revision;
        values.ProductTitle = kTitle;
    };
    lines.insert(lines.begin(), {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                 {L"Set Variable", {L"MODIFY", L"FALSE"}},
                                 {L"Set Variable", {L"OVERRIDECACHE", cache}}});
    PendingNativeLog().Clear();
    runner.RunLines(lines);
    PendingNativeLog().Clear();
    return TScriptRunner::Var(L"RESULT");
}

// The older build's removal (run from its own cache, left behind when the
// newer build installed beside it) takes its own files and cache away, and
// leaves the uninstall entry that the newer build wrote over its own under
// the same title, and the IdentCache record of a product code the two
// share: both name the newer build's cache folder.
TEST(ProductRegistration, AnOlderBuildsRemovalLeavesTheNewerBuildsEntries) {
    for (const wchar_t* newerCode : {L"{KF-REGISTRATION-NEWER}", kOlderCode}) {
        SCOPED_TRACE(WideToUtf8(newerCode));
        TempDir dir;
        const std::wstring cache = dir / L"cache\\";
        const std::wstring olderCache = cache + L"{KF-REGISTRATION-REV1}\\";
        const std::wstring newerCache = cache + L"{KF-REGISTRATION-REV2}\\";
        const auto install = [&](const std::wstring& folder) -> std::vector<TLine> {
            return {{L"Create Folder", {folder}}, {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}};
        };
        ASSERT_EQ(RunBuild(kOlderCode, L"{KF-REGISTRATION-REV1}", cache, install(dir / L"older")), L"SUCCESS");
        ASSERT_EQ(RunBuild(newerCode, L"{KF-REGISTRATION-REV2}", cache, install(dir / L"newer")), L"SUCCESS");
        const std::wstring entry = std::wstring(kUninstallKey) + kTitle;
        const std::wstring newerEntry = Registered(entry, L"UninstallString");
        ASSERT_NE(newerEntry.find(newerCache), std::wstring::npos) << WideToUtf8(newerEntry);

        EXPECT_EQ(RunBuild(kOlderCode, L"{KF-REGISTRATION-REV1}", cache,
                           {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}),
                  L"SUCCESS");
        EXPECT_FALSE(IsExistingFolder(dir / L"older"));
        EXPECT_FALSE(IsExistingFolder(olderCache));
        EXPECT_TRUE(IsExistingFolder(dir / L"newer"));
        EXPECT_EQ(Registered(entry, L"UninstallString"), newerEntry);
        EXPECT_TRUE(SameText(Registered(std::wstring(kIdentCacheKey) + newerCode, L""), newerCache));
        if (newerCode != kOlderCode)
            EXPECT_EQ(Registered(std::wstring(kIdentCacheKey) + kOlderCode, L""), L"<none>") << "the older build's own";

        EXPECT_EQ(RunBuild(newerCode, L"{KF-REGISTRATION-REV2}", cache,
                           {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}),
                  L"SUCCESS");
        EXPECT_FALSE(IsExistingFolder(dir / L"newer"));
        EXPECT_EQ(Registered(entry, L"UninstallString"), L"<none>");
        EXPECT_EQ(Registered(std::wstring(kIdentCacheKey) + newerCode, L""), L"<none>");
        Unregister(newerCode);
        Unregister(kOlderCode);
    }
}

}  // namespace
}  // namespace kf::test
