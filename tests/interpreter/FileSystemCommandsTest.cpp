// "Does File/Folder Exist", "Is File Locked", "Get Temporary File", "Check
// Disk Space", the deletions, the file search and the update searches, from
// a compiled script and from scripts built in memory.
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemInfo.h"
#include "engine/records/FolderTrust.h"
#include "services/UpdateAgent.h"
#include "tests/TestTrees.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/TestLinks.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kf::test {
namespace {

namespace fs = std::filesystem;
using kf::trees::WriteFileBytes;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Writes the files (folders made on the way) under Root.
void MakeTree(const std::wstring& root, std::initializer_list<const wchar_t*> files) {
    for (const wchar_t* file : files) {
        fs::create_directories(fs::path(root + L"\\" + file).parent_path());
        WriteFileBytes(root + L"\\" + file, "x");
    }
}

struct TExpectedQuery {
    const wchar_t* Variable;
    std::wstring Value;
};

TEST(FileSystemCommands, CompiledScript) {
    TScriptRunner runner;
    const std::wstring work = runner.Inputs.TempDir + L"work";
    MakeTree(work, {L"free.txt", L"held.txt", L"tree\\a.log", L"tree\\keep.txt", L"tree\\sub\\b.log", L"gone\\x.txt",
                    L"gone\\sub\\y.txt"});
    HANDLE held = CreateFileW((work + L"\\held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CommandLineOverridesEx = {L"WORK", work};
    runner.Run(L"file-system-commands");
    CommandLineOverridesEx.clear();
    CloseHandle(held);

    const std::vector<TExpectedQuery> expected = {
        {L"FILE", L"TRUE"}, {L"FOLDER", L"TRUE"}, {L"NONE", L"FALSE"}, {L"EMPTY", L"FALSE"},
        {L"HELD", L"TRUE"}, {L"FREE", L"FALSE"}, {L"MISSING", L"FALSE"}, {L"ISFOLDER", L"ERROR"},
        {L"NOVOLUME", L"0"},
        {L"LOGS", work + L"\\tree\\sub\\b.log|" + work + L"\\tree\\a.log"},
        {L"NOTHING", L""},
        {L"AFTERDELETE", work + L"\\tree\\keep.txt"},  // the emptied sub folder went too
        {L"GONE", L"FALSE"},
    };
    for (const TExpectedQuery& e : expected) EXPECT_EQ(TScriptRunner::Var(e.Variable), e.Value) << e.Variable;
    long long available = 0, total = 0;
    ASSERT_TRUE(TryTextToInt(TScriptRunner::Var(L"AVAILABLE"), available)) << TScriptRunner::Var(L"AVAILABLE");
    ASSERT_TRUE(TryTextToInt(TScriptRunner::Var(L"TOTAL"), total)) << TScriptRunner::Var(L"TOTAL");
    EXPECT_GT(available, 0);
    EXPECT_GE(total, available);
    const std::wstring temporary = TScriptRunner::Var(L"TEMPFILE");
    EXPECT_TRUE(Exists(temporary)) << temporary;
    DeleteFileW(temporary.c_str());
    EXPECT_TRUE(runner.TraceHas(L"Is File Locked: ")) << "why the folder gave ERROR";
    EXPECT_TRUE(runner.TraceHas(L"Remove Directory: refused to clear \"Q:\\\""));
    // Wine has no working update agent: the real search fails, and says so.
    if (RunningUnderWine()) {
        EXPECT_EQ(TScriptRunner::Var(L"OFFERED"), L"ERROR");
        EXPECT_EQ(TScriptRunner::Var(L"INSTALLED"), L"ERROR");
        EXPECT_TRUE(runner.TraceHas(L"Find All Hotfixes: "));
    }
}

// A script writes the file and then runs or reads it: an elevated run makes
// it in its support folder, which the user's programs that are not elevated
// cannot change; a run that is not elevated in the user's temporary folder.
TEST(FileSystemCommands, TemporaryFileOfAnElevatedRunIsInItsSupportFolder) {
    for (bool elevated : {true, false}) {
        SCOPED_TRACE(elevated);
        TScriptRunner runner;
        std::filesystem::create_directories(std::filesystem::path(runner.SupportDir));
        const TSeamGuard<TElevationQuery> elevation(SetElevationQuery,
                                                    elevated ? [] { return true; } : [] { return false; });
        runner.RunLines({{L"Get Temporary File", {L"TEMPFILE"}}});
        const std::wstring file = TScriptRunner::Var(L"TEMPFILE");
        EXPECT_TRUE(Exists(file)) << file;
        EXPECT_EQ(ExtractFilePath(file), elevated ? runner.SupportDir : GetTempDirectory());
        DeleteFileW(file.c_str());
    }
}

TEST(FileSystemCommands, NoTemporaryFileInAMissingFolder) {
    TScriptRunner runner;
    const TSeamGuard<TElevationQuery> notElevated(SetElevationQuery, [] { return false; });
    wchar_t savedTmp[MAX_PATH] = L"", savedTemp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
    GetEnvironmentVariableW(L"TEMP", savedTemp, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", (runner.Inputs.TempDir + L"gone").c_str());
    SetEnvironmentVariableW(L"TEMP", (runner.Inputs.TempDir + L"gone").c_str());
    runner.RunLines({{L"Get Temporary File", {L"TEMPFILE"}}});
    SetEnvironmentVariableW(L"TMP", savedTmp);
    SetEnvironmentVariableW(L"TEMP", savedTemp);
    EXPECT_EQ(TScriptRunner::Var(L"TEMPFILE"), L"ERROR");
    EXPECT_TRUE(runner.TraceHas(L"Get Temporary File: "));
}

class FileTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = runner.Inputs.TempDir + L"tree";
        outside = runner.Inputs.TempDir + L"outside";
        MakeTree(root, {L"a.log", L"keep.txt", L"sub\\b.log", L"sub\\keep.txt", L"sub\\deep\\c.log", L"ro.log"});
        MakeTree(outside, {L"x.log", L"x.txt"});
        SetFileAttributesW((root + L"\\ro.log").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    void TearDown() override {
        RemoveLeftoverLink(root + L"\\link");
        SetFileAttributesW((root + L"\\ro.log").c_str(), FILE_ATTRIBUTE_NORMAL);  // for the runner's clean-up
    }

    // The result relative to the tree; Sorted for entries whose order the
    // file system decides.
    std::wstring Found(const std::wstring& mask, const wchar_t* recurse, const wchar_t* folders, bool sorted = true) {
        runner.RunLines({{L"Find All Files", {mask, recurse, folders, L"$FOUND$"}}});
        std::wstring found = ReplaceAll(TScriptRunner::Var(L"FOUND"), root + L"\\", L"");
        if (!sorted) return found;
        std::vector<std::wstring> items;
        for (size_t at = 0; at <= found.size() && !found.empty();) {
            size_t bar = found.find(L'|', at);
            if (bar == std::wstring::npos) bar = found.size();
            items.push_back(found.substr(at, bar - at));
            at = bar + 1;
        }
        std::sort(items.begin(), items.end());
        std::wstring joined;
        for (const std::wstring& item : items) joined += (joined.empty() ? L"" : L"|") + item;
        return joined;
    }

    TScriptRunner runner;
    std::wstring root, outside;
};

TEST_F(FileTreeTest, FindAllFiles) {
    // Subfolders' entries come first; a folder follows its own entries.
    EXPECT_EQ(Found(root + L"\\sub\\*.log", L"TRUE", L"TRUE", false), L"sub\\deep\\c.log|sub\\deep|sub\\b.log");
    EXPECT_EQ(Found(root + L"\\*.log", L"FALSE", L"FALSE"), L"a.log|ro.log");
    EXPECT_EQ(Found(root + L"\\*.log", L"TRUE", L"FALSE"), L"a.log|ro.log|sub\\b.log|sub\\deep\\c.log");
    EXPECT_EQ(Found(root + L"\\*.log", L"TRUE", L"TRUE"), L"a.log|ro.log|sub|sub\\b.log|sub\\deep|sub\\deep\\c.log");
    EXPECT_EQ(Found(root + L"\\*.none", L"TRUE", L"FALSE"), L"");
    EXPECT_EQ(Found(root + L"\\missing\\*.*", L"TRUE", L"TRUE"), L"");
    // Blanks and the delimiter's neighbours are quoted.
    MakeTree(root, {L"sub\\with blank.log"});
    EXPECT_EQ(Found(root + L"\\sub\\*.log", L"FALSE", L"FALSE"), L"\"sub\\with blank.log\"|sub\\b.log");
}

TEST_F(FileTreeTest, FindAllFilesNeverEntersALink) {
    ASSERT_TRUE(MakeFolderLink(root, L"link", root)) << "cannot make a link to test with";
    EXPECT_EQ(Found(root + L"\\*.log", L"TRUE", L"TRUE"), L"a.log|link|ro.log|sub|sub\\b.log|sub\\deep|sub\\deep\\c.log");
}

TEST_F(FileTreeTest, FindAllFilesCancelled) {
    // The search stops by itself when it sees the cancel; the watchdog only
    // backs that up, at its own interval: a search it gives up ends the
    // setup, so a loaded machine must never reach it here.
    runner.RunLines({{L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
                     {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                     {L"Find All Files", {root + L"\\*.*", L"TRUE", L"TRUE", L"FOUND"}},
                     {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    EXPECT_FALSE(WorkerBusy.load());
    // What the search had found when it stopped is written.
    EXPECT_NE(TScriptRunner::Var(L"FOUND"), L"<absent>");

    // With "ABORTONERROR" the run ends there.
    runner.RunLines({{L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                     {L"Find All Files", {root + L"\\*.*", L"TRUE", L"TRUE", L"ENDED"}},
                     {L"Set Variable", {L"AFTERABORT", L"yes"}}});
    EXPECT_EQ(TScriptRunner::Var(L"AFTERABORT"), L"<absent>");
}

TEST_F(FileTreeTest, DeleteFilesRecursive) {
    runner.RunLines({{L"Set Variable", {L"ROOT", root}}, {L"Delete Files Recursive", {L"$ROOT$\\*.log"}}});
    EXPECT_EQ(Found(root + L"\\*.*", L"TRUE", L"TRUE"), L"keep.txt|sub|sub\\keep.txt");
}

TEST_F(FileTreeTest, DeletionsNeverFollowALinkOutOfTheTree) {
    ASSERT_TRUE(MakeFolderLink(root + L"\\sub", L"link", outside)) << "cannot make a link to test with";
    runner.RunLines({{L"Remove Directory", {root + L"\\sub\\link"}}});
    EXPECT_TRUE(Exists(outside + L"\\x.log"));
    runner.RunLines({{L"Delete Files Recursive", {root + L"\\*.log"}}});
    EXPECT_TRUE(Exists(outside + L"\\x.log"));
    runner.RunLines({{L"Remove Directory", {root}}});
    EXPECT_TRUE(Exists(outside + L"\\x.log"));
    EXPECT_TRUE(Exists(outside + L"\\x.txt"));
    RemoveLeftoverLink(root + L"\\sub\\link");
}

TEST_F(FileTreeTest, RemoveDirectoryLeavesAHeldFile) {
    HANDLE held = CreateFileW((root + L"\\sub\\keep.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    runner.RunLines({{L"Set Variable", {L"TARGETDIR", runner.Inputs.TempDir}},
                     {L"Remove Directory", {L"$TARGETDIR$\\tree"}}});
    // The file held open stays, with the folders above it.
    EXPECT_EQ(Found(root + L"\\*.*", L"TRUE", L"TRUE"), L"sub|sub\\keep.txt");
    CloseHandle(held);
    runner.RunLines({{L"Remove Directory", {root}}});
    EXPECT_FALSE(Exists(root));
}

TEST_F(FileTreeTest, RootsAndEmptyPathsAreNeverCleared) {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(root.c_str());
    runner.RunLines({{L"Remove Directory", {L""}},
                     {L"Delete Files Recursive", {L"*.log"}},
                     {L"Remove Directory", {L"Q:\\"}},
                     {L"Set Variable", {L"AFTER", L"yes"}}});
    SetCurrentDirectoryW(current);
    EXPECT_TRUE(Exists(root + L"\\a.log"));
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    EXPECT_TRUE(runner.TraceHas(L"Remove Directory: refused to clear"));
}

// The update agent as the searches call it: the criteria and online setting
// recorded, titles and an error handed back.
class TRecordingAgent : public IUpdateAgent {
public:
    std::vector<std::wstring> Calls;
    TUpdateSearch Answer;
    TUpdateSearch Search(const std::wstring& criteria, std::optional<bool> online) override {
        Calls.push_back(criteria + (online ? (*online ? L" online" : L" offline") : L""));
        return Answer;
    }
};

TEST(UpdateSearches, CriteriaAndResults) {
    TRecordingAgent agent;
    SetUpdateAgent(&agent);
    TScriptRunner runner;
    agent.Answer = {{L"Update for Windows (KB100)", L"Security Update \"KB200\""}, L""};
    runner.RunLines({{L"Find All Hotfixes", {L"$ALL$"}},
                     {L"Is Hotfix Installed", {L"KB100", L"ONE"}},
                     {L"Is Hotfix Installed", {L"kb100", L"CASE"}},
                     {L"Is Hotfix Installed", {L"KB300", L"NONE"}}});
    EXPECT_EQ(agent.Calls, (std::vector<std::wstring>{L"IsInstalled = 0 and Type='Software'",
                                                      L"IsInstalled = 1 and Type='Software' offline",
                                                      L"IsInstalled = 1 and Type='Software' offline",
                                                      L"IsInstalled = 1 and Type='Software' offline"}));
    EXPECT_EQ(TScriptRunner::Var(L"ALL"), L"\"Update for Windows (KB100)\"|\"Security Update \"\"KB200\"\"\"");
    EXPECT_EQ(TScriptRunner::Var(L"ONE"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"CASE"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"NONE"), L"FALSE");

    // A search that fails is never "not installed" nor "nothing offered".
    agent.Answer = {{L"Partial KB1"}, L"the service is not running"};
    runner.RunLines({{L"Find All Hotfixes", {L"ALL"}}, {L"Is Hotfix Installed", {L"KB9", L"ONE"}},
                     {L"Is Hotfix Installed", {L"KB1", L"FOUND"}}});
    EXPECT_EQ(TScriptRunner::Var(L"ALL"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"ONE"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"FOUND"), L"TRUE");
    EXPECT_TRUE(runner.TraceHas(L"Find All Hotfixes: the service is not running"));
    SetUpdateAgent(nullptr);
}

}  // namespace
}  // namespace kf::test
