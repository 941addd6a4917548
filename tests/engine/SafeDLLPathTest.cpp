#include "engine/platform/SafeDLLPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kf;

namespace {

// What the fake system calls were asked.
struct TRecord {
    std::vector<DWORD> defaultDirectories;
    std::vector<std::wstring> dllDirectories;
    std::vector<DWORD> searchModes;
    std::vector<std::wstring> loads;
    BOOL defaultDirectoriesResult = TRUE;
} record;

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD flags) {
    record.defaultDirectories.push_back(flags);
    return record.defaultDirectoriesResult;
}
BOOL WINAPI FakeSetDllDirectory(LPCWSTR path) {
    record.dllDirectories.push_back(path);
    return TRUE;
}
BOOL WINAPI FakeSetSearchPathMode(DWORD flags) {
    record.searchModes.push_back(flags);
    return TRUE;
}
HMODULE FakeLoad(const std::wstring& path) {
    record.loads.push_back(path);
    return nullptr;
}

TDllSearchCalls FakeCalls(DWORD major, DWORD minor, bool hasDefaultDirectories) {
    record = TRecord();
    TDllSearchCalls calls;
    calls.MajorVersion = major;
    calls.MinorVersion = minor;
    calls.SetDefaultDllDirectories = hasDefaultDirectories ? FakeSetDefaultDllDirectories : nullptr;
    calls.SetDllDirectoryW = FakeSetDllDirectory;
    calls.SetSearchPathMode = FakeSetSearchPathMode;
    calls.SystemDir = L"C:\\Windows\\system32";
    calls.LoadLibraryByPath = FakeLoad;
    return calls;
}

std::vector<std::wstring> PreloadPaths() {
    std::vector<std::wstring> paths;
    for (const std::wstring& name : kPreloadedSystemLibraries) paths.push_back(L"C:\\Windows\\system32\\" + name);
    return paths;
}

}  // namespace

TEST(SafeDllPath, SystemFolderOnlyWhereWindowsAllowsIt) {
    ApplySafeDllPath(FakeCalls(10, 0, true));
    EXPECT_EQ(record.defaultDirectories, std::vector<DWORD>{0x800});
    EXPECT_TRUE(record.dllDirectories.empty());
    EXPECT_TRUE(record.loads.empty());
    EXPECT_EQ(record.searchModes, std::vector<DWORD>{0x8001});
}

TEST(SafeDllPath, PreloadsSystemLibrariesOtherwise) {
    struct Case {
        DWORD major, minor;
        bool hasDefaultDirectories;
        BOOL defaultDirectoriesResult;
    } cases[] = {
        {6, 0, true, TRUE},    // Vista: the function is not used even when present
        {6, 1, false, TRUE},   // Windows 7 without the update
        {10, 0, true, FALSE},  // the call fails
    };
    for (const Case& c : cases) {
        TDllSearchCalls calls = FakeCalls(c.major, c.minor, c.hasDefaultDirectories);
        record.defaultDirectoriesResult = c.defaultDirectoriesResult;
        ApplySafeDllPath(calls);
        EXPECT_EQ(record.dllDirectories, std::vector<std::wstring>{L""}) << c.major << "." << c.minor;
        EXPECT_EQ(record.loads, PreloadPaths()) << c.major << "." << c.minor;
        EXPECT_EQ(record.searchModes, std::vector<DWORD>{0x8001});
    }
    EXPECT_EQ(kPreloadedSystemLibraries.size(), 13u);

    TDllSearchCalls noSystemDir = FakeCalls(6, 1, false);
    noSystemDir.SystemDir.clear();
    noSystemDir.SetSearchPathMode = nullptr;
    ApplySafeDllPath(noSystemDir);
    EXPECT_EQ(record.dllDirectories, std::vector<std::wstring>{L""});
    EXPECT_TRUE(record.loads.empty());
}

// Each child process loads a library by name from its current folder, which
// holds a planted copy; only the hardened one must refuse it.
TEST(SafeDllPathDeathTest, PlantedLibraryInTheCurrentFolderIsNotLoadedByName) {
    const std::wstring plantFolder = std::wstring(KF_BUILT_FIXTURES) + L"\\planted";
    auto loadByName = [&](bool harden) {
        if (harden) HardenDllSearchPath();
        SetCurrentDirectoryW(plantFolder.c_str());
        bool planted = LoadLibraryW(L"kfplanted.dll") != nullptr;
        bool system = LoadLibraryW(L"version.dll") != nullptr;
        std::_Exit((planted ? 1 : 0) + (system ? 2 : 0));
    };
    EXPECT_EXIT(loadByName(false), testing::ExitedWithCode(3), "") << "the planted library is loadable at all";
    EXPECT_EXIT(loadByName(true), testing::ExitedWithCode(2), "");
}
