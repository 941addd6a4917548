// A removal that meets a file in use leaves its deletion to the next
// restart and answers so; an install before that restart keeps what it
// writes or keeps from the restart, and others' queued operations stay as
// they were. The restart is the test's own: the queued operations of its
// folder run as the system runs them at its start.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/RestartQueue.h"
#include "engine/records/NativeLog.h"
#include "engine/records/RestartFiles.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ChildProcess.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kf::test {
namespace {

using namespace std::string_literals;

// The product {KF-RESTART-TEST}: "Install Files" puts data\app.exe into
// app\, and "Apply Changes" registers it under the cache root cache\.
class TRestartProduct {
public:
    TRestartProduct() {
        ForceDirectoriesLongPath(dir / L"data");
        PendingNativeLog().Clear();
    }
    ~TRestartProduct() {
        RestartFor(dir.Path());  // nothing of the test's waits for a later test's restart
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            RegDeleteTreeW(root, (std::wstring(kUninstallKey) + L"KF Restart Test").c_str());
        PendingNativeLog().Clear();
        RebootNeeded = false;
        SetSilent(false);
    }

    std::wstring Target() const { return dir / L"app\\app.exe"; }
    std::wstring CacheFolder() const { return dir / L"cache\\{KF-RESTART-REV}\\"; }

    // The install's answer, under the overwrite rule and the line's flag
    // that keeps an existing file.
    std::wstring Install(const wchar_t* overwrite = L"ALWAYS", const wchar_t* keepExisting = L"FALSE") {
        return Run({{L"Set Variable", {L"NATIVE_OVERWRITE", overwrite}},
                    {L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"TRUE"}},
                    {L"Install Files", {L"*.*", L"", dir / L"app", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"", L"FALSE",
                                        L"FALSE", L"FALSE", keepExisting}},
                    {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
    }
    std::wstring Remove() { return Run({{L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}}}); }
    // Installed from "first", then removed while its file is held open (it
    // can neither go nor be moved aside), so that the removal leaves it to
    // the restart; the payload then holds "second". WhileHeld runs before
    // the file is let go.
    void RemoveWhileHeld(const std::function<void()>& whileHeld = [] {}) {
        WriteBytes(dir / L"data\\app.exe", "first");
        ASSERT_EQ(Install(), L"SUCCESS");
        UniqueHandle held(CreateFileW(Target().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        ASSERT_EQ(Remove(), L"REBOOT");
        ASSERT_FALSE(Registered());
        ASSERT_TRUE(DeletedAtRestart(Target()));
        WriteBytes(dir / L"data\\app.exe", "second");
        whileHeld();
    }
    // The install's files placed, then the run cancelled: its rollback.
    void CancelInstall(const wchar_t* overwrite, const wchar_t* keepExisting, const wchar_t* onError = L"ABORT") {
        Run({{L"Set Variable", {L"ABORTONERROR", L"TRUE"}},
             {L"Set Variable", {L"NATIVE_ERROR", onError}},
             {L"Set Variable", {L"NATIVE_OVERWRITE", overwrite}},
             {L"Install Files", {L"*.*", L"", dir / L"app", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"", L"FALSE",
                                 L"FALSE", L"FALSE", keepExisting}},
             {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
             {L"Sleep", {L"1"}}});
    }

    static bool Registered() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            if (ReadRegistryText(root, std::wstring(kUninstallKey) + L"KF Restart Test", L"DisplayName")) return true;
        return false;
    }
    // Whether the restart deletes Path.
    static bool DeletedAtRestart(const std::wstring& path) {
        const auto pairs = PendingRestartPairs();
        return std::find(pairs.begin(), pairs.end(), TPendingPair{QueuedPath(path), L""}) != pairs.end();
    }

    TempDir dir;
    int ExitCode = 0;  // the last run's

private:
    // Each run is a process of its own: the restart it asks for is its own.
    std::wstring Run(std::vector<TLine> lines) {
        lines.insert(lines.begin(), {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                     {L"Set Variable", {L"MODIFY", L"FALSE"}},
                                     {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                                     {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                                     {L"Set Variable", {L"OVERRIDECACHE", dir / L"cache\\"}}});
        const auto install = std::find_if(lines.begin(), lines.end(),
                                          [](const TLine& line) { return line.Command == L"Install Files"; });
        TScriptRunner runner;
        // A silent run waits for the engine without the cancel watchdog and
        // shows no box (the runner starts each run with a wizard).
        SetSilent(true);
        runner.ScriptValues = [&](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-RESTART-TEST}";
            values.RevisionCode = L"{KF-RESTART-REV}";
            values.ProductTitle = L"KF Restart Test";
            for (const wchar_t* line : {L"H1", L"NEWHEADER", L"app.exe", L""}) values.PayloadHeaders.Add(line);
            values.CommandHeaders.Add(L"H1");
            values.CommandHeaders.Add(std::to_wstring(install - lines.begin()));
        };
        RebootNeeded = false;
        ExitCode = runner.RunLines(lines).ExitCode;
        return TScriptRunner::Var(L"RESULT");
    }
};

// A removal that meets the program's file in use (held without sharing its
// deletion: it can neither go nor be moved aside) leaves its deletion to
// the restart. The product installed again before that restart, its file
// written again, kept by the overwrite rule or by the line, or (still in
// use) replaced at the restart, is whole after it; its removal then takes
// the file it wrote, and leaves one it kept, as any file it found.
TEST(RemovalAtRestart, AnInstallBeforeTheRestartKeepsItsFile) {
    const struct {
        const char* name;
        const wchar_t* overwrite;
        const wchar_t* keepExisting;
        bool inUse;  // through the install too
        const wchar_t* answer;
        const char* bytes;  // after the restart
        bool written;  // and so the product's own, which its removal takes
    } cases[] = {
        {"written again", L"ALWAYS", L"FALSE", false, L"SUCCESS", "second", true},
        {"kept by the overwrite rule", L"NEVER", L"FALSE", false, L"SUCCESS", "first", false},
        {"kept by the line", L"ALWAYS", L"TRUE", false, L"SUCCESS", "first", false},
        {"replaced at the restart", L"ALWAYS", L"FALSE", true, L"REBOOT", "second", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRestartProduct product;
        ASSERT_NO_FATAL_FAILURE(product.RemoveWhileHeld([&] {
            if (c.inUse) EXPECT_EQ(product.Install(c.overwrite, c.keepExisting), c.answer);
        }));
        if (!c.inUse) {
            EXPECT_EQ(product.Install(c.overwrite, c.keepExisting), c.answer);
            EXPECT_FALSE(TRestartProduct::DeletedAtRestart(product.Target()));
        }
        EXPECT_TRUE(product.Registered());

        RestartFor(product.dir.Path());
        EXPECT_EQ(ReadBytes(product.Target()), c.bytes);
        EXPECT_EQ(product.Remove(), L"SUCCESS");
        EXPECT_EQ(IsExistingFile(product.Target()), !c.written);
        EXPECT_FALSE(TRestartProduct::DeletedAtRestart(product.Target())) << "a removal queues nothing again";
    }
}

// The bytes of Text, and Extra bytes after them.
std::string QueueBytes(const std::wstring& text, size_t extra = 0) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)) +
           std::string(extra, 'x');
}

// Moves Path's queued deletion into the queue's second part.
void QueueInSecondPart(const std::wstring& path) {
    std::vector<TPendingPair> others = PendingRestartPairs();
    std::erase(others, TPendingPair{QueuedPath(path), L""});
    SetPendingRestartPairs(others);
    SetPendingRestartOperations(QueuedPath(path) + L'\0' + L'\0' + L'\0', kPendingRenames2);
}

// The same install, before the restart, cancelled: what it took off the
// queue (or its second part) for the file it wrote or kept is queued again
// by its rollback, so that the removed product's file still goes at the
// restart; so is what it took off the queue before a second part it could
// not read failed it, the error ignored; a pair whose file was gone before
// the install (deleted by hand) has nothing left to do and is not queued
// again.
TEST(RemovalAtRestart, ARollbackQueuesAgainWhatTheInstallTookOffTheQueue) {
    const struct {
        const char* name;
        const wchar_t* overwrite;
        const wchar_t* keepExisting;
        bool goneBefore;
        bool secondPart = false;
        bool secondPartUnreadable = false;
    } cases[] = {{"written again", L"ALWAYS", L"FALSE", false},
                 {"kept by the overwrite rule", L"NEVER", L"FALSE", false},
                 {"kept by the line", L"ALWAYS", L"TRUE", false},
                 {"gone before the install", L"ALWAYS", L"FALSE", true},
                 {"queued in the second part", L"ALWAYS", L"FALSE", false, true},
                 {"a second part it cannot read", L"ALWAYS", L"FALSE", false, false, true}};
    const TQueueValue secondPart = RestartQueueValue(kPendingRenames2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRestartProduct product;
        ASSERT_NO_FATAL_FAILURE(product.RemoveWhileHeld());
        if (c.goneBefore) ASSERT_TRUE(DeleteFileW(product.Target().c_str()));
        if (c.secondPart) QueueInSecondPart(product.Target());
        const TQueueValue odd{REG_MULTI_SZ, QueueBytes(QueuedPath(product.Target()) + L"\0\0\0"s, 1)};
        if (c.secondPartUnreadable) SetRestartQueueValue(odd, kPendingRenames2);

        product.CancelInstall(c.overwrite, c.keepExisting, c.secondPartUnreadable ? L"IGNORE" : L"ABORT");
        if (c.secondPartUnreadable) EXPECT_EQ(RestartQueueValue(kPendingRenames2), odd);
        SetRestartQueueValue(secondPart, kPendingRenames2);
        EXPECT_FALSE(product.Registered());
        EXPECT_EQ(IsExistingFile(product.Target()), !c.goneBefore);
        if (!c.goneBefore) EXPECT_EQ(ReadBytes(product.Target()), "first") << "the removed product's file, as it was";
        EXPECT_EQ(TRestartProduct::DeletedAtRestart(product.Target()), !c.goneBefore);
        RestartFor(product.dir.Path());
        EXPECT_FALSE(IsExistingFile(product.Target()));
    }
}

// The removal of a program that runs: its file goes only with the restart
// (moved aside where the system lets it), and the removal says so.
TEST(RemovalAtRestart, ARemovalOfARunningProgramAnswersReboot) {
    TRestartProduct product;
    std::filesystem::copy_file(std::wstring(KF_WORKERS_FIXTURES) + L"\\ExitCode.exe", product.dir / L"data\\app.exe");
    ASSERT_EQ(product.Install(), L"SUCCESS");
    TChild program(L"\"" + product.Target() + L"\" 0 60000", TChild::TStart::Settled);
    ASSERT_TRUE(program.Started());

    EXPECT_EQ(product.Remove(), L"REBOOT");
    EXPECT_FALSE(product.Registered());
    const std::wstring aside = product.Target() + L".0";
    EXPECT_TRUE(TRestartProduct::DeletedAtRestart(IsExistingFile(aside) ? aside : product.Target()));

    program.End();
    RestartFor(product.dir.Path());
    EXPECT_FALSE(IsExistingFile(product.Target()));
    EXPECT_FALSE(IsExistingFile(aside));
}

// A removal whose cache folder resisted (the running setup's copy in it)
// left the folder, the setup's copy and the archive library to the
// restart; the install before it fills the same folder, which the restart
// must leave whole for the product's removal.
TEST(RemovalAtRestart, AnInstallBeforeTheRestartKeepsItsCacheFolder) {
    TRestartProduct product;
    WriteBytes(product.dir / L"data\\app.exe", "first");
    ASSERT_EQ(product.Install(), L"SUCCESS");
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::wstring folder = product.CacheFolder();
    const std::vector<std::wstring> queued = {folder + std::filesystem::path(own).filename().wstring(),
                                              folder + L"zov.lib", ExcludeTrailingBackslash(folder)};
    for (const std::wstring& path : queued) ASSERT_TRUE(MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));

    ASSERT_EQ(product.Install(), L"SUCCESS");
    for (const std::wstring& path : queued) EXPECT_FALSE(TRestartProduct::DeletedAtRestart(path)) << path;
    RestartFor(product.dir.Path());
    for (const std::wstring& path : queued) EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(product.Remove(), L"SUCCESS");
}

// A shortcut made again and an INI file edited again, each left to the
// restart's deletion by a removal while it was in use, stay.
TEST(RemovalAtRestart, AShortcutOrAnIniFileWrittenAgainStays) {
    TempDir dir;
    const std::wstring link = dir / L"menu\\App.lnk", ini = dir / L"app\\app.ini";
    const struct {
        const char* name;
        std::wstring file;
        TLine line;
    } cases[] = {
        {"shortcut", link, {L"Create Shortcut", {L"App", L"", dir / L"menu", ini, L"", dir.Path(), L"", L"0", L"1"}}},
        {"INI file", ini, {L"Edit INI File", {dir / L"app", L"app.ini", L"0", L"Main", L"Key", L"Value"}}},
    };
    ForceDirectoriesLongPath(dir / L"app");
    ForceDirectoriesLongPath(dir / L"menu");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(c.file, "[Main]\r\nOld=1\r\n");  // as a former install left it
        ASSERT_TRUE(MoveFileExW(c.file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
        TScriptRunner runner;
        runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}}, c.line});
        EXPECT_FALSE(TRestartProduct::DeletedAtRestart(c.file));
        RestartFor(dir.Path());
        EXPECT_TRUE(IsExistingFile(c.file));
    }
    PendingNativeLog().Clear();
}

// A script command that writes a file, and the file, as a removal may
// have left it to the restart's deletion.
struct TWriterCase {
    const char* name;
    std::wstring file;
    bool absent;                // the queued name holds no file when the command runs
    std::vector<TLine> before;  // run before the file is queued
    TLine line;
};

// The commands that write a file (a line added, bytes written, an XML edit
// saved and the backup it made, a file renamed onto the name, the
// selections saved, an archive made, rewritten or extracted), in Dir.
std::vector<TWriterCase> WriterCases(const TempDir& dir) {
    auto at = [&](const wchar_t* name) { return dir / name; };
    const std::wstring archive = at(L"made.7z"), member = at(L"member.txt");
    const TLine compress = {L"Compress 7Zip Archive",
                            {archive, L"", member + L"|" + at(L"other.txt"), L"", L"0", L"-mx=1", L"", L"", L"", L"RESULT"}};
    return {
        {"Write to Text File", at(L"t.txt"), false, {}, {L"Write to Text File", {at(L"t.txt"), L"line", L"FALSE"}}},
        {"Write to Binary File", at(L"b.bin"), false, {}, {L"Write to Binary File", {at(L"b.bin"), L"xy", L"0", L"FALSE"}}},
        {"Edit XML File", at(L"x.xml"), false, {},
         {L"Edit XML File", {at(L"x.xml"), L"utf-8", L"0", L"root\\a", L"y", L"", L"0", L"FALSE", L"TRUE", L"FALSE"}}},
        {"Edit XML File's backup", at(L"x.xml.backup. 0"), true, {},
         {L"Edit XML File", {at(L"x.xml"), L"utf-8", L"0", L"root\\a", L"y", L"", L"0", L"FALSE", L"TRUE", L"TRUE"}}},
        {"Rename File/Folder", at(L"renamed.txt"), true, {}, {L"Rename File/Folder", {at(L"source.txt"), at(L"renamed.txt")}}},
        {"Save Feature Selections", at(L"features.dat"), true, {}, {L"Save Feature Selections", {at(L"features.dat")}}},
        {"Compress 7Zip Archive", archive, true, {}, compress},
        {"Delete 7Zip Archive", archive, false, {compress}, {L"Delete 7Zip Archive", {archive, L"", L"other.txt", L"RESULT"}}},
        {"Extract 7Zip Archive", at(L"out\\member.txt"), false, {compress},
         {L"Extract 7Zip Archive", {archive, at(L"out"), L"RESULT", L"", L"TRUE", L"FALSE"}}},
    };
}

// The files of the writer cases as each case's command finds them before
// its file is queued: Before run, and File there.
void PrepareWriterCase(const TempDir& dir, const TWriterCase& c, TScriptRunner& runner) {
    DeleteFileW((dir / L"made.7z").c_str());
    DeleteFileW((dir / L"x.xml.backup. 0").c_str());
    ForceDirectoriesLongPath(dir / L"out");
    for (const wchar_t* name : {L"t.txt", L"b.bin", L"source.txt", L"member.txt", L"other.txt"})
        WriteBytes(dir / name, "old\r\n");
    WriteBytes(dir / L"x.xml", "<root><a>x</a></root>");
    runner.RunLines(c.before);
    if (!IsExistingFile(c.file)) WriteBytes(c.file, "as a former install left it");
}

// A file a script command writes, which a removal left to the restart's
// deletion, stays: the command takes it off the queue.
TEST(RemovalAtRestart, AFileAScriptCommandWritesStays) {
    TempDir dir;
    for (const TWriterCase& c : WriterCases(dir)) {
        SCOPED_TRACE(c.name);
        TScriptRunner runner;
        PrepareWriterCase(dir, c, runner);
        ASSERT_TRUE(MoveFileExW(c.file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
        if (c.absent) ASSERT_TRUE(DeleteFileW(c.file.c_str()));

        runner.RunLines({c.line});
        EXPECT_FALSE(TRestartProduct::DeletedAtRestart(c.file));
        RestartFor(dir.Path());
        EXPECT_TRUE(IsExistingFile(c.file));
    }
}

// A file the command cannot take off the queue (a queue the engine cannot
// read holds its path) is the command's error, told as the command tells
// its others: a runtime error's box, the trace and "LASTERROR", or the
// result; the queue is left as it stood.
TEST(RemovalAtRestart, AFileAScriptCommandCannotTakeOffTheQueueIsItsError) {
    TempDir dir;
    const TQueueValue before = RestartQueueValue();
    for (const TWriterCase& c : WriterCases(dir)) {
        SCOPED_TRACE(c.name);
        TScriptRunner runner;
        PrepareWriterCase(dir, c, runner);
        if (c.absent) ASSERT_TRUE(DeleteFileW(c.file.c_str()));
        const TQueueValue odd{REG_MULTI_SZ, QueueBytes(QueuedPath(c.file) + L"\0\0\0"s, 1)};
        SetRestartQueueValue(odd);

        runner.RunLines({c.line});
        const std::wstring told = L"stays queued for deletion at the next restart";
        const bool boxed = std::any_of(runner.Host.Boxes.begin(), runner.Host.Boxes.end(),
                                       [&](const TFakeHost::TBox& box) { return box.Text.find(told) != box.Text.npos; });
        EXPECT_TRUE(boxed || (runner.TraceHas(told) && TScriptRunner::Var(L"LASTERROR").find(told) != std::wstring::npos) ||
                    TScriptRunner::Var(L"RESULT").find(told) != std::wstring::npos);
        EXPECT_EQ(RestartQueueValue(), odd);
    }
    SetRestartQueueValue(before);
}

// The queue is the system's and others': taking a file off it, or off its
// second part, keeps every other pair as it was, down to the last unit,
// and a queue left with no pair goes.
TEST(RemovalAtRestart, TakingAFileOffTheQueueKeepsEveryOtherPair) {
    TempDir dir;
    const std::wstring file = dir / L"app.exe", ours = QueuedPath(file);
    const std::wstring others = L"\\??\\C:\\Theirs\\a.dll\0\0"s + L"\\??\\C:\\Theirs\\new.dll\0!\\??\\C:\\Theirs\\b.dll\0"s +
                                L"\\??\\C:\\Theirs\\c.dll\0\\??\\C:\\Theirs\\d.dll\0"s;
    for (const wchar_t* queue : {kPendingRenames, kPendingRenames2}) {
        SCOPED_TRACE(WideToUtf8(queue));
        const TQueueValue before = RestartQueueValue(queue);
        SetPendingRestartOperations(ours + L'\0' + L'\0' + others + L"\\??\\C:\\Staged\0!"s + ours + L'\0' + L'\0', queue);
        EXPECT_EQ(KeepFileAtRestart(file), 0u);
        EXPECT_EQ(PendingRestartOperations(queue), others + L'\0');

        SetPendingRestartOperations(ours + L'\0' + L'\0' + L'\0', queue);
        EXPECT_EQ(KeepFileAtRestart(file), 0u);
        EXPECT_EQ(RestartQueueValue(queue), TQueueValue{}) << "the queue left with no pair is gone";
        EXPECT_EQ(KeepFileAtRestart(file), 0u) << "no queue at all";
        SetRestartQueueValue(before, queue);
    }
}

// A queue the session manager may read otherwise than the engine does is
// left as it stands: a file whose path it holds may stay queued, and
// keeping the file fails with ERROR_INVALID_DATA; one whose path it does
// not hold is not queued there.
TEST(RemovalAtRestart, AQueueTheEngineCannotReadIsLeftAndFailsTheFileItMayHold) {
    TempDir dir;
    const std::wstring file = dir / L"app.exe", ours = QueuedPath(file);
    const struct {
        const char* name;
        const wchar_t* queue;
        TQueueValue value;
        DWORD answer;
    } cases[] = {
        {"an odd length", kPendingRenames, {REG_MULTI_SZ, QueueBytes(ours + L"\0\0\0"s, 1)}, ERROR_INVALID_DATA},
        {"a single string", kPendingRenames, {REG_SZ, QueueBytes(ours + L"\0"s)}, ERROR_INVALID_DATA},
        {"bytes", kPendingRenames2, {REG_BINARY, QueueBytes(ours + L"\0\0\0"s)}, ERROR_INVALID_DATA},
        {"a move onto it cut short", kPendingRenames, {REG_MULTI_SZ, QueueBytes(L"\\??\\C:\\Staged\0!"s + ours)},
         ERROR_INVALID_DATA},
        {"the second part of an odd length", kPendingRenames2, {REG_MULTI_SZ, QueueBytes(ours + L"\0\0\0"s, 1)},
         ERROR_INVALID_DATA},
        {"an odd length without it", kPendingRenames, {REG_MULTI_SZ, QueueBytes(L"\\??\\C:\\Theirs\0\0\0"s, 1)}, 0},
        {"a single string without it", kPendingRenames2, {REG_SZ, QueueBytes(L"\\??\\C:\\Theirs\0"s)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TQueueValue before = RestartQueueValue(c.queue);
        SetRestartQueueValue(c.value, c.queue);
        EXPECT_EQ(KeepFileAtRestart(file), c.answer);
        EXPECT_EQ(RestartQueueValue(c.queue), c.value) << "left as it stood";
        SetRestartQueueValue(before, c.queue);
    }
}

// Runs Change each time the engine has read the size of the restart
// queue's value Queue, before it reads its data.
class TQueueReadHook {
public:
    TQueueReadHook(const wchar_t* queue, std::function<void()> change) {
        SetRegistryValueReadHook([queue, change = std::move(change)](std::wstring_view name) {
            if (name == queue) change();
        });
    }
    ~TQueueReadHook() { SetRegistryValueReadHook(nullptr); }
};

// No lock guards the queue: others may change it while the engine reads
// it. A queue that goes meanwhile holds nothing of the file; one that
// changed is read again, keeping what others added; one that never holds
// still, or never stops growing, is left as the others last wrote it and
// fails the keeping with ERROR_RETRY.
TEST(RemovalAtRestart, AQueueOthersChangeWhileTheEngineReadsItIsReadAgain) {
    TempDir dir;
    const std::wstring file = dir / L"app.exe", ours = QueuedPath(file) + L'\0' + L'\0';
    const std::wstring theirs = L"\\??\\C:\\Theirs\\a.dll\0\0"s, others = L"\\??\\C:\\Theirs\\b.dll\0\0"s;
    // Change(read, queue): what another program does before the engine's
    // read number Read (from 1) gets the data of Queue.
    const struct {
        const char* name;
        std::function<void(int, const wchar_t*)> change;
        DWORD answer;
        std::wstring left;  // the queue's pairs after it (empty: no queue)
    } cases[] = {
        {"gone before its data is read",
         [](int read, const wchar_t* queue) { if (read == 1) SetPendingRestartOperations(L"", queue); }, 0, L""},
        {"gone before it is read again",
         [](int read, const wchar_t* queue) { if (read == 2) SetPendingRestartOperations(L"", queue); }, 0, L""},
        {"a pair added before it is read again",
         [&](int read, const wchar_t* queue) {
             if (read == 2) SetPendingRestartOperations(ours + theirs + others + L'\0', queue);
         },
         0, theirs + others},
        {"changed at every read",
         [&](int read, const wchar_t* queue) {
             SetPendingRestartOperations(ours + (read % 2 ? theirs : others) + L'\0', queue);
         },
         ERROR_RETRY, L"*"},
        {"growing at every read",
         [&](int read, const wchar_t* queue) {
             // Bounded, so that an engine that reads on while it grows ends.
             if (read < 100) SetPendingRestartOperations(ours + std::wstring(read, L'x') + L"\0\0\0"s, queue);
         },
         ERROR_RETRY, L"*"},
    };
    for (const wchar_t* queue : {kPendingRenames, kPendingRenames2}) {
        const TQueueValue before = RestartQueueValue(queue);
        for (const auto& c : cases) {
            SCOPED_TRACE(WideToUtf8(queue) + ": " + c.name);
            SetPendingRestartOperations(ours + theirs + L'\0', queue);
            int reads = 0;
            DWORD answer = 0;
            {
                TQueueReadHook hook(queue, [&] { c.change(++reads, queue); });
                answer = KeepFileAtRestart(file);
            }
            EXPECT_EQ(answer, c.answer);
            const std::wstring left = PendingRestartOperations(queue);
            if (c.left == L"*")
                EXPECT_TRUE(left.starts_with(ours)) << "left as the others last wrote it";
            else
                EXPECT_EQ(left, c.left.empty() ? c.left : c.left + L'\0');
        }
        SetRestartQueueValue(before, queue);
    }
}

// An install whose file a queue may still delete at the restart (one the
// engine cannot read, or one others never stop changing) does not answer
// SUCCESS: keeping the file fails through the error policy (here ABORT),
// the run ends with 11 before "Apply Changes", and the file stays queued.
TEST(RemovalAtRestart, AnInstallWhoseFileAQueueMayStillDeleteFails) {
    TRestartProduct product;
    WriteBytes(product.dir / L"data\\app.exe", "first");
    const std::wstring ours = QueuedPath(product.Target()) + L"\0\0"s;
    const TQueueValue before = RestartQueueValue();
    const TQueueValue odd{REG_MULTI_SZ, QueueBytes(ours + L'\0', 1)};
    for (const bool changing : {false, true}) {
        SCOPED_TRACE(changing ? "a queue that never holds still" : "a queue the engine cannot read");
        if (changing) SetPendingRestartOperations(ours + L'\0');
        else SetRestartQueueValue(odd);
        int reads = 0;
        TQueueReadHook hook(kPendingRenames, [&] {
            if (changing) SetPendingRestartOperations(ours + (++reads % 2 ? L"\\??\\C:\\A\0\0\0"s : L"\\??\\C:\\B\0\0\0"s));
        });
        EXPECT_EQ(product.Install(), L"<absent>") << "the run ended before \"Apply Changes\"";
        EXPECT_EQ(product.ExitCode, 11);
        if (changing) EXPECT_TRUE(PendingRestartOperations().starts_with(ours));
        else EXPECT_EQ(RestartQueueValue(), odd);
    }
    SetRestartQueueValue(before);
}

}  // namespace
}  // namespace kf::test
