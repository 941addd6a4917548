// "Apply Changes" with the native engine off: Windows Installer installs the
// setup's package with the commands the script recorded, a second run
// maintains it, and a removal takes it away, each read back through
// "Is MSI Setup Installed".
#include "engine/core/CommandLine.h"
#include "engine/core/PathText.h"
#include "engine/core/SecretValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemInfo.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ShortcutLists.h"
#include "interpreter/ProductRegistration.h"
#include "interpreter/ScriptRun.h"
#include "tests/engine/RecordingMessageBoxes.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/security/RecordingNetApi.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/services/RecordingPinShell.h"
#include "tests/workers/msi/ProgIdTables.h"
#include "workers/MsiDatabase.h"
#include "workers/MsiHandle.h"

#include <msi.h>
#include <msiquery.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace kf::test {
namespace {

constexpr wchar_t kProduct[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E11}";
constexpr wchar_t kComponent[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E13}";
constexpr wchar_t kTitle[] = L"KF MSI Apply Test";

std::wstring InstalledFile() {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return MsiGetComponentPathW(kProduct, kComponent, path, &size) == INSTALLSTATE_LOCAL ? path : L"";
}

// Where Windows Installer keeps the product's source, as its hidden
// uninstall registration names it.
std::wstring InstallSource() {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    return MsiGetProductInfoW(kProduct, INSTALLPROPERTY_INSTALLSOURCE, path, &size) == ERROR_SUCCESS ? path : L"";
}

class ApplyChangesMsi : public ::testing::Test {
protected:
    void Run(bool install, std::vector<TLine> extra = {}) {
        TScriptRunner runner;
        runner.ScriptValues = [this](CompiledScriptValues& values) {
            values.ProductCode = kProduct;
            values.RevisionCode = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}";
            values.ProductTitle = kTitle;
            values.CommandHeaders.Add(L"0000000A");
            values.CommandHeaders.Add(L"3");
            for (const std::wstring& item : ExtraHeaders) values.CommandHeaders.Add(item);
        };
        runner.BootStrap.OnRun = BootStrap;
        // As the main block takes a command line: each value set and known
        // as one whose secret the run keeps.
        runner.Inputs.CommandLineTail = CommandLine;
        for (const auto& [name, value] : ValueArguments(CommandLine)) {
            SecretValues().AddCommandLineValue(value);
            CommandLineOverridesEx.insert(CommandLineOverridesEx.end(), {name, value});
        }
        support = runner.SupportDir;
        ForceDirectoriesLongPath(runner.SupportDir);
        Startup().DataDir = cache / L"setup\\data\\";
        const std::wstring package = runner.SupportDir + L"setup.msi";
        CopyFileW((std::wstring(KF_BUILT_FIXTURES) + L"\\package.msi").c_str(), package.c_str(), FALSE);
        if (Prepare) Prepare(package);
        std::vector<TLine> lines = {{L"Set Variable", {L"OVERRIDECACHE", cache.Path() + L"\\"}},
                                    {L"Set Variable", {L"TITLE", kTitle}},
                                    {L"Set Variable", {L"APPDIR", L"C:\\Kite"}},
                                    {L"Create Folder", {L"$APPDIR$\\data"}}};
        lines.insert(lines.end(), extra.begin(), extra.end());
        lines.push_back({L"Apply Changes", {install ? L"TRUE" : L"FALSE", L"RESULT"}});
        lines.push_back({L"Is MSI Setup Installed", {kProduct, L"STATE"}});
        runner.RunLines(lines);
        result = TScriptRunner::Var(L"RESULT");
        state = TScriptRunner::Var(L"STATE");
        lastError = TScriptRunner::Var(L"LASTERROR");
        trace = runner.TraceLines();
        // An install runs the package from the copy it made in the product cache.
        const std::wstring used = ScriptRun().EditedPackage.empty() ? package : ScriptRun().EditedPackage;
        recorded = ReadPackageProperty(used, L"P0000000A_1");
        if (Inspect) Inspect(used);
    }
    bool TraceHas(const std::wstring& part) const {
        for (const std::wstring& line : trace)
            if (line.find(part) != std::wstring::npos) return true;
        return false;
    }

    ApplyChangesMsi() { previous_ = SetMessageBoxSeam(&boxes); }
    ~ApplyChangesMsi() override { SetMessageBoxSeam(previous_); }

    // Header, line number, ... of the extra lines' install commands.
    std::vector<std::wstring> ExtraHeaders;
    // The setup's command line ("NAME=value ...").
    std::wstring CommandLine;
    // Called with the package the run uses, before it (the one the setup
    // carries) and after it (the one it ran).
    std::function<void(const std::wstring& package)> Prepare, Inspect;
    // What the start of a run loads.
    std::function<void()> BootStrap;
    TRecordingMessageBoxes boxes;
    IMessageBoxSeam* previous_;
    TempDir cache;
    std::wstring result, state, lastError, recorded, support;
    std::vector<std::wstring> trace;
};

TEST_F(ApplyChangesMsi, InstallMaintainAndRemove) {
    Run(true);
    for (const auto& box : boxes.Shown) ADD_FAILURE() << "box: " << std::string(box.Text.begin(), box.Text.end());
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(state, L"TRUE");
    EXPECT_EQ(recorded, L"C:\\Kite\\data") << "the recorded command reached the package";
    const std::wstring file = InstalledFile();
    ASSERT_TRUE(FileExists(file)) << file;
    EXPECT_TRUE(TraceHas(L"*** MSI Database ***"));
    EXPECT_TRUE(TraceHas(L"KfMsiTest")) << "Windows Installer's log is in the trace";
    EXPECT_TRUE(ReadRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kUninstallKey) + kTitle, L"DisplayName") ||
                ReadRegistryText(HKEY_CURRENT_USER, std::wstring(kUninstallKey) + kTitle, L"DisplayName"));
    // The package ran from the product cache, which lasts as long as the
    // product: its source is not the run's support folder, gone with the run.
    const std::wstring productCache = cache / L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}\\";
    EXPECT_TRUE(SameText(IncludeTrailingBackslash(InstallSource()), productCache)) << InstallSource();
    EXPECT_TRUE(FileExists(productCache + L"setup.msi"));

    // The second run maintains the product: what went missing comes back.
    // A property file in the user's temporary folder, where an older build
    // made it, is neither read nor taken over.
    DeleteFileW(file.c_str());
    const std::wstring planted = GetTempDirectory() + kProduct;
    WriteBytes(planted, "APPDIR\r\nC:\\Planted\r\n$ex\r\n");
    Run(true, {{L"Set Variable", {L"MODIFY", L"TRUE"}}});
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(SameText(IncludeTrailingBackslash(InstallSource()), productCache)) << InstallSource();
    EXPECT_EQ(ReadBytes(planted), "APPDIR\r\nC:\\Planted\r\n$ex\r\n");
    DeleteFileW(planted.c_str());

    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(state, L"FALSE");
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(IsExistingFolder(cache / L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}"));
}

// Windows Installer removes what the package installed, not the group the
// script created: its undo record outlives the product cache, the rest of
// which goes.
TEST_F(ApplyChangesMsi, TheRemovalKeepsTheUndoRecordOfWhatItLeft) {
    TRecordingNetApi net;
    PendingNativeLog().Clear();
    Run(true, {{L"Create Group", {L"KfMsiGroup", L"kept by a test", L""}}});
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(state, L"FALSE");
    EXPECT_TRUE(std::find(net.Calls.begin(), net.Calls.end(), L"NetLocalGroupDel (null) KfMsiGroup") == net.Calls.end());
    const std::wstring folder = cache / L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}";
    std::vector<std::wstring> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) kept.push_back(entry.path().filename());
    std::sort(kept.begin(), kept.end());
    const std::wstring base = std::wstring(kProduct) + L".native.";
    EXPECT_EQ(kept, (std::vector<std::wstring>{base + L"bitness.log", base + L"data.log", base + L"elements.log",
                                               base + L"weight.log"}));
    EXPECT_EQ(ReadNativeLogSet(folder + L"\\" + kProduct).Elements, std::vector<std::wstring>{L"Delete Group"});
}

// Every value of the package's Property table, one a line.
std::wstring PropertyValues(const std::wstring& package) {
    TMsiHandle database, view, row;
    std::wstring values;
    MsiOpenDatabaseW(package.c_str(), nullptr, database.Receive());
    MsiDatabaseOpenViewW(database.Get(), L"SELECT `Value` FROM `Property`", view.Receive());
    MsiViewExecute(view.Get(), 0);
    while (MsiViewFetch(view.Get(), row.Receive()) == ERROR_SUCCESS) values += RecordText(row.Get(), 1) + L"\n";
    return values;
}

// What the package's session got of the recorded attributes (its registry
// value formats the property).
std::wstring SessionAttributes() {
    return ReadRegistryText(HKEY_CURRENT_USER, L"Software\\Kestrelforge\\KfMsiTest", L"Attributes").value_or(L"<none>");
}

// A password the script names by a variable reaches the package's session
// in the process, and no package that outlives the run: neither the copy
// the product cache keeps (Windows Installer's source for its repairs) nor
// the one Windows Installer caches itself. A repair Windows Installer
// starts on its own finds the recorded value empty; the setup's own
// maintenance run records it again.
TEST_F(ApplyChangesMsi, ARecordedPasswordReachesTheSessionAndNoPackageKept) {
    ExtraHeaders = {L"0000000B", L"5"};
    std::wstring kept;
    Inspect = [&](const std::wstring& package) { kept = PropertyValues(package) + AnsiToWide(ReadBytes(package)); };
    const std::vector<TLine> lines = {
        {L"Set Variable", {L"DBPASS", L"Maple8Cobalt"}},
        {L"Create ODBC DSN", {L"KfDsn", L"SQL Server", L"TRUE", L"DSN=KfDsn[NEWLINE]PWD=$DBPASS$"}}};
    Run(true, lines);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(SessionAttributes(), L"DSN=KfDsn[NEWLINE]PWD=Maple8Cobalt");
    EXPECT_NE(kept.find(L"C:\\Kite\\data"), std::wstring::npos) << "the copy the run edited, with its plain pairs";
    EXPECT_EQ(kept.find(L"Maple8Cobalt"), std::wstring::npos);
    wchar_t local[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_LOCALPACKAGE, local, &size), ERROR_SUCCESS);
    EXPECT_EQ(PropertyValues(local).find(L"Maple8Cobalt"), std::wstring::npos) << local;
    for (const std::wstring& folder : {cache.Path(), ExtractFilePath(local)})
        EXPECT_EQ(FilesHolding(folder, "Maple8Cobalt"), std::vector<std::wstring>{}) << "in " << folder;
    EXPECT_FALSE(TraceHas(L"Maple8Cobalt"));

    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    ASSERT_EQ(MsiReinstallProductW(kProduct, REINSTALLMODE_USERDATA | REINSTALLMODE_FILEMISSING), ERROR_SUCCESS);
    EXPECT_EQ(SessionAttributes(), L"");

    Run(true, lines);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(SessionAttributes(), L"DSN=KfDsn[NEWLINE]PWD=Maple8Cobalt");
    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
}

// A value given on the command line is a secret of the run's, whatever its
// name: masked in the trace and hidden from Windows Installer's log, it is
// kept out of every package that outlives the run as a password is, and
// reaches the package's session alone. The product cache's record of the
// lines keeps it for the removal, which may need it as a name, readable by
// no other account. A full path given there names no secret and stays.
TEST_F(ApplyChangesMsi, ACommandLineValueALineRecordsIsInNoPackageKept) {
    ExtraHeaders = {L"0000000B", L"5"};
    CommandLine = L"MYDB=Given4Cobalt APPDIR=C:\\Kite";
    std::wstring kept;
    Inspect = [&](const std::wstring& package) { kept = PropertyValues(package) + AnsiToWide(ReadBytes(package)); };
    Run(true, {{L"Set Variable", {L"DBNAME", L"$MYDB$"}},
               {L"Create ODBC DSN", {L"KfDsn", L"SQL Server", L"TRUE", L"DSN=KfDsn[NEWLINE]Database=$DBNAME$"}}});
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(SessionAttributes(), L"DSN=KfDsn[NEWLINE]Database=Given4Cobalt");
    EXPECT_EQ(kept.find(L"Given4Cobalt"), std::wstring::npos);
    EXPECT_NE(kept.find(L"C:\\Kite\\data"), std::wstring::npos) << "a folder the command line gave stays";
    wchar_t local[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_LOCALPACKAGE, local, &size), ERROR_SUCCESS);
    EXPECT_EQ(FilesHolding(ExtractFilePath(local), "Given4Cobalt"), std::vector<std::wstring>{});
    const std::vector<std::wstring> records = FilesHolding(cache.Path(), "Given4Cobalt");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(EndsWithText(records[0], L".par")) << records[0];
    EXPECT_EQ(EntriesBeyond(records[0], SecretFileListText()), L"");
    EXPECT_FALSE(TraceHas(L"Given4Cobalt"));
    CommandLine.clear();
    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
}

// The package's actions find the property file in their temporary folder
// or in "MSINTEMP": while the package runs, both name the run's private
// folder, where the file lies, and not the user's temporary folder, which
// the user's programs that are not elevated may read and change. After the
// run the process's temporary folder is the user's again.
TEST_F(ApplyChangesMsi, ThePackageIsToldThePrivateFolderOfItsPropertyFile) {
    const std::wstring temp = GetTempDirectory();
    Run(true);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    const std::wstring told =
        ReadRegistryText(HKEY_CURRENT_USER, L"Software\\Kestrelforge\\KfMsiTest", L"TempFolder").value_or(L"<none>");
    const std::vector<std::wstring> folders = FromDelimitedText(told, L'|');
    ASSERT_EQ(folders.size(), 4u) << told;
    for (const std::wstring& folder : folders)
        EXPECT_TRUE(SameText(IncludeTrailingBackslash(folder), support)) << told << " for " << support;
    EXPECT_EQ(GetTempDirectory(), temp);
    EXPECT_FALSE(FileExists(temp + kProduct));
    // Nothing that outlives the run names its folder, so a run of the
    // package that Windows Installer starts on its own (a repair) is told
    // none: not a folder gone with the run, which the user's programs could
    // make anew with a property file of their own.
    wchar_t local[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    ASSERT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_LOCALPACKAGE, local, &size), ERROR_SUCCESS);
    for (const std::wstring& copy : {std::wstring(local), cache / L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E20}\\setup.msi"})
        EXPECT_EQ(ReadPackageProperty(copy, L"MSINTEMP"), L"") << copy;
    EXPECT_EQ(FilesHolding(cache.Path(), WideToUtf8(support)), std::vector<std::wstring>{});
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    ASSERT_EQ(MsiReinstallProductW(kProduct, REINSTALLMODE_USERDATA | REINSTALLMODE_FILEMISSING), ERROR_SUCCESS);
    const std::wstring repaired =
        ReadRegistryText(HKEY_CURRENT_USER, L"Software\\Kestrelforge\\KfMsiTest", L"TempFolder").value_or(L"<none>");
    EXPECT_TRUE(repaired.ends_with(L"|")) << repaired;
    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
}

std::wstring FirstValue(const std::wstring& package, const wchar_t* query) {
    TMsiHandle database, view, row;
    MsiOpenDatabaseW(package.c_str(), nullptr, database.Receive());
    MsiDatabaseOpenViewW(database.Get(), query, view.Receive());
    MsiViewExecute(view.Get(), 0);
    return MsiViewFetch(view.Get(), row.Receive()) == ERROR_SUCCESS ? RecordText(row.Get(), 1) : L"<none>";
}

std::wstring ProgramsFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, 0, path);  // the run installs per user
    return path;
}

// The product cache's pin list, which a maintenance run starts from.
std::vector<std::wstring> KeptPins(const std::wstring& cache) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
        if (entry.path().extension() == L".lnk") return LoadUtf8Lines(entry.path().wstring());
    return {};
}

// The advertised commands give the package's own shortcut and file type
// their names and descriptions, and the package is told to go fast. The
// shortcut is pinned once Windows Installer has made it, and its removal
// unpins it first.
TEST_F(ApplyChangesMsi, AdvertisedRowsAndFastInstall) {
    Prepare = AddProgIdTables;
    ExtraHeaders = {L"0000000B", L"5", L"0000000C", L"6"};
    std::wstring shortcutName, shortcutDescription, progId, progIdDescription, fast;
    Inspect = [&](const std::wstring& package) {
        shortcutName = FirstValue(package, L"SELECT `Name` FROM `Shortcut` WHERE `Directory_`='KiteMenu'");
        shortcutDescription = FirstValue(package, L"SELECT `Description` FROM `Shortcut`");
        progId = FirstValue(package, L"SELECT `ProgId_` FROM `Extension` WHERE `Extension`='kite'");
        progIdDescription = FirstValue(package, L"SELECT `Description` FROM `ProgId` WHERE `ProgId`='Kite.Document'");
        fast = ReadPackageProperty(package, L"MSIFASTINSTALL");
    };
    const std::wstring menu = ProgramsFolder() + L"\\KfMsiTest", name = std::wstring(kTitle) + L" Readme.lnk";
    const std::wstring link = menu + L"\\" + name;
    TRecordingPinShell shell;  // Wine's shell has no pin verbs
    shell.ItemVerbs[link] = {L"Pin to Taskbar", L"Pin to Start Menu", L"Unpin from Taskbar", L"Unpin from Start Menu"};
    Run(true, {{L"Set Variable", {L"DOCTYPE", L"Kite.Document"}},
               {L"Advertised Shortcut",
                {L"$TITLE$ Readme", L"Read me first", menu, L"$APPDIR$\\readme.txt", L"", L"", L"", L"0|7X", L"0",
                 L"KiteMenu"}},
               {L"Advertised File Type",
                {L"$DOCTYPE$", L"$APPDIR$\\kite.exe", L"Kite document", L"", L"", L"", L"", L"FALSE", L"FALSE",
                 L"FALSE", L"FALSE", L"FALSE", L"Kite.Placeholder"}},
               {L"Accelerate Windows Installer", {L"TRUE", L"FALSE", L"TRUE"}}});
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_EQ(shortcutName, std::wstring(kTitle) + L" Readme");
    EXPECT_EQ(shortcutDescription, L"Read me first");
    EXPECT_EQ(progId, L"Kite.Document");
    EXPECT_EQ(progIdDescription, L"Kite document");
    EXPECT_EQ(fast, L"5") << "no restore point, fewer progress messages";
    EXPECT_TRUE(FileExists(link)) << "Windows Installer made the shortcut under its new name: " << link;
    EXPECT_EQ(shell.Invoked, (std::vector<std::wstring>{name + L": Pin to Taskbar", name + L": Pin to Start Menu"}));
    EXPECT_TRUE(TraceHas(L"Pin " + link + L" (7X): done"));
    EXPECT_EQ(KeptPins(cache.Path()), std::vector<std::wstring>{link + L"|7X|"});

    BootStrap = [&] { ShortcutLists().Unpins = KeptPins(cache.Path()); };
    shell.Invoked.clear();
    Run(false);
    ASSERT_EQ(result, L"SUCCESS") << lastError;
    EXPECT_FALSE(FileExists(link));
    EXPECT_EQ(shell.Invoked,
              (std::vector<std::wstring>{name + L": Unpin from Taskbar", name + L": Unpin from Start Menu"}));
}

}  // namespace
}  // namespace kf::test
