// The install commands of files and folders, run through the native engine
// at once or queued, or recorded for Windows Installer.
#include "engine/core/EngineValues.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ShellFolders.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/UndoRecordPlace.h"
#include "interpreter/ProductCacheUpdate.h"
#include "interpreter/RunEnvironment.h"
#include "interpreter/ScriptRun.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/interpreter/ScriptedFolderPicker.h"
#include "tests/workers/RecordedWhenMade.h"
#include "workers/NativeQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kf::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
    return names;
}

class InstallCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = runner.Inputs.TempDir + L"data\\";
        target = runner.Inputs.TempDir + L"app\\";
        WriteFile(fs::path(data) / L"B1\\H1\\1\\a.txt", "a");
        WriteFile(fs::path(data) / L"B1\\H1\\2\\b.txt", "b");
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{INSTALL-COMMANDS}";
            values.RevisionCode = L"{INSTALL-REVISION}";
            for (const wchar_t* line : {L"H1", L"NEWHEADER", L"B1\\H1\\1\\a.txt", L"", L"B1\\H1\\2\\b.txt", L"docs"})
                values.PayloadHeaders.Add(line);
        };
        PendingNativeLog().Clear();
        dataDir = Startup().DataDir;
    }
    void TearDown() override {
        PendingNativeLog().Clear();
        Startup().DataDir = dataDir;
    }

    // The lines that turn the native engine on and name the payload's folder.
    std::vector<TLine> NativeStart(bool delayed) const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", delayed ? L"TRUE" : L"FALSE"}},
                {L"Set Variable", {L"DATADIR", data}},
                {L"Set Variable", {L"TARGETDIR", target}}};
    }
    static TLine InstallFiles() {
        return {L"Install Files", {L"C:\\src\\*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"FALSE", L"",
                                   L"FALSE", L"FALSE", L"FALSE", L"FALSE"}};
    }
    void HeaderAt(size_t line, const wchar_t* header) {
        auto values = runner.ScriptValues;
        runner.ScriptValues = [=](CompiledScriptValues& script) {
            values(script);
            script.CommandHeaders.Add(header);
            script.CommandHeaders.Add(std::to_wstring(line));
        };
    }

    TScriptRunner runner;
    std::wstring data, target, dataDir;
};

TEST_F(InstallCommandsTest, RunAtOnceThroughTheNativeEngine) {
    std::vector<TLine> lines = NativeStart(false);
    HeaderAt(lines.size() + 1, L"H1");
    lines.push_back({L"Create Folder", {L"$TARGETDIR$empty"}});
    lines.push_back(InstallFiles());
    lines.push_back({L"Copy/Move Local Files", {L"$TARGETDIR$", L"a.txt", L"$TARGETDIR$copies", L"", L"TRUE", L""}});
    lines.push_back({L"Delete Files", {L"$TARGETDIR$docs", L"*.txt", L"TRUE"}});
    lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
    runner.RunLines(lines);

    EXPECT_TRUE(IsExistingFolder(target + L"empty"));
    EXPECT_TRUE(IsExistingFile(target + L"a.txt"));
    EXPECT_TRUE(IsExistingFile(target + L"copies\\a.txt"));
    EXPECT_FALSE(IsExistingFile(target + L"docs\\b.txt"));  // installed, then deleted
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
    for (size_t line = 4; line < 8; ++line) EXPECT_EQ(ScriptRun().ActionLineStates.at(line), L"TRUE") << line;
    // The undo record of what was made is on disk before "Apply Changes".
    EXPECT_GE(NativeLogEntryCount(UndoRecordPlace().Base()), 4u);
}

TEST_F(InstallCommandsTest, DelayedUntilApplyChangesOnlyQueues) {
    std::vector<TLine> lines = NativeStart(true);
    HeaderAt(lines.size() + 1, L"H1");
    lines.push_back({L"Create Folder", {L"$TARGETDIR$empty"}});
    lines.push_back(InstallFiles());
    size_t queued = NativeQueue().Entries.size();
    runner.RunLines(lines);

    EXPECT_FALSE(IsExistingFolder(target));
    const auto& entries = NativeQueue().Entries;
    ASSERT_EQ(entries.size(), queued + 8);
    EXPECT_EQ(entries[queued], L"Create Folder");
    EXPECT_EQ(entries[queued + 2], target + L"empty");
    EXPECT_EQ(entries[queued + 4], L"Install Files");
    EXPECT_EQ(entries[queued + 5], L"6");
    EXPECT_TRUE(entries[queued + 6].starts_with(L"H1,")) << entries[queued + 6];
}

// A maintenance run that gives up on its sources (nobody to ask in a silent
// run, the picker cancelled) installs nothing and ends as a failed run: exit
// code 11, "LASTERROR", the error in the trace and, unless silent, a box.
TEST_F(InstallCommandsTest, MaintenanceWithoutSourcesEndsTheRunAsAFailure) {
    const std::wstring notFound = L"Original setup sources required to complete operation, sources not found";
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        SetSilent(silent);
        TScriptedFolderPicker picker;  // answers nothing: the user cancels
        std::vector<TLine> lines = NativeStart(false);
        HeaderAt(lines.size() + 1, L"H1");
        lines.push_back({L"Set Variable", {L"MAINTENANCE", L"TRUE"}});
        lines.push_back(InstallFiles());
        lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
        Startup().DataDir = data;  // holds no source file named by the product code
        runner.Host.Boxes.clear();
        EXPECT_EQ(runner.RunLines(lines).ExitCode, 11);

        EXPECT_EQ(picker.Asked, silent ? 0 : 1);
        EXPECT_FALSE(IsExistingFile(target + L"a.txt"));
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
        EXPECT_EQ(TScriptRunner::Var(L"LASTERROR"), notFound);
        EXPECT_TRUE(runner.TraceHas(notFound));
        EXPECT_TRUE(runner.TraceHas(L"{INSTALL-COMMANDS} that marks them was looked for in " + data));
        ASSERT_EQ(runner.Host.Boxes.size(), silent ? 0u : 1u);
        if (!silent) {
            EXPECT_NE(runner.Host.Boxes[0].Text.find(notFound), std::wstring::npos);
        }
    }
    SetSilent(false);
}

// The cached setup runs from the product cache: its sources are found
// where the install ran from, as the installed state records it, without
// asking, also in a silent run, for a line that runs at once and for one
// queued until "Apply Changes".
TEST_F(InstallCommandsTest, MaintenanceFindsItsSourcesWhereTheInstallRanFrom) {
    const std::wstring media = runner.Inputs.TempDir + L"media\\";
    fs::create_directories(fs::path(media));
    fs::rename(fs::path(data), fs::path(media) / L"data");
    WriteFile(fs::path(media) / L"data" / L"{INSTALL-COMMANDS}", "");
    SetSilent(true);
    for (bool delayed : {false, true}) {
        SCOPED_TRACE(delayed ? "queued" : "at once");
        std::vector<TLine> lines = NativeStart(delayed);
        HeaderAt(lines.size() + 1, L"H1");
        lines.push_back({L"Set Variable", {L"MAINTENANCE", L"TRUE"}});
        lines.push_back(InstallFiles());
        if (delayed) {
            lines.push_back({L"Set Variable", {L"OVERRIDECACHE", runner.Inputs.TempDir + L"cache\\"}});
            lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"TRUE", L"TRUE"}});
        }
        Startup().DataDir = data;
        runner.BootStrap.OnRun = [&] { Startup().InstalledDataDir = GetShortPath(media + L"data\\"); };
        EXPECT_EQ(runner.RunLines(lines).ExitCode, 0);

        EXPECT_TRUE(IsExistingFile(target + L"a.txt"));
        EXPECT_EQ(Startup().DataDir, GetShortPath(media + L"data\\"));
        if (delayed) {
            EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        }
        DeleteFileW((target + L"a.txt").c_str());
    }
    SetSilent(false);
    Startup().InstalledDataDir.clear();
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        RegDeleteKeyW(root, (std::wstring(kIdentCacheKey) + L"{INSTALL-COMMANDS}").c_str());
}

// In a maintenance run whose data folder lacks the sources the user points
// to a folder whose "data\" holds them: the payload is read from there.
TEST_F(InstallCommandsTest, MaintenanceAsksWhereTheSourcesAre) {
    const std::wstring media = runner.Inputs.TempDir + L"media\\";
    fs::create_directories(fs::path(media));
    fs::rename(fs::path(data), fs::path(media) / L"data");
    WriteFile(fs::path(media) / L"data" / L"{INSTALL-COMMANDS}", "");
    TScriptedFolderPicker picker;
    picker.Answers = {ExcludeTrailingBackslash(media)};
    std::vector<TLine> lines = NativeStart(false);
    HeaderAt(lines.size() + 1, L"H1");
    lines.push_back({L"Set Variable", {L"MAINTENANCE", L"TRUE"}});
    lines.push_back(InstallFiles());
    Startup().DataDir = data;
    runner.RunLines(lines);

    EXPECT_EQ(picker.Shown, 1);
    // It says what to pick.
    EXPECT_EQ(picker.Titles.front(), L"Please locate your original setup sources to continue operation: the folder " +
                                         ExtractFileName(ExecutablePath()) +
                                         L" ran from when the product was installed, which holds its \"data\" folder "
                                         L"(with the file {INSTALL-COMMANDS})");
    EXPECT_EQ(Startup().DataDir, media + L"data\\");
    EXPECT_EQ(TScriptRunner::Var(L"DATADIR"), media + L"data\\");
    EXPECT_TRUE(IsExistingFile(target + L"a.txt"));
}

// An elevated run (every run is, under Wine) reads no sources from a folder
// others could change (here one whose list lets everyone write), neither
// where the install ran from nor where the user points: silent, it ends as a
// failed run that says why; shown, the picker asks, saying why, until a
// folder nobody else may change holds them.
TEST_F(InstallCommandsTest, MaintenanceReadsNoSourcesOthersCouldChange) {
    const std::wstring theirs = runner.Inputs.TempDir + L"theirs\\", own = runner.Inputs.TempDir + L"own\\";
    WriteFile(fs::path(theirs) / L"data\\B1\\H1\\1\\a.txt", "planted");
    WriteFile(fs::path(theirs) / L"data\\B1\\H1\\2\\b.txt", "planted");
    WriteFile(fs::path(theirs) / L"data\\{INSTALL-COMMANDS}", "");
    ASSERT_TRUE(SetAccessList(theirs + L"data", kEveryoneMayWrite));
    fs::create_directories(fs::path(own));
    fs::rename(fs::path(data), fs::path(own) / L"data");
    WriteFile(fs::path(own) / L"data\\{INSTALL-COMMANDS}", "");
    const std::wstring refusal = L"the sources in " + theirs + L"data\\ were not read, others could change them (";
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        SetSilent(silent);
        TScriptedFolderPicker picker;
        picker.Answers = {theirs, own};
        std::vector<TLine> lines = NativeStart(false);
        HeaderAt(lines.size() + 1, L"H1");
        lines.push_back({L"Set Variable", {L"MAINTENANCE", L"TRUE"}});
        lines.push_back(InstallFiles());
        Startup().DataDir = data;  // gone: the cached setup's own folder holds no sources
        runner.BootStrap.OnRun = [&] { Startup().InstalledDataDir = theirs + L"data\\"; };
        runner.Host.Boxes.clear();
        const int exitCode = runner.RunLines(lines).ExitCode;

        EXPECT_TRUE(runner.TraceHas(L"Sources not read from a folder others could change ("));
        if (silent) {
            EXPECT_EQ(exitCode, 11);
            EXPECT_EQ(picker.Asked, 0);
            EXPECT_TRUE(runner.TraceHas(refusal)) << "the run's error says why";
            EXPECT_FALSE(IsExistingFile(target + L"a.txt"));
        } else {
            EXPECT_EQ(exitCode, 0);
            ASSERT_EQ(picker.Asked, 2) << "asked again after the user picked their folder";
            for (const std::wstring& title : picker.Titles) EXPECT_NE(title.find(refusal), std::wstring::npos) << title;
            EXPECT_EQ(Startup().DataDir, own + L"data\\");
            EXPECT_EQ(ReadBytes(target + L"a.txt"), "a");
        }
    }
    SetSilent(false);
    Startup().InstalledDataDir.clear();
}

// Sources whose folder passes but where something below it others could
// change (a subfolder's or a payload file's own list that lets everyone
// write, a link in a subfolder's place) are not read either: the silent run
// fails naming what failed, and installs nothing.
TEST_F(InstallCommandsTest, MaintenanceReadsNoSourcesWithAnEntryOthersCouldChange) {
    SetSilent(true);
    const std::wstring elsewhere = runner.Inputs.TempDir + L"elsewhere";
    WriteFile(fs::path(elsewhere) / L"a.txt", "planted");
    const struct {
        const wchar_t* entry;  // below the sources' data folder
        bool link;
    } cases[] = {{L"B1\\H1", false}, {L"B1\\H1\\1\\a.txt", false}, {L"B1\\H1\\1", true}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::wstring sources = runner.Inputs.TempDir + L"sources" + std::to_wstring(++run) + L"\\data\\";
        fs::create_directories(fs::path(ExtractFilePath(ExcludeTrailingBackslash(sources))));
        fs::copy(fs::path(ExcludeTrailingBackslash(data)), fs::path(ExcludeTrailingBackslash(sources)),
                 fs::copy_options::recursive);
        WriteFile(fs::path(sources) / L"{INSTALL-COMMANDS}", "");
        const std::wstring entry = sources + c.entry;
        if (c.link) {
            fs::remove_all(fs::path(entry));
            ASSERT_TRUE(MakeFolderLink(ExcludeTrailingBackslash(ExtractFilePath(entry)), ExtractFileName(entry),
                                       elsewhere));
        } else {
            ASSERT_TRUE(SetAccessList(entry, kEveryoneMayWrite));
        }
        std::vector<TLine> lines = NativeStart(false);
        HeaderAt(lines.size() + 1, L"H1");
        lines.push_back({L"Set Variable", {L"MAINTENANCE", L"TRUE"}});
        lines.push_back(InstallFiles());
        Startup().DataDir = runner.Inputs.TempDir + L"none\\";
        runner.BootStrap.OnRun = [&] { Startup().InstalledDataDir = sources; };
        EXPECT_EQ(runner.RunLines(lines).ExitCode, 11);
        EXPECT_TRUE(runner.TraceHas(L"Sources not read from a folder others could change (")) << c.entry;
        EXPECT_TRUE(runner.TraceHas(L"): " + sources + L" (at " + entry + L")"));
        EXPECT_FALSE(IsExistingFile(target + L"a.txt"));
        if (c.link) RemoveLeftoverLink(entry);
    }
    SetSilent(false);
    Startup().InstalledDataDir.clear();
}

// A vital file that cannot be copied, with the error policy "ABORT" and
// "ABORTONERROR" true: the script ends, rolled back as "NATIVE_ROLLBACK"
// says, and the run ends with 11, not 0.
TEST_F(InstallCommandsTest, AnAbortedImmediateCommandEndsTheScript) {
    SetSilent(true);
    const std::wstring cache = runner.Inputs.TempDir + L"cache\\";
    for (bool rollback : {true, false}) {
        SCOPED_TRACE(rollback);
        std::vector<TLine> lines = NativeStart(false);
        HeaderAt(lines.size() + 5, L"H2");
        auto values = runner.ScriptValues;
        runner.ScriptValues = [=](CompiledScriptValues& script) {
            values(script);
            for (const wchar_t* line : {L"H2", L"NEWHEADER", L"missing.txt", L""}) script.PayloadHeaders.Add(line);
        };
        for (auto [name, value] : {std::pair{L"NATIVE_ERROR", L"ABORT"}, {L"ABORTONERROR", L"TRUE"},
                                   {L"NATIVE_ROLLBACK", rollback ? L"TRUE" : L"FALSE"},
                                   {L"OVERRIDECACHE", cache.c_str()}})
            lines.push_back({L"Set Variable", {name, value}});
        lines.push_back({L"Create Folder", {L"$TARGETDIR$made"}});
        TLine install = InstallFiles();
        install.Params[6] = L"TRUE";  // vital
        lines.push_back(install);
        lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
        EXPECT_EQ(runner.RunLines(lines).ExitCode, 11);

        EXPECT_EQ(IsExistingFolder(target + L"made"), !rollback);
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
        RemoveDirectoryW((target + L"made").c_str());
        PendingNativeLog().Clear();
    }
}

// An elevated first install (all users, the default cache root) cancelled
// before "Apply Changes" with "ABORTONERROR" true: the undo record, until
// then only in memory, goes into a cache folder made private (one that
// others could change, made there before the run, is set aside, never
// written into), so the elevated rollback trusts it and takes back all the
// run did.
TEST_F(InstallCommandsTest, ACancelledElevatedFirstInstallLeavesNothingInstalled) {
    SetSilent(true);
    const std::wstring root = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA));
    const std::wstring cache = root + L"{INSTALL-REVISION}";
    auto clearCache = [&] {
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.path().filename().wstring().starts_with(L"{INSTALL-REVISION}")) {
                SetAccessList(entry.path().wstring(), kEveryoneMayWrite);
                fs::remove_all(entry.path());
            }
    };
    for (bool planted : {false, true}) {
        SCOPED_TRACE(planted ? "a folder of others in the cache folder's place" : "no cache folder yet");
        clearCache();
        if (planted) {
            WriteFile(fs::path(cache) / L"theirs.txt", "theirs");
            ASSERT_TRUE(SetAccessList(cache, kEveryoneMayWrite));
        }
        std::vector<TLine> lines = NativeStart(false);
        HeaderAt(lines.size() + 4, L"H1");
        for (auto [name, value] : {std::pair{L"ABORTONERROR", L"TRUE"}, {L"ALLUSERS", L"TRUE"},
                                   {L"OVERRIDECACHE", L""}})
            lines.push_back({L"Set Variable", {name, value}});
        lines.push_back({L"Create Folder", {L"$TARGETDIR$made"}});
        lines.push_back(InstallFiles());
        lines.push_back({L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}});
        lines.push_back({L"Sleep", {L"1"}});
        lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
        EXPECT_EQ(runner.RunLines(lines).ExitCode, 11);

        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
        EXPECT_FALSE(IsExistingFile(target + L"a.txt"));
        EXPECT_FALSE(IsExistingFolder(target + L"made"));
        EXPECT_FALSE(runner.TraceHas(L"Log set refused"));
        if (!planted) {
            EXPECT_FALSE(IsExistingFolder(cache)) << "a run that rolled back leaves no cache folder";
        }
        if (planted) {
            bool setAside = false;
            for (const auto& entry : fs::directory_iterator(root)) {
                const std::wstring name = entry.path().filename().wstring();
                if (!name.starts_with(L"{INSTALL-REVISION}.refused")) continue;
                setAside = true;
                EXPECT_EQ(FileNamesIn(entry.path().wstring()), std::vector<std::wstring>{L"theirs.txt"});
            }
            EXPECT_TRUE(setAside);
        }
        PendingNativeLog().Clear();
    }
    clearCache();
}

// A rollback that cannot read its undo record (a file of the set that
// others could have written, which the elevated replay refuses) takes
// nothing back: it says so in the trace, and the run ends with 11.
TEST_F(InstallCommandsTest, ARollbackThatCannotReadItsRecordEndsWithAnError) {
    SetSilent(true);
    const std::wstring cache = runner.Inputs.TempDir + L"cache\\";
    const std::wstring loose = cache + L"{INSTALL-REVISION}\\{INSTALL-COMMANDS}.native.data.log";
    WriteFile(fs::path(loose), "");
    ASSERT_TRUE(SetAccessList(loose, kEveryoneMayWrite));
    std::vector<TLine> lines = NativeStart(false);
    for (auto [name, value] : {std::pair{L"ABORTONERROR", L"TRUE"}, {L"OVERRIDECACHE", cache.c_str()}})
        lines.push_back({L"Set Variable", {name, value}});
    lines.push_back({L"Create Folder", {L"$TARGETDIR$made"}});
    lines.push_back({L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}});
    lines.push_back({L"Sleep", {L"1"}});
    EXPECT_EQ(runner.RunLines(lines).ExitCode, 11);
    EXPECT_TRUE(runner.TraceHas(L"The rollback failed")) << "the trace says what stays";
    EXPECT_TRUE(IsExistingFolder(target + L"made"));
    RemoveDirectoryW((target + L"made").c_str());
}

// A folder that is no full path (a misspelt variable stays as written, an
// unset one is empty) or a file the command needs that is empty is a
// runtime error of its line, run at once or queued: nothing is made where
// the setup happens to stand, and no later line runs.
TEST_F(InstallCommandsTest, AFolderOrFileNotGivenIsARuntimeErrorOfItsLine) {
    SetSilent(true);
    const auto install = [](const wchar_t* folder) {
        TLine line = InstallFiles();
        line.Params[2] = folder;
        return line;
    };
    const auto folder = [](const wchar_t* command, const wchar_t* path) {
        return L"\"" + std::wstring(command) + L"\": the folder \"" + path + L"\" is not a full path";
    };
    const auto file = [](const wchar_t* command) { return L"\"" + std::wstring(command) + L"\": the file is empty"; };
    const std::pair<TLine, std::wstring> cases[] = {
        {install(L"$TARGETDIRR$\\docs"), folder(L"Install Files", L"$TARGETDIRR$\\docs")},
        {install(L"$NOWHERE$"), folder(L"Install Files", L"")},
        {{L"Create Folder", {L"logs"}}, folder(L"Create Folder", L"logs")},
        {{L"Create Folder", {L"$NOWHERE$"}}, folder(L"Create Folder", L"")},
        {{L"Copy/Move Local Files", {L"$TARGETDIR$", L"a.txt", L"\\copies", L"", L"TRUE", L""}},
         folder(L"Copy/Move Local Files", L"\\copies")},
        {{L"Copy/Move Local Files", {L"src", L"a.txt", L"$TARGETDIR$", L"", L"FALSE", L""}},
         folder(L"Copy/Move Local Files", L"src")},
        {{L"Copy/Move Local Files", {L"$NOWHERE$", L"*.dll", L"$TARGETDIR$", L"", L"FALSE", L""}},
         folder(L"Copy/Move Local Files", L"")},
        {{L"Copy/Move Local Files", {L"$TARGETDIR$", L"a.txt", L"$NOWHERE$", L"", L"TRUE", L""}},
         folder(L"Copy/Move Local Files", L"")},
        {{L"Delete Files", {L"C:docs", L"*.txt", L"TRUE"}}, folder(L"Delete Files", L"C:docs")},
        {{L"Delete Files", {L"$NOWHERE$", L"*.txt", L"TRUE"}}, folder(L"Delete Files", L"")},
        {{L"Edit INI File", {L"$CONFIG$", L"app.ini", L"", L"Main", L"Key", L"Value"}},
         folder(L"Edit INI File", L"$CONFIG$")},
        {{L"Edit INI File", {L"$NOWHERE$", L"app.ini", L"", L"Main", L"Key", L"Value"}}, folder(L"Edit INI File", L"")},
        {{L"Edit INI File", {L"$TARGETDIR$", L"$NOWHERE$", L"", L"Main", L"Key", L"Value"}}, file(L"Edit INI File")},
        {{L"Create Shortcut", {L"App", L"", L"$PROGRAMS$App", L"$TARGETDIR$a.txt"}},
         folder(L"Create Shortcut", L"$PROGRAMS$App")},
        {{L"Create Shortcut", {L"App", L"", L"$NOWHERE$", L"$TARGETDIR$a.txt"}}, folder(L"Create Shortcut", L"")},
        {{L"Create Shortcut", {L"App", L"", L"$TARGETDIR$", L"$NOWHERE$"}}, file(L"Create Shortcut")},
        {{L"Advertised Shortcut", {L"App", L"", L"menu", L"$TARGETDIR$a.txt"}}, folder(L"Create Shortcut", L"menu")},
        {{L"Advertised Shortcut", {L"App", L"", L"$NOWHERE$", L"$TARGETDIR$a.txt"}}, folder(L"Create Shortcut", L"")},
        {{L"Install Assembly", {L"", L"", L"gac"}}, folder(L"Install Assembly", L"gac")},
        {{L"Install Assembly", {L"", L"FALSE", L"$NOWHERE$"}}, folder(L"Install Assembly", L"")},
        {{L"Install Service", {L"svc", L"bin"}}, folder(L"Install Service", L"bin")},
        {{L"Install Service", {L"svc", L"$NOWHERE$"}}, folder(L"Install Service", L"")},
        {{L"Install ODBC Driver", {L"drv", L"", L"", L"odbc"}}, folder(L"Install ODBC Driver", L"odbc")},
        {{L"Install ODBC Driver", {L"drv", L"", L"", L"$NOWHERE$"}}, folder(L"Install ODBC Driver", L"")},
    };
    const auto values = runner.ScriptValues;
    for (bool delayed : {false, true}) {
        for (const auto& [line, told] : cases) {
            SCOPED_TRACE(told + (delayed ? L" queued" : L""));
            std::vector<TLine> lines = NativeStart(delayed);
            lines.push_back({L"Set Variable", {L"NOWHERE", L""}});
            HeaderAt(lines.size() + 1, L"H1");
            lines.push_back(line);
            lines.push_back({L"Set Variable", {L"AFTER", L"ran"}});
            const size_t queued = NativeQueue().Entries.size(), recorded = RunRecordNow().Count();
            EXPECT_EQ(runner.RunLines(lines).ExitCode, 11);
            EXPECT_TRUE(runner.TraceHas(told));
            EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
            EXPECT_EQ(NativeQueue().Entries.size(), queued);
            EXPECT_EQ(RunRecordNow().Count(), recorded);
        }
    }
    // An assembly into the global assembly cache needs no folder.
    runner.ScriptValues = values;
    std::vector<TLine> lines = NativeStart(true);
    lines.push_back({L"Set Variable", {L"NOWHERE", L""}});
    HeaderAt(lines.size(), L"H1");
    lines.push_back({L"Install Assembly", {L"", L"TRUE", L"$NOWHERE$"}});
    const size_t queued = NativeQueue().Entries.size();
    EXPECT_EQ(runner.RunLines(lines).ExitCode, 0);
    ASSERT_GT(NativeQueue().Entries.size(), queued);
    EXPECT_EQ(NativeQueue().Entries[queued], L"Install Assembly");
}

TEST_F(InstallCommandsTest, WithoutTheNativeEngineTheLinesAreRecorded) {
    std::vector<TLine> lines = {{L"Set Variable", {L"TARGETDIR", target}}};
    HeaderAt(1, L"0000000A");
    HeaderAt(2, L"0000000B");
    lines.push_back(InstallFiles());
    lines.push_back({L"Create Folder", {L"C:\\fixed"}});
    runner.RunLines(lines);

    EXPECT_FALSE(IsExistingFolder(target));
    // Every install line is first recorded as not run, then the lines that ran.
    std::vector<std::wstring> expected = {L"A0000000A", L"FALSE", L"A0000000B", L"FALSE", L"A0000000A", L"TRUE",
                                          L"P0000000A_1", target, L"A0000000B", L"TRUE"};
    EXPECT_EQ(DeferredCommandList(), expected);
    // The package's Property table gets the same pairs.
    ASSERT_TRUE(PendingMsiStringPairs().has_value());
    std::vector<std::wstring> pairs;
    for (size_t i = 0; i < PendingMsiStringPairs()->Names.size(); ++i) {
        pairs.push_back(PendingMsiStringPairs()->Names[i]);
        pairs.push_back(PendingMsiStringPairs()->Values[i]);
    }
    EXPECT_EQ(pairs, expected);
}

// The product cache's record of what Windows Installer performed outlasts
// the run, in a cache folder other accounts may read: only the run's user,
// the system and the administrators may read the record, whatever list it
// had. A password a line took (the data source's, however its attributes
// are written, and wherever a later line copies it) is masked there, a
// command-line value the line took as one too, while this run's package
// still gets it. What the removal reads back stays: the source's name, and
// a key named by a value the command line gave, which nothing tells from
// a password given there.
TEST_F(InstallCommandsTest, ARecordedPasswordIsMaskedInTheProductCache) {
    SecretValues().AddCommandLineValue(L"KfProduction");
    SecretValues().AddCommandLineValue(L"Given4Cobalt");
    const std::vector<TLine> lines = {
        {L"Set Variable", {L"DBPASS", L"Maple8Cobalt"}},
        {L"Set Variable", {L"ENVNAME", L"KfProduction"}},
        {L"Set Variable", {L"GIVEN", L"Given4Cobalt"}},
        {L"Create ODBC DSN", {L"KfDsn", L"SQL Server", L"TRUE", L"DSN=KfDsn[NEWLINE]PWD=$DBPASS$"}},
        {L"Create ODBC DSN", {L"KfDsn2", L"SQL Server", L"TRUE", L"PWD=$GIVEN$[NEWLINE]"}},
        {L"Write Registry", {L"", L"2", L"SOFTWARE\\$ENVNAME$", L"Db", L"$DBPASS$", L"TRUE", L"FALSE"}},
        {L"Edit INI File", {target, L"app.ini", L"0", L"Db", L"Key", L"x$DBPASS$y"}},
        {L"Set Environment", {L"KFDB", L"$DBPASS$", L"0", L"1", L"TRUE", L"FALSE"}},
    };
    const wchar_t* headers[] = {L"0000000D", L"0000000E", L"0000000F", L"00000010", L"00000011"};
    for (size_t line = 3; line < lines.size(); ++line) HeaderAt(line, headers[line - 3]);
    runner.RunLines(lines);

    const std::vector<std::wstring> recorded = DeferredCommandList();
    const std::wstring cache = runner.Inputs.TempDir + L"cache\\";
    ASSERT_TRUE(ForceDirectoriesLongPath(cache));
    WriteBytes(cache + L"kf-par.par", "");
    ASSERT_TRUE(SetAccessList(cache + L"kf-par.par", kEveryoneMayWrite));
    FillProductCache({cache, L"kf-par", L"", L""});
    const std::string par = ReadBytes(cache + L"kf-par.par");
    EXPECT_EQ(EntriesBeyond(cache + L"kf-par.par", SecretFileListText()), L"");
    for (const char* password : {"Maple8Cobalt", "Given4Cobalt"}) {
        EXPECT_EQ(par.find(password), std::string::npos) << password << " in\n" << par;
        EXPECT_TRUE(std::any_of(recorded.begin(), recorded.end(), [&](const std::wstring& value) {
            return value.find(std::wstring(password, password + std::strlen(password))) != std::wstring::npos;
        })) << password << ": the run's package gets it";
    }
    for (const char* kept : {"DSN=KfDsn[NEWLINE]PWD=********", "SOFTWARE\\KfProduction", "x********y"})
        EXPECT_NE(par.find(kept), std::string::npos) << kept << " in\n" << par;
}

}  // namespace
}  // namespace kf::test
