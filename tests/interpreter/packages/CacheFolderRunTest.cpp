// The product cache folder of an elevated setup, from outside: a folder
// another user made in its place, its state file and library; a folder on a
// way that another user could change; a cache folder reached through a link
// or a drive's alias that only the trusted could change. Silent runs of the
// cache-state package under Wine (where every program runs elevated), the
// removal started as its uninstall entry says. Wine keeps no owner that is
// set: a folder "of another user" is one whose list lets everyone write.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/records/ProductCache.h"
#include "engine/startup/SetupCommandLine.h"
#include "tests/ProcessWindows.h"
#include "tests/engine/InstalledProduct.h"
#include "tests/engine/PackageRun.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace kf::test {
namespace {

constexpr wchar_t kCode[] = L"{6B657374-4341-4348-0000-000000000001}";
constexpr wchar_t kRevision[] = L"{6B657374-4341-4348-0000-000000000002}";
const std::wstring kUninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrelforge Cache Check";
const std::wstring kTarget = L"C:\\Program Files\\Kestrelforge Cache Check\\";

// Every file below Folder whose name ends so.
std::vector<std::wstring> FilesEndingWith(const std::wstring& folder, const std::wstring& ending) {
    std::vector<std::wstring> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().wstring().ends_with(ending)) found.push_back(it->path().wstring());
    return found;
}

// A trace file's text.
std::wstring TraceText(const std::wstring& path) {
    const std::string bytes = ReadBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// Waits for a shown dialog of the setup whose caption starts with Caption
// and whose text (a message box's) holds Text, presses Button in it and
// gives its caption and text; empty when the setup ended first.
std::wstring AnswerDialog(const PROCESS_INFORMATION& process, const std::wstring& caption, const std::wstring& text,
                          int button) {
    for (DWORD waited = 0; waited < kPackageTimeoutMs; waited += 50) {
        for (HWND window : TopLevelWindows(process.dwProcessId)) {
            if (!IsWindowVisible(window) || WindowClass(window) != L"#32770") continue;
            wchar_t shown[1024] = {}, said[1024] = {};
            InternalGetWindowText(window, shown, 1024);
            GetDlgItemTextW(window, 0xFFFF, said, 1024);
            if (!std::wstring_view(shown).starts_with(caption) || std::wstring(said).find(text) == std::wstring::npos)
                continue;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return std::wstring(shown) + L"\n" + said;
        }
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) return {};
    }
    return {};
}

std::wstring MarkerLibrary() { return std::wstring(KF_ENGINE_FIXTURES) + L"\\planted\\kfmarker.dll"; }

// The product's traces on the machine, before and after each test: its
// folders in the common application data (planted, fresh, set aside), its
// target folder and its registry entries.
void ClearProduct() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CommonRoot(), error)) {
        const std::wstring name = entry.path().filename().wstring();
        if (!name.starts_with(kRevision)) continue;
        SetAccessList(entry.path().wstring(), kEveryoneMayWrite);
        DeleteTree(entry.path().wstring() + L"\\*.*");
    }
    DeleteTree(kTarget + L"*.*");
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        for (const std::wstring& key : {kUninstall, std::wstring(kIdentCacheKey) + kCode}) {
            HKEY parent = nullptr;
            const std::wstring path = key.substr(0, key.find_last_of(L'\\'));
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | view, &parent) != ERROR_SUCCESS)
                continue;
            RegDeleteTreeW(parent, key.substr(key.find_last_of(L'\\') + 1).c_str());
            RegCloseKey(parent);
        }
    }
}

// A state file as a run of the product writes it: no components, the four
// value lines, then the named pairs.
std::string StateFile(const std::wstring& target, const std::wstring& cacheRoot) {
    std::string text = "\xEF\xBB\xBF";
    for (int list = 0; list < 6; ++list) text += "$\r\n";
    text += WideToUtf8(target) + "\r\nTRUE\r\nTheirs\r\n\r\n";
    text += "THEIRS\r\nplanted\r\nVRYN64WOW\r\nWin32\r\nOVERRIDECACHE\r\n" + WideToUtf8(cacheRoot) +
            "\r\nNATIVE_ENGINE\r\nTRUE\r\nANAPPLYINSTALLWASCALLED\r\nTRUE\r\n";
    return text;
}

class CacheFolderRun : public ::testing::Test {
protected:
    void SetUp() override {
        ClearProduct();
        asideBefore = AsideFolders();
    }
    void TearDown() override {
        ClearProduct();
        for (const std::wstring& aside : AsideFolders())
            if (!asideBefore.count(aside)) DeleteTree(aside + L"\\*.*");
    }
    std::set<std::wstring> asideBefore;

    // Runs the removal as the uninstall entry does; its exit code.
    DWORD Remove() {
        const std::wstring command = Registered(kUninstall, L"UninstallString");
        EXPECT_NE(command, L"<none>");
        if (command == L"<none>") return 0xDEAD;
        return TPackageRun::Finish(run.StartCommand(command + L" /s"));
    }

    // The run's own values, the one installed file, the cache folder the
    // uninstall entry names and its removal, with Planted (another user's
    // folder) neither written, read nor loaded from.
    void InstallAndRemoveBeside(const std::wstring& theirs) {
        const std::wstring trace = run.Package(L"trace.log");
        ASSERT_EQ(run.Run(L"/s /l=" + trace), 0u);
        EXPECT_EQ(Line(run.Temp() + L"\\installed.txt"), "installed: SUCCESS");
        EXPECT_EQ(Line(run.Temp() + L"\\state.txt"),
                  "TARGETDIR=" + WideToUtf8(kTarget) + " OVERRIDECACHE= THEIRS=$THEIRS$");
        EXPECT_EQ(ReadBytes(kTarget + L"readme.txt"), "cache state readme\r\n");
        EXPECT_TRUE(std::filesystem::is_empty(theirs)) << "nothing installed into the other user's folder";

        const std::wstring cache = UninstallFolder(kUninstall);
        EXPECT_TRUE(SameText(ExtractFilePath(ExcludeTrailingBackslash(cache)), CommonRoot())) << cache;
        EXPECT_TRUE(IsCacheFolderName(ExtractFileName(ExcludeTrailingBackslash(cache)), kRevision)) << cache;
        EXPECT_EQ(CheckPrivateFolder(ExcludeTrailingBackslash(cache)), DWORD(ERROR_SUCCESS)) << cache;
        // Where the cache lay in the other user's folder, they would now
        // put a library of theirs in place of the cached setup's.
        if (!cache.empty() && StartsWithText(cache, IncludeTrailingBackslash(theirs)))
            CopyFileW(MarkerLibrary().c_str(), (cache + L"zov.lib").c_str(), FALSE);

        EXPECT_EQ(Remove(), 0u);
        EXPECT_EQ(Line(run.Temp() + L"\\removed.txt"), "removed: SUCCESS");
        EXPECT_FALSE(FileExists(kTarget + L"readme.txt"));
        EXPECT_EQ(Registered(kUninstall, L"DisplayName"), L"<none>");
        EXPECT_EQ(FilesEndingWith(theirs, L".ran"), std::vector<std::wstring>{}) << "a library of theirs ran";
        EXPECT_EQ(FilesEndingWith(CommonRoot() + kRevision, L".ran"), std::vector<std::wstring>{});
    }

    // Another user's folder at the product cache's place, holding a state
    // file that names a target folder and a cache root of theirs and a
    // variable of their own, and a library of theirs as the cached setup's.
    void PlantCommonFolder() {
        const std::wstring planted = CommonRoot() + kRevision;
        ASSERT_TRUE(CreateDirectoryW(planted.c_str(), nullptr));
        WriteBytes(planted + L"\\setup.dat", StateFile(theirs / L"target\\", theirs / L"cache\\"));
        ASSERT_TRUE(CopyFileW(MarkerLibrary().c_str(), (planted + L"\\zov.lib").c_str(), FALSE));
        ASSERT_TRUE(SetAccessList(planted, kEveryoneMayWrite));
    }

    TPackageRun run{L"cache-state"};
    TempDir theirs;
};

// Another user's %ProgramData%\{revision code} with a setup.dat that names
// TARGETDIR, OVERRIDECACHE and a variable of their own: none of the three
// reaches the run (the folder fails the check and is read from nowhere),
// nothing is installed into their folder, and the removal loads no library
// of theirs. The folder is set aside and the cache made anew.
TEST_F(CacheFolderRun, AnotherUsersCacheFolderSetsNothingOfTheRunAndGetsNothingOfIt) {
    ASSERT_TRUE(SetAccessList(theirs.Path(), kEveryoneMayWrite));
    PlantCommonFolder();
    InstallAndRemoveBeside(theirs.Path());
}

// The same folder held open by its maker without delete sharing cannot be
// set aside: it stays as it is, and a fresh private folder beside it takes
// the cache, registered where the removal finds it.
TEST_F(CacheFolderRun, APlantedCacheFolderHeldOpenDoesNotStopTheInstall) {
    ASSERT_TRUE(SetAccessList(theirs.Path(), kEveryoneMayWrite));
    PlantCommonFolder();
    const std::wstring planted = CommonRoot() + kRevision;
    HANDLE held = CreateFileW(planted.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    InstallAndRemoveBeside(theirs.Path());
    EXPECT_TRUE(FileExists(planted + L"\\setup.dat")) << "the planted folder stays where it is";
    EXPECT_EQ(FilesEndingWith(planted, L".ran"), std::vector<std::wstring>{});
    CloseHandle(held);
}

// A cache root in a folder that another user may change (they could rename
// the cache folder away and put theirs in its place) is refused: "Apply
// Changes" fails before it keeps anything, what the run installed at once is
// taken back, and nothing is made in their folder.
TEST_F(CacheFolderRun, AnInstallWhoseCacheFolderIsRefusedTakesBackWhatItChanged) {
    ASSERT_TRUE(SetAccessList(theirs.Path(), kEveryoneMayWrite));
    const std::wstring root = theirs / L"cache\\";
    EXPECT_EQ(run.Run(L"/s OVERRIDECACHE=" + root), 1u);
    EXPECT_EQ(Line(run.Temp() + L"\\installed.txt"), "installed: ERROR");
    EXPECT_FALSE(FileExists(kTarget + L"readme.txt")) << "the installed file is taken back";
    EXPECT_EQ(Registered(kUninstall, L"DisplayName"), L"<none>");
    EXPECT_TRUE(std::filesystem::is_empty(theirs.Path()));
}

// The uninstall entry's modify road: the cached setup runs from the product
// cache, which holds no sources. It installs again from the folder the
// install ran from while that folder is there; once it is gone the run
// installs nothing and ends as a failure (exit code, trace), never 0, and
// keeps where they are for a later run.
TEST_F(CacheFolderRun, TheModifyRoadFindsItsSourcesWhereTheInstallRanFromOrFails) {
    ASSERT_EQ(run.Run(L"/s"), 0u);
    const std::wstring modify = Registered(kUninstall, L"ModifyPath");
    ASSERT_NE(modify, L"<none>");
    const std::wstring trace = run.Temp() + L"\\modify.log";
    DeleteFileW((kTarget + L"readme.txt").c_str());
    DeleteFileW((run.Temp() + L"\\installed.txt").c_str());
    EXPECT_EQ(TPackageRun::Finish(run.StartCommand(modify + L" /s /l=" + trace)), 0u);
    EXPECT_EQ(Line(run.Temp() + L"\\installed.txt"), "installed: SUCCESS");
    EXPECT_EQ(ReadBytes(kTarget + L"readme.txt"), "cache state readme\r\n");

    const std::wstring package = ExcludeTrailingBackslash(ExtractFilePath(run.Package(L"setup.exe")));
    const std::wstring moved = package + L"-moved";
    ASSERT_TRUE(MoveFileW(package.c_str(), moved.c_str()));
    DeleteFileW((kTarget + L"readme.txt").c_str());
    DeleteFileW((run.Temp() + L"\\installed.txt").c_str());
    EXPECT_EQ(TPackageRun::Finish(run.StartCommand(modify + L" /s /l=" + trace)), 11u);
    EXPECT_EQ(Line(run.Temp() + L"\\installed.txt"), "<none>");
    EXPECT_FALSE(FileExists(kTarget + L"readme.txt"));
    EXPECT_NE(TraceText(trace).find(L"Original setup sources required to complete operation, sources not found"),
              std::wstring::npos);

    // The failed run kept where the sources are: back in place, they serve.
    ASSERT_TRUE(MoveFileW(moved.c_str(), package.c_str()));
    EXPECT_EQ(TPackageRun::Finish(run.StartCommand(modify + L" /s")), 0u);
    EXPECT_EQ(ReadBytes(kTarget + L"readme.txt"), "cache state readme\r\n");
}

// The sources the install ran from, once another account may change them
// (their "data" folder given a list that lets everyone write) and put a file
// of theirs in place of the payload, give nothing to the modify road's
// elevated runs: silent, the run fails saying why and installs nothing;
// shown, the picker asks for the sources, saying why those were not read, and
// cancelled, the run fails as well.
TEST_F(CacheFolderRun, TheModifyRoadTakesNothingFromSourcesOthersCouldChange) {
    ASSERT_EQ(run.Run(L"/s"), 0u);
    const std::wstring modify = Registered(kUninstall, L"ModifyPath");
    ASSERT_NE(modify, L"<none>");
    const std::wstring data = run.Package(L"data");
    ASSERT_TRUE(SetAccessList(data, kEveryoneMayWrite));
    WriteBytes(data + L"\\App\\readme.txt", "planted\r\n");
    const std::wstring trace = run.Temp() + L"\\modify.log";
    const std::wstring why = L"were not read, others could change them (";
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        DeleteFileW((kTarget + L"readme.txt").c_str());
        DeleteFileW((run.Temp() + L"\\installed.txt").c_str());
        DeleteFileW(trace.c_str());
        const PROCESS_INFORMATION process = run.StartCommand(modify + (silent ? L" /s" : L"") + L" /l=" + trace);
        if (!silent) {
            const std::wstring prompt =
                AnswerDialog(process, L"Please locate your original setup sources", L"", IDCANCEL);
            EXPECT_NE(prompt.find(why), std::wstring::npos) << WideToUtf8(prompt);
            EXPECT_NE(AnswerDialog(process, L"", L"Original setup sources required", IDOK), L"")
                << "the run's error is shown";
        }
        EXPECT_EQ(TPackageRun::Finish(process), 11u);
        EXPECT_EQ(Line(run.Temp() + L"\\installed.txt"), "<none>");
        EXPECT_FALSE(FileExists(kTarget + L"readme.txt")) << "nothing of theirs is installed";
        const std::wstring text = TraceText(trace);
        EXPECT_NE(text.find(L"Sources not read from a folder others could change ("), std::wstring::npos);
        EXPECT_NE(text.find(why), std::wstring::npos) << "the run's error says why";
    }
}

// A maintenance run (the uninstall entry's modify road) that installs a
// second file and is cancelled: it takes back what it did, and only that,
// though it loaded the installed product's "Apply Changes" with its state.
// The product stays as it was installed, and its removal takes it away.
TEST_F(CacheFolderRun, ACancelledMaintenanceRunTakesBackWhatItDid) {
    ASSERT_EQ(run.Run(L"/s"), 0u);
    const std::wstring modify = Registered(kUninstall, L"ModifyPath");
    ASSERT_NE(modify, L"<none>");
    EXPECT_EQ(TPackageRun::Finish(run.StartCommand(modify + L" /s CANCELMODIFY=TRUE")), 11u);
    EXPECT_FALSE(FileExists(kTarget + L"extra.txt"));
    EXPECT_EQ(ReadBytes(kTarget + L"readme.txt"), "cache state readme\r\n");
    EXPECT_NE(Registered(kUninstall, L"DisplayName"), L"<none>");

    EXPECT_EQ(Remove(), 0u);
    EXPECT_EQ(Line(run.Temp() + L"\\removed.txt"), "removed: SUCCESS");
    EXPECT_FALSE(FileExists(kTarget + L"readme.txt"));
    EXPECT_EQ(Registered(kUninstall, L"DisplayName"), L"<none>");
}

// The letter of a drive that no volume uses, or 0.
wchar_t FreeDriveLetter() {
    const DWORD used = GetLogicalDrives();
    for (wchar_t letter = L'K'; letter <= L'Y'; ++letter)
        if (!(used & (1u << (letter - L'A')))) return letter;
    return 0;
}

// Wine's drive letters are links of the host in the prefix's "dosdevices",
// through which Wine names the system drive's own folder (or its
// "drive_c" beside it).
std::string DosDevices() {
    std::string drive = UnixPath(L"C:\\");
    const size_t devices = drive.find("/dosdevices/");
    if (devices != std::string::npos) return drive.substr(0, devices) + "/dosdevices";
    while (!drive.empty() && drive.back() == '/') drive.pop_back();
    return drive.substr(0, drive.find_last_of('/')) + "/dosdevices";
}

// A run that wrote the undo record of what it installed into the cache
// folder it made (a change of "NATIVE_LOGGING" writes what is pending) and
// then ends with an error, without a rollback, keeps that folder and the
// record: what it installed stays, and so does what removes it.
TEST_F(CacheFolderRun, ARunThatEndsInErrorKeepsTheRecordItWrote) {
    ASSERT_TRUE(CreatePrivateFolder(run.Temp() + L"\\flush"));
    EXPECT_EQ(run.Run(L"/s ENDINERROR=TRUE"), 5u);
    EXPECT_TRUE(FileExists(kTarget + L"readme.txt"));
    const std::wstring base = CommonRoot() + kRevision + L"\\" + kCode;
    EXPECT_TRUE(FileExists(base + L".native.elements.log")) << "the record that removes what stays";
    DeleteTree(run.Temp() + L"\\flush\\*.*");
}

// The same run ending with 0 by its script's word, its cache root in a
// folder that another user may change: what it installed was recorded only
// in the run's own folder, which goes with it, and nothing could remove it.
// The run ends with 11 and its trace says why; nothing is made in their
// folder.
TEST_F(CacheFolderRun, ARunWhoseRecordGoesWithItDoesNotEndWith0) {
    ASSERT_TRUE(CreatePrivateFolder(run.Temp() + L"\\flush"));
    ASSERT_TRUE(SetAccessList(theirs.Path(), kEveryoneMayWrite));
    const std::wstring trace = run.Temp() + L"\\ended.log";
    EXPECT_EQ(run.Run(L"/s /l=" + trace + L" ENDINERROR=WELL OVERRIDECACHE=" + theirs / L"cache\\"), 11u);
    const std::string log = ReadBytes(trace);
    const std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / sizeof(wchar_t));
    EXPECT_NE(text.find(L"The undo record of what this run changed is not kept, it goes with the run"),
              std::wstring::npos);
    EXPECT_TRUE(std::filesystem::is_empty(theirs.Path()));
    DeleteTree(run.Temp() + L"\\flush\\*.*");
}

// A cache folder reached through a link that only the trusted could change
// (a link in a folder of the test's own), or whose folder the system reaches
// by a drive's alias, is the cache as it stands: neither set aside nor
// refused, and the install and its removal both work.
TEST_F(CacheFolderRun, ACacheFolderReachedThroughALinkOrAnAliasOfTheTrustedServesInstallAndRemoval) {
    for (bool alias : {false, true}) {
        SCOPED_TRACE(alias ? "alias" : "link");
        TempDir mine;
        std::filesystem::create_directories(mine / L"real");
        std::wstring root = mine / L"link\\";
        std::string drive;
        const std::wstring devices = L"Z:" + ReplaceAll(Utf8ToWide(DosDevices()), L"/", L"\\");
        std::wstring driveRoot;
        if (alias) {
            const wchar_t letter = FreeDriveLetter();
            ASSERT_NE(letter, 0);
            drive = DosDevices() + "/" + char(towlower(letter)) + ":";
            driveRoot = std::wstring(1, letter) + L":\\real";
            ASSERT_TRUE(StartHostProgram("/bin/ln -s \"" + UnixPath(mine.Path()) + "\" \"" + drive + "\""));
            ASSERT_TRUE(WaitForFolderChange(devices, [&] { return IsExistingFolder(driveRoot); })) << driveRoot;
            root = mine / L"real\\";
        } else {
            ASSERT_TRUE(MakeFolderLink(mine.Path(), L"link", mine / L"real"));
        }
        const std::wstring trace = run.Package(L"trace.log");
        EXPECT_EQ(run.Run(L"/s /l=" + trace + L" OVERRIDECACHE=" + root), 0u);
        EXPECT_EQ(Line(run.Temp() + L"\\installed.txt"), "installed: SUCCESS");
        EXPECT_TRUE(SameText(UninstallFolder(kUninstall), root + kRevision + L"\\")) << UninstallFolder(kUninstall);
        EXPECT_TRUE(FileExists(mine / (std::wstring(L"real\\") + kRevision + L"\\zov.lib")));
        for (const auto& entry : std::filesystem::directory_iterator(mine / L"real"))
            EXPECT_EQ(entry.path().filename().wstring().find(L".refused"), std::wstring::npos) << entry.path();
        EXPECT_EQ(Remove(), 0u);
        EXPECT_EQ(Line(run.Temp() + L"\\removed.txt"), "removed: SUCCESS");
        EXPECT_FALSE(FileExists(kTarget + L"readme.txt"));
        if (alias) {
            StartHostProgram("/bin/rm -f \"" + drive + "\"");
            WaitForFolderChange(devices, [&] { return !IsExistingFolder(driveRoot); });
        } else {
            RemoveLeftoverLink(mine / L"link");
        }
        DeleteFileW((run.Temp() + L"\\installed.txt").c_str());
        DeleteFileW((run.Temp() + L"\\removed.txt").c_str());
        ClearProduct();
    }
}

const wchar_t* const kSetupFiles[] = {L"setup.exe", L"setup.res", L"zov.lib"};

// The setup's copy in its product cache folder, started as the resume
// entry of a run before a restart names it (that entry goes when the copy
// starts), that installs nothing (here it is cancelled and rolled back)
// leaves no copy that nothing names: its folder goes, and the copy, which
// runs, goes with it at the next restart.
TEST_F(CacheFolderRun, AResumedCopyThatInstallsNothingGoesWithItsFolder) {
    const std::wstring folder = CreateCacheFolder(CommonRoot() + kRevision, true);
    ASSERT_FALSE(folder.empty());
    for (const wchar_t* name : kSetupFiles)
        ASSERT_TRUE(CopyFileW(run.Package(name).c_str(), (folder + name).c_str(), FALSE)) << name;
    const std::wstring command = L"\"" + folder + L"setup.exe\" CANCELMODIFY=TRUE /s " + kResumedCopySwitch.data();
    EXPECT_NE(TPackageRun::Finish(run.StartCommand(command)), 0u);
    std::vector<std::wstring> left = {folder};
    for (const std::wstring& aside : AsideFolders())
        if (!asideBefore.count(aside)) left.push_back(aside + L"\\");
    for (const std::wstring& place : left) RestartFor(place);
    for (const std::wstring& place : left) EXPECT_FALSE(FileExists(place + L"setup.exe")) << place;
    EXPECT_FALSE(FileExists(folder));
}

// The user's own copy of the package in a folder named as the product's
// cache folder, holding the setup's files and nothing else, run by hand
// (not by a resume entry) with its root as the cache root or from the
// cache's own place: whether the run fails having installed nothing, ends
// well having done nothing, or removes the product that is not installed,
// the folder and every file in it stay where they are, and nothing of it is
// set aside or left to the next restart.
TEST_F(CacheFolderRun, ASetupRunByHandFromAFolderNamedAsItsCacheLeavesThatFolder) {
    for (bool overridden : {true, false}) {
        for (const wchar_t* ending : {L"CANCELMODIFY=TRUE", L"ENDINERROR=NOTHING", L"REMOVE=TRUE"}) {
            SCOPED_TRACE(std::wstring(ending) + (overridden ? L" OVERRIDECACHE" : L""));
            TempDir stuff;
            const std::wstring root = overridden ? IncludeTrailingBackslash(stuff.Path()) : CommonRoot();
            const std::wstring folder = root + kRevision + L"\\";
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            for (const wchar_t* name : kSetupFiles)
                ASSERT_TRUE(CopyFileW(run.Package(name).c_str(), (folder + name).c_str(), FALSE)) << name;
            std::wstring command = L"\"" + folder + L"setup.exe\" /s " + ending;
            if (overridden) command += L" OVERRIDECACHE=" + root;
            const DWORD code = TPackageRun::Finish(run.StartCommand(command));
            EXPECT_EQ(code == 0, std::wstring_view(ending) != L"CANCELMODIFY=TRUE") << code;
            for (const wchar_t* name : kSetupFiles) EXPECT_TRUE(FileExists(folder + name)) << name;
            for (const auto& entry : std::filesystem::directory_iterator(root)) {
                const std::wstring name = entry.path().filename().wstring();
                EXPECT_FALSE(name.starts_with(L"~") && !asideBefore.count(entry.path().wstring())) << name;
            }
            for (const auto& [source, destination] : PendingRestartPairs())
                EXPECT_FALSE(StartsWithText(source, QueuedPath(folder))) << source;
            ClearProduct();
        }
    }
}

}  // namespace
}  // namespace kf::test
