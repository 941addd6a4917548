// The product's registration taken away by its removal only where it is
// this build's, and written by its install only where no newer build holds
// it: two native builds of one title installed side by side, the newer
// one registered last.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kTitle[] = L"KF Registration Test";
constexpr wchar_t kOlderCode[] = L"{KF-REGISTRATION-OLDER}";
constexpr wchar_t kRegId[] = L"regid.2026-12.test.kestrelforge";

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

// The software tag of the product's title in the common folder.
std::wstring CommonTag() {
    return IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + kRegId + L"\\" + kRegId + L"_" + kTitle +
           L".swidtag";
}

// A build of the product (its codes and version) under the cache root
// Cache, with its install folder Folder and a software tag, running Lines
// with the native engine; the value of RESULT, and LASTERROR in Error.
std::wstring RunBuild(const std::wstring& code, const std::wstring& revision, const std::wstring& cache,
                      std::vector<TLine> lines, const std::wstring& version = L"1.0",
                      const std::wstring& folder = L"", std::wstring* error = nullptr) {
    TScriptRunner runner;
    runner.ScriptValues = [&](CompiledScriptValues& values) {
        values.ProductCode = code;
        values.RevisionCode = revision;
        values.ProductTitle = kTitle;
        values.Uninstall.DisplayVersion = version;
        values.BuildConstants.Add(L"SWID");
        values.BuildConstants.Add(kRegId);
    };
    lines.insert(lines.begin(), {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                 {L"Set Variable", {L"MODIFY", L"FALSE"}},
                                 {L"Set Variable", {L"VERSION", version}},
                                 {L"Set Variable", {L"OVERRIDECACHE", cache}}});
    if (!folder.empty()) lines.insert(lines.begin(), {L"Set Variable", {L"TARGETDIR", folder}});
    PendingNativeLog().Clear();
    runner.RunLines(lines);
    PendingNativeLog().Clear();
    if (error) *error = TScriptRunner::Var(L"LASTERROR");
    return TScriptRunner::Var(L"RESULT");
}

// The older build's removal (run from its own cache, left behind when the
// newer build installed beside it) takes its own files and cache away, and
// leaves the uninstall entry that the newer build wrote over its own under
// the same title, the IdentCache record of a product code the two share
// (both name the newer build's cache folder), and the newer build's
// software tag of the title, which it deleted.
TEST(ProductRegistration, AnOlderBuildsRemovalLeavesTheNewerBuildsEntries) {
    for (const wchar_t* newerCode : {L"{KF-REGISTRATION-NEWER}", kOlderCode}) {
        SCOPED_TRACE(WideToUtf8(newerCode));
        TempDir dir;
        const std::wstring cache = dir / L"cache\\";
        const std::wstring olderCache = cache + L"{KF-REGISTRATION-REV1}\\";
        const std::wstring newerCache = cache + L"{KF-REGISTRATION-REV2}\\";
        const std::wstring older = dir / L"older", newer = dir / L"newer";
        const auto run = [&](const std::wstring& code, const std::wstring& revision, const std::wstring& folder,
                             bool install) {
            std::vector<TLine> lines = {{L"Apply Changes", {install ? L"TRUE" : L"FALSE", L"RESULT", L"", L""}}};
            if (install) lines.insert(lines.begin(), {L"Create Folder", {folder}});
            return RunBuild(code, revision, cache, lines, folder == older ? L"1.0" : L"2.0", folder);
        };
        ASSERT_EQ(run(kOlderCode, L"{KF-REGISTRATION-REV1}", older, true), L"SUCCESS");
        ASSERT_EQ(run(newerCode, L"{KF-REGISTRATION-REV2}", newer, true), L"SUCCESS");
        const std::wstring entry = std::wstring(kUninstallKey) + kTitle;
        const std::wstring newerEntry = Registered(entry, L"UninstallString");
        ASSERT_NE(newerEntry.find(newerCache), std::wstring::npos) << WideToUtf8(newerEntry);
        const std::string newerTag = ReadBytes(CommonTag());
        ASSERT_NE(newerTag.find("<swid:name>2.0</swid:name>"), std::string::npos);

        EXPECT_EQ(run(kOlderCode, L"{KF-REGISTRATION-REV1}", older, false), L"SUCCESS");
        EXPECT_FALSE(IsExistingFolder(older));
        EXPECT_FALSE(IsExistingFolder(olderCache));
        EXPECT_TRUE(IsExistingFolder(newer));
        EXPECT_EQ(Registered(entry, L"UninstallString"), newerEntry);
        EXPECT_TRUE(SameText(Registered(std::wstring(kIdentCacheKey) + newerCode, L""), newerCache));
        if (newerCode != kOlderCode)
            EXPECT_EQ(Registered(std::wstring(kIdentCacheKey) + kOlderCode, L""), L"<none>") << "the older build's own";
        EXPECT_EQ(IsExistingFile(CommonTag()) ? ReadBytes(CommonTag()) : "<none>", newerTag);

        EXPECT_EQ(run(newerCode, L"{KF-REGISTRATION-REV2}", newer, false), L"SUCCESS");
        EXPECT_FALSE(IsExistingFolder(newer));
        EXPECT_EQ(Registered(entry, L"UninstallString"), L"<none>");
        EXPECT_EQ(Registered(std::wstring(kIdentCacheKey) + newerCode, L""), L"<none>");
        EXPECT_FALSE(IsExistingFile(CommonTag()));
        Unregister(newerCode);
        Unregister(kOlderCode);
    }
}

// An older build's install (its setup run again after a newer build was
// installed beside it) refuses before it changes anything, where it wrote
// its entry over the newer build's, which nothing could then remove from
// the list of programs. Once the newer build is gone it installs.
TEST(ProductRegistration, AnOlderBuildIsNotInstalledOverANewerBuildsEntry) {
    for (const wchar_t* newerCode : {L"{KF-REGISTRATION-NEWER}", kOlderCode}) {
        SCOPED_TRACE(WideToUtf8(newerCode));
        TempDir dir;
        const std::wstring cache = dir / L"cache\\", newerCache = cache + L"{KF-REGISTRATION-REV2}\\";
        const std::wstring older = dir / L"older", newer = dir / L"newer";
        const auto install = [&](const std::wstring& folder) -> std::vector<TLine> {
            return {{L"Create Folder", {folder}}, {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}};
        };
        ASSERT_EQ(RunBuild(newerCode, L"{KF-REGISTRATION-REV2}", cache, install(newer), L"2.0", newer), L"SUCCESS");
        const std::wstring entry = std::wstring(kUninstallKey) + kTitle;
        const std::wstring newerEntry = Registered(entry, L"UninstallString");

        std::wstring error;
        EXPECT_EQ(RunBuild(kOlderCode, L"{KF-REGISTRATION-REV1}", cache, install(older), L"1.0", older, &error),
                  L"ERROR");
        EXPECT_EQ(error, L"A newer build of this product is installed, \"" + std::wstring(kTitle) + L"\" 2.0, its setup in " +
                             newerCache + L": this older build is not installed over it");
        EXPECT_FALSE(IsExistingFolder(older)) << "taken back";
        EXPECT_FALSE(IsExistingFolder(cache + L"{KF-REGISTRATION-REV1}"));
        EXPECT_EQ(Registered(entry, L"UninstallString"), newerEntry);

        ASSERT_EQ(RunBuild(newerCode, L"{KF-REGISTRATION-REV2}", cache,
                           {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}, L"2.0", newer),
                  L"SUCCESS");
        EXPECT_EQ(RunBuild(kOlderCode, L"{KF-REGISTRATION-REV1}", cache, install(older), L"1.0", older), L"SUCCESS");
        EXPECT_NE(Registered(entry, L"UninstallString").find(L"{KF-REGISTRATION-REV1}"), std::wstring::npos);
        EXPECT_EQ(RunBuild(kOlderCode, L"{KF-REGISTRATION-REV1}", cache,
                           {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}, L"1.0", older),
                  L"SUCCESS");
        Unregister(newerCode);
        Unregister(kOlderCode);
    }
}

}  // namespace
}  // namespace kf::test
