// A removal acts on its own product alone, from outside: the Tern setups
// (tests/fixtures/packages/tern-*) run silently under Wine with their
// Windows Installer packages (tests/fixtures/tern), installed and removed
// as their uninstall entries say. An older build's removal after a major
// upgrade, a product cache that holds another product's package, and two
// products built with one revision code each leave the other product as
// it was: installed, registered, its cache untouched. A removal of a
// product Windows Installer no longer holds takes away what is left of its
// own.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/records/ProductCache.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/InstalledProduct.h"
#include "tests/engine/PackageRun.h"
#include "tests/engine/SecurityText.h"

#include <msi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace kf::test {
namespace {

constexpr wchar_t kTernOne[] = L"{6B657374-5445-524E-0000-000000000011}";
constexpr wchar_t kTernTwo[] = L"{6B657374-5445-524E-0000-000000000021}";
constexpr wchar_t kTernA[] = L"{6B657374-5445-524E-0000-000000000031}";
constexpr wchar_t kTernS[] = L"{6B657374-5445-524E-0000-000000000041}";
constexpr wchar_t kTernC[] = L"{6B657374-5445-524E-0000-000000000051}";
const wchar_t* const kProducts[] = {kTernOne, kTernTwo, kTernA, kTernS, kTernC};
const wchar_t* const kRevisions[] = {
    L"{6B657374-5445-524E-0000-000000000012}", L"{6B657374-5445-524E-0000-000000000022}",
    L"{6B657374-5445-524E-0000-000000000032}", L"{6B657374-5445-524E-0000-000000000052}"};
const wchar_t* const kTitles[] = {L"Tern", L"Tern A", L"Tern S", L"Tern C"};
// Where Tern C's package, a 32-bit one, makes its value.
constexpr wchar_t kTernCKeys[] = L"Software\\Kestrelforge\\Tern C";
std::wstring MadeByTernC(const std::wstring& company) {
    return ReadRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kTernCKeys) + L"\\" + company, L"Made", KEY_WOW64_32KEY)
        .value_or(L"<none>");
}

std::wstring Entry(const std::wstring& title) { return std::wstring(kUninstallKey) + title; }

std::wstring IdentCacheFolder(const wchar_t* code) {
    return ReadRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kIdentCacheKey) + code, L"").value_or(L"<none>");
}

bool Installed(const wchar_t* code) { return MsiQueryProductStateW(code) == INSTALLSTATE_DEFAULT; }

// Every file of a folder with its bytes.
std::map<std::wstring, std::string> Files(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files[entry.path().filename().wstring()] = ReadBytes(entry.path().wstring());
    return files;
}

// The Tern products' traces on the machine: the products Windows Installer
// holds, their cache folders and their registry entries.
void ClearProducts() {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    for (const wchar_t* code : kProducts) {
        if (MsiQueryProductStateW(code) != INSTALLSTATE_UNKNOWN)
            MsiConfigureProductW(code, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kIdentCacheKey) + code).c_str());
    }
    for (const wchar_t* revision : kRevisions) DeleteTree(CommonRoot() + revision + L"\\*.*");
    for (const wchar_t* title : kTitles) RegDeleteTreeW(HKEY_LOCAL_MACHINE, Entry(title).c_str());
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kTernCKeys) + L"\\AcmeCorp").c_str(), KEY_WOW64_32KEY, 0);
}

class ProductRemovalRun : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProducts();
        asideBefore = AsideFolders();
    }
    void TearDown() override {
        ClearProducts();
        for (const std::wstring& aside : AsideFolders())
            if (!asideBefore.count(aside)) DeleteTree(aside + L"\\*.*");
    }

    // Runs Run's setup silently with Windows Installer's package Msi as its
    // setup.msi; its exit code.
    static DWORD Install(TPackageRun& run, const wchar_t* msi) {
        EXPECT_TRUE(CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\" + msi).c_str(),
                              run.Package(L"setup.msi").c_str(), FALSE));
        return run.Run(L"/s");
    }
    // What Run's script wrote of its last install or removal ("installed"
    // or "removed"): the result and "LASTERROR".
    static std::string Said(const TPackageRun& run, const wchar_t* what) {
        return Line(run.Temp() + L"\\" + what + L".txt");
    }

    // Runs the removal as Title's uninstall entry does, its removed.txt
    // going to Run's temporary folder; its exit code.
    static DWORD Remove(TPackageRun& run, const std::wstring& title) {
        const std::wstring command = Registered(Entry(title), L"UninstallString");
        EXPECT_NE(command, L"<none>") << "no uninstall entry " << WideToUtf8(title);
        if (command == L"<none>") return 0xDEAD;
        return TPackageRun::Finish(run.StartCommand(command + L" /s"));
    }

    std::set<std::wstring> asideBefore;
};

// Tern 1.0 upgraded to 2.0 (a new product code, Windows Installer's major
// upgrade removes 1.0): 1.0's removal, from its cache left behind or from
// its own package, finds its product gone and says so, and takes away
// only what is 1.0's (its Ident.Cache record, its cache). 2.0 stays installed,
// its uninstall entry (which 2.0 wrote over 1.0's) and its cache stay, and
// its own removal takes it away.
TEST_F(ProductRemovalRun, AnOlderBuildsRemovalAfterAMajorUpgradeLeavesTheNewerBuild) {
    TPackageRun one(L"tern-1"), two(L"tern-2");
    ASSERT_EQ(Install(one, L"tern1.msi"), 0u) << Said(one, L"installed");
    const std::wstring oneCache = UninstallFolder(Entry(L"Tern"));
    ASSERT_EQ(Install(two, L"tern2.msi"), 0u) << Said(two, L"installed");
    ASSERT_FALSE(Installed(kTernOne)) << "the major upgrade removed 1.0";
    ASSERT_TRUE(Installed(kTernTwo));
    const std::wstring twoCache = UninstallFolder(Entry(L"Tern"));
    ASSERT_FALSE(SameText(twoCache, oneCache));
    ASSERT_TRUE(FileExists(oneCache + L"setup.exe")) << "1.0's cache is left behind";
    const auto twoFiles = Files(twoCache);

    const std::string expected =
        "ERROR The product " + WideToUtf8(kTernOne) + " is not installed: there is nothing to remove";
    for (const std::wstring& setup : {oneCache + L"setup.exe", one.Package(L"setup.exe")}) {
        SCOPED_TRACE(WideToUtf8(setup));
        DeleteFileW((one.Temp() + L"\\removed.txt").c_str());
        EXPECT_EQ(TPackageRun::Finish(one.StartCommand(L"\"" + setup + L"\" REMOVE=TRUE /s")), 1603u);
        EXPECT_EQ(Said(one, L"removed"), expected);
        EXPECT_TRUE(Installed(kTernTwo));
        EXPECT_TRUE(SameText(UninstallFolder(Entry(L"Tern")), twoCache)) << UninstallFolder(Entry(L"Tern"));
        EXPECT_TRUE(SameText(IdentCacheFolder(kTernTwo), twoCache));
        EXPECT_EQ(Files(twoCache), twoFiles);
    }

    EXPECT_EQ(IdentCacheFolder(kTernOne), L"<none>") << "1.0's own record names a product that is gone";
    EXPECT_FALSE(FileExists(oneCache + L"instance.dat"));

    EXPECT_EQ(Remove(two, L"Tern"), 0u) << Said(two, L"removed");
    EXPECT_FALSE(Installed(kTernTwo));
    EXPECT_EQ(Registered(Entry(L"Tern"), L"DisplayName"), L"<none>");
}

// Tern removed by Windows Installer alone (its own entry in the list of
// programs, msiexec /x, or a removal stopped after the package's removal):
// "Uninstall Tern" runs nothing and answers ERROR, and takes away its
// entry, its Ident.Cache record and its cache folder, which name a product
// that is gone, so that no entry is left whose removal fails for ever.
TEST_F(ProductRemovalRun, ARemovalOfAProductWindowsInstallerRemovedTakesItsOwnEntries) {
    TPackageRun tern(L"tern-1");
    ASSERT_EQ(Install(tern, L"tern1.msi"), 0u) << Said(tern, L"installed");
    const std::wstring cache = UninstallFolder(Entry(L"Tern"));
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    ASSERT_EQ(MsiConfigureProductW(kTernOne, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT), 0u);

    EXPECT_EQ(Remove(tern, L"Tern"), 1603u);
    EXPECT_EQ(Said(tern, L"removed"),
              "ERROR The product " + WideToUtf8(kTernOne) + " is not installed: there is nothing to remove");
    EXPECT_EQ(Registered(Entry(L"Tern"), L"DisplayName"), L"<none>");
    EXPECT_EQ(IdentCacheFolder(kTernOne), L"<none>");
    EXPECT_FALSE(FileExists(cache + L"instance.dat"));
}

// Tern's cache holds Tern A's package in place of its own: "Uninstall
// Tern" runs neither, says why, and both products stay as they were.
TEST_F(ProductRemovalRun, ACacheHoldingAnotherProductsPackageRemovesNothing) {
    TPackageRun tern(L"tern-2"), other(L"tern-a");
    ASSERT_EQ(Install(tern, L"tern2.msi"), 0u) << Said(tern, L"installed");
    ASSERT_EQ(Install(other, L"terna.msi"), 0u) << Said(other, L"installed");
    const std::wstring cache = UninstallFolder(Entry(L"Tern")), otherCache = UninstallFolder(Entry(L"Tern A"));
    ASSERT_TRUE(CopyFileW((otherCache + L"setup.msi").c_str(), (cache + L"setup.msi").c_str(), FALSE));

    EXPECT_EQ(Remove(tern, L"Tern"), 1603u);
    EXPECT_NE(Said(tern, L"removed")
                  .find("is not this product's: it holds the product " + WideToUtf8(kTernA) +
                        ", this setup installs the product " + WideToUtf8(kTernTwo)),
              std::string::npos)
        << Said(tern, L"removed");
    EXPECT_TRUE(Installed(kTernA));
    EXPECT_TRUE(Installed(kTernTwo));
    EXPECT_TRUE(SameText(UninstallFolder(Entry(L"Tern")), cache));
    EXPECT_TRUE(SameText(UninstallFolder(Entry(L"Tern A")), otherCache));

    EXPECT_EQ(Remove(other, L"Tern A"), 0u) << Said(other, L"removed");
    EXPECT_FALSE(Installed(kTernA));
    EXPECT_TRUE(Installed(kTernTwo));
}

// Tern S, built with Tern 1.0's revision code, finds Tern installed in the
// cache folder that code names: its install is refused, saying why, and
// Tern's cache, entry and product stay as they were; "Uninstall Tern"
// then removes Tern alone, after which Tern S installs and is removed.
TEST_F(ProductRemovalRun, TwoProductsBuiltWithOneRevisionCodeKeepTheirOwn) {
    TPackageRun tern(L"tern-1"), other(L"tern-s");
    ASSERT_EQ(Install(tern, L"tern1.msi"), 0u) << Said(tern, L"installed");
    const std::wstring cache = UninstallFolder(Entry(L"Tern"));
    const auto files = Files(cache);

    EXPECT_EQ(Install(other, L"terns.msi"), 1603u);
    EXPECT_NE(Said(other, L"installed")
                  .find("holds the setup of another product, \"Tern\" " + WideToUtf8(kTernOne) +
                        ", built with this one's revision code"),
              std::string::npos)
        << Said(other, L"installed");
    EXPECT_FALSE(Installed(kTernS));
    EXPECT_EQ(Registered(Entry(L"Tern S"), L"DisplayName"), L"<none>");
    EXPECT_EQ(IdentCacheFolder(kTernS), L"<none>");
    EXPECT_EQ(Files(cache), files);
    EXPECT_TRUE(Installed(kTernOne));

    EXPECT_EQ(Remove(tern, L"Tern"), 0u) << Said(tern, L"removed");
    EXPECT_FALSE(Installed(kTernOne));
    EXPECT_EQ(Registered(Entry(L"Tern"), L"DisplayName"), L"<none>");

    EXPECT_EQ(Install(other, L"terns.msi"), 0u) << Said(other, L"installed");
    EXPECT_TRUE(Installed(kTernS));
    EXPECT_EQ(Remove(other, L"Tern S"), 0u) << Said(other, L"removed");
    EXPECT_FALSE(Installed(kTernS));
}

// Tern's cache folder holding Tern S's setup, as an install of Tern S by an
// earlier build of the engine left it (its instance file names Tern S): a
// removal of Tern from its own package removes Tern and its entry, and
// leaves the folder, which is Tern S's.
TEST_F(ProductRemovalRun, ARemovalLeavesACacheFolderHoldingAnotherProductsSetup) {
    TPackageRun tern(L"tern-1");
    ASSERT_EQ(Install(tern, L"tern1.msi"), 0u) << Said(tern, L"installed");
    const std::wstring cache = UninstallFolder(Entry(L"Tern"));
    const std::wstring instance = std::wstring(kTernS) + L"\r\n" + kRevisions[0] + L"\r\nTern S\r\n";
    WriteBytes(cache + L"instance.dat", WideToUtf8(instance));
    const auto files = Files(cache);

    EXPECT_EQ(TPackageRun::Finish(tern.Start(L"REMOVE=TRUE /s")), 0u) << Said(tern, L"removed");
    EXPECT_FALSE(Installed(kTernOne));
    EXPECT_EQ(Registered(Entry(L"Tern"), L"DisplayName"), L"<none>");
    EXPECT_EQ(IdentCacheFolder(kTernOne), L"<none>");
    EXPECT_EQ(Files(cache), files);
}

// Tern C's line records a key named by a value given on the command line
// (COMPANY) and a password given there (MYPASS); nothing tells the one
// from the other, so both are kept out of every package that outlives the
// run. The product cache's record of the line keeps both, since the
// removal needs the key's name, and only the run's user, the system and
// the administrators may read it: no other file of the cache folder, nor
// Windows Installer's cached package, holds the password, as bytes or as
// UTF-16. The removal's session gets the key's name again, and Windows
// Installer takes away the value the install made under it.
TEST_F(ProductRemovalRun, ARemovalGetsTheCommandLineValuesItsInstallRecordedAndNoOtherAccountMayReadThem) {
    TPackageRun tern(L"tern-c");
    ASSERT_TRUE(CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\ternc.msi").c_str(),
                          tern.Package(L"setup.msi").c_str(), FALSE));
    ASSERT_EQ(tern.Run(L"COMPANY=AcmeCorp MYPASS=Zq7Sesame4Tern /s"), 0u) << Said(tern, L"installed");
    ASSERT_EQ(MadeByTernC(L"AcmeCorp"), L"by Tern C");

    const std::wstring cache = UninstallFolder(Entry(L"Tern C"));
    wchar_t local[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_EQ(MsiGetProductInfoW(kTernC, INSTALLPROPERTY_LOCALPACKAGE, local, &size), 0u);
    EXPECT_EQ(FilesHolding(ExtractFilePath(local), "Zq7Sesame4Tern"), std::vector<std::wstring>{});
    EXPECT_EQ(FilesHolding(tern.Temp(), "Zq7Sesame4Tern"), std::vector<std::wstring>{});
    const std::wstring record = cache + L"setup.par";
    EXPECT_EQ(FilesHolding(cache, "Zq7Sesame4Tern"), std::vector<std::wstring>{record});
    EXPECT_EQ(FilesHolding(cache, "AcmeCorp"), std::vector<std::wstring>{record});
    EXPECT_EQ(EntriesBeyond(record, SecretFileListText()), L"");

    EXPECT_EQ(Remove(tern, L"Tern C"), 0u) << Said(tern, L"removed");
    EXPECT_FALSE(Installed(kTernC));
    EXPECT_EQ(MadeByTernC(L"AcmeCorp"), L"<none>") << "the removal's session was not told the key";
}

}  // namespace
}  // namespace kf::test
