// The bootstrap's decisions with a fake system: first install, maintenance
// and upgrade, the instance file, older builds in the installed-product
// cache.
#include "interpreter/BootStrap.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/VariableManager.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/ShortcutLists.h"
#include "engine/records/StateFile.h"
#include "interpreter/ScriptRun.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kf::test {
namespace {

constexpr wchar_t kCode[] = L"{KF-BOOTSTRAP}";
constexpr wchar_t kRevision[] = L"{REV-NEW}";

class FakeSystem : public IBootStrapSystem {
public:
    std::wstring Folder;
    bool Installed = false, MsiHolds = false, SamePackage = true;
    int StateQuestions = 0;
    std::wstring ExecutableFolder() override { return Folder; }
    int ProductState(std::wstring_view) override {
        ++StateQuestions;
        return Installed ? kProductInstalled : kProductAbsent;
    }
    int MsiProductState(std::wstring_view) override { return MsiHolds ? kProductInstalled : kProductAbsent; }
    bool PackageCodeMatches(std::wstring_view, std::wstring_view) override { return SamePackage; }
};

void Register(HKEY root, const std::wstring& folder) {
    HKEY key = nullptr;
    std::wstring path = std::wstring(kIdentCacheKey) + kCode;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

class BootStrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        system.Folder = dir / L"exe\\";
        std::filesystem::create_directories(system.Folder);
        SetBootStrapSystem(&system);
        ClearAllVariables();
        Engine().Script = CompiledScriptValues();
        Engine().Script.ProductCode = kCode;
        Engine().Script.RevisionCode = kRevision;
        Engine().Script.ProductTitle = L"Boot Product";
        ScriptRun().PackagePath = dir / L"support\\setup.msi";
        SetScriptVariable(L"OVERRIDECACHE", cache, L"test");
        Components().ClearComponents();
        Components().Sizes = {L"Main", L"1000", L"Extra", L"500"};
    }
    void TearDown() override {
        SetBootStrapSystem(nullptr);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            RegDeleteKeyW(root, (std::wstring(kIdentCacheKey) + kCode).c_str());
        DeleteFileW((cache + kRevision + L"\\setup.dat").c_str());
        Components().ClearComponents();
        Components().Sizes.clear();
        Components().BaselineSize = 0;
        ShortcutLists() = TShortcutLists();
        ClearAllVariables();
    }

    // The installed product's state file: Main selected, Extra not.
    void SaveInstalledState(const std::wstring& allUsers) {
        TComponentTable& table = Components();
        table.DefineComponent(L"Main", L"", true);
        table.DefineComponent(L"Extra", L"", false);
        SetScriptVariable(L"TARGETDIR", L"D:\\Installed\\", L"test");
        SetScriptVariable(L"ALLUSERS", allUsers, L"test");
        std::filesystem::create_directories(cache + kRevision);
        SaveFeatureSelections(cache + kRevision + L"\\setup.dat", true, true);
        table.ClearComponents();
        SetScriptVariable(L"TARGETDIR", L"", L"test");
    }

    // An older build's cache folder holding the product's native log set.
    std::wstring OlderBuild(const std::wstring& under) {
        std::wstring folder = dir / (under + L"\\{REV-OLD}\\");
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(EnsureNativeLogFiles(folder + kCode, true));
        return folder;
    }

    static std::wstring Var(const wchar_t* name) { return GetScriptVariable(name); }

    TempDir dir;
    std::wstring cache = dir / L"cache\\";
    FakeSystem system;
};

// A product that Windows Installer holds from another package than the
// revision code names is maintained when the build it registered is this
// one (a package whose code the build did not set), upgraded when it is an
// older one or none.
TEST_F(BootStrapTest, DecisionTable) {
    struct Case {
        bool installed, msiOtherPackage, stateFile;
        const wchar_t* registered;  // the revision of the cache folder the product registered
        const wchar_t *needsUpgrade, *maintenance, *targetDir;
        long long baseline;
    };
    const std::wstring defaultTarget = GetDefaultInstallRoot() + L"Boot Product\\";
    const Case cases[] = {
        {false, false, false, L"", L"FALSE", L"FALSE", defaultTarget.c_str(), 0},
        {false, false, true, L"", L"FALSE", L"FALSE", L"D:\\Installed\\", 0},  // over the defaults
        {true, false, true, L"", L"FALSE", L"TRUE", L"D:\\Installed\\", 1000},
        {true, true, false, L"", L"TRUE", L"FALSE", defaultTarget.c_str(), 0},
        {true, true, true, kRevision, L"FALSE", L"TRUE", L"D:\\Installed\\", 1000},
        {true, true, false, L"{REV-OLD}", L"TRUE", L"FALSE", defaultTarget.c_str(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << c.msiOtherPackage << c.stateFile
                                        << testing::PrintToString(std::wstring(c.registered)));
        SetUp();
        if (c.stateFile) SaveInstalledState(L"TRUE");
        if (*c.registered) Register(HKEY_LOCAL_MACHINE, dir / (std::wstring(L"other\\") + c.registered + L"\\"));
        system.Installed = c.installed;
        system.MsiHolds = c.msiOtherPackage;
        system.SamePackage = !c.msiOtherPackage;
        system.StateQuestions = 0;
        RunBootStrap();
        EXPECT_EQ(system.StateQuestions, 1) << "one question for the upgrade and the maintenance decisions";
        EXPECT_EQ(Var(L"NEEDSUPGRADE"), c.needsUpgrade);
        EXPECT_EQ(Var(L"MAINTENANCE"), c.maintenance);
        EXPECT_EQ(Var(L"TARGETDIR"), c.targetDir);
        EXPECT_EQ(Components().BaselineSize, c.baseline);
        EXPECT_EQ(Var(L"PRODUCTCODE"), kCode);
        EXPECT_EQ(Var(L"ENGINECACHE"), cache + kRevision + L"\\");
        EXPECT_EQ(Var(L"RECOMMENDEDUPGRADE"), L"FALSE");
        // Without an instance file a run of an installed product starts a new instance.
        EXPECT_EQ(Var(L"NEWINSTANCE"), c.installed ? L"TRUE" : L"FALSE");
        TearDown();
    }
}

TEST_F(BootStrapTest, MaintenanceRerunCountsTheInstalledSizeOnce) {
    SaveInstalledState(L"TRUE");
    system.Installed = true;
    RunBootStrap();
    EXPECT_EQ(Components().BaselineSize, 1000);
    RunBootStrap();  // as after a change of "OVERRIDECACHE": the lists are appended again
    EXPECT_EQ(Components().BaselineSize, 1000);
}

TEST_F(BootStrapTest, InstanceFileGivesTheIdentity) {
    const std::wstring file = system.Folder + L"instance.dat";
    for (const char* bom : {"", "\xEF\xBB\xBF"}) {
        test::WriteBytes(file, std::string(bom) + "{CODE-I}\r\n{REV-I}\r\nInstance Title\r\n");
        system.Installed = true;
        RunBootStrap();
        EXPECT_EQ(Engine().Script.ProductCode, L"{CODE-I}");
        EXPECT_EQ(Engine().Script.RevisionCode, L"{REV-I}");
        EXPECT_EQ(Engine().Script.ProductTitle, L"Instance Title");
        EXPECT_EQ(Var(L"NEWINSTANCE"), L"FALSE");  // an instance never starts another by itself
    }
    test::WriteBytes(file, "{CODE-ONE}\r\n");
    RunBootStrap();
    EXPECT_EQ(Engine().Script.ProductCode, L"{CODE-ONE}");
    EXPECT_EQ(Engine().Script.RevisionCode, L"");
    EXPECT_EQ(Engine().Script.ProductTitle, L"");
}

TEST_F(BootStrapTest, AWebBuildKeepsItsDataInTheEngineCache) {
    const TStartupValues saved = Startup();
    Engine().Script.BuildMode = kWebBuild;
    RunBootStrap();
    EXPECT_EQ(Var(L"DATADIR"), Var(L"ENGINECACHE"));
    EXPECT_EQ(Startup().SourceDataDir, system.Folder + L"data\\");
    Startup() = saved;
}

TEST_F(BootStrapTest, OlderRegisteredBuildRecommendsAnUpgrade) {
    std::wstring older = OlderBuild(L"old");
    test::WriteBytes(older + L"instance.dat", "");
    Register(HKEY_LOCAL_MACHINE, older);
    RunBootStrap();
    EXPECT_EQ(Var(L"NATIVE_OLDLOG"), older + kCode);
    EXPECT_EQ(Var(L"RECOMMENDEDUPGRADE"), L"TRUE");

    // The folder of this very revision is no older build.
    std::wstring same = dir / (std::wstring(L"same\\") + kRevision + L"\\");
    std::filesystem::create_directories(same);
    ASSERT_TRUE(EnsureNativeLogFiles(same + kCode, true));
    Register(HKEY_LOCAL_MACHINE, same);
    RunBootStrap();
    EXPECT_EQ(Var(L"NATIVE_OLDLOG"), L"");
    EXPECT_EQ(Var(L"RECOMMENDEDUPGRADE"), L"FALSE");
}

// The older build's pin list beside its state file replaces the pins of
// the run, which keeps them and whose removal unpins them: beside the only
// state file, or beside the one of the cached setup among several.
TEST_F(BootStrapTest, AnOlderBuildsPinListIsTaken) {
    const struct {
        const wchar_t* Name;
        std::vector<const wchar_t*> Files;  // "name=content"; a ".lnk" holds one pin
        const wchar_t* Pins;
    } cases[] = {
        {L"one state file", {L"old.dat", L"old.lnk=C:\\a.lnk|7|"}, L"C:\\a.lnk|7|"},
        {L"the cached setup's",
         {L"other.dat", L"other.lnk=C:\\other.lnk|7|", L"old.dat", L"old.exe", L"old.res", L"old.par",
          L"old.lnk=C:\\b.lnk|X|"},
         L"C:\\b.lnk|X|"},
        {L"no pin list", {L"old.dat"}, nullptr},
        {L"no candidate", {L"one.dat", L"two.dat", L"two.lnk=C:\\c.lnk|7|"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::wstring older = dir / (std::wstring(L"pins\\") + c.Name + L"\\{REV-OLD}\\");
        std::filesystem::create_directories(older);
        for (std::wstring file : c.Files) {
            const size_t split = file.find(L'=');
            const std::string line = split == std::wstring::npos ? "" : WideToUtf8(file.substr(split + 1));
            test::WriteBytes(older + file.substr(0, split), line.empty() ? "" : "\xEF\xBB\xBF" + line + "\r\n");
        }
        Register(HKEY_LOCAL_MACHINE, older);
        ShortcutLists().Pins = ShortcutLists().Unpins = {L"C:\\kept.lnk|7|"};
        RunBootStrap();
        const std::vector<std::wstring> expected = {c.Pins ? c.Pins : L"C:\\kept.lnk|7|"};
        EXPECT_EQ(ShortcutLists().Pins, expected);
        EXPECT_EQ(ShortcutLists().Unpins, expected);
    }
}

TEST_F(BootStrapTest, AllUsersProductIgnoresThePerUserRecord) {
    Register(HKEY_CURRENT_USER, OlderBuild(L"user"));
    system.Installed = true;
    SaveInstalledState(L"FALSE");
    RunBootStrap();
    EXPECT_EQ(Var(L"NATIVE_OLDLOG"), dir / L"user\\{REV-OLD}\\" + kCode);

    SetUp();
    Register(HKEY_CURRENT_USER, OlderBuild(L"user"));
    system.Installed = true;
    SaveInstalledState(L"TRUE");
    RunBootStrap();
    EXPECT_EQ(Var(L"ALLUSERS"), L"TRUE");
    EXPECT_EQ(Var(L"NATIVE_OLDLOG"), L"");
}

// A cache folder that others could change (here one whose list lets
// everyone write) holds nothing the bootstrap reads before it was checked:
// not the state file of a first install nor of a maintenance run, whose
// pairs would set any variable they name (the target folder, the cache
// root, a variable of their own).
TEST_F(BootStrapTest, NoStateIsReadFromACacheFolderOthersMayChange) {
    const std::wstring defaultTarget = GetDefaultInstallRoot() + L"Boot Product\\";
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        SetUp();
        AddPersistentVariable(L"THEIRS");
        SetScriptVariable(L"THEIRS", L"planted", L"test");
        SetScriptVariable(L"OVERRIDECACHE", L"D:\\Theirs\\", L"test");
        SaveInstalledState(L"TRUE");
        auto& kept = PersistentVariables();
        kept.erase(std::remove(kept.begin(), kept.end(), std::wstring(L"THEIRS")), kept.end());
        SetScriptVariable(L"THEIRS", L"", L"test");
        SetScriptVariable(L"OVERRIDECACHE", cache, L"test");
        ASSERT_TRUE(SetAccessList(cache + kRevision, kEveryoneMayWrite));
        system.Installed = installed;
        RunBootStrap();
        EXPECT_EQ(Var(L"MAINTENANCE"), installed ? L"TRUE" : L"FALSE");
        EXPECT_EQ(Var(L"TARGETDIR"), installed ? L"" : defaultTarget);  // not the state file's target
        EXPECT_EQ(Var(L"OVERRIDECACHE"), cache);
        EXPECT_EQ(Var(L"THEIRS"), L"");
        EXPECT_EQ(Components().BaselineSize, 0);
        const auto& names = Components().Names;
        EXPECT_EQ(std::find(names.begin(), names.end(), L"Main"), names.end()) << "no component of the state file";
        TearDown();
    }
}

// Nor does it read an older build's folder that others could change (its
// log set, state file and pins), nor an instance file beside a setup in
// such a folder.
TEST_F(BootStrapTest, NoOlderBuildNorInstanceIsReadFromAFolderOthersMayChange) {
    std::wstring older = OlderBuild(L"old");
    test::WriteBytes(older + L"old.dat", "");
    test::WriteBytes(older + L"old.lnk", "\xEF\xBB\xBF" "C:\\theirs.lnk|7|\r\n");
    ASSERT_TRUE(SetAccessList(ExcludeTrailingBackslash(older), kEveryoneMayWrite));
    Register(HKEY_LOCAL_MACHINE, older);
    ShortcutLists().Pins = {L"C:\\kept.lnk|7|"};
    RunBootStrap();
    EXPECT_EQ(Var(L"NATIVE_OLDLOG"), L"");
    EXPECT_EQ(Var(L"RECOMMENDEDUPGRADE"), L"FALSE");
    EXPECT_EQ(ShortcutLists().Pins, std::vector<std::wstring>{L"C:\\kept.lnk|7|"});

    test::WriteBytes(system.Folder + L"instance.dat", "{CODE-THEIRS}\r\n{REV-THEIRS}\r\nTheirs\r\n");
    ASSERT_TRUE(SetAccessList(ExcludeTrailingBackslash(system.Folder), kEveryoneMayWrite));
    RunBootStrap();
    EXPECT_EQ(Engine().Script.ProductCode, kCode);
    EXPECT_EQ(Engine().Script.RevisionCode, kRevision);
}

}  // namespace
}  // namespace kf::test
