// The runner against a recording installer: what it hands over, how it
// answers each result, the retries while another installation runs, a
// cancel, the property file's life and what the trace may show.
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemInfo.h"
#include "engine/records/ShortcutLists.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/services/RecordingPinShell.h"
#include "tests/services/RecordingShellLink.h"
#include "tests/workers/msi/TestPackage.h"
#include "workers/MsiDatabase.h"
#include "workers/MsiInstaller.h"
#include "workers/MsiPropertyFile.h"
#include "workers/MsiThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

namespace kf::test {
namespace {

constexpr wchar_t kCode[] = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E77}";

class TRecordingInstaller : public IMsiInstaller {
public:
    std::deque<UINT> Results;  // handed out in order; 0 once empty
    std::vector<std::wstring> Calls;
    std::wstring CommandLine;
    // The temporary folder and the property file in it, as the package's
    // actions find them while the installer runs.
    std::wstring TempFolder;
    std::string PropertyFile;
    // The file the installer is asked to log into; and who else than the
    // secret list names is let into either file.
    std::wstring LogPath, LogList, PropertyFileList;
    std::function<void()> OnInstall;  // at every run of the installer
    int State = 2;  // absent

    int QueryProductState(const std::wstring&) override { return State; }
    void EnableLog(DWORD mode, const std::wstring& path) override {
        Calls.push_back(L"log " + std::to_wstring(mode));
        if (mode == 0) return;
        LogPath = path;
        LogList = EntriesBeyond(path, SecretFileListText());
    }
    void UseExternalUi(DWORD filter) override { Calls.push_back(L"ui " + std::to_wstring(filter)); }
    UINT InstallProduct(const std::wstring& package, const std::wstring& commandLine) override {
        Calls.push_back(L"install " + package);
        CommandLine = commandLine;
        TempFolder = GetTempDirectory();
        PropertyFile = ReadBytes(TempFolder + kCode);
        PropertyFileList = EntriesBeyond(TempFolder + kCode, SecretFileListText());
        if (OnInstall) OnInstall();
        return Next();
    }
    UINT ApplyPatch(const std::wstring& patch, const std::wstring& commandLine) override {
        Calls.push_back(L"patch " + patch);
        CommandLine = commandLine;
        if (OnInstall) OnInstall();
        return Next();
    }
    void AddPatchSource(const std::wstring&, const std::wstring& user, const std::wstring& folder) override {
        Calls.push_back(L"source " + user + L"|" + folder);
    }
    UINT RemoveInSession(const std::wstring& package, const std::vector<TMsiSessionProperty>& properties,
                         const std::function<bool(UINT)>& again, bool& rebootNeeded) override {
        Calls.push_back(L"session " + package);
        for (const TMsiSessionProperty& p : properties) SessionProperties.push_back(p.Name + L"=" + p.Value);
        UINT result = 0;
        do {
            Calls.push_back(L"INSTALL");
            if (OnInstall) OnInstall();
            result = Next();
        } while (again(result));
        rebootNeeded = SessionWantsReboot && result == 0;
        return result;
    }
    std::vector<std::wstring> SessionProperties;
    bool SessionWantsReboot = false;

private:
    UINT Next() {
        if (Results.empty()) return 0;
        UINT result = Results.front();
        Results.pop_front();
        return result;
    }
};

class MsiRunner : public ::testing::Test {
protected:
    MsiRunner() {
        previous_ = SetMsiInstaller(&installer);
        SetMsiBusyRetryInterval(10);
        Engine().Script.ProductCode = kCode;
        previousSupport_ = std::exchange(Engine().SupportDir, dir / L"support\\");
        CreateDirectoryW(Engine().SupportDir.c_str(), nullptr);
        SetSilent(true);
        for (const wchar_t* name : {L"VRYN_IsCancelled", L"VRYN_thCancelled"}) GlobalVariables().SetItem(name, L"FALSE");
        request.PackagePath = dir / L"setup.msi";
        request.ProductCode = kCode;
        request.DataDir = dir / L"data\\";
        request.Variables = ToCommaText({L"APPNAME", L"Kite", L"DBPASSWORD", L"s3cret", L"NOTES", L"one\ntwo"});
        request.Properties = ToCommaText({L"A00000001", L"TRUE", L"P00000001_1", L"Server=x;Pwd=s3cret"});
        CopyTestPackage(request.PackagePath, kCode);
    }
    ~MsiRunner() override {
        SetMsiInstaller(previous_);
        Engine().SupportDir = previousSupport_;
        SetMsiBusyRetryInterval(3141);
        Trace().SetFileName(L"");
        SecretValues().Clear();
    }
    int Run() { return RunMsiThreadAndWait(request, errorText); }

    TempDir dir;
    TRecordingInstaller installer;
    TMsiRunRequest request;
    std::wstring errorText;

private:
    IMsiInstaller* previous_;
    std::wstring previousSupport_;
};

TEST_F(MsiRunner, ResultsOfTheInstaller) {
    struct TCase {
        UINT Result;
        int Code;
        std::wstring Error;
    } cases[] = {{0, kMsiRunSucceeded, L""},
                 {3010, kMsiRunRebootNeeded, L""},
                 {1641, kMsiRunRebootNeeded, L""},
                 {1603, kMsiRunFailed, SystemErrorText(1603)},
                 {1602, kMsiRunFailed, SystemErrorText(1602)}};
    for (const TCase& c : cases) {
        installer.Results = {c.Result};
        EXPECT_EQ(Run(), c.Code) << c.Result;
        std::wstring expected = c.Error;
        if (!expected.empty() && expected.find(L'.') == expected.size() - 1) expected.pop_back();
        EXPECT_EQ(errorText, expected) << c.Result;
    }
    EXPECT_EQ(installer.Calls.back(), L"install " + request.PackagePath);
    EXPECT_EQ(GlobalVariables().GetItem(L"VRYN_thFinished"), L"TRUE");
}

// What the package reads and the installer writes lies in the run's
// private folder, never the user's temporary folder, with the list of a
// file that holds the run's secrets: the package's actions find the
// property file in their temporary folder, which is that folder while the
// installer runs, and the installer logs into a file there. Both are gone
// after the run, whatever its end, and the temporary folder is the user's
// again.
TEST_F(MsiRunner, WhatThePackageReadsAndTheInstallerWritesLiesInThePrivateFolder) {
    Trace().SetFileName(dir / L"trace.log");
    const std::wstring temp = GetTempDirectory();
    for (UINT outcome : {0u, 1603u, 1602u}) {
        SCOPED_TRACE(outcome);
        installer.Results = {outcome};
        Run();
        EXPECT_TRUE(SameText(installer.TempFolder, Engine().SupportDir)) << installer.TempFolder;
        EXPECT_NE(installer.PropertyFile.find("APPNAME\r\nKite\r\n$ex\r\n"), std::string::npos);
        EXPECT_NE(installer.PropertyFile.find("P00000001_1\r\nServer=x;Pwd=s3cret\r\n$ex\r\n"), std::string::npos);
        EXPECT_EQ(installer.PropertyFileList, L"");
        EXPECT_TRUE(SameText(ExtractFilePath(installer.LogPath), Engine().SupportDir)) << installer.LogPath;
        EXPECT_EQ(installer.LogList, L"");
        for (const std::wstring& gone : {MsiPropertyFilePath(kCode), temp + kCode, installer.LogPath})
            EXPECT_FALSE(FileExists(gone)) << gone;
        EXPECT_EQ(GetTempDirectory(), temp);
    }
}

TEST_F(MsiRunner, AskedAgainWhileAnotherInstallationRuns) {
    installer.Results = {1618, 1618, 1618, 1618, 0};
    std::vector<std::wstring> texts;
    installer.OnInstall = [&] { texts.push_back(GlobalVariables().GetItem(L"VRYN_thProgressText")); };
    EXPECT_EQ(Run(), kMsiRunSucceeded);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Windows Installer", L"Windows Installer.", L"Windows Installer..",
                                                L"Windows Installer...", L"Windows Installer."}));
}

// A cancel while the installer is held ends the retries: the run failed.
TEST_F(MsiRunner, ACancelEndsTheRetries) {
    installer.Results = std::deque<UINT>(1000, 1618);
    int asked = 0;
    installer.OnInstall = [&] {
        if (++asked == 3) GlobalVariables().SetItem(L"VRYN_thCancelled", L"TRUE");
    };
    EXPECT_EQ(Run(), kMsiRunCancelledFailed);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(errorText.empty());
}

// Cancelled before the installer ran: nothing was installed, and the run
// says so instead of reporting success.
TEST_F(MsiRunner, ACancelBeforeTheInstallerRunsIsNoSuccess) {
    struct TCancelling : TRecordingInstaller {
        int QueryProductState(const std::wstring&) override {
            GlobalVariables().SetItem(L"VRYN_thCancelled", L"TRUE");
            return 2;
        }
    } cancelling;
    SetMsiInstaller(&cancelling);
    EXPECT_EQ(Run(), kMsiRunCancelledFailed);
    EXPECT_TRUE(cancelling.Calls.empty());
    EXPECT_FALSE(FileExists(MsiPropertyFilePath(kCode)));
}

// A run acts on its own product alone. Another product's package (one a
// product cache holds in place of its own) is neither installed nor
// removed, and a product that Windows Installer does not hold is not
// removed (it would answer success): Windows Installer is not asked, and
// the run fails saying why. A removal of an advertised product runs.
TEST_F(MsiRunner, ARunActsOnItsOwnProductAlone) {
    const std::wstring other = L"{6A0C1E52-3B7D-4F1A-9C2E-5D8B7A4F0E78}";
    const std::wstring otherPackage = L"is not this product's: it holds the product " + other +
                                      L", this setup installs the product " + kCode;
    const std::wstring notInstalled = L"The product " + std::wstring(kCode) + L" is not installed";
    const struct {
        const char* Name;
        bool Install;
        std::wstring Package;
        int State;
        std::wstring Error;  // empty: Windows Installer runs
    } cases[] = {
        {"install of another product's package", true, other, -1, otherPackage},
        {"removal by another product's package", false, other, 5, otherPackage},
        {"removal of a product not installed", false, kCode, -1, notInstalled},
        {"removal of a product installed for another user", false, kCode, 2, notInstalled},
        {"removal of an advertised product", false, kCode, 1, L""},
        {"removal", false, kCode, 5, L""},
        {"install", true, kCode, -1, L""},
    };
    for (const auto& c : cases) {
        CopyTestPackage(request.PackagePath, c.Package);
        request.Install = c.Install;
        installer.State = c.State;
        installer.Calls.clear();
        EXPECT_EQ(Run(), c.Error.empty() ? kMsiRunSucceeded : kMsiRunFailed) << c.Name;
        if (c.Error.empty()) {
            EXPECT_EQ(errorText, L"") << c.Name;
            EXPECT_EQ(installer.Calls.back(), L"install " + request.PackagePath) << c.Name;
        } else {
            EXPECT_NE(errorText.find(c.Error), std::wstring::npos) << c.Name << ": " << WideToUtf8(errorText);
            EXPECT_EQ(installer.Calls, std::vector<std::wstring>{}) << c.Name;
        }
    }
}

TEST_F(MsiRunner, PatchesGetTheirSourcesFirst) {
    request.PatchMode = true;
    request.PackagePath = dir / L"setup.msp";
    request.MediaDir = dir.Path() + L"\\";
    WriteBytes(request.PackagePath, "patch");
    EXPECT_EQ(Run(), kMsiRunSucceeded);
    ASSERT_EQ(installer.Calls.size(), 4u);
    wchar_t shortDir[MAX_PATH] = {};
    GetShortPathNameW(request.MediaDir.c_str(), shortDir, MAX_PATH);
    EXPECT_EQ(installer.Calls[1], L"source |" + std::wstring(shortDir));
    EXPECT_EQ(installer.Calls[2].rfind(L"source ", 0), 0u);
    EXPECT_NE(installer.Calls[2].find(L"\\"), std::wstring::npos) << "domain\\user";
    EXPECT_EQ(installer.Calls[3], L"patch " + request.PackagePath);
    EXPECT_EQ(installer.CommandLine.rfind(L"ADDLOCAL=ALL ", 0), 0u) << installer.CommandLine;
}

TVersionRecord Windows98() {
    return {true, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, 0, L" A "};
}

TEST(MsiRemovalRoad, ChosenByTheVersionRecord) {
    const std::pair<TVersionRecord, bool> cases[] = {
        {{}, true},  // unreadable: taken for NT
        {{true, VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, L""}, true},
        {{true, VER_PLATFORM_WIN32_NT, 10, 0, 22631, VER_NT_WORKSTATION, L""}, true},
        {{true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, 950, 0, L""}, false},
        {Windows98(), false},
        {{true, VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, 0, L""}, false},  // Me
    };
    for (const auto& [record, commandLine] : cases)
        EXPECT_EQ(RemovesThroughCommandLine(record), commandLine) << record.major << "." << record.minor;
}

// On Windows 9x a removal opens the package and runs its "INSTALL" action
// with the removal's properties set; an install still runs as on NT.
TEST_F(MsiRunner, Windows9xRemovesInASessionOfItsOwn) {
    const TVersionRecordReader previous = SetMsiVersionRecordReader(Windows98);
    SetScriptVariable(L"ALLUSERS", L"TRUE", L"test");
    request.Install = false;
    installer.State = 5;
    installer.Results = {1618, 0};
    installer.SessionWantsReboot = true;
    EXPECT_EQ(Run(), kMsiRunRebootNeeded) << errorText;
    EXPECT_EQ(installer.Calls, (std::vector<std::wstring>{L"ui " + std::to_wstring(0x1B007FFF),
                                                          L"session " + request.PackagePath, L"INSTALL", L"INSTALL"}));
    ASSERT_EQ(installer.SessionProperties.size(), 7u);
    EXPECT_EQ(installer.SessionProperties[0], L"ALLUSERS=1");
    EXPECT_EQ(installer.SessionProperties[1], L"REMOVE=ALL");
    EXPECT_EQ(installer.SessionProperties[3].rfind(L"SOURCELIST=" + installer.SessionProperties[2].substr(7) + L";", 0),
              0u);
    EXPECT_EQ(installer.SessionProperties[5], L"REBOOT=R");
    EXPECT_EQ(installer.SessionProperties[6], L"MSINTEMP=" + HandedFilesFolder()) << "no package copy holds it";

    installer.Calls.clear();
    request.Install = true;
    EXPECT_EQ(Run(), kMsiRunSucceeded);
    EXPECT_EQ(installer.Calls.back(), L"install " + request.PackagePath);
    SetMsiVersionRecordReader(previous);
    SetScriptVariable(L"ALLUSERS", L"", L"test");
}

// The shortcut step around a run: before it the installed product's pins
// come off; after it a successful install or patch pins the run's
// shortcuts, and a removal that failed puts back the pins it took off (on
// Windows 9x the run's pin list). The shell's properties go to the
// shortcuts both times, since a package's shortcuts may exist only after.
TEST_F(MsiRunner, PinsAroundTheRun) {
    const std::wstring made = dir / L"Made.lnk", kept = dir / L"Kept.lnk";
    WriteBytes(made, "");
    WriteBytes(kept, "");
    TRecordingPinShell shell;  // Windows 7: the shortcuts' own pin verbs
    shell.ItemVerbs[made] = {L"Pin to Taskbar"};
    shell.ItemVerbs[kept] = {L"Pin to Taskbar", L"Unpin from Taskbar"};
    TShortcutLists& lists = ShortcutLists();
    lists.Pins = {made + L"|7|"};
    lists.Unpins = {kept + L"|7|"};
    lists.AppIds = {{made, L"Kf.App"}};
    installer.OnInstall = [&] { shell.Invoked.push_back(L"installer"); };
    const std::wstring unpinKept = L"Kept.lnk: Unpin from Taskbar", pinKept = L"Kept.lnk: Pin to Taskbar",
                       pinMade = L"Made.lnk: Pin to Taskbar";
    const struct {
        const char* Name;
        bool Install, Patch, Nt;
        UINT Result;
        std::vector<std::wstring> Shell;
    } cases[] = {
        {"install", true, false, true, 0, {unpinKept, L"installer", pinMade}},
        {"install, restart needed", true, false, true, 3010, {unpinKept, L"installer", pinMade}},
        {"failed install", true, false, true, 1603, {unpinKept, L"installer"}},
        {"patch", true, true, true, 0, {unpinKept, L"installer", pinMade}},
        {"removal", false, false, true, 0, {unpinKept, L"installer"}},
        {"failed removal", false, false, true, 1603, {unpinKept, L"installer", pinKept}},
        {"failed Windows 9x removal", false, false, false, 1603, {unpinKept, L"installer", pinMade}},
    };
    for (const auto& c : cases) {
        const TVersionRecordReader previous = SetMsiVersionRecordReader(c.Nt ? nullptr : Windows98);
        request.Install = c.Install;
        request.PatchMode = c.Patch;
        installer.State = c.Install ? 2 : 5;
        installer.Results = {c.Result};
        shell.Invoked.clear();
        TRecordingShellLink link;
        Run();
        SetMsiVersionRecordReader(previous);
        EXPECT_EQ(shell.Invoked, c.Shell) << c.Name;
        const auto ids = std::count_if(link.Calls.begin(), link.Calls.end(),
                                       [](const std::wstring& call) { return call.ends_with(L"Kf.App"); });
        EXPECT_EQ(ids, 2) << c.Name;
    }
    ResetShortcutLists();
}

// A recorded pair holding a secret reaches Windows Installer in the
// process, on the command line of the install and in the session of a
// Windows 9x removal, and never the package the product cache keeps.
TEST_F(MsiRunner, SecretPairsGoToTheSessionAndNotIntoThePackage) {
    const std::wstring hidden = L" P0000000B_3=\"Server=x\r\nPwd=s3cret\" ";
    for (bool nt : {true, false}) {
        AddMsiStringPair(L"A0000000B", L"TRUE");
        AddMsiStringPair(L"P0000000B_3", L"Server=x\r\nPwd=s3cret");
        const TVersionRecordReader previous = SetMsiVersionRecordReader(nt ? nullptr : Windows98);
        request.Install = nt;
        installer.State = nt ? 2 : 5;
        EXPECT_EQ(Run(), kMsiRunSucceeded) << errorText;
        SetMsiVersionRecordReader(previous);
        EXPECT_EQ(ReadPackageProperty(request.PackagePath, L"A0000000B"), L"TRUE");
        EXPECT_EQ(ReadPackageProperty(request.PackagePath, L"P0000000B_3"), L"");
        EXPECT_NE(ReadPackageProperty(request.PackagePath, L"MsiHiddenProperties").find(L";P0000000B_3"),
                  std::wstring::npos);
    }
    EXPECT_TRUE(installer.CommandLine.ends_with(hidden)) << installer.CommandLine;
    ASSERT_FALSE(installer.SessionProperties.empty());
    EXPECT_EQ(installer.SessionProperties.back(), L"P0000000B_3=Server=x\r\nPwd=s3cret");
}

TEST_F(MsiRunner, TheTraceShowsNoSecret) {
    const std::wstring trace = dir / L"logs\\trace.log";
    Trace().SetFileName(trace);
    Run();
    const std::string bytes = ReadBytes(trace);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    // A value's own line break ends a trace line like any other.
    EXPECT_NE(text.find(L"*** Variables ***\r\nAPPNAME,Kite,DBPASSWORD,********,NOTES,\"one\r\ntwo\"\r\n\r\n"),
              std::wstring::npos)
        << text;
    EXPECT_NE(text.find(L"*** Properties ***\r\nA00000001,TRUE,P00000001_1,********\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"*** GUID ***\r\n" + std::wstring(kCode)), std::wstring::npos);
    EXPECT_EQ(text.find(L"s3cret"), std::wstring::npos);
    const std::vector<std::wstring> expected = {L"log " + std::to_wstring(0x3FDF), L"install " + request.PackagePath,
                                                L"log 0"};
    EXPECT_EQ(std::vector<std::wstring>(installer.Calls.begin() + 1, installer.Calls.end()), expected);
}

// The command line is written as the restart entry's trace line writes it,
// every value masked, and so are the variables it set: a name does not
// tell whether a value given there is a secret.
TEST_F(MsiRunner, TheTraceShowsNoValueOfTheCommandLine) {
    const std::wstring trace = dir / L"logs\\trace.log";
    Trace().SetFileName(trace);
    request.Variables = ToCommaText({L"CMDLINE", L"/s MYPASS=mine9 APIKEY=key10 \"NOTE:two words\" -l=C:\\t.log",
                                     L"MYPASS", L"mine9", L"APIKEY", L"key10", L"APPNAME", L"Kite", L"COPY",
                                     L"user=MINE9;"});
    Run();
    const std::string bytes = ReadBytes(trace);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_NE(text.find(L"*** Variables ***\r\nCMDLINE,\"/s MYPASS=******** APIKEY=******** NOTE:******** "
                        L"-l=********\",MYPASS,********,APIKEY,********,APPNAME,Kite,COPY,********\r\n"),
              std::wstring::npos)
        << text;
    for (const wchar_t* value : {L"mine9", L"MINE9", L"key10", L"two words", L"t.log"})
        EXPECT_EQ(text.find(value), std::wstring::npos) << value;
}

}  // namespace
}  // namespace kf::test
