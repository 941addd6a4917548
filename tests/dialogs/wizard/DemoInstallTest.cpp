// The demo package installs its files natively, registers the product and
// keeps its cached setup; a second run is a maintenance run; the uninstall
// entry removes what the setup made and nothing else. Silent runs under
// Wine, as child processes.
#include "engine/core/PathText.h"
#include "engine/core/TextFile.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/records/ProductCache.h"
#include "tests/dialogs/wizard/DemoProductState.h"
#include "tests/engine/PackageRun.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/SecurityText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace kf::test {
namespace {

const std::wstring kTarget = L"C:\\Program Files\\Kestrelforge Demo\\";
const std::wstring kCode = L"{6B657374-7265-6C00-0000-00000000DE01}";
const std::wstring kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrelforge Demo";
const std::wstring kTag = L"regid.2026-12.org.kestrelforge_Kestrelforge Demo.swidtag";

std::vector<std::wstring> Log(const TPackageRun& run) {
    std::vector<std::wstring> lines;
    ReadUtf8Lines(run.Temp() + L"\\kestrelforge-demo.log", lines);
    return lines;
}

// The SharedDlls count of the demo's shared file (the 32-bit setup's view).
int SharedCount() {
    const std::wstring file = kTarget + L"shared\\kfshared.dll";
    DWORD count = 0, size = sizeof(count);
    LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls", file.c_str(),
                     RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6432KEY, nullptr, &count, &size);
    return status == ERROR_SUCCESS ? int(count) : 0;
}

// The folders set aside ("~" and a number) in Parent.
std::set<std::wstring> AsideFolders(const std::wstring& parent) {
    std::set<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(parent))
        if (entry.path().filename().wstring().starts_with(L"~")) names.insert(entry.path().filename().wstring());
    return names;
}

bool Logged(const TPackageRun& run, const std::wstring& line) {
    auto lines = Log(run);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::wstring Registered(HKEY root, const std::wstring& key, const wchar_t* value) {
    return ReadRegistryText(root, key, value).value_or(L"<none>");
}

// The tag in the common folder named by the maker's registration identifier.
const std::wstring kCommonTag = L"C:\\ProgramData\\regid.2026-12.org.kestrelforge\\" + kTag;

// The test runs as an administrator: by default an all-users product, with
// ALLUSERS=FALSE a per-user one.
struct TInstallKind {
    const wchar_t* Arguments;
    HKEY Root;
    HKEY OtherRoot;
};

class DemoInstall : public ::testing::TestWithParam<TInstallKind> {
    TDemoProductScope scope_;
};

TEST_P(DemoInstall, InstallMaintainAndRemove) {
    const HKEY root = GetParam().Root;
    const std::wstring arguments = GetParam().Arguments;
    TPackageRun run(L"demo");
    const TTracedRun install = RunTraced(run, arguments);
    ASSERT_EQ(install.ExitCode, 0u) << install.Trace;
    EXPECT_TRUE(Logged(run, L"installed: SUCCESS")) << install.Trace;
    for (const wchar_t* file :
         {L"program.txt", L"licence.txt", L"config\\settings.ini", L"shared\\kfshared.dll", kTag.c_str()})
        EXPECT_TRUE(IsExistingFile(kTarget + file)) << file;
    EXPECT_TRUE(IsExistingFolder(kTarget + L"logs"));

    EXPECT_TRUE(IsExistingFile(kCommonTag));

    const std::wstring cache = Registered(root, std::wstring(kIdentCacheKey) + kCode, L"");
    EXPECT_EQ(Registered(GetParam().OtherRoot, kUninstall, L"DisplayName"), L"<none>");
    EXPECT_EQ(Registered(root, kUninstall, L"DisplayName"), L"Kestrelforge Demo");
    EXPECT_EQ(Registered(root, kUninstall, L"InstallLocation"), L"C:\\Program Files\\Kestrelforge Demo");
    const std::wstring uninstall = Registered(root, kUninstall, L"UninstallString");
    EXPECT_EQ(uninstall, L"\"" + cache + L"setup.exe\" REMOVE=TRUE");
    for (const std::wstring& file :
         std::vector<std::wstring>{L"setup.exe", L"setup.res", L"zov.lib", L"setup.dat", L"setup.par", L"instance.dat",
                                   kCode + L".native.elements.log", kCode + L".native.data.log"})
        EXPECT_TRUE(IsExistingFile(cache + file)) << file;
    std::vector<std::wstring> instance;
    ReadUtf8Lines(cache + L"instance.dat", instance);
    EXPECT_EQ(instance, (std::vector<std::wstring>{kCode, L"{6B657374-7265-6C00-0000-00000000DE02}",
                                                   L"Kestrelforge Demo"}));

    ASSERT_EQ(run.Run(arguments), 0u);
    EXPECT_TRUE(Logged(run, L"maintenance run"));

    // A file the user put beside the product is not the setup's to remove.
    WriteBytes(kTarget + L"mine.txt", "mine");
    const std::wstring parent = ExtractFilePath(ExcludeTrailingBackslash(cache));
    const std::set<std::wstring> asideBefore = AsideFolders(parent);
    EXPECT_EQ(TPackageRun::Finish(run.StartCommand(uninstall + L" /s")), 0u);
    EXPECT_TRUE(Logged(run, L"removed: SUCCESS"));
    for (const wchar_t* file :
         {L"program.txt", L"licence.txt", L"config\\settings.ini", L"shared\\kfshared.dll", kTag.c_str()})
        EXPECT_FALSE(IsExistingFile(kTarget + file)) << file;
    EXPECT_FALSE(IsExistingFolder(kTarget + L"logs"));
    EXPECT_FALSE(IsExistingFolder(kTarget + L"config"));
    EXPECT_TRUE(IsExistingFile(kTarget + L"mine.txt"));
    EXPECT_FALSE(IsExistingFile(kCommonTag));
    EXPECT_EQ(Registered(root, kUninstall, L"DisplayName"), L"<none>");
    EXPECT_EQ(Registered(root, std::wstring(kIdentCacheKey) + kCode, L""), L"<none>");
    // The cached setup that ran the removal could not delete itself: its
    // folder went aside, to be deleted at the next restart.
    EXPECT_FALSE(IsExistingFolder(cache));
    std::set<std::wstring> asideAfter = AsideFolders(parent);
    for (const std::wstring& old : asideBefore) asideAfter.erase(old);
    ASSERT_EQ(asideAfter.size(), 1u);
    const std::wstring aside = parent + *asideAfter.begin();
    EXPECT_TRUE(IsExistingFile(aside + L"\\setup.exe"));
    EXPECT_NE(PendingRestartOperations().find(aside + L"\\setup.exe"), std::wstring::npos);

    DeleteTree(aside + L"\\*.*");
    DeleteFileW((kTarget + L"mine.txt").c_str());
    RemoveDirectoryW(kTarget.c_str());
}

class DemoRemoval : public ::testing::Test {
    TDemoProductScope scope_;
};

// A removal that fails (its record's folder is one others could change)
// ends with the installer's failure code, not 0, and keeps the product;
// once the folder is the setup's own again the removal goes through.
TEST_F(DemoRemoval, ARemovalThatFailsEndsWithTheInstallersFailureCode) {
    TPackageRun run(L"demo");
    const TTracedRun install = RunTraced(run, L"/s");
    ASSERT_EQ(install.ExitCode, 0u) << install.Trace;
    const std::wstring cache = Registered(HKEY_LOCAL_MACHINE, std::wstring(kIdentCacheKey) + kCode, L"");
    const std::wstring list = FileSecurityText(cache);
    ASSERT_TRUE(SetAccessList(cache, kEveryoneMayWrite));
    const TTracedRun failed = RunTraced(run, L"/s REMOVE=TRUE");
    ASSERT_TRUE(SetAccessList(cache, list));
    EXPECT_EQ(failed.ExitCode, 1603u) << failed.Trace;
    EXPECT_TRUE(Logged(run, L"removed: ERROR")) << failed.Trace;
    EXPECT_EQ(Registered(HKEY_LOCAL_MACHINE, kUninstall, L"DisplayName"), L"Kestrelforge Demo");

    const TTracedRun removal = RunTraced(run, L"/s REMOVE=TRUE");
    EXPECT_EQ(removal.ExitCode, 0u) << removal.Trace;
    EXPECT_TRUE(Logged(run, L"removed: SUCCESS")) << removal.Trace;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoInstall,
                         ::testing::Values(TInstallKind{L"/s", HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER},
                                           TInstallKind{L"/s ALLUSERS=FALSE", HKEY_CURRENT_USER,
                                                        HKEY_LOCAL_MACHINE}));

class DemoInstallShared : public ::testing::Test {
    TDemoProductScope scope_;
};

TEST_F(DemoInstallShared, ASharedFileIsCountedPerProduct) {
    TPackageRun demo(L"demo"), second(L"second-product");
    const std::wstring file = kTarget + L"shared\\kfshared.dll";
    // Each run and the count it leaves: the file stays while a product counts it.
    struct TStep {
        TPackageRun& Package;
        const wchar_t* Arguments;
        int Count;
    };
    const TStep steps[] = {{demo, L"/s", 1}, {second, L"/s", 2}, {second, L"/s REMOVE=TRUE", 1},
                           {demo, L"/s REMOVE=TRUE", 0}};
    for (const TStep& step : steps) {
        const TTracedRun run = RunTraced(step.Package, step.Arguments);
        ASSERT_EQ(run.ExitCode, 0u) << run.Trace;
        EXPECT_EQ(SharedCount(), step.Count) << run.Trace;
        EXPECT_EQ(IsExistingFile(file), step.Count > 0) << run.Trace;
    }
    EXPECT_FALSE(IsExistingFolder(kTarget));
}

// A removal killed while it waits in an unregistration, after it lowered
// the shared count, and then run again: the count is lowered once, and the
// file stays for the other product that holds it.
TEST_F(DemoInstallShared, ARemovalKilledAndRunAgainLowersASharedCountOnce) {
    TPackageRun waiting(L"shared-unregistering"), second(L"second-product");
    const std::wstring file = kTarget + L"shared\\kfshared.dll";
    for (TPackageRun* run : {&second, &waiting}) {
        const TTracedRun install = RunTraced(*run, L"/s");
        ASSERT_EQ(install.ExitCode, 0u) << install.Trace;
    }
    ASSERT_EQ(SharedCount(), 2);
    const UniqueHandle begun(CreateEventW(nullptr, TRUE, FALSE, L"KfUnregistrationBegun"));
    const UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, L"KfUnregistrationRelease"));
    const PROCESS_INFORMATION removal = waiting.Start(L"/s REMOVE=TRUE");
    const HANDLE events[] = {begun.Get(), removal.hProcess};
    const DWORD reached = WaitForMultipleObjects(2, events, FALSE, kPackageTimeoutMs);
    TerminateProcess(removal.hProcess, 0xDEAD);
    TPackageRun::Finish(removal);
    SetEvent(release.Get());
    ASSERT_EQ(reached, WAIT_OBJECT_0) << "the removal did not reach the unregistration";
    EXPECT_EQ(SharedCount(), 1);

    const TTracedRun again = RunTraced(waiting, L"/s REMOVE=TRUE");
    EXPECT_EQ(again.ExitCode, 0u) << again.Trace;
    EXPECT_EQ(SharedCount(), 1) << again.Trace;
    EXPECT_TRUE(IsExistingFile(file)) << again.Trace;
    const TTracedRun last = RunTraced(second, L"/s REMOVE=TRUE");
    EXPECT_EQ(last.ExitCode, 0u) << last.Trace;
    EXPECT_EQ(SharedCount(), 0);
    EXPECT_FALSE(IsExistingFile(file));
}

}  // namespace
}  // namespace kf::test
