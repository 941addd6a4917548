// Where a run keeps its undo record, seen from scripts: a folder the script
// names through "NATIVE_LOGGING" that fails its check is left as it stands
// and never holds the only copy of a record, a rollback with nothing to
// take back is no failure, and a check precedes every append.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"
#include "engine/records/FolderTrust.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/StateFile.h"
#include "engine/records/WrittenLogSets.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace kf::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

class UndoRecordTest : public ::testing::Test {
protected:
    static constexpr wchar_t kRecord[] = L"{KF-UNDO-REV}\\{KF-UNDO-TEST}";

    void SetUp() override {
        SetSilent(true);
        ForceDirectoriesLongPath(target);
        runner.ScriptValues = [](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-UNDO-TEST}";
            values.RevisionCode = L"{KF-UNDO-REV}";
        };
        PendingNativeLog().Clear();
    }
    void TearDown() override {
        PendingNativeLog().Clear();
        SetSilent(false);
    }
    // The native engine at once, with the cache under Cache.
    std::vector<TLine> Start(const std::wstring& cache) const {
        return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                {L"Set Variable", {L"OVERRIDECACHE", cache}},
                {L"Set Variable", {L"TARGETDIR", target}}};
    }
    static std::vector<TLine> Then(std::vector<TLine> lines, std::initializer_list<TLine> more) {
        lines.insert(lines.end(), more);
        return lines;
    }
    // A change whose record goes to the run's own folder when the product's
    // cache folder cannot be made: "NATIVE_LOGGING" set again writes the
    // entries so far.
    std::vector<TLine> ChangeRecordedInTheRunsFolder(const std::wstring& cache) const {
        return Then(Start(cache), {{L"Create Folder", {L"$TARGETDIR$made"}},
                                   {L"Set Variable", {L"NATIVE_LOGGING", L"FALSE"}},
                                   {L"Set Variable", {L"NATIVE_LOGGING", L""}}});
    }

    TScriptRunner runner;
    TempDir dir;
    const std::wstring target = dir / L"app\\";
};

// An elevated run (as every run under Wine is) and "NATIVE_LOGGING" naming
// a set in a folder that fails its check: the folder itself others may
// change, or one on its way. The folder is left as it
// stands (another program's file, the set's own files, its name) and the
// variable is emptied as for a set that cannot be made: the install keeps
// its record in the product cache and answers SUCCESS on it, and a rollback
// takes back what the run did from there and reports no failure.
TEST_F(UndoRecordTest, ANamedLogFolderThatFailsItsCheckIsLeftAsItStands) {
    const struct {
        const char* name;
        const wchar_t* opened;  // below dir
    } cases[] = {{"others may change the folder", L"open\\named"}, {"others may change a folder on its way", L"open"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = dir / L"open\\named", base = folder + L"\\set";
        ForceDirectoriesLongPath(folder);
        WriteBytes(folder + L"\\theirs.txt", "theirs");
        ASSERT_TRUE(EnsureNativeLogFiles(base, true));
        const std::vector<std::wstring> before = NamesIn(folder);
        ASSERT_TRUE(SetAccessList(dir / c.opened, kEveryoneMayWrite));

        const std::wstring cache = dir / L"cache\\";
        runner.RunLines(Then(Start(cache), {{L"Set Variable", {L"NATIVE_LOGGING", base}},
                                            {L"Create Folder", {L"$TARGETDIR$made"}},
                                            {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
        EXPECT_EQ(TScriptRunner::Var(L"NATIVE_LOGGING"), L"");
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
        ASSERT_TRUE(EnsureNativeLogFiles(cache + kRecord, false)) << "the record outlives the run";
        EXPECT_EQ(ReadNativeLogSet(cache + kRecord).Elements, std::vector<std::wstring>{L"Delete Folder"});

        const std::wstring rollbackCache = dir / L"rollback\\";
        const TScriptRunResult rolledBack =
            runner.RunLines(Then(Start(rollbackCache), {{L"Set Variable", {L"ABORTONERROR", L"TRUE"}},
                                                        {L"Set Variable", {L"NATIVE_LOGGING", base}},
                                                        {L"Create Folder", {L"$TARGETDIR$undone"}},
                                                        {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                                                        {L"Sleep", {L"1"}}}));
        EXPECT_EQ(rolledBack.ExitCode, 11);  // cancelled
        EXPECT_FALSE(IsExistingFolder(target + L"undone"));
        EXPECT_FALSE(runner.TraceHas(L"The rollback failed"));

        EXPECT_EQ(NamesIn(dir / L"open"), std::vector<std::wstring>{L"named"}) << "nothing set aside";
        EXPECT_EQ(NamesIn(folder), before);
        EXPECT_EQ(ReadBytes(folder + L"\\theirs.txt"), "theirs");
        for (const std::wstring& file : NativeLogFileNames(base)) EXPECT_EQ(ReadBytes(file), "") << file;
        SetAccessList(dir / L"open", kEveryoneMayWrite);
        SetAccessList(folder, kEveryoneMayWrite);
        fs::remove_all(dir / L"open");
        fs::remove_all(cache);
        RemoveDirectoryW((target + L"made").c_str());
    }
}

bool NotElevated() { return false; }

// A run that is not elevated, a per-user install, and "NATIVE_LOGGING"
// naming a set in a folder of the script's that its user and others may
// write (as C:\MyApp is): the set holds the install's record, and the
// removal through it takes back what it names. The removal deletes the
// set's files alone, also where "NATIVE_OLDLOG" names that folder: what
// else the folder holds is not the setup's.
TEST_F(UndoRecordTest, ANamedSetInAFolderOthersMayWriteServesARunThatIsNotElevated) {
    const TSeamGuard<TElevationQuery> notElevated(SetElevationQuery, NotElevated);
    for (bool oldLog : {false, true}) {
        SCOPED_TRACE(oldLog ? "\"NATIVE_OLDLOG\" names the folder" : "the set alone");
        const std::wstring folder = dir / L"MyApp", base = folder + L"\\undo", cache = dir / L"cache\\";
        ForceDirectoriesLongPath(folder);
        WriteBytes(folder + L"\\app.txt", "app");
        ASSERT_TRUE(SetAccessList(folder, kEveryoneMayWrite));
        const TLine logging = {L"Set Variable", {L"NATIVE_LOGGING", base}};
        runner.RunLines(Then(Start(cache), {logging,
                                            {L"Create Folder", {L"$TARGETDIR$made"}},
                                            {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
        EXPECT_EQ(TScriptRunner::Var(L"NATIVE_LOGGING"), base);
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
        ASSERT_TRUE(EnsureNativeLogFiles(base, false));
        EXPECT_EQ(ReadNativeLogSet(base, TFolderOwner::Script).Elements, std::vector<std::wstring>{L"Delete Folder"});
        EXPECT_FALSE(EnsureNativeLogFiles(cache + kRecord, false)) << "the record is the named set";
        ASSERT_TRUE(IsExistingFolder(target + L"made"));

        std::vector<TLine> removal = Start(cache);
        if (oldLog) removal.push_back({L"Set Variable", {L"NATIVE_OLDLOG", base}});
        removal.push_back(logging);
        removal.push_back({L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}});
        runner.RunLines(removal);
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        EXPECT_FALSE(IsExistingFolder(target + L"made"));
        EXPECT_EQ(NamesIn(folder), std::vector<std::wstring>{L"app.txt"});
        EXPECT_FALSE(runner.TraceHas(L"not read, others could change it")) << "the script's folder is no cache folder";
        fs::remove_all(folder);
        fs::remove_all(cache);
    }
}

// The same run, the named folder swapped for a link to another folder
// while a page is shown, before the change: the link is not followed. The
// entries go to the run's own folder, the install answers that its record
// cannot be kept and takes back what the run did, and the folder the link
// leads to keeps its set as it was.
TEST_F(UndoRecordTest, ALinkInPlaceOfTheNamedFolderIsNotFollowed) {
    const TSeamGuard<TElevationQuery> notElevated(SetElevationQuery, NotElevated);
    const std::wstring folder = dir / L"MyApp", moved = dir / L"elsewhere", base = folder + L"\\undo";
    ForceDirectoriesLongPath(folder);
    runner.Pages.OnShow = [&](const std::wstring&) {
        MoveFileW(folder.c_str(), moved.c_str());
        MakeFolderLink(dir.Path(), L"MyApp", moved);
    };
    runner.RunLines(Then(Start(dir / L"cache\\"), {{L"Set Variable", {L"NATIVE_LOGGING", base}},
                                                    {L"Display Dialog", {L"hook", L"", L"TRUE", L"", L"", L""}},
                                                    {L"Create Folder", {L"$TARGETDIR$made"}},
                                                    {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"LASTERROR").rfind(L"The undo record cannot be kept", 0), 0u)
        << TScriptRunner::Var(L"LASTERROR");
    EXPECT_FALSE(IsExistingFolder(target + L"made"));
    for (const std::wstring& file : NativeLogFileNames(moved + L"\\undo")) EXPECT_EQ(ReadBytes(file), "") << file;
    RemoveLeftoverLink(folder);
}

bool NoFolderCanBeMade(const std::wstring&, bool) {
    SetLastError(ERROR_DISK_FULL);
    return false;
}

// The run's changes were recorded only in its own folder (the product's
// cache folder could not be made when "NATIVE_LOGGING" set again wrote the
// entries so far) and the script never ran "Apply Changes": that record
// goes with the run, and nothing could undo what it names. The trace says
// so and the run does not end with 0; an exit code the script set stands.
TEST_F(UndoRecordTest, ARunWhoseRecordGoesWithItDoesNotEndWell) {
    const std::wstring cache = dir / L"cache\\";
    const TSeamGuard<TCacheFolderCreation> noFolder(SetCacheFolderCreation, NoFolderCanBeMade);
    for (int scriptCode : {0, 1603}) {
        SCOPED_TRACE(scriptCode);
        TScriptRunner run;  // a trace of its own
        run.ScriptValues = runner.ScriptValues;
        SetSilent(true);
        std::vector<TLine> lines = ChangeRecordedInTheRunsFolder(cache);
        if (scriptCode) lines.push_back({L"Terminate with Exit Code", {std::to_wstring(scriptCode)}});
        EXPECT_EQ(run.RunLines(lines).ExitCode, scriptCode ? scriptCode : 11);
        EXPECT_TRUE(run.TraceHas(L"The undo record of what this run changed is not kept, it goes with the run"));
        RemoveDirectoryW((target + L"made").c_str());
    }
}

// The same record, in the run's own folder, taken back before the run ends:
// by "Apply Changes", which keeps no install on it, or by the rollback of a
// cancelled run. Nothing it named is left, so the run says nothing of a
// record going with it; it ends with 11 for the rollback.
TEST_F(UndoRecordTest, ARecordInTheRunsFolderThatWasTakenBackIsNotCalledLost) {
    const std::wstring cache = dir / L"cache\\";
    const TSeamGuard<TCacheFolderCreation> noFolder(SetCacheFolderCreation, NoFolderCanBeMade);
    const struct {
        const char* name;
        std::vector<TLine> end;
    } cases[] = {{"\"Apply Changes\" takes the install back", {{L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}},
                 {"a cancelled run rolls back",
                  {{L"Set Variable", {L"ABORTONERROR", L"TRUE"}},
                   {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                   {L"Sleep", {L"1"}}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptRunner run;  // a trace of its own
        run.ScriptValues = runner.ScriptValues;
        SetSilent(true);
        std::vector<TLine> lines = ChangeRecordedInTheRunsFolder(cache);
        lines.insert(lines.end(), c.end.begin(), c.end.end());
        EXPECT_EQ(run.RunLines(lines).ExitCode, 11);
        EXPECT_TRUE(run.TraceHas(L"until the run ends its entries are kept in its own folder"));
        EXPECT_FALSE(IsExistingFolder(target + L"made"));
        EXPECT_FALSE(run.TraceHas(L"The rollback failed"));
        EXPECT_FALSE(run.TraceHas(L"goes with the run"));
        RemoveDirectoryW((target + L"made").c_str());
    }
}

// A rollback with nothing to take back (nothing recorded by the run) is no
// failure: the install answers ERROR, and the exit code the script sets
// afterwards stands.
TEST_F(UndoRecordTest, ARollbackWithNothingToTakeBackLeavesTheScriptsExitCode) {
    const std::wstring cache = dir / L"cache\\";
    const TLine install = {L"Install Files", {L"*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"",
                                               L"FALSE", L"FALSE", L"FALSE", L"FALSE"}};
    const TLine apply = {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}};
    const TLine exit = {L"Terminate with Exit Code", {L"1603"}};
    for (bool cacheUnusable : {true, false}) {
        SCOPED_TRACE(cacheUnusable ? "the cache folder cannot be made" : "the first queued file is missing");
        std::vector<TLine> lines = Start(cache);
        if (!cacheUnusable) {
            const size_t installLine = lines.size() + 3;
            runner.ScriptValues = [installLine](CompiledScriptValues& values) {
                values.ProductCode = L"{KF-UNDO-TEST}";
                values.RevisionCode = L"{KF-UNDO-REV}";
                for (const wchar_t* line : {L"H1", L"NEWHEADER", L"missing.txt", L""}) values.PayloadHeaders.Add(line);
                values.CommandHeaders.Add(L"H1");
                values.CommandHeaders.Add(std::to_wstring(installLine));
            };
            lines = Then(lines, {{L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
                                 {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                                 {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                                 install});
        }
        std::optional<TSeamGuard<TCacheFolderCreation>> noFolder;
        if (cacheUnusable) noFolder.emplace(SetCacheFolderCreation, NoFolderCanBeMade);
        const TScriptRunResult result = runner.RunLines(Then(lines, {apply, exit}));
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
        EXPECT_EQ(result.ExitCode, 1603);
        EXPECT_FALSE(runner.TraceHas(L"The rollback failed"));
    }
}

// An append with nothing to write still checks the folder first: the
// product cache folder that others could change gets none of the set's
// files (it is set aside as the cache does with such a folder, its content
// as it was).
TEST_F(UndoRecordTest, AnAppendWithNothingToWriteChecksTheFolderFirst) {
    const std::wstring cache = dir / L"cache\\", folder = cache + L"{KF-UNDO-REV}";
    ForceDirectoriesLongPath(folder);
    WriteBytes(folder + L"\\theirs.txt", "theirs");
    ASSERT_TRUE(SetAccessList(folder, kEveryoneMayWrite));
    runner.RunLines(Then(Start(cache), {{L"Set Variable", {L"NATIVE_LOGGING", L"FALSE"}},
                                        {L"Set Variable", {L"NATIVE_LOGGING", L""}}}));
    int theirs = 0;
    for (const auto& entry : fs::directory_iterator(cache)) {
        if (!IsExistingFile(entry.path().wstring() + L"\\theirs.txt")) continue;
        ++theirs;
        EXPECT_EQ(NamesIn(entry.path().wstring()), std::vector<std::wstring>{L"theirs.txt"}) << entry.path();
    }
    EXPECT_EQ(theirs, 1);
}

// An append with nothing to write, seen from the script, where the run's
// entries already went to the product's cache folder or to a named set and
// a page shown changes that place meanwhile. A record gone with its folder
// answers no success, and the rollback says it could take nothing back; a
// named folder refused at that append keeps the install from answering
// SUCCESS on the run's own folder, and its rollback fails rather than read
// a folder others could change; refused with nothing of the run's in it, it
// leaves nothing to take back.
TEST_F(UndoRecordTest, AnAppendWithNothingToWriteAnswersForWhatTheRunWrote) {
    // A folder that failed its check stays refused for the process: each
    // case names its own.
    const std::wstring cache = dir / L"cache\\", written = dir / L"written", unwritten = dir / L"unwritten";
    const auto logging = [](const std::wstring& value) { return TLine{L"Set Variable", {L"NATIVE_LOGGING", value}}; };
    // "NATIVE_LOGGING" set again writes the entries so far to the record.
    const TLine made = {L"Create Folder", {L"$TARGETDIR$made"}}, madeAfter = {L"Create Folder", {L"$TARGETDIR$after"}}, off = logging(L"FALSE"), flush = logging(L""),
                hook = {L"Display Dialog", {L"hook", L"", L"TRUE", L"", L"", L""}},
                apply = {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
                abort = {L"Set Variable", {L"ABORTONERROR", L"TRUE"}},
                cancel = {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}}, sleep = {L"Sleep", {L"1"}};
    const struct {
        const char* name;
        std::vector<TLine> lines;
        std::wstring named;    // the folder the hook opens; else it deletes the product's cache folder
        const wchar_t* error;  // LASTERROR's start, or null for a cancelled run
        bool rollbackFails;
        // The entries written after the loss stay in the set they made: a
        // rollback that cannot take back the whole run takes back nothing.
        bool partLeft = false;
        // What the hook writes over each file of the record, which it
        // leaves in place; null: it deletes the folder.
        const char* overwrite = nullptr;
    } cases[] = {
        {"the record the run wrote is gone at the install", {made, off, flush, hook, apply}, L"",
         L"The undo record this run wrote is gone", true},
        {"the record the run wrote is gone and the run writes more", {made, off, flush, hook, madeAfter, off, flush, apply},
         L"", L"The undo record this run wrote is gone", true, true},
        {"the record the run wrote is gone at a rollback", {abort, made, off, flush, hook, cancel, sleep}, L"", nullptr,
         true},
        // Its files there by name, but emptied or replaced by another set.
        {"the record the run wrote is emptied at the install", {made, off, flush, hook, apply}, L"",
         L"The undo record this run wrote is gone", true, false, "" /* its files emptied */},
        {"the record the run wrote is replaced at the install", {made, off, flush, hook, apply}, L"",
         L"The undo record this run wrote is gone", true, false, "another\r\nset\r\nof\r\nlines\r\n"},
        // Another set in the same folder named next: the entries so far go to the first.
        {"the named folder is refused after the run wrote to it",
         {logging(written + L"\\set"), made, logging(written + L"\\second"), hook, apply}, written,
         L"The undo record cannot be kept", true},
        {"the named folder is refused before the run wrote anything", {logging(unwritten + L"\\set"), hook, apply},
         unwritten, L"The undo record cannot be kept", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.named.empty()) {
            ForceDirectoriesLongPath(c.named);
            ASSERT_TRUE(EnsureNativeLogFiles(c.named + L"\\set", true));
        }
        TScriptRunner run;  // a trace of its own
        run.ScriptValues = runner.ScriptValues;
        SetSilent(true);
        run.Pages.OnShow = [&](const std::wstring&) {
            if (c.overwrite) {
                for (const std::wstring& file : NativeLogFileNames(cache + kRecord)) WriteBytes(file, c.overwrite);
            } else if (!c.named.empty()) {
                SetAccessList(c.named, kEveryoneMayWrite);
            } else {
                fs::remove_all(cache + L"{KF-UNDO-REV}");
            }
        };
        std::vector<TLine> lines = Start(cache);
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const TScriptRunResult result = run.RunLines(lines);
        if (c.error) {
            EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
            EXPECT_EQ(TScriptRunner::Var(L"LASTERROR").rfind(c.error, 0), 0u) << TScriptRunner::Var(L"LASTERROR");
        } else {
            EXPECT_EQ(result.ExitCode, 11);  // cancelled
        }
        EXPECT_EQ(run.TraceHas(L"The rollback failed"), c.rollbackFails);
        EXPECT_EQ(IsExistingFolder(target + L"made"), c.rollbackFails) << "what the rollback could not take back";
        EXPECT_EQ(EnsureNativeLogFiles(cache + kRecord, false), c.partLeft) << "no record kept for the product";
        if (!c.named.empty()) {
            EXPECT_TRUE(IsExistingFolder(c.named)) << "the named folder is left as it stands";
        }
        fs::remove_all(cache);
        RemoveDirectoryW((target + L"made").c_str());
        RemoveDirectoryW((target + L"after").c_str());
    }
}

// The set written after the run's record was lost stays in the product's
// cache folder: it is the only record of what it names. A later install of
// the product appends to it, and that install's removal takes back what
// both runs recorded there; what the lost part named stays.
TEST_F(UndoRecordTest, TheSetWrittenAfterALostRecordServesTheNextInstallsRemoval) {
    const std::wstring cache = dir / L"cache\\";
    const TLine off = {L"Set Variable", {L"NATIVE_LOGGING", L"FALSE"}},
                flush = {L"Set Variable", {L"NATIVE_LOGGING", L""}},
                apply = {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}};
    runner.Pages.OnShow = [&](const std::wstring&) { fs::remove_all(cache + L"{KF-UNDO-REV}"); };
    runner.RunLines(Then(Start(cache), {{L"Create Folder", {L"$TARGETDIR$made"}}, off, flush,
                                        {L"Display Dialog", {L"hook", L"", L"TRUE", L"", L"", L""}},
                                        {L"Create Folder", {L"$TARGETDIR$after"}}, off, flush, apply}));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    runner.Pages.OnShow = nullptr;
    runner.RunLines(Then(Start(cache), {{L"Create Folder", {L"$TARGETDIR$later"}}, apply}));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    EXPECT_EQ(ReadNativeLogSet(cache + kRecord).Elements,
              (std::vector<std::wstring>{L"Delete Folder", L"Delete Folder"}));

    runner.RunLines(Then(Start(cache), {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    EXPECT_FALSE(IsExistingFolder(target + L"after"));
    EXPECT_FALSE(IsExistingFolder(target + L"later"));
    EXPECT_TRUE(IsExistingFolder(target + L"made")) << "what the lost part named";
    RemoveDirectoryW((target + L"made").c_str());
}

// "Apply Changes: FALSE" in a first install takes back what the run did:
// its own entries, written nowhere yet, are a record, where the removal
// answered ERROR ("The uninstall log set is missing") and left every
// change. So are those bound for a set "NATIVE_LOGGING" names that the
// run made. Nothing of the run stays, its record and cache folder neither.
TEST_F(UndoRecordTest, AFirstInstallsRemovalTakesBackWhatTheRunDid) {
    const std::wstring cache = dir / L"cache\\", named = dir / L"named\\set";
    const std::wstring key = L"Software\\KfUndoFirstInstall";
    ForceDirectoriesLongPath(dir / L"named");
    for (bool namesASet : {false, true}) {
        SCOPED_TRACE(namesASet ? "a set NATIVE_LOGGING names" : "the product's cache");
        std::vector<TLine> lines = Start(cache);
        if (namesASet) lines.push_back({L"Set Variable", {L"NATIVE_LOGGING", named}});
        runner.RunLines(Then(lines, {{L"Create Folder", {L"$TARGETDIR$made"}},
                                     {L"Write Registry", {L"", L"1", key, L"Value", L"x", L"TRUE", L""}},
                                     {L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}));
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        EXPECT_FALSE(IsExistingFolder(target + L"made"));
        HKEY opened = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
        EXPECT_FALSE(IsExistingFolder(cache + L"{KF-UNDO-REV}"));
        for (const std::wstring& file : NativeLogFileNames(named)) EXPECT_FALSE(IsExistingFile(file)) << file;
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        fs::remove_all(target + L"made");
        fs::remove_all(cache);
    }
}


// A record split between two places: "NATIVE_LOGGING" names a set after a
// change ran (the change's entry goes to the product's cache, the next to
// the set), or is emptied after a change went to the set it named (the
// next goes to the product's cache). Each place holds its part of the run,
// and a rollback takes back both, newest first: a folder made in the first
// part and one made inside it in the second both go, and at the run's end
// the run's entries leave the named set and the product's cache.
class SplitRecordTest : public UndoRecordTest {
protected:
    TLine Logging(const std::wstring& value) const { return {L"Set Variable", {L"NATIVE_LOGGING", value}}; }
    // The lines of each case up to its end: Outer made, then Inner in it.
    std::vector<std::vector<TLine>> Cases() const {
        const TLine outer = {L"Create Folder", {L"$TARGETDIR$outer"}},
                    inner = {L"Create Folder", {L"$TARGETDIR$outer\\inner"}};
        return {{outer, Logging(named), inner}, {Logging(named), outer, Logging(L""), inner}};
    }
    void SetUp() override {
        UndoRecordTest::SetUp();
        ForceDirectoriesLongPath(ExtractFilePath(named));
        LoadsInstalledState(runner);
    }
    // A run of Runner starts from the installed product's state, as the
    // bootstrap of its cached setup loads it.
    void LoadsInstalledState(TScriptRunner& run) const {
        run.ScriptValues = runner.ScriptValues;
        run.BootStrap.OnRun = [this] { LoadFeatureSelections(cache + L"{KF-UNDO-REV}\\setup.dat", false, false); };
    }
    const std::wstring cache = dir / L"cache\\", named = dir / L"named\\set";
};

TEST_F(SplitRecordTest, ARollbackTakesBackEveryPart) {
    for (const std::vector<TLine>& lines : Cases()) {
        SCOPED_TRACE(lines.front().Params[0]);
        TScriptRunner run;  // a trace of its own
        LoadsInstalledState(run);
        SetSilent(true);
        std::vector<TLine> script = Then(Start(cache), {{L"Set Variable", {L"ABORTONERROR", L"TRUE"}}});
        script.insert(script.end(), lines.begin(), lines.end());
        script = Then(script, {{L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}}, {L"Sleep", {L"1"}}});
        EXPECT_EQ(run.RunLines(script).ExitCode, 11);
        EXPECT_FALSE(run.TraceHas(L"The rollback failed"));
        EXPECT_FALSE(IsExistingFolder(target + L"outer"));
        EXPECT_EQ(ReadNativeLogSet(named, TFolderOwner::Script).Count(), 0u) << "the run's entries left the set";
        EXPECT_EQ(NativeLogEntryCount(cache + kRecord), 0u) << "and the product's cache";
        fs::remove_all(target + L"outer");
        fs::remove_all(cache);
        for (const std::wstring& file : NativeLogFileNames(named)) DeleteFileW(file.c_str());
    }
}

// The same runs committed: the install answers SUCCESS on its two parts,
// and its removal, through the script's same lines or naming no set, takes
// back both; the named set goes with the product.
TEST_F(SplitRecordTest, ARemovalTakesBackEveryPart) {
    const TLine apply = {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}},
                remove = {L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}};
    for (bool sameLines : {true, false})
    for (const std::vector<TLine>& lines : Cases()) {
        SCOPED_TRACE(std::string(sameLines ? "the removal names the set as the install did" : "it names no set"));
        SCOPED_TRACE(lines.front().Params[0]);
        std::vector<TLine> install = Start(cache);
        install.insert(install.end(), lines.begin(), lines.end());
        runner.RunLines(Then(install, {apply}));
        ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        ASSERT_TRUE(IsExistingFolder(target + L"outer\\inner"));

        std::vector<TLine> removal = Then(Start(cache), {{L"Set Variable", {L"MODIFY", L"FALSE"}}});
        for (const TLine& line : lines)
            if (sameLines && line.Command == L"Set Variable") removal.push_back(line);
        runner.RunLines(Then(removal, {remove}));
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        EXPECT_FALSE(IsExistingFolder(target + L"outer"));
        for (const std::wstring& file : NativeLogFileNames(named)) EXPECT_FALSE(IsExistingFile(file)) << file;
        EXPECT_FALSE(IsExistingFolder(cache + L"{KF-UNDO-REV}")) << "no record kept to replay again";
        fs::remove_all(target + L"outer");
        fs::remove_all(cache);
    }
}

// A removal whose named set is gone (a cleaner of *.log files deleted its
// four files): the script's "Set Variable" makes the files anew, but an
// empty set the run made is no record. The removal answers ERROR, undoes
// nothing and keeps the product (its cache and entry), and the files it
// made go again, so that the next removal answers the same. So does one
// whose record lies in two places, one of them gone.
TEST_F(SplitRecordTest, AMissingNamedSetIsNoEmptyOne) {
    const TLine made = {L"Create Folder", {L"$TARGETDIR$outer"}};
    const struct {
        const char* name;
        std::vector<TLine> install;
        bool removalNamesTheSet;
    } cases[] = {{"the set holds the record", {Logging(named), made}, true},
                 {"the set holds a part, the removal names it", Cases()[0], true},
                 {"the set holds a part, the removal names none", Cases()[0], false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TLine> install = Start(cache);
        install.insert(install.end(), c.install.begin(), c.install.end());
        runner.RunLines(Then(install, {{L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
        ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        for (const std::wstring& file : NativeLogFileNames(named)) ASSERT_TRUE(DeleteFileW(file.c_str())) << file;

        std::vector<TLine> removal = Start(cache);
        if (c.removalNamesTheSet) removal.push_back(Logging(named));
        removal.push_back({L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}});
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt ? "again" : "first");
            TScriptRunner run;  // a trace of its own
            LoadsInstalledState(run);
            SetSilent(true);
            run.RunLines(removal);
            EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
            EXPECT_TRUE(run.TraceHas(L"The uninstall log set is missing: " + named));
            EXPECT_TRUE(IsExistingFolder(target + L"outer")) << "nothing undone";
            EXPECT_TRUE(IsExistingFile(cache + L"{KF-UNDO-REV}\\instance.dat")) << "the product stays";
            for (const std::wstring& file : NativeLogFileNames(named)) EXPECT_FALSE(IsExistingFile(file)) << file;
        }
        fs::remove_all(target + L"outer");
        fs::remove_all(cache);
    }
}

// A record whose files a cleaner emptied or cut short after the install
// (a cleaner that truncates *.log files; deleted files already answer
// ERROR). Emptied, it is no record: the product's state says its install
// wrote entries, and the removal answers ERROR, undoes nothing and keeps
// the product, where it answered SUCCESS and dropped the uninstall entry
// with every change left. Cut short, in one file or in all four alike,
// the removal undoes what the shortest file holds and the trace says how
// many entries were dropped and what those its longer files hold name.
class CutRecordTest : public SplitRecordTest {};

TEST_F(CutRecordTest, ARecordEmptiedIsMissingAndOneCutShortSaysWhatItDrops) {
    // The first Keep lines of a file of the record, a byte-order mark before them.
    const auto keepLines = [](const std::wstring& file, size_t keep) {
        std::string bytes = ReadBytes(file);
        size_t end = keep == 0 ? 0 : 3;
        for (size_t line = 0; line < keep; ++line) end = bytes.find("\r\n", end) + 2;
        bytes.resize(end);
        WriteBytes(file, bytes);
    };
    const std::wstring base = cache + kRecord;
    const struct {
        const char* name;
        std::vector<size_t> files;  // the files cut, by their place in NativeLogFileNames
        size_t keep;
    } cases[] = {{"emptied", {0, 1, 2, 3}, 0}, {"its weights cut short", {2}, 1}, {"all four cut alike", {0, 1, 2, 3}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runner.RunLines(Then(Start(cache), {{L"Create Folder", {L"$TARGETDIR$a"}},
                                            {L"Create Folder", {L"$TARGETDIR$b"}},
                                            {L"Create Folder", {L"$TARGETDIR$c"}},
                                            {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
        ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        const size_t written = NativeLogEntryCount(base);
        ASSERT_GE(written, 3u);
        for (size_t file : c.files) keepLines(NativeLogFileNames(base)[file], c.keep);
        ForgetWrittenLogSet(base);  // the removal is another process, which never wrote the set

        TScriptRunner run;  // a trace of its own
        LoadsInstalledState(run);
        SetSilent(true);
        run.RunLines(Then(Start(cache), {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}));
        const std::wstring count = std::to_wstring(written);
        if (c.keep == 0) {
            EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
            EXPECT_TRUE(run.TraceHas(L"The uninstall log set is empty, where its install wrote " + count +
                                     L" entries: " + base));
            EXPECT_TRUE(IsExistingFolder(target + L"a")) << "nothing undone";
            EXPECT_TRUE(IsExistingFile(cache + L"{KF-UNDO-REV}\\instance.dat")) << "the product stays";
        } else {
            EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
            EXPECT_TRUE(run.TraceHas(L"The uninstall log set is cut short, " + std::to_wstring(written - 1) +
                                     L" of its " + count + L" entries are dropped, and what they undo may stay: " +
                                     base));
            EXPECT_FALSE(IsExistingFolder(target + L"a"));
            EXPECT_TRUE(IsExistingFolder(target + L"c")) << "a dropped entry's folder stays";
            // The weights file alone was cut: the others still name what is dropped.
            EXPECT_EQ(run.TraceHas(L"Dropped: Delete Folder < " + target + L"c >"), c.files.size() == 1);
        }
        for (const wchar_t* folder : {L"a", L"b", L"c"}) fs::remove_all(target + folder);
        fs::remove_all(cache);
    }
}

// The count of Base's entries the state file on disk registers; none
// where it registers none.
std::optional<size_t> SavedEntryCount(const std::wstring& state, const std::wstring& base) {
    if (!IsExistingFile(state)) return std::nullopt;
    const std::vector<std::wstring> lines = LoadUtf8Lines(state);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != L"VRYN_NATIVELOGCOUNTS") continue;
        const std::vector<std::wstring> items = FromCommaText(lines[i + 1]);
        for (size_t at = 0; at + 1 < items.size(); at += 2)
            if (SameText(items[at], base)) return std::stoul(items[at + 1]);
    }
    return std::nullopt;
}

// A modify run's install appends one entry to a record of none. The state
// on disk counts it only once the record holds it: at no moment of the
// append (a kill between the steps) does it count more, and an append that
// fails (a full disk) leaves the count as it was, where it said 1 and the
// removal then answered "empty" for ever (or traced entries dropped that
// were never written).
TEST_F(CutRecordTest, TheStateCountsOnlyEntriesItsRecordHolds) {
    static std::wstring base, state;
    static bool overCounted, fullDisk;
    base = cache + kRecord;
    state = cache + L"{KF-UNDO-REV}\\setup.dat";
    const TSeamGuard<TNativeLogAppend> append(
        SetNativeLogAppend, +[](std::wstring_view path, const std::vector<std::wstring>& lines) {
            if (SavedEntryCount(state, base).value_or(0) > NativeLogEntryCount(base)) overCounted = true;
            return !fullDisk && AppendUtf8Lines(path, lines);
        });
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "appended");
        overCounted = fullDisk = false;
        runner.RunLines(Then(Start(cache), {{L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
        ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        ASSERT_EQ(SavedEntryCount(state, base), 0u);

        fullDisk = full;
        TScriptRunner modify;
        LoadsInstalledState(modify);
        modify.RunLines(Then(Start(cache), {{L"Create Folder", {L"$TARGETDIR$b"}},
                                            {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), full ? L"ERROR" : L"SUCCESS");
        EXPECT_FALSE(overCounted);
        EXPECT_EQ(SavedEntryCount(state, base), NativeLogEntryCount(base));
        fullDisk = false;

        ForgetWrittenLogSet(base);
        TScriptRunner removal;
        LoadsInstalledState(removal);
        removal.RunLines(Then(Start(cache), {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}));
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
        EXPECT_FALSE(removal.TraceHas(L"The uninstall log set is"));
        EXPECT_FALSE(IsExistingFolder(target + L"b"));
        fs::remove_all(target + L"b");
        fs::remove_all(cache);
    }
}

// An append killed inside its last line (or stopped by a full disk) left
// the record's last entry cut short: "Delete Registry" of "ThemeColour"
// cut to "Theme". The removal drops that entry and names it, where it
// deleted the user's own value "Theme" and answered SUCCESS as if whole.
TEST_F(CutRecordTest, AnEntryCutInsideItsLineIsDroppedAndNamed) {
    const std::wstring key = L"Software\\KfCutRecord";
    const auto value = [&](const wchar_t* name) {
        return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) == 0;
    };
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Theme", REG_SZ, L"Green", 12);
    runner.RunLines(Then(Start(cache), {{L"Create Folder", {L"$TARGETDIR$a"}},
                                        {L"Write Registry", {L"", L"1", key, L"ThemeColour", L"x", L"TRUE", L""}},
                                        {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}}));
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
    const std::wstring base = cache + kRecord, data = NativeLogFileNames(base)[1];
    std::string bytes = ReadBytes(data);
    ASSERT_TRUE(bytes.ends_with("ThemeColour\r\n"));
    WriteBytes(data, bytes.substr(0, bytes.size() - 8));
    ForgetWrittenLogSet(base);

    TScriptRunner run;
    LoadsInstalledState(run);
    SetSilent(true);
    run.RunLines(Then(Start(cache), {{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
    EXPECT_TRUE(value(L"Theme")) << "the user's value";
    EXPECT_TRUE(value(L"ThemeColour")) << "the cut entry's value stays";
    EXPECT_FALSE(IsExistingFolder(target + L"a")) << "the whole entries are undone";
    EXPECT_TRUE(run.TraceHas(L"The uninstall log set is cut short, 1 of its "));
    EXPECT_TRUE(run.TraceHas(L"Dropped: Delete Registry < -2147483647|," + key + L",Theme (cut short) >"));
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
}  // namespace kf::test
