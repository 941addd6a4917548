// A library planted beside a downloaded setup under the name of a library
// the setup uses must never run in it. Wine prefers its builtin system
// libraries; with native-first load order for the planted names it looks
// in the program's folder first, as Windows does for every library that is
// not on its KnownDLLs list.
#include "TestFiles.h"
#include "tests/engine/PackageRun.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kf;
namespace fs = std::filesystem;

namespace {

// The libraries off the KnownDLLs list that the engine binds by name, and
// uxtheme, which comctl32 loads as it starts. Not version.dll: Wine's own
// user32 binds it at load time (on Windows user32 is a KnownDLL, whose
// libraries come from the system folder); the import-table check covers the
// setup's own binding of it.
const wchar_t* const kPlantedNames[] = {L"comctl32", L"uxtheme", L"winmm", L"msimg32",  L"crypt32",  L"wintrust",
                                        L"riched20", L"dwmapi",  L"msi",   L"shfolder", L"odbccp32"};

std::wstring MarkerLibrary() { return std::wstring(KF_BUILT_FIXTURES) + L"\\planted\\kfmarker.dll"; }

std::wstring NativeFirstOverrides() {
    wchar_t current[1024] = L"";
    GetEnvironmentVariableW(L"WINEDLLOVERRIDES", current, 1024);
    std::wstring names;
    for (const wchar_t* name : kPlantedNames) names += (names.empty() ? L"" : L",") + std::wstring(name);
    return (*current ? std::wstring(current) + L";" : L"") + names + L"=n,b";
}

}  // namespace

TEST(PlantedLibrary, TheMarkerLeavesItsMarkWhenLoaded) {
    test::TempDir folder;
    fs::copy_file(MarkerLibrary(), folder / L"kfmarker.dll");
    HMODULE marker = LoadLibraryW((folder / L"kfmarker.dll").c_str());
    ASSERT_TRUE(marker);
    FreeLibrary(marker);
    EXPECT_TRUE(test::FileExists(folder / L"kfmarker.dll.ran"));
}

TEST(PlantedLibrary, BesideTheSetupNeverRuns) {
    test::TPackageRun run(L"plain");
    for (const wchar_t* name : kPlantedNames) fs::copy_file(MarkerLibrary(), run.Package(name + std::wstring(L".dll")));
    run.SetEnvironment(L"WINEDLLOVERRIDES", NativeFirstOverrides());
    // Shown, not silent: the splash and the start-up window draw too.
    EXPECT_EQ(run.Run(L""), 0u);
    for (const wchar_t* name : kPlantedNames) {
        EXPECT_FALSE(test::FileExists(run.Package(name + std::wstring(L".dll.ran")))) << fs::path(name).string();
    }
}
