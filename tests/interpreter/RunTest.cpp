// A run from its set-up to its end: trace lines, validation failure,
// runtime errors, exit codes, the single-instance lock, command-line
// overrides, the language choice, dispatch rules.
#include "engine/core/BuildConstants.h"
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "interpreter/CommandWait.h"
#include "interpreter/ScriptInterpreter.h"
#include "interpreter/ScriptRun.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kf::test {
namespace {

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void Touch(const std::wstring& path, const std::string& content = "") {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << content;
}

TEST(Run, TraceLinesOfANormalRun) {
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"A", L"1"}}});
    const std::vector<std::wstring> expected = {
        L"    <Variables>",  L"    </Variables>", L"    <CompileScript>", L"    </CompileScript>",
        L"    <BootStrap>",  L"    </BootStrap>", L"    <vryn>",          L"    </vryn>",
        L"    <ExitScript>", L"    </ExitScript>",
    };
    EXPECT_EQ(runner.TraceLines(), expected);
    EXPECT_EQ(runner.Pages.Freed, 1);
}

TEST(Run, AnInvalidScriptEndsTheProcessWith314) {
    TScriptRunner runner;
    try {
        runner.RunLines({{L"Set Variable", {L"A", L"1"}}, {L"End", {}}});
        FAIL() << "the process was not ended";
    } catch (const TProcessEnded& ended) {
        EXPECT_EQ(ended.Code, 314u);
    }
    std::vector<std::wstring> trace = runner.TraceLines();
    EXPECT_FALSE(Contains(trace, L"    </CompileScript>"));
    EXPECT_TRUE(Contains(trace,
                         L"      Script validation failed (line 2): IF conditional closed outside of IF conditional scope"));
}

TEST(Run, ARuntimeErrorNamesTheLineAndEndsWith11) {
    for (bool silent : {false, true}) {
        TScriptRunner runner;
        SetSilent(silent);
        TScriptRunResult result = runner.Run(L"runtime-error");
        EXPECT_EQ(result.ExitCode, 11);
        EXPECT_EQ(TScriptRunner::Var(L"FIRST"), L"yes");
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
        EXPECT_FALSE(Contains(runner.TraceLines(), L"    </vryn>"));
        EXPECT_EQ(runner.Pages.Freed, 1);
        if (silent) {
            EXPECT_TRUE(runner.Host.Boxes.empty());
            continue;
        }
        ASSERT_EQ(runner.Host.Boxes.size(), 1u);
        EXPECT_EQ(runner.Host.Boxes[0].Text,
                  L"Runtime error in setup script:\r\rSource File: runtime-error\rLine Number: 5\r\r"
                  L"'soon' is not a valid integer value");
        EXPECT_EQ(runner.Host.Boxes[0].Style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    }
}

TEST(Run, ExitCodes) {
    struct TCase {
        const wchar_t* Code;
        int Expected;
    } cases[] = {{L"7", 7}, {L"3010", 3010}, {L"", 0}, {L"abc", 0}, {L"-1", -1}};
    for (const TCase& c : cases) {
        TScriptRunner runner;
        TScriptRunResult result = runner.RunLines(
            {{L"Terminate with Exit Code", {c.Code}}, {L"Set Variable", {L"AFTER", L"yes"}}});
        EXPECT_EQ(result.ExitCode, c.Expected) << c.Code;
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
        EXPECT_TRUE(Contains(runner.TraceLines(), L"    </ExitScript>"));
    }
    TScriptRunner runner;
    TScriptRunResult result = runner.RunLines({{L"Terminate Install", {}}, {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
}

// A setup whose medium is gone ends the process itself after the run, with
// the script's exit code, leaving no support folder.
TEST(Run, RemovedSetupMedium) {
    TScriptRunner runner;
    CommandLineOverridesEx = {L"EXEDIR", L"Q:\\removed\\"};
    try {
        runner.RunLines({{L"Terminate with Exit Code", {L"5"}}});
        FAIL() << "the process was not ended";
    } catch (const TProcessEnded& ended) {
        EXPECT_EQ(ended.Code, 5u);
    }
    std::vector<std::wstring> trace = runner.TraceLines();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[trace.size() - 3], L"  <RemovableMediaPrematureEject>");
    EXPECT_EQ(trace.back(), L"</Kestrelforge>");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(runner.SupportDir)));
}

// The lock is a named object, not a file in the temporary folder: a link
// planted at the name the lock file had is neither followed at the end
// (its target stays) nor opened through when its target is missing (no
// file is made there), and a file of that name is left alone. Another run
// holding the lock ends this one at once.
TEST(Run, SingleInstanceLock) {
    TScriptRunner runner;
    const std::wstring code = L"{0A1B2C3D-0000-4000-8000-0000000000AA}";
    const std::wstring temp = runner.Inputs.TempDir.substr(0, runner.Inputs.TempDir.size() - 1);
    const std::wstring planted = temp + L"\\" + code + L".zov";
    TempDir elsewhere;
    Touch(elsewhere / L"victim.txt", "victim");
    ASSERT_TRUE(MakeHostSymlink(temp, code + L".zov", elsewhere / L"victim.txt"));
    EXPECT_FALSE(runner.Run(L"single-instance").SingleInstanceHeld);
    EXPECT_EQ(TScriptRunner::Var(L"RAN"), L"yes");
    EXPECT_EQ(ReadBytes(elsewhere / L"victim.txt"), "victim");
    ASSERT_TRUE(RemoveHostFileLink(planted));

    Touch(elsewhere / L"missing.txt");
    ASSERT_TRUE(MakeHostSymlink(temp, code + L".zov", elsewhere / L"missing.txt"));
    ASSERT_TRUE(DeleteFileW((elsewhere / L"missing.txt").c_str()));
    EXPECT_FALSE(runner.Run(L"single-instance").SingleInstanceHeld);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(elsewhere / L"missing.txt")));
    Touch(elsewhere / L"missing.txt");
    ASSERT_TRUE(RemoveHostFileLink(planted));

    Touch(planted, "left");
    EXPECT_FALSE(runner.Run(L"single-instance").SingleInstanceHeld);
    EXPECT_EQ(ReadBytes(planted), "left");
    DeleteFileW(planted.c_str());

    HANDLE held = CreateMutexW(nullptr, FALSE, InstanceLockName(code).c_str());
    ASSERT_NE(held, nullptr);
    TScriptRunResult result = runner.Run(L"single-instance");
    CloseHandle(held);
    EXPECT_TRUE(result.SingleInstanceHeld);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(TScriptRunner::Var(L"RAN"), L"<absent>");
    EXPECT_FALSE(runner.Run(L"single-instance").SingleInstanceHeld) << "the lock ends with its holder";
}

// NAME:VALUE protects a variable in every mode, NAME=VALUE only in silent
// runs; both replace the predefined values.
TEST(Run, CommandLineOverrides) {
    for (bool silent : {false, true}) {
        TScriptRunner runner;
        SetSilent(silent);
        CommandLineOverrides = {L"FX", L"NONE", L"PLAIN", L"given"};
        CommandLineOverridesEx = {L"WIZARD", L"BACK", L"STRICT", L"given"};
        runner.RunLines({{L"Set Variable", {L"SEENFX", L"$FX$"}},
                         {L"Set Variable", {L"PLAIN", L"script"}},
                         {L"Set Variable", {L"STRICT", L"script"}}});
        EXPECT_EQ(TScriptRunner::Var(L"SEENFX"), L"NONE");
        EXPECT_EQ(TScriptRunner::Var(L"WIZARD"), L"BACK");
        EXPECT_EQ(TScriptRunner::Var(L"PLAIN"), silent ? L"given" : L"script");
        EXPECT_EQ(TScriptRunner::Var(L"STRICT"), L"given");
    }
}

TEST(Run, PredefinedVariables) {
    TScriptRunner runner;
    runner.Inputs.CommandLineTail = L"/s NAME=1";
    runner.Inputs.SfxValue = L"C:\\media\\setup.exe";
    runner.RunLines({{L"Comment", {L"nothing"}}});
    EXPECT_EQ(TScriptRunner::Var(L"NEWLINE"), L"\r\n");
    EXPECT_EQ(TScriptRunner::Var(L"CMDLINE"), L"/s NAME=1");
    EXPECT_EQ(TScriptRunner::Var(L"SFXPATH"), L"C:\\media\\");
    EXPECT_EQ(TScriptRunner::Var(L"SFXFILE"), L"setup.exe");
    EXPECT_EQ(TScriptRunner::Var(L"SETUPPATH"), L"$SFXPATH$");
    EXPECT_EQ(TScriptRunner::Var(L"TEMPDIR"), runner.Inputs.TempDir);
    EXPECT_EQ(TScriptRunner::Var(L"SUPPORTDIR"), runner.SupportDir);
    EXPECT_EQ(TScriptRunner::Var(L"MSIFILE"), runner.SupportDir + L"setup.msi");
    EXPECT_EQ(TScriptRunner::Var(L"VRYN_thMax"), L"100");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTONERROR"), L"TRUE");
    EXPECT_FALSE(TScriptRunner::Var(L"DATE").empty());
    EXPECT_EQ(TScriptRunner::Var(L"ENGINECACHE").back(), L'\\');
}

// A new cache root is tried out (created, then removed again), reruns the
// bootstrap once and moves the engine cache variables; the same text again
// does nothing. One that cannot be created is emptied.
TEST(Run, CacheOverride) {
    TScriptRunner runner;
    const std::wstring root = runner.Inputs.TempDir + L"cache\\root";
    test::WriteBytes(runner.Inputs.TempDir + L"file", "x");
    runner.RunLines({{L"Set Variable", {L"OVERRIDECACHE", root}},
                     {L"Set Variable", {L"SEEN", L"$ENGINECACHE$"}},
                     {L"Set Variable", {L"OVERRIDECACHE", root + L"\\"}},
                     {L"Set Variable", {L"OVERRIDECACHE", runner.Inputs.TempDir + L"file\\sub"}},
                     {L"Set Variable", {L"FAILED", L"$OVERRIDECACHE$"}}});
    EXPECT_EQ(runner.BootStrap.Runs, 2);  // the set-up's and one for the new root
    // The cache root, then the (here empty) revision code and a backslash.
    EXPECT_EQ(TScriptRunner::Var(L"SEEN"), root + L"\\\\");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(runner.Inputs.TempDir + L"cache")));
    EXPECT_EQ(TScriptRunner::Var(L"FAILED"), L"");
}

TEST(Run, PatchBuildStartsFromTheInstalledProduct) {
    TScriptRunner runner;
    const std::wstring installed = L"{4B465343-5041-5443-0000-00000000000A}";
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Patch Test";
    const std::wstring program = L"C:\\cache\\" + installed + L"\\setup.exe";
    const std::wstring uninstall = L"\"" + program + L"\" /remove";
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"UninstallString", REG_SZ, uninstall.c_str(),
                    static_cast<DWORD>((uninstall.size() + 1) * sizeof(wchar_t)));
    const std::wstring cache = GetCacheRoot(true) + installed;
    std::filesystem::create_directories(std::filesystem::path(cache));
    test::WriteBytes(cache + L"\\setup.par", "first\r\nsecond\r\n");
    test::WriteBytes(runner.SupportDir + L"setup.msp", "");
    // A per-user product: its uninstall entry is the current user's.
    CommandLineOverridesEx = {L"ALLUSERS", L"FALSE"};
    runner.Run(L"patch");
    RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    std::filesystem::remove_all(std::filesystem::path(cache));
    EXPECT_EQ(Engine().PatchedRevisionCode, installed);
    EXPECT_EQ(Engine().Script.RevisionCode, L"{4B465343-5041-5443-0000-00000000000B}");
    EXPECT_EQ(DeferredCommandList(), (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_EQ(TScriptRunner::Var(L"LINK"), program);
}

TEST(Run, DispatchRules) {
    TScriptRunner runner;
    runner.RunLines({
        {L"if", {L"A", L"0", L"1", L"FALSE"}},  // no command: names are exact
        {L"Code Folding Region", {L"x"}},
        {L"Label", {L"here"}},
        {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
        {L"Set Variable", {L"SEENABORT", L"$ABORT$"}},
        {L"Set Variable", {L"IGNORED", L"yes"}, true},
        {L"Ignore", {}},
        {L"Set Variable", {L"LAST", L"yes"}, true},
    });
    EXPECT_EQ(TScriptRunner::Var(L"SEENABORT"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"IGNORED"), L"<absent>");
    EXPECT_EQ(TScriptRunner::Var(L"LAST"), L"<absent>");
}

// The loop renews what it derives from variables only when one of them
// changed: a script's write to such a variable takes effect at the next
// line, and one to a value the loop sets is undone there, also after
// writes to other variables in between.
TEST(Run, LoopDutiesFollowTheirVariables) {
    TScriptRunner runner;
    const std::wstring movedTrace = runner.Inputs.TempDir + L"moved.log";
    runner.RunLines({
        {L"Set Variable", {L"TIMEFORMAT", L"'at' HH"}},
        {L"Set Variable", {L"SEENTIME", L"$TIME$"}},
        {L"Set Variable", {L"DATE", L"not a date"}},
        {L"Set Variable", {L"OTHER", L"1"}},
        {L"Set Variable", {L"SEENDATE", L"$DATE$"}},
        {L"Set Variable", {L"ABORT", L"maybe"}},
        {L"Set Variable", {L"SEENABORT", L"$ABORT$"}},
        {L"Set Variable", {L"UNINSTALLLINK", L"elsewhere"}},
        {L"Set Variable", {L"SEENLINK", L"$UNINSTALLLINK$"}},
        {L"Set Variable", {L"LOGGED", movedTrace}},
        {L"Set Variable", {L"OTHER", L"2"}},
    });
    EXPECT_TRUE(TScriptRunner::Var(L"SEENTIME").starts_with(L"at ")) << TScriptRunner::Var(L"SEENTIME");
    EXPECT_EQ(TScriptRunner::Var(L"SEENTIME").size(), 5u);
    EXPECT_NE(TScriptRunner::Var(L"SEENDATE"), L"not a date");
    EXPECT_FALSE(TScriptRunner::Var(L"SEENDATE").empty());
    EXPECT_EQ(TScriptRunner::Var(L"SEENABORT"), L"FALSE");
    EXPECT_TRUE(TScriptRunner::Var(L"SEENLINK").starts_with(TScriptRunner::Var(L"ENGINECACHE")));
    EXPECT_NE(TScriptRunner::Var(L"SEENLINK"), TScriptRunner::Var(L"ENGINECACHE"));
    EXPECT_GT(std::filesystem::file_size(std::filesystem::path(movedTrace)), 0u);
}

TEST(Run, PluginCommandsWhateverTheirCase) {
    TScriptRunner runner;
    std::ofstream(std::filesystem::path(runner.SupportDir + L"frob.dll")).put('x');
    runner.Plugins.Result = L"A,1";
    runner.Run(L"plugins");
    EXPECT_EQ(runner.Plugins.Ran, (std::vector<std::wstring>{L"FROBNICATE widget"}));
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"1");

    // A failed plug-in ends the run while errors abort it.
    TScriptRunner failing;
    std::ofstream(std::filesystem::path(failing.SupportDir + L"frob.dll")).put('x');
    EXPECT_EQ(failing.Run(L"plugins").ExitCode, 11);
    ASSERT_EQ(failing.Host.Boxes.size(), 1u);
    EXPECT_NE(failing.Host.Boxes[0].Text.find(L"General setup failure"), std::wstring::npos);
}

// What the system cannot do reaches the script: a patch of no package and
// an unknown service answer "ERROR" and the run goes on; files that cannot
// be installed end the run with an error while errors abort it.
TEST(Run, SystemFailuresReachTheScriptOrEndTheRun) {
    TScriptRunner runner;
    TScriptRunResult result = runner.RunLines({{L"Apply Patch", {L"R"}},
                                               {L"Check Service", {L"svc", L"", L"REG"}},
                                               {L"Install Files", {L"C:\\src\\*.*", L"", L"C:\\to"}},
                                               {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(TScriptRunner::Var(L"R"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"REG"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    EXPECT_EQ(result.ExitCode, 11);
}

TEST(Run, LanguageChoice) {
    struct TCase {
        const char* Name;
        const wchar_t* Script;
        bool KeysFile;
        bool Cancel;
        const wchar_t* Seen;
    } cases[] = {
        {"the default language", L"languages", true, false, L"German"},
        {"no key file, no language", L"languages", false, false, L""},
        {"the dialog's choice", L"languages-dialog", true, false, L"German"},
        {"the dialog cancelled", L"languages-dialog", true, true, L"<absent>"},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        for (const wchar_t* file : {L"translations.Map", L"translations.Original", L"translations.English",
                                    L"translations.German", L"shared.translations.German"})
            Touch(runner.SupportDir + file);
        if (c.KeysFile) Touch(runner.SupportDir + L"Lang.mtx");
        runner.Host.CancelLanguage = c.Cancel;
        runner.Host.LanguageChosen = L"German";
        TScriptRunResult result = runner.Run(c.Script);
        EXPECT_EQ(result.ExitCode, 0) << c.Name;
        EXPECT_EQ(TScriptRunner::Var(L"SEEN"), c.Seen) << c.Name;
        if (c.Cancel) continue;
        // A language without translation files empties "LANGUAGE".
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"") << c.Name;
    }
    TScriptRunner runner;
    for (const wchar_t* file : {L"translations.English", L"translations.German", L"Lang.mtx"})
        Touch(runner.SupportDir + file);
    runner.Run(L"languages-dialog");
    std::vector<std::wstring> offered = runner.Host.LanguagesOffered;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"English", L"German"}));
}

// A maintenance run takes the language the product was installed in from
// the ".lan" file in its cache folder, while nobody else could change that
// folder: the name chooses the translations that replace the script's
// parameters. From a folder whose list lets everyone write it keeps the
// default language, and the trace says why.
TEST(Run, KeptLanguageIsReadOnlyFromACacheFolderOthersCouldNotChange) {
    for (bool othersMayChange : {false, true}) {
        SCOPED_TRACE(othersMayChange);
        TScriptRunner runner;
        TempDir cache;
        const std::wstring folder = cache / L"{KF-LAN-REV}";
        std::filesystem::create_directories(folder);
        SaveUtf8Lines(folder + L"\\setup.lan", {L"German"}, false);
        if (othersMayChange) ASSERT_TRUE(SetAccessList(folder, kEveryoneMayWrite));
        for (const wchar_t* file : {L"translations.Map", L"translations.Original", L"translations.English",
                                    L"translations.German", L"Lang.mtx"})
            Touch(runner.SupportDir + file);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.RevisionCode = L"{KF-LAN-REV}";
            values.ScriptProductTitle = L"Lang";
            values.DefaultLanguage = L"English";
        };
        runner.BootStrap.OnRun = [&] {
            SetScriptVariable(L"OVERRIDECACHE", cache.Path() + L"\\", L"test");
            SetScriptVariable(L"MAINTENANCE", L"TRUE", L"test");
        };
        runner.RunLines({{L"Set Variable", {L"SEEN", L"$LANGUAGE$"}}});
        EXPECT_EQ(TScriptRunner::Var(L"SEEN"), othersMayChange ? L"English" : L"German");
        EXPECT_EQ(runner.TraceHas(L"Product cache folder not read, others could change it ("), othersMayChange);
    }
}

// A worker stuck inside a trace write holds the trace (a "/l=" on a server
// that stopped answering): the end of a run that gave up a worker still
// writes the undo record kept in memory until then and ends the run, and
// drops its trace line instead of waiting.
HANDLE traceHeld = nullptr, traceReleased = nullptr;

UniqueHandle HangingTraceOpen(const std::wstring&, bool) {
    SetEvent(traceHeld);
    WaitForSingleObject(traceReleased, INFINITE);
    return UniqueHandle();
}

TEST(Run, TheEndAfterAStalledWorkerWritesTheUndoRecordAndWaitsOnNoTrace) {
    TScriptRunner runner;  // its host turns the process's end into an exception
    TempDir dir;
    Engine().Script.ProductCode = L"{KF-END-TEST}";
    Engine().Script.RevisionCode = L"{KF-END-REV}";
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    PendingNativeLog().Clear();
    WriteNativeLogEntry(L"Create File", dir / L"installed.txt");

    UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr)), released(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    traceHeld = held.Get();
    traceReleased = released.Get();
    const TSeamGuard<TTraceFileOpen> hanging(SetTraceFileOpen, HangingTraceOpen);
    Trace().SetFileName(dir / L"hanging.log");
    unsigned code = 0;
    std::jthread ending;
    // The held write is let go and its thread joined however the test ends,
    // before the end's thread is joined.
    struct TReleasedWriter {
        HANDLE released;
        std::thread thread;
        ~TReleasedWriter() {
            SetEvent(released);
            thread.join();
        }
    } writer{released.Get(), std::thread([] { AppendLogLine(L"        <Create File>"); })};
    ASSERT_EQ(WaitForSingleObject(held.Get(), 30000), WAIT_OBJECT_0);
    ending = std::jthread([&] {
        try {
            EndRunOnStalledWorker(true);
        } catch (const TProcessEnded& end) {
            code = end.Code;
        }
        SetEvent(ended.Get());
    });
    ASSERT_EQ(WaitForSingleObject(ended.Get(), 30000), WAIT_OBJECT_0) << "the end waited on the trace";
    EXPECT_EQ(code, 11u);
    EXPECT_EQ(ReadNativeLogSet(dir / L"{KF-END-REV}\\{KF-END-TEST}").Elements, std::vector<std::wstring>{L"Delete File"});
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
    PendingNativeLog().Clear();
}

}  // namespace
}  // namespace kf::test
