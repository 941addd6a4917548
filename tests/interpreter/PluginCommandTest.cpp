#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileDigest.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/interpreter/ScriptedFolderPicker.h"
#include "workers/SignatureCheck.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWatchdogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kf::test {
namespace {

constexpr wchar_t kMarker[] = L"{5E7A1F00-0000-4000-8000-00000000C0DE}";
constexpr wchar_t kParameter[] = L"a b,\"c\"";

std::wstring TestPlugin(const std::wstring& name) { return std::wstring(KF_WORKERS_FIXTURES) + L"\\plugins\\" + name; }

// The pin (its certificate's SHA-256 thumbprint) of the signer of the
// signed test library, as a build records it.
std::wstring TestSignerPin() { return FileSha256(std::wstring(KF_WORKERS_FIXTURES) + L"\\signing\\cert.der"); }

LONG WINAPI TrustingCall(HWND, GUID*, void*) { return 0; }

// The stored form of a named value, as the authoring tool writes it.
std::wstring Scrambled(const std::string& text) {
    std::wstring hex;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t digits[3];
        swprintf(digits, 3, L"%02X", (static_cast<unsigned char>(text[i]) ^ ((0x5A + 0x3D * i) & 0xFF)) & 0xFF);
        hex += digits;
    }
    return hex;
}

class PluginCommandTest : public testing::Test {
protected:
    void SetUp() override {
        savedDataDir_ = Startup().DataDir;
        Startup().DataDir = AddSlash(media_.Path());
        runner_.ScriptValues = [this](CompiledScriptValues& values) {
            values.PluginCommands.Add(L"Kf Plugin");
            values.ProductCode = kMarker;
            if (!signer_.empty()) {
                values.SetupValuePairs.Add(L"vryntfx");
                values.SetupValuePairs.Add(Scrambled(signer_));
            }
        };
    }
    void TearDown() override {
        Startup().DataDir = savedDataDir_;
    }

    static std::wstring AddSlash(const std::wstring& path) { return path + L"\\"; }

    // The plug-in line between the settings and a line that shows the run went on.
    TScriptRunResult Run(const std::wstring& abortOnError, const std::wstring& library,
                         const std::wstring& block = L"", const std::wstring& parameter = kParameter) {
        TLine plugin{L"KF PLUGIN", {parameter, library}};
        plugin.Block = block;
        return runner_.RunLines({{L"Set Variable", {L"ABORTONERROR", abortOnError}},
                                 {L"Set Variable", {L"KF_IN", L"given"}},
                                 plugin,
                                 {L"Set Variable", {L"AFTER", L"yes"}}});
    }

    bool SawBox(const std::wstring& part) const {
        for (const auto& box : runner_.Host.Boxes)
            if (box.Text.find(part) != std::wstring::npos) return true;
        return false;
    }

    TScriptRunner runner_;
    TScriptedFolderPicker picker_;
    TempDir media_;
    std::string signer_;
    std::wstring savedDataDir_;
};

// Each test library through the interpreter: working entries hand their
// variables back; failures apply nothing and end the run only while errors
// abort it.
TEST_F(PluginCommandTest, TestLibrariesGiveTheVariablesOfTheirCase) {
    struct Case {
        const wchar_t* library;
        bool works;
    };
    const Case cases[] = {
        {L"wide.dll", true}, {L"ansi.dll", true}, {L"none.dll", false}, {L"fails.dll", false}, {L"raises.dll", false},
    };
    runner_.UseRealPlugins();
    for (const Case& c : cases) {
        for (const wchar_t* abortOnError : {L"FALSE", L"TRUE"}) {
            runner_.Host.Boxes.clear();
            CopyFileW(TestPlugin(c.library).c_str(), (runner_.SupportDir + c.library).c_str(), FALSE);
            // Only the file name counts for a library of the support folder.
            TScriptRunResult result = Run(abortOnError, std::wstring(L"some\\folder\\") + c.library);
            const std::wstring label = std::wstring(c.library) + L" " + abortOnError;
            EXPECT_EQ(TScriptRunner::Var(L"KF_OUT"), c.works ? SafeCommaText(kParameter) : L"<absent>") << label;
            EXPECT_EQ(TScriptRunner::Var(L"KF_SAW_IN"), c.works ? L"TRUE" : L"<absent>") << label;
            EXPECT_EQ(TScriptRunner::Var(L"KF_GO_ON"), c.works ? L"TRUE" : L"<absent>") << label;
            bool ended = !c.works && std::wstring(abortOnError) == L"TRUE";
            EXPECT_EQ(result.ExitCode, ended ? 11 : 0) << label;
            EXPECT_EQ(TScriptRunner::Var(L"AFTER"), ended ? L"<absent>" : L"yes") << label;
            EXPECT_EQ(SawBox(L"General setup failure"), ended) << label;
        }
    }
}

TEST_F(PluginCommandTest, MissingLibrarySkipsTheLineAfterABox) {
    Run(L"TRUE", L"missing.dll");
    EXPECT_TRUE(runner_.Plugins.Calls.empty());
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    ASSERT_EQ(runner_.Host.Boxes.size(), 1u);
    EXPECT_EQ(runner_.Host.Boxes[0].Text.find(L"Unable to load plug-in library."), 0u);
    EXPECT_NE(runner_.Host.Boxes[0].Text.find(L"\r\rAction skipped"), std::wstring::npos);
}

// The plug-in's progress callback answers "stop" once the user cancelled;
// what it returns is still applied and the run goes on.
TEST_F(PluginCommandTest, CancelReachesThePlugin) {
    runner_.UseRealPlugins();
    CopyFileW(TestPlugin(L"wide.dll").c_str(), (runner_.SupportDir + L"wide.dll").c_str(), FALSE);
    runner_.RunLines({{L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
                      {L"Set Variable", {L"VRYN_thCancelled", L"TRUE"}},
                      {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                      {L"KF PLUGIN", {L"loop", L"wide.dll"}},
                      {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(TScriptRunner::Var(L"KF_GO_ON"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"KF_STOPPED"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    EXPECT_TRUE(SawBox(L"Setup cancelled"));
}

// A library that stops answering after a cancel may be stuck inside a lock
// of the process: the watchdog gives it up without killing it and the setup
// ends with 11 at once, in a silent run as in an interactive one, with no
// rollback, box or further line. The shortened interval is the watchdog's
// own setting.
TEST_F(PluginCommandTest, AStalledLibraryIsGivenUpAndTheSetupEndsWith11) {
    runner_.UseRealPlugins();
    CopyFileW(TestPlugin(L"wide.dll").c_str(), (runner_.SupportDir + L"wide.dll").c_str(), FALSE);
    WorkerWatchdogs().plugTimer.SetInterval(50);
    for (bool silent : {true, false}) {
        SetSilent(silent);
        runner_.Host.Boxes.clear();
        try {
            runner_.RunLines({{L"Set Variable", {L"ABORTONERROR", L"TRUE"}},
                              {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                              {L"KF PLUGIN", {L"hang", L"wide.dll"}},
                              {L"Set Variable", {L"AFTER", L"yes"}}});
            ADD_FAILURE() << "silent " << silent << ": the process was not ended";
        } catch (const TProcessEnded& ended) {
            EXPECT_EQ(ended.Code, 11u) << "silent " << silent;
        }
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>") << "silent " << silent;
        EXPECT_TRUE(runner_.Host.Boxes.empty()) << "silent " << silent;
        EXPECT_EQ(WaitForSingleObject(ScriptWorker.Thread->Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "silent " << silent << ": given up, not killed";
    }
    WorkerWatchdogs().plugTimer.SetInterval(TWatchdog::kDefaultInterval);
    std::vector<std::wstring> trace = runner_.TraceLines();
    auto isStall = [](const std::wstring& line) { return line.find(L"did not stop after the cancel") != line.npos; };
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), isStall), 2);
}

// A block library missing from the media: the user points to the original
// sources, whose "data\" folder holds the marker; a library found there
// runs only when signed with the certificate the build pins.
TEST_F(PluginCommandTest, LibraryOnPickedSourcesRunsOnlyWithThePinnedSigner) {
    TempDir sources;
    std::filesystem::create_directories(std::filesystem::path(sources / L"data\\OFFLINE"));
    WriteBytes(sources / L"data\\" + kMarker, "");
    WriteBytes(sources / L"data\\OFFLINE\\tool.dll", "x");
    const std::wstring expected = sources / L"data\\OFFLINE\\tool.dll";
    signer_ = WideToUtf8(TestSignerPin());
    for (bool isSigned : {false, true}) {
        picker_.Shown = 0;
        picker_.Answers = {media_.Path(), sources.Path()};  // the first holds no sources
        Startup().DataDir = AddSlash(media_.Path());
        runner_.Plugins = TFakePlugins();
        runner_.Plugins.Signed = isSigned;
        runner_.Plugins.Result = L"KF_OUT,ran";
        Run(L"FALSE", L"tool.dll", L"OFFLINE\\");
        EXPECT_EQ(picker_.Shown, 2);
        EXPECT_EQ(Startup().DataDir, sources / L"data\\");
        EXPECT_EQ(runner_.Plugins.SignatureChecks, (std::vector<std::wstring>{expected + L"|" + TestSignerPin()}));
        EXPECT_EQ(runner_.Plugins.Calls.size(), isSigned ? 1u : 0u);
        EXPECT_EQ(TScriptRunner::Var(L"KF_OUT"), isSigned ? L"ran" : L"<absent>");
    }
}

// What runs is what was checked: from the check until the plug-in has run,
// nobody writes, replaces or renames the library.
TEST_F(PluginCommandTest, TheCheckedLibraryStaysAsItWasUntilItHasRun) {
    TempDir sources;
    std::filesystem::create_directories(std::filesystem::path(sources / L"OFFLINE"));
    WriteBytes(sources / kMarker, "");
    const std::wstring library = sources / L"OFFLINE\\tool.dll", other = sources / L"other.dll";
    WriteBytes(library, "checked");
    WriteBytes(other, "planted");
    signer_ = WideToUtf8(TestSignerPin());
    picker_.Answers = {sources.Path()};
    runner_.Plugins.Result = L"KF_OUT,ran";
    runner_.Plugins.OnRun = [&](const TPluginCall& call) {
        EXPECT_EQ(call.Library, library);
        UniqueHandle writer(CreateFileW(library.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(writer.Valid()) << "written";
        EXPECT_FALSE(MoveFileExW(other.c_str(), library.c_str(), MOVEFILE_REPLACE_EXISTING)) << "replaced";
        EXPECT_FALSE(MoveFileW(library.c_str(), (library + L".old").c_str())) << "renamed";
    };
    Run(L"FALSE", L"tool.dll", L"OFFLINE\\");
    ASSERT_EQ(runner_.Plugins.Calls.size(), 1u);
    EXPECT_EQ(ReadBytes(library), "checked");
    EXPECT_EQ(TScriptRunner::Var(L"KF_OUT"), L"ran");
}

// The real check: the signed test library runs under the pin of its
// certificate (the system's trust given through the trust call's seam, as
// Windows trusts no self-signed test certificate); a build that names the
// same signer by its display name, which any certificate may carry, and an
// unsigned library are refused, and with errors aborting the run ends with
// the general failure.
TEST_F(PluginCommandTest, ALibraryFromOutsideIsTrustedByItsCertificateNotItsSignersName) {
    const struct {
        const wchar_t* Library;
        std::string Signer;
        bool Runs;
    } cases[] = {
        {L"signed.dll", "Kestrel Test Signer", false},
        {L"wide.dll", WideToUtf8(TestSignerPin()), false},
        {L"signed.dll", WideToUtf8(TestSignerPin()), true},
    };
    runner_.UseRealPlugins();
    SetWinVerifyTrustCall(TrustingCall);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Library + (L" " + Utf8ToWide(c.Signer)));
        TempDir sources;
        std::filesystem::create_directories(std::filesystem::path(sources / L"OFFLINE"));
        WriteBytes(sources / kMarker, "");
        CopyFileW(TestPlugin(c.Library).c_str(), (sources / L"OFFLINE\\tool.dll").c_str(), FALSE);
        signer_ = c.Signer;
        picker_.Shown = 0;
        picker_.Answers = {sources.Path()};
        Startup().DataDir = AddSlash(media_.Path());
        runner_.Host.Boxes.clear();
        EXPECT_EQ(Run(L"TRUE", L"tool.dll", L"OFFLINE\\").ExitCode, c.Runs ? 0 : 11);
        EXPECT_EQ(TScriptRunner::Var(L"KF_OUT"), c.Runs ? SafeCommaText(kParameter) : L"<absent>");
        EXPECT_EQ(SawBox(L"General setup failure"), !c.Runs);
    }
    SetWinVerifyTrustCall(nullptr);
}

// A library from outside takes the libraries it imports only from the
// system folder and from what was checked with it: a library planted beside
// it under the name of its import is not loaded (it would run at once,
// before any entry is called), so the plug-in does not run; the genuine one,
// signed as the plug-in is, is checked with it and used.
TEST_F(PluginCommandTest, ALibraryFromOutsideLoadsNoUncheckedLibraryBesideIt) {
    const struct {
        const wchar_t* Beside;
        const wchar_t* Helper;  // the answer of the library the plug-in imports; null: it does not run
    } cases[] = {
        {L"planted\\kfhelper.dll", nullptr},
        {L"signed-kfhelper.dll", L"genuine"},
    };
    runner_.UseRealPlugins();
    SetWinVerifyTrustCall(TrustingCall);
    signer_ = WideToUtf8(TestSignerPin());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Beside);
        SetEnvironmentVariableW(L"KF_PLANTED_RAN", nullptr);
        TempDir sources;
        std::filesystem::create_directories(std::filesystem::path(sources / L"OFFLINE"));
        WriteBytes(sources / kMarker, "");
        CopyFileW(TestPlugin(L"signed-importer.dll").c_str(), (sources / L"OFFLINE\\tool.dll").c_str(), FALSE);
        CopyFileW(TestPlugin(c.Beside).c_str(), (sources / L"OFFLINE\\kfhelper.dll").c_str(), FALSE);
        picker_.Shown = 0;
        picker_.Answers = {sources.Path()};
        Startup().DataDir = AddSlash(media_.Path());
        Run(L"FALSE", L"tool.dll", L"OFFLINE\\");
        EXPECT_EQ(TScriptRunner::Var(L"KF_HELPER"), c.Helper ? c.Helper : L"<absent>");
        EXPECT_EQ(GetEnvironmentVariableW(L"KF_PLANTED_RAN", nullptr, 0), 0u) << "the planted library ran";
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    }
    SetWinVerifyTrustCall(nullptr);
}

// A patch build whose block library is not in its media takes the media of
// the installed product it patches, found through its uninstall entry or
// named by "/p=", while nobody else could change that folder: from one whose
// list lets everyone write, an elevated run (every run is, under Wine) loads
// nothing, asks for the sources instead and says why in the trace.
TEST_F(PluginCommandTest, PatchBuildFindsTheInstalledProductsMediaWhereOnlyTheTrustedMayChangeIt) {
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KfPatchTestProduct";
    auto script = runner_.ScriptValues;
    runner_.ScriptValues = [script](CompiledScriptValues& values) {
        script(values);
        values.BuildMode = kPatchBuild;
    };
    runner_.Plugins.Result = L"KF_OUT,ran";
    // The media found through the uninstall entry, or named by "/p=".
    for (bool named : {false, true})
        for (bool othersMayChange : {false, true}) {
            SCOPED_TRACE(std::to_string(named) + " " + std::to_string(othersMayChange));
            TempDir installed;
            std::filesystem::create_directories(std::filesystem::path(installed / L"OFFLINE"));
            WriteBytes(installed / L"OFFLINE\\tool.dll", "x");
            if (othersMayChange) ASSERT_TRUE(SetAccessList(installed.Path(), kEveryoneMayWrite));
            const std::wstring command = L"\"" + (installed / L"uninstall.exe") + L"\" /remove";
            if (named)
                Startup().PatchSourceOverride = installed.Path();
            else
                RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"UninstallString", REG_SZ, command.c_str(),
                                static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
            Startup().DataDir = AddSlash(media_.Path());
            picker_.Asked = 0;
            runner_.Plugins.Calls.clear();
            runner_.RunLines({{L"Set Variable", {L"ALLUSERS", L"FALSE"}},
                              {L"Set Variable", {L"TITLE", L"KfPatchTestProduct"}},
                              {L"KF PLUGIN", {L"", L"tool.dll"}, false, L"OFFLINE\\"}});
            RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
            Startup().PatchSourceOverride.clear();
            if (othersMayChange) {
                EXPECT_EQ(Startup().DataDir, AddSlash(media_.Path()));
                EXPECT_EQ(picker_.Asked, 1);
                EXPECT_TRUE(runner_.Plugins.Calls.empty());
                EXPECT_TRUE(runner_.TraceHas(L"Sources not read from a folder others could change ("));
                continue;
            }
            EXPECT_EQ(Startup().DataDir, installed.Path() + L"\\");
            ASSERT_EQ(runner_.Plugins.Calls.size(), 1u);
            EXPECT_EQ(runner_.Plugins.Calls[0].Library, installed / L"OFFLINE\\tool.dll");
            EXPECT_TRUE(runner_.Plugins.SignatureChecks.empty());
            EXPECT_EQ(TScriptRunner::Var(L"KF_OUT"), L"ran");
        }
}

// Nobody to ask: the sources are not found, which ends the run while
// errors abort it and skips the line otherwise.
TEST_F(PluginCommandTest, SilentRunDoesNotAskForTheSources) {
    SetSilent(true);
    for (const wchar_t* abortOnError : {L"TRUE", L"FALSE"}) {
        TScriptRunResult result = Run(abortOnError, L"tool.dll", L"OFFLINE\\");
        bool aborts = std::wstring(abortOnError) == L"TRUE";
        EXPECT_EQ(result.ExitCode, aborts ? 11 : 0);
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), aborts ? L"<absent>" : L"yes");
    }
    EXPECT_EQ(picker_.Shown, 0);
    EXPECT_TRUE(runner_.Host.Boxes.empty());
    EXPECT_TRUE(runner_.Plugins.Calls.empty());
}

}  // namespace
}  // namespace kf::test
