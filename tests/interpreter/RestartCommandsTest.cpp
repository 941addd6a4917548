#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/Shutdown.h"
#include "engine/platform/SystemError.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeLog.h"
#include "engine/records/RegistrationSteps.h"
#include "engine/startup/SetupCommandLine.h"
#include "interpreter/RunEnvironment.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/NativeOperations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kf::test {
namespace {

constexpr wchar_t kProductCode[] = L"{1A2B3C4D-0000-4000-8000-00000000C0DE}";
constexpr wchar_t kValueName[] = L"1A2B3C4D";
constexpr wchar_t kRevisionCode[] = L"{1A2B3C4D-0000-4000-8000-00000000BEEF}";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::optional<std::wstring> ResumeEntry(HKEY root, const wchar_t* key) {
    return ReadRegistryText(root, key, kValueName, 0);
}

void DeleteResumeEntries() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        for (const wchar_t* key : {kRunKey, kRunOnceKey}) RegDeleteKeyValueW(root, key, kValueName);
}

// Answers the restart request as told and notes what the registry held at
// that moment: the resume entry must be there before Windows is asked.
class TRecordingShutdown : public ISystemShutdown {
public:
    bool Accept = true;
    HKEY Root = HKEY_CURRENT_USER;
    const wchar_t* Key = kRunOnceKey;
    std::optional<UINT> Flags;
    std::optional<std::wstring> EntryWhenAsked;

    bool EndSession(UINT flags) override {
        Flags = flags;
        EntryWhenAsked = ResumeEntry(Root, Key);
        if (!Accept) SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return Accept;
    }
};

class RestartCommands : public ::testing::Test {
protected:
    // The run comes from a self-extractor in a folder the test makes, whose
    // list lets only the trusted change it: the resume names it where it
    // lies, wherever the test program lies (a folder below one that every
    // user may change would be refused, and its copy named).
    void SetUp() override {
        DeleteResumeEntries();
        SetSystemShutdown(&shutdown_);
        runner_.ScriptValues = [](CompiledScriptValues& values) { values.ProductCode = kProductCode; };
        runner_.Inputs.CommandLineTail = L"/s LANG=de";
        ASSERT_TRUE(SetAccessList(ownFolder_.Path(), OnlyTrustedMayWrite()));
        WriteBytes(ownFolder_ / L"Setup.exe", "sfx");
        runner_.Inputs.SfxValue = ownFolder_ / L"Setup.exe";
    }
    void TearDown() override {
        SetSystemShutdown(nullptr);
        DeleteResumeEntries();
    }

    TScriptRunResult RunRestart(const std::wstring& command, const std::wstring& allUsers) {
        return runner_.RunLines({{L"Set Variable", {L"ALLUSERS", allUsers}},
                                 {command, {}},
                                 {L"Set Variable", {L"AFTER", L"ran"}}});
    }

    // A per-user "Reboot and Resume" whose product cache lies in Cache.
    TScriptRunResult RunResumeCachedIn(const std::wstring& cache) {
        runner_.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = kProductCode;
            values.RevisionCode = kRevisionCode;
        };
        return runner_.RunLines({{L"Set Variable", {L"ALLUSERS", L"FALSE"}},
                                 {L"Set Variable", {L"OVERRIDECACHE", cache}},
                                 {L"Reboot and Resume", {}},
                                 {L"Set Variable", {L"AFTER", L"ran"}}});
    }

    TempDir ownFolder_;
    TRecordingShutdown shutdown_;
    TScriptRunner runner_;
};

// A run that came from no self-extractor resumes this executable; here one
// that is not elevated, which names it wherever it lies.
TEST_F(RestartCommands, RecordTheResumeThenRestartAndEndTheRun) {
    struct Case {
        std::wstring command, allUsers;
        HKEY root;
        const wchar_t* key;  // null: no resume entry
        bool fromExecutable = false;
    };
    const Case cases[] = {
        {L"Reboot and Resume", L"FALSE", HKEY_CURRENT_USER, kRunOnceKey},
        {L"Reboot and Login", L"FALSE", HKEY_CURRENT_USER, kRunKey},
        {L"Reboot and Resume", L"TRUE", HKEY_LOCAL_MACHINE, kRunOnceKey},
        {L"Reboot Computer", L"FALSE", HKEY_CURRENT_USER, nullptr},
        {L"Reboot and Resume", L"FALSE", HKEY_CURRENT_USER, kRunOnceKey, true},
    };
    const std::wstring setup = runner_.Inputs.SfxValue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + L" " + c.allUsers + (c.fromExecutable ? L" from this executable" : L""));
        DeleteResumeEntries();
        shutdown_ = TRecordingShutdown();
        shutdown_.Root = c.root;
        shutdown_.Key = c.key ? c.key : kRunOnceKey;
        runner_.Inputs.SfxValue = c.fromExecutable ? L"" : setup;
        static bool elevated;
        elevated = !c.fromExecutable;
        const TSeamGuard<TElevationQuery> elevation(SetElevationQuery, [] { return elevated; });
        const std::wstring expected = L"\"" + (c.fromExecutable ? ExecutablePath() : setup) + L"\" /s LANG=de";
        TScriptRunResult result = RunRestart(c.command, c.allUsers);
        EXPECT_EQ(result.ExitCode, 0);
        ASSERT_TRUE(shutdown_.Flags.has_value());
        EXPECT_EQ(*shutdown_.Flags, UINT(EWX_REBOOT));
        EXPECT_EQ(shutdown_.EntryWhenAsked.has_value(), c.key != nullptr);
        bool opened = false;
        if (c.key) {
            EXPECT_EQ(OpenSealedArguments(shutdown_.EntryWhenAsked.value_or(L""), opened), expected);
        }
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>") << "the run ends at the restart command";
        EXPECT_TRUE(IsShutdownRequested());
    }
    EXPECT_FALSE(ResumeEntry(HKEY_CURRENT_USER, kRunKey)) << "the other key is left alone";
}

// The restart starts the program it names elevated when the run is (every
// run is, under Wine), with nobody there to choose it: it names the
// self-extractor the run came from while nobody else could change its
// folder; from a folder others could change (here one whose list lets
// everyone write) it names the copy of the setup it put in the product
// cache, with a command line that names no package of that folder, and the
// trace says why. A run that is not elevated resumes as its user could.
TEST_F(RestartCommands, ResumeNamesTheSelfExtractorOnlyWhereNobodyElseCouldChangeIt) {
    TempDir dir;
    const std::wstring copy = dir / L"cache\\" + kRevisionCode + L"\\" + ExtractFileName(ExecutablePath());
    const struct {
        const wchar_t* folder;
        bool othersMayChange, elevated;
    } cases[] = {{L"own", false, true}, {L"theirs", true, false}, {L"theirs", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.folder) + (c.elevated ? L" elevated" : L""));
        const bool copied = c.othersMayChange && c.elevated;
        const std::wstring folder = dir / c.folder;
        std::filesystem::create_directories(folder);
        WriteBytes(folder + L"\\Setup.exe", "sfx");
        ASSERT_TRUE(SetAccessList(folder, c.othersMayChange ? kEveryoneMayWrite : OnlyTrustedMayWrite()));
        runner_.Inputs.SfxValue = folder + L"\\Setup.exe";
        runner_.Inputs.CommandLineTail = L"/s /M=" + runner_.Inputs.SfxValue + L" LANG=de";
        shutdown_ = TRecordingShutdown();
        static bool elevated;
        elevated = c.elevated;
        const TSeamGuard<TElevationQuery> elevation(SetElevationQuery, [] { return elevated; });
        RunResumeCachedIn(dir / L"cache\\");
        bool opened = false;
        const std::wstring entry = OpenSealedArguments(shutdown_.EntryWhenAsked.value_or(L""), opened);
        if (copied) {
            EXPECT_TRUE(entry.starts_with(L"\"" + copy + L"\" /s ")) << entry;
            EXPECT_EQ(entry.find(L"/M="), std::wstring::npos) << entry;
            EXPECT_TRUE(entry.ends_with(L" LANG=de " + std::wstring(kResumedCopySwitch))) << entry;
        } else {
            EXPECT_EQ(entry, L"\"" + runner_.Inputs.SfxValue + L"\" " + runner_.Inputs.CommandLineTail);
        }
        EXPECT_EQ(IsExistingFile(copy), copied);
        EXPECT_EQ(runner_.TraceHas(L"Sources not read from a folder others could change ("), copied);
    }
    EXPECT_EQ(GetFileSize64(copy), GetFileSize64(ExecutablePath())) << "the setup itself is copied";
}

// A setup that cannot be copied to a folder of its own (its cache root lies
// in a folder others could change) is not resumed from theirs: no entry is
// written, Windows is not asked to restart and the run fails saying why.
TEST_F(RestartCommands, ResumeThatCannotBeCopiedToAFolderOfItsOwnFailsTheRun) {
    TempDir dir;
    ASSERT_TRUE(SetAccessList(dir.Path(), kEveryoneMayWrite));
    WriteBytes(dir / L"setup.exe", "sfx");
    runner_.Inputs.SfxValue = dir / L"setup.exe";
    runner_.Host.Boxes.clear();
    TScriptRunResult result = RunResumeCachedIn(dir / L"cache\\");
    EXPECT_NE(result.ExitCode, 0);
    EXPECT_FALSE(shutdown_.Flags.has_value()) << "no restart";
    EXPECT_FALSE(ResumeEntry(HKEY_CURRENT_USER, kRunOnceKey));
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    ASSERT_EQ(runner_.Host.Boxes.size(), 1u);
    EXPECT_NE(runner_.Host.Boxes[0].Text.find(L"could not be copied to resume after the restart"), std::wstring::npos)
        << WideToUtf8(runner_.Host.Boxes[0].Text);
}

// The resume entry, which every user may read, holds no secret of the
// command line: each argument with a value is sealed for the setup's user,
// and opened again the command line is whole. The trace shows the same
// values masked, whatever precedes their names.
TEST_F(RestartCommands, SecretsOfTheCommandLineStayOutOfTheEntryAndTheTrace) {
    runner_.Inputs.CommandLineTail = L"/s DB_PASSWORD=hunter2 \"Admin_Password:two words\" TOKEN=s3cret LANG=de "
                                     L"-l=C:\\t.log /PASSWORD=slash6 /p:PASSWORD=inner7 PWD=pwd8";
    for (const wchar_t* command : {L"Reboot and Resume", L"Reboot and Login"}) {
        SCOPED_TRACE(command);
        runner_.RunLines({{L"Set Variable", {L"SERVICE_PASSWORD", L"s3cret"}},
                          {L"Set Variable", {L"ALLUSERS", L"FALSE"}},
                          {command, {}}});
        ASSERT_TRUE(shutdown_.EntryWhenAsked.has_value());
        const std::wstring entry = *shutdown_.EntryWhenAsked;
        for (const wchar_t* secret : {L"hunter2", L"two words", L"s3cret", L"slash6", L"inner7", L"pwd8"}) {
            EXPECT_EQ(entry.find(secret), std::wstring::npos) << secret;
            EXPECT_FALSE(runner_.TraceHas(secret)) << secret;
        }
        bool opened = false;
        EXPECT_EQ(OpenSealedArguments(entry, opened),
                  L"\"" + runner_.Inputs.SfxValue + L"\" " + runner_.Inputs.CommandLineTail);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(runner_.TraceHas(L"Resume after restart: \"" + runner_.Inputs.SfxValue +
                                     L"\" /s DB_PASSWORD=******** Admin_Password:******** TOKEN=******** "
                                     L"LANG=******** -l=******** /PASSWORD=******** /p:******** PWD=********"));
        shutdown_.Key = kRunKey;
    }
}

// A command-line value that is one of the trace's own words leaves them
// whole: they say nothing of the value. Where the line shows the value, in
// the command line and in the program's name, it stays masked.
TEST_F(RestartCommands, ACommandLineValueThatIsOneOfTheTracesWordsLeavesThemWhole) {
    runner_.Inputs.CommandLineTail = L"/s CMD=resume";
    SecretValues().AddCommandLineValue(L"resume");
    WriteBytes(ownFolder_ / L"Resume.exe", "sfx");
    runner_.Inputs.SfxValue = ownFolder_ / L"Resume.exe";
    RunRestart(L"Reboot and Resume", L"FALSE");
    ASSERT_TRUE(shutdown_.EntryWhenAsked.has_value());
    EXPECT_TRUE(
        runner_.TraceHas(L"        Resume after restart: \"" + (ownFolder_ / L"********.exe") + L"\" /s CMD=********"));
}

// A name does not tell whether its value is secret: in the entry of a
// per-machine setup (HKLM, which every user reads) and in the trace no
// value of the command line stands in clear, bare switches do. An entry
// written when only the secrets were sealed still opens whole.
TEST_F(RestartCommands, EveryValueOfTheCommandLineIsSealedInTheEntry) {
    runner_.Inputs.CommandLineTail = L"/s MYPASS=mine9 APIKEY=key10 \"NOTE:two words\" -l=C:\\t.log LANG=de";
    shutdown_.Root = HKEY_LOCAL_MACHINE;
    RunRestart(L"Reboot and Resume", L"TRUE");
    ASSERT_TRUE(shutdown_.EntryWhenAsked.has_value());
    const std::wstring entry = *shutdown_.EntryWhenAsked;
    for (const wchar_t* value : {L"mine9", L"key10", L"two words", L"t.log", L"LANG"})
        EXPECT_EQ(entry.find(value), std::wstring::npos) << value;
    for (const wchar_t* value : {L"mine9", L"key10", L"two words", L"t.log", L"=de"})
        EXPECT_FALSE(runner_.TraceHas(value)) << value;
    EXPECT_TRUE(runner_.TraceHas(L"\" /s MYPASS=******** APIKEY=******** NOTE:******** -l=******** LANG=********"));
    EXPECT_EQ(entry.find(L"\" /s /sealed="), entry.find(L'"', 1)) << entry;
    bool opened = false;
    EXPECT_EQ(OpenSealedArguments(entry, opened),
              L"\"" + runner_.Inputs.SfxValue + L"\" " + runner_.Inputs.CommandLineTail);
    EXPECT_TRUE(opened);

    const std::wstring older = L"\"setup.exe\" /s LANG=de " + SealedArgument(L"DB_PASSWORD=hunter2").value();
    EXPECT_EQ(OpenSealedArguments(older, opened), L"\"setup.exe\" /s LANG=de DB_PASSWORD=hunter2");
    EXPECT_TRUE(opened);
}

// What a resume entry names, as a kill at that moment would leave it: empty
// while every entry of the product names a program that is there, in a
// folder only the trusted may change; else what is wrong.
std::wstring ResumeEntryFault() {
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (const wchar_t* key : {kRunKey, kRunOnceKey}) {
            const std::optional<std::wstring> entry = ResumeEntry(root, key);
            if (!entry) continue;
            const std::wstring program = entry->substr(1, entry->find(L'"', 1) - 1);
            if (!IsExistingFile(program)) return L"names a program that is gone: " + *entry;
            if (CheckSourceFolder(ExtractFilePath(program)) != ERROR_SUCCESS)
                return L"names a program in a folder others could change: " + *entry;
        }
    }
    return {};
}

std::vector<std::wstring> stepsSeen;

// After each step of the entry and what it names, the machine as a kill
// there would leave it.
void LookAfterStep(std::wstring_view step) {
    const std::wstring fault = ResumeEntryFault();
    stepsSeen.push_back(std::wstring(step) + (fault.empty() ? L"" : L": " + fault));
}

class TLookingShutdown : public ISystemShutdown {
public:
    bool Accept = true;
    std::wstring FaultWhenAsked;
    bool EndSession(UINT) override {
        FaultWhenAsked = ResumeEntryFault();
        if (!Accept) SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return Accept;
    }
};

// An all-users "Reboot and Resume" from a folder others could change names
// the setup's copy in the cache folder the run made. However the run ends
// (its restart accepted after it ended well, after a rollback or a cancel;
// its restart refused), and after every step in between, the entry names
// that copy while it is there, in its own folder, or no entry stands: an
// accepted restart keeps both, a refused one withdraws the entry and then
// takes the copy with the folder the run made for nothing else.
TEST_F(RestartCommands, AResumeEntryNamesItsCopyForAsLongAsTheEntryStands) {
    TempDir dir;
    std::filesystem::create_directories(dir / L"theirs");
    ASSERT_TRUE(SetAccessList(dir / L"theirs", kEveryoneMayWrite));
    WriteBytes(dir / L"theirs\\setup.exe", "sfx");
    runner_.Inputs.SfxValue = dir / L"theirs\\setup.exe";
    const std::wstring cache = dir / L"cache\\";
    const std::wstring copy = cache + kRevisionCode + L"\\" + ExtractFileName(ExecutablePath());
    runner_.ScriptValues = [](CompiledScriptValues& values) {
        values.ProductCode = kProductCode;
        values.RevisionCode = kRevisionCode;
        for (const wchar_t* line : {L"H1", L"NEWHEADER", L"missing.txt", L""}) values.PayloadHeaders.Add(line);
        values.CommandHeaders.Add(L"H1");
        values.CommandHeaders.Add(L"5");
    };
    const std::vector<TLine> rollback = {
        {L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
        {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
        {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
        {L"Set Variable", {L"TARGETDIR", dir / L"app\\"}},
        {L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
        {L"Install Files", {L"*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"", L"FALSE",
                            L"FALSE", L"FALSE", L"FALSE"}},
        {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}};
    const std::vector<TLine> cancel = {{L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
                                       {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                                       {L"Sleep", {L"1"}}};
    const struct {
        const char* end;
        std::vector<TLine> before;
        bool accept;
        int exitCode;
    } cases[] = {{"ends well", {}, true, 0},
                 {"rolled back", rollback, true, 11},
                 {"cancelled", cancel, true, 11},
                 {"restart refused", {}, false, 11}};
    TLookingShutdown shutdown;
    SetSystemShutdown(&shutdown);
    const TSeamGuard<TRegistrationStepObserver> observer(SetRegistrationStepObserver, LookAfterStep);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        DeleteResumeEntries();
        stepsSeen.clear();
        shutdown = TLookingShutdown();
        shutdown.Accept = c.accept;
        std::vector<TLine> lines = c.before;
        for (const TLine& line : std::vector<TLine>{{L"Set Variable", {L"ALLUSERS", L"TRUE"}},
                                                    {L"Set Variable", {L"OVERRIDECACHE", cache}},
                                                    {L"Reboot and Resume", {}}})
            lines.push_back(line);
        EXPECT_EQ(runner_.RunLinesToTheEnd(lines).ExitCode, c.exitCode);
        EXPECT_EQ(shutdown.FaultWhenAsked, L"");
        EXPECT_EQ(ResumeEntryFault(), L"");
        std::vector<std::wstring> expected = {L"resume program copied", L"resume entry written"};
        if (!c.accept) expected.push_back(L"resume entry withdrawn");
        EXPECT_EQ(stepsSeen, expected);
        const std::optional<std::wstring> entry = ResumeEntry(HKEY_LOCAL_MACHINE, kRunOnceKey);
        EXPECT_EQ(entry.has_value(), c.accept);
        if (entry) {
            EXPECT_TRUE(entry->starts_with(L"\"" + copy + L"\"")) << *entry;
        }
        EXPECT_EQ(IsExistingFile(copy), c.accept) << "a refused restart leaves no copy behind";
        DeleteTree(cache + L"*.*");
        PendingNativeLog().Clear();
    }
    SetSystemShutdown(&shutdown_);
}

// The message names Windows' reason, which the shutdown privilege's scope,
// put back after the call, does not overwrite.
TEST_F(RestartCommands, RefusedRestartFailsTheRunSayingWhy) {
    shutdown_.Accept = false;
    runner_.Host.Boxes.clear();
    TScriptRunResult result = RunRestart(L"Reboot and Resume", L"FALSE");
    EXPECT_NE(result.ExitCode, 0) << "never a success";
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
    ASSERT_EQ(runner_.Host.Boxes.size(), 1u);
    EXPECT_NE(runner_.Host.Boxes[0].Text.find(L"Windows could not be restarted: " +
                                              SystemErrorText(ERROR_PRIVILEGE_NOT_HELD)),
              std::wstring::npos)
        << WideToUtf8(runner_.Host.Boxes[0].Text);
}

// A file type written before: the shell has heard of it, and the next
// native run does not tell it again.
TEST_F(RestartCommands, RefreshShellClearsTheAssociationFlagAndGoesOn) {
    FileTypesChanged = true;
    runner_.RunLines({{L"Refresh Shell", {}}, {L"Set Variable", {L"AFTER", L"ran"}}});
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
    EXPECT_FALSE(shutdown_.Flags.has_value());
    EXPECT_FALSE(FileTypesChanged);
}

}  // namespace
}  // namespace kf::test
