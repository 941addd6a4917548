// "Apply Changes" without the native engine and after queued operations
// that fail. The install and removal of a whole product run end to end
// with the demo package (tests/dialogs/DemoInstallTest.cpp).
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/SystemError.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ProductCache.h"
#include "engine/records/RegistrationSteps.h"
#include "interpreter/ProductRegistration.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/security/RecordingNetApi.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace kf::test {
namespace {

// The package that Windows Installer would run is not there: nothing is
// applied, and the command says why.
TEST(ApplyChanges, WithoutTheNativeEngineAndWithoutAPackageNothingIsApplied) {
    TScriptRunner runner;
    runner.RunLines({{L"Apply Changes", {L"TRUE", L"RESULT"}}});
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_NE(TScriptRunner::Var(L"LASTERROR").find(L"package"), std::wstring::npos);
}

// A vital file that cannot be installed (missing from the sources, or its
// header missing from the payload) fails the install, whether its line ran
// at once or was queued: what the install made is rolled back, the product
// is not registered, and the run does not end with 0.
TEST(ApplyChanges, AVitalFileNotInstalledFailsTheInstall) {
    struct Case {
        const char* name;
        const wchar_t* delayed;
        bool headerInPayload;
    } cases[] = {
        {"queued, file missing", L"TRUE", true},
        {"at once, file missing", L"FALSE", true},
        {"queued, header missing", L"TRUE", false},
        {"at once, header missing", L"FALSE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptRunner runner;
        TempDir dir;
        const std::wstring target = dir / L"app\\", cache = dir / L"cache\\";
        runner.ScriptValues = [&](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-APPLY-TEST}";
            values.RevisionCode = L"{KF-APPLY-REV}";
            values.ProductTitle = L"KF Apply Test";
            if (c.headerInPayload)
                for (const wchar_t* line : {L"H1", L"NEWHEADER", L"missing.txt", L""}) values.PayloadHeaders.Add(line);
            values.CommandHeaders.Add(L"H1");
            values.CommandHeaders.Add(L"7");
        };
        PendingNativeLog().Clear();
        TScriptRunResult result =
            runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                             {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", c.delayed}},
                             {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                             {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                             {L"Set Variable", {L"OVERRIDECACHE", cache}},
                             {L"Set Variable", {L"TARGETDIR", target}},
                             {L"Create Folder", {L"$TARGETDIR$made"}},
                             {L"Install Files", {L"*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"",
                                                 L"FALSE", L"FALSE", L"FALSE", L"FALSE"}},
                             {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
        EXPECT_EQ(result.ExitCode, 11);
        EXPECT_FALSE(IsExistingFolder(target + L"made"));
        EXPECT_FALSE(IsExistingFile(cache + L"{KF-APPLY-REV}\\instance.dat"));
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            EXPECT_FALSE(ReadRegistryText(root, std::wstring(kUninstallKey) + L"KF Apply Test", L"DisplayName"));
        if (!c.headerInPayload) {
            EXPECT_TRUE(runner.TraceHas(L"The setup's payload holds no files for the header \"H1\""));
        }
        PendingNativeLog().Clear();
    }
}

// A file "Install Files" put only where none was (its line keeps an
// existing file, as for a settings file the user edits) is the user's
// once changed: the removal leaves it as the user left it and says so,
// where it deleted it and the upgrade recipe, removing the older build
// first, put the build's own back. The line's other file, left as it was
// installed, goes.
TEST(ApplyChanges, AFileInstalledOnlyWhereNoneWasIsTheUsersOnceChanged) {
    TScriptRunner runner;
    TempDir dir;
    SetSilent(true);
    ForceDirectoriesLongPath(dir / L"data");
    WriteBytes(dir / L"data\\settings.ini", "[s]\r\nTheme=Blue\r\n");
    WriteBytes(dir / L"data\\defaults.ini", "[s]\r\nSize=10\r\n");
    const std::vector<TLine> start = {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                      {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                                      {L"Set Variable", {L"OVERRIDECACHE", dir / L"cache\\"}}};
    const auto product = [](CompiledScriptValues& values) {
        values.ProductCode = L"{KF-KEEP-TEST}";
        values.RevisionCode = L"{KF-KEEP-REV}";
    };
    runner.ScriptValues = [&](CompiledScriptValues& values) {
        product(values);
        for (const wchar_t* line : {L"H1", L"NEWHEADER", L"settings.ini", L"", L"defaults.ini", L""})
            values.PayloadHeaders.Add(line);
        values.CommandHeaders.Add(L"H1");
        values.CommandHeaders.Add(L"3");  // the line of "Install Files", counted from 0
    };
    std::vector<TLine> install = start;
    install.push_back({L"Install Files", {L"*.*", L"", dir / L"app", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"",
                                          L"FALSE", L"FALSE", L"FALSE", L"TRUE"}});
    install.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
    runner.RunLines(install);
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
    ASSERT_EQ(ReadBytes(dir / L"app\\defaults.ini"), "[s]\r\nSize=10\r\n");
    WriteBytes(dir / L"app\\settings.ini", "[s]\r\nTheme=Green\r\n");

    runner.ScriptValues = product;
    std::vector<TLine> removal = start;
    removal.push_back({L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}});
    runner.RunLines(removal);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");
    EXPECT_EQ(ReadBytes(dir / L"app\\settings.ini"), "[s]\r\nTheme=Green\r\n");
    EXPECT_TRUE(runner.TraceHas(L"Changed since the install wrote it where none was, kept: " +
                                (dir / L"app\\settings.ini")));
    EXPECT_FALSE(IsExistingFile(dir / L"app\\defaults.ini"));
    SetSilent(false);
}

// A run resumed after a restart from the setup's copy in the product cache
// finds no data folder beside it (the sources stayed beside the folder it
// started from): the error of a file it cannot install names the source
// that is missing, with or without its folder, not the target it would
// have written.
TEST(ApplyChanges, AnInstallErrorNamesTheMissingSourceNotTheTarget) {
    for (bool folderThere : {false, true}) {
        SCOPED_TRACE(folderThere ? "the data folder without the file" : "no data folder");
        TScriptRunner runner;
        TempDir dir;
        const std::wstring source = dir / L"data\\missing.txt", target = dir / L"app\\missing.txt";
        if (folderThere) ForceDirectoriesLongPath(dir / L"data");
        runner.ScriptValues = [&](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-SOURCE-TEST}";
            values.RevisionCode = L"{KF-SOURCE-REV}";
            for (const wchar_t* line : {L"H1", L"NEWHEADER", L"missing.txt", L""}) values.PayloadHeaders.Add(line);
            values.CommandHeaders.Add(L"H1");
            values.CommandHeaders.Add(L"4");
        };
        PendingNativeLog().Clear();
        runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                         {L"Set Variable", {L"NATIVE_ERROR", L"IGNORE"}},
                         {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
                         {L"Set Variable", {L"TARGETDIR", dir / L"app\\"}},
                         {L"Install Files", {L"*.*", L"", L"$TARGETDIR$", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"",
                                             L"FALSE", L"FALSE", L"FALSE", L"FALSE"}}});
        const DWORD error = folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        EXPECT_TRUE(runner.TraceHas(L"< " + SystemErrorText(error) + L"\r\r" + source + L" >"));
        EXPECT_FALSE(runner.TraceHas(L"\r\r" + target));
        PendingNativeLog().Clear();
    }
}

// What an install replaces: a file it overwrites, a file that a move
// takes the place of, and a registry value that was there before.
class ReplacedThings {
public:
    static constexpr wchar_t kKey[] = L"Software\\KfReplaceTest";

    // A silent run waits for the engine without the cancel watchdog.
    ReplacedThings() {
        SetSilent(true);
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        for (const wchar_t* folder : {L"data", L"app", L"local"}) ForceDirectoriesLongPath(dir / folder);
        WriteBytes(dir / L"data\\app.txt", "new bytes");
        WriteBytes(dir / L"app\\app.txt", "old bytes");
        SetFileAttributesW((dir / L"app\\app.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        WriteBytes(dir / L"local\\moved.txt", "moved");
        WriteBytes(dir / L"local\\over.txt", "moved over");
        WriteBytes(dir / L"app\\over.txt", "was here");
        SetValue(REG_EXPAND_SZ, L"%OLD%\\x");
        readOnly = GetFileAttributesW((dir / L"app\\app.txt").c_str());
    }
    ~ReplacedThings() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        SetSilent(false);
    }

    static void SetValue(DWORD type, const std::wstring& text) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Kept", type, text.c_str(), DWORD((text.size() + 1) * 2));
    }
    // The value's type and data as stored.
    static std::pair<DWORD, std::wstring> Value(const wchar_t* name) {
        wchar_t data[64] = {};
        DWORD type = REG_NONE, size = sizeof(data);
        if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) != 0)
            return {REG_NONE, L"<none>"};
        return {type, data};
    }
    std::vector<TLine> Lines(bool failLater) const {
        std::vector<TLine> lines = {
            {L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
            {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
            {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
            {L"Set Variable", {L"NATIVE_OVERWRITE", L"ALWAYS"}},
            {L"Set Variable", {L"NATIVE_OVERWRITE_OLDER", L"TRUE"}},
            {L"Set Variable", {L"DATADIR", dir / L"data\\"}},
            {L"Set Variable", {L"OVERRIDECACHE", dir / L"cache\\"}},
            {L"Install Files", {L"*.*", L"", dir / L"app", L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"", L"FALSE",
                                L"FALSE", L"FALSE", L"FALSE"}},
            {L"Copy/Move Local Files", {dir / L"local", L"*.txt", dir / L"app", L"", L"FALSE", L""}},
            {L"Write Registry", {L"", L"1", kKey, L"Kept", L"new", L"TRUE", L""}},
            {L"Write Registry", {L"", L"1", kKey, L"Fresh", L"new", L"TRUE", L""}},
        };
        // A root digit that names no root fails, and the error policy aborts.
        if (failLater) lines.push_back({L"Write Registry", {L"", L"7", kKey, L"Bad", L"x", L"TRUE", L""}});
        lines.push_back({L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}});
        return lines;
    }
    static void Headers(CompiledScriptValues& values) {
        values.ProductCode = L"{KF-REPLACE-TEST}";
        values.RevisionCode = L"{KF-REPLACE-REV}";
        for (const wchar_t* line : {L"H1", L"NEWHEADER", L"app.txt", L""}) values.PayloadHeaders.Add(line);
        values.CommandHeaders.Add(L"H1");
        values.CommandHeaders.Add(L"7");  // the line of "Install Files", counted from 0
    }

    // As the rollback leaves it: the overwritten file back (read-only as it
    // was), the moved files back, the former value with its type, no backup.
    void ExpectPutBack(const TScriptRunner& runner) const {
        EXPECT_EQ(ReadBytes(dir / L"app\\app.txt"), "old bytes");
        EXPECT_EQ(GetFileAttributesW((dir / L"app\\app.txt").c_str()), readOnly);
        EXPECT_EQ(ReadBytes(dir / L"local\\moved.txt"), "moved");
        EXPECT_EQ(ReadBytes(dir / L"local\\over.txt"), "moved over");
        EXPECT_FALSE(IsExistingFile(dir / L"app\\moved.txt"));
        EXPECT_EQ(ReadBytes(dir / L"app\\over.txt"), "was here");
        EXPECT_EQ(Value(L"Kept"), std::make_pair(DWORD(REG_EXPAND_SZ), std::wstring(L"%OLD%\\x")));
        EXPECT_EQ(Value(L"Fresh").first, DWORD(REG_NONE));
        EXPECT_FALSE(IsExistingFolder(runner.SupportDir + L"backup"));
    }

    TempDir dir;
    DWORD readOnly = 0;
};

// A later step fails: the rollback puts back what the install replaced.
TEST(ApplyChanges, ARollbackPutsBackWhatTheInstallReplaced) {
    TScriptRunner runner;
    ReplacedThings things;
    runner.ScriptValues = ReplacedThings::Headers;
    PendingNativeLog().Clear();
    runner.RunLines(things.Lines(true));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    things.ExpectPutBack(runner);
    PendingNativeLog().Clear();
}

// A full disk: none of the undo record reaches its files at "Apply
// Changes". The install is taken back from the entries still in memory and
// answers ERROR, where it answered SUCCESS with no record, so that its
// removal could never undo it (a shared file's count stayed up for good).
TEST(ApplyChanges, AnUndoRecordThatCannotBeWrittenTakesTheInstallBack) {
    TScriptRunner runner;
    ReplacedThings things;
    runner.ScriptValues = ReplacedThings::Headers;
    PendingNativeLog().Clear();
    const TSeamGuard<TNativeLogAppend> fullDisk(SetNativeLogAppend,
                                                 [](std::wstring_view, const std::vector<std::wstring>&) { return false; });
    runner.RunLines(things.Lines(false));
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"ERROR");
    EXPECT_TRUE(runner.TraceHas(L"The undo record could not be written"));
    EXPECT_NE(TScriptRunner::Var(L"LASTERROR").find(L"undo record"), std::wstring::npos);
    things.ExpectPutBack(runner);
    EXPECT_EQ(PendingNativeLog().Count(), 0u);
    PendingNativeLog().Clear();
}

// A committed install keeps no backup; its uninstall removes what it wrote,
// the replaced things included. Without a title it has no uninstall entry of
// its own, and neither its install nor its removal touches the shared key.
TEST(ApplyChanges, ACommittedInstallKeepsNoBackup) {
    TScriptRunner runner;
    ReplacedThings things;
    runner.ScriptValues = ReplacedThings::Headers;
    const std::wstring sibling = std::wstring(kUninstallKey) + L"KF Sibling Product";
    auto sharedKeyName = [](HKEY root) { return ReadRegistryText(root, kUninstallKey, L"DisplayName"); };
    const auto machineBefore = sharedKeyName(HKEY_LOCAL_MACHINE), userBefore = sharedKeyName(HKEY_CURRENT_USER);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegSetKeyValueW(root, sibling.c_str(), L"DisplayName", REG_SZ, L"Sibling", sizeof(L"Sibling"));
    PendingNativeLog().Clear();
    runner.RunLines(things.Lines(false));
    EXPECT_EQ(sharedKeyName(HKEY_LOCAL_MACHINE), machineBefore);
    EXPECT_EQ(sharedKeyName(HKEY_CURRENT_USER), userBefore);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    EXPECT_EQ(ReadBytes(things.dir / L"app\\app.txt"), "new bytes");
    EXPECT_EQ(ReadBytes(things.dir / L"app\\over.txt"), "moved over");
    EXPECT_FALSE(IsExistingFile(things.dir / L"local\\moved.txt"));
    EXPECT_EQ(ReplacedThings::Value(L"Kept"), std::make_pair(DWORD(REG_SZ), std::wstring(L"new")));
    EXPECT_FALSE(IsExistingFolder(runner.SupportDir + L"backup"));

    runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                     {L"Set Variable", {L"OVERRIDECACHE", things.dir / L"cache\\"}},
                     {L"Apply Changes", {L"FALSE", L"REMOVED", L"", L""}}});
    EXPECT_EQ(TScriptRunner::Var(L"REMOVED"), L"SUCCESS");
    for (const wchar_t* file : {L"app.txt", L"over.txt", L"moved.txt"})
        EXPECT_FALSE(IsExistingFile(things.dir / L"app\\" + file)) << file;
    EXPECT_EQ(ReplacedThings::Value(L"Kept").first, DWORD(REG_NONE));
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        EXPECT_EQ(ReadRegistryText(root, sibling, L"DisplayName").value_or(L"<gone>"), L"Sibling");
        RegDeleteTreeW(root, sibling.c_str());
    }
    PendingNativeLog().Clear();
}

std::vector<std::wstring> FileNamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Another log set, as an older build left it, at Dir\old\P; its base,
// empty when it cannot be made.
std::wstring OtherLogSet(const TempDir& dir) {
    ForceDirectoriesLongPath(dir / L"old");
    const std::wstring base = dir / L"old\\P";
    return EnsureNativeLogFiles(base, true) ? base : std::wstring();
}

// The all-users product {KF-Name-TEST} (revision {KF-Name-REV}) run with
// the native engine from the cache root Cache. Its install creates the group
// KfNameGroup, whose deletions the recording network interface counts.
class TGroupProduct {
public:
    TGroupProduct(std::wstring name, std::wstring cache)
        : name_(std::move(name)), cache_(std::move(cache)), group_(L"Kf" + name_ + L"Group") {
        PendingNativeLog().Clear();
    }
    ~TGroupProduct() { PendingNativeLog().Clear(); }

    std::wstring Install() const {
        return Run({{L"Create Group", {group_, L"made by a test", L""}},
                    {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
    }
    // "Apply Changes: FALSE" after First; the value of RESULT.
    std::wstring Remove(std::vector<TLine> first = {}) const {
        first.push_back({L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}});
        return Run(std::move(first));
    }
    // A removal that replays the log set at Base ("NATIVE_LOGGING").
    std::wstring RemoveThrough(const std::wstring& base) const {
        return Remove({{L"Set Variable", {L"NATIVE_LOGGING", base}}});
    }
    long GroupDeletions() const {
        return std::count(net_.Calls.begin(), net_.Calls.end(), L"NetLocalGroupDel (null) " + group_);
    }

private:
    std::wstring Run(std::vector<TLine> lines) const {
        TScriptRunner runner;
        runner.ScriptValues = [&](CompiledScriptValues& values) {
            values.ProductCode = L"{KF-" + name_ + L"-TEST}";
            values.RevisionCode = L"{KF-" + name_ + L"-REV}";
            values.ProductTitle = L"KF " + name_ + L" Test";
        };
        lines.insert(lines.begin(), {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                                     {L"Set Variable", {L"MODIFY", L"FALSE"}},
                                     {L"Set Variable", {L"ALLUSERS", L"TRUE"}},
                                     {L"Set Variable", {L"OVERRIDECACHE", cache_}}});
        runner.RunLines(lines);
        return TScriptRunner::Var(L"RESULT");
    }

    TRecordingNetApi net_;
    std::wstring name_, cache_, group_;
};

// A removal that replays another log set ("NATIVE_LOGGING", an older
// build's) leaves what the product's own undo record names: here the group
// the script created. That record outlives the product cache folder, in the
// folder made again as the install made it (an all-users product's only
// administrators may change), and a later removal undoes what it names.
TEST(ApplyChanges, ARemovalThroughAnotherLogSetKeepsTheProductsOwnRecord) {
    TempDir dir;
    const std::wstring cache = dir / L"cache\\", folder = cache + L"{KF-KEEP-REV}";
    const std::wstring base = folder + L"\\{KF-KEEP-TEST}";
    const TGroupProduct product(L"KEEP", cache);
    ASSERT_EQ(product.Install(), L"SUCCESS");
    const std::wstring madeAs = FileSecurityText(folder);

    const std::wstring old = OtherLogSet(dir);
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(product.RemoveThrough(old), L"SUCCESS");
    EXPECT_FALSE(IsExistingFile(old + L".native.elements.log")) << "the other set served its removal";
    EXPECT_EQ(product.GroupDeletions(), 0);
    ASSERT_TRUE(IsExistingFolder(folder));
    EXPECT_EQ(FileNamesIn(folder),
              (std::vector<std::wstring>{L"{KF-KEEP-TEST}.native.bitness.log", L"{KF-KEEP-TEST}.native.data.log",
                                         L"{KF-KEEP-TEST}.native.elements.log", L"{KF-KEEP-TEST}.native.weight.log"}));
    EXPECT_EQ(ReadNativeLogSet(base).Elements, std::vector<std::wstring>{L"Delete Group"});
    EXPECT_EQ(FileSecurityText(folder), madeAs);

    EXPECT_EQ(product.Remove(), L"SUCCESS");
    EXPECT_EQ(product.GroupDeletions(), 1);
    EXPECT_FALSE(IsExistingFolder(folder));
}

// Whether the file holds Text in UTF-8 or UTF-16.
bool FileHolds(const std::wstring& file, const std::wstring& text) {
    const std::string bytes = ReadBytes(file);
    const std::string wide(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return bytes.find(WideToUtf8(text)) != std::string::npos || bytes.find(wide) != std::string::npos;
}

// The first lines of an all-users native product cached below Cache whose
// script takes Password as "DB_PASSWORD".
std::vector<TLine> SecretProductStart(const std::wstring& cache, const std::wstring& password) {
    return {{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
            {L"Set Variable", {L"MODIFY", L"FALSE"}},
            {L"Set Variable", {L"ALLUSERS", L"TRUE"}},
            {L"Set Variable", {L"OVERRIDECACHE", cache}},
            {L"Set Variable", {L"DB_PASSWORD", password}}};
}

// The undo record keeps what a line writes ("Edit INI File" and "Set
// Environment" where none was, an item added to a multi-string), a
// password the command line gave among them, and outlasts the run in an
// all-users product's cache folder, which every user may read: each file
// there that holds the password lets in only the run's user, the system
// and the administrators. A record an older build left readable by others
// gets that list when a run next writes it.
TEST(ApplyChanges, TheUndoRecordOfACommandLinePasswordIsPrivate) {
    TempDir dir;
    const std::wstring cache = dir / L"cache\\", key = L"Software\\KfSecretRecord";
    // Made at run time: the cache keeps a copy of this program, which holds
    // its literals.
    const std::wstring password = L"Cobalt" + std::to_wstring(GetCurrentProcessId()) + L"Given";
    const std::wstring old = dir / L"old\\P";
    ForceDirectoriesLongPath(dir / L"old");
    for (const std::wstring& file : NativeLogFileNames(old)) {
        WriteBytes(file, "");
        ASSERT_TRUE(SetAccessList(file, OnlyTrustedMayWrite() + L"(A;OICI;FR;;;WD)"));
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    TScriptRunner runner;
    runner.Inputs.CommandLineTail = L"/s DB_PASSWORD=" + password;
    const auto product = [](CompiledScriptValues& values) {
        values.ProductCode = L"{KF-SECRET-TEST}";
        values.RevisionCode = L"{KF-SECRET-REV}";
    };
    runner.ScriptValues = product;
    const std::vector<TLine> start = SecretProductStart(cache, password);
    std::vector<TLine> install = start;
    install.insert(install.end(),
                   {{L"Edit INI File", {dir.Path(), L"app.ini", L"1", L"Main", L"Pass", L"$DB_PASSWORD$"}},
                    {L"Set Environment", {L"KF_SECRET_RECORD", L"$DB_PASSWORD$", L"1", L"2", L"TRUE", L"FALSE"}},
                    {L"Write Registry", {L"", L"1", key, L"List", L"$DB_PASSWORD$", L"FALSE", L"APPEND"}},
                    {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
    runner.RunLines(install);
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");

    std::vector<std::wstring> holding;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
        if (entry.is_regular_file() && FileHolds(entry.path().wstring(), password))
            holding.push_back(entry.path().wstring());
    EXPECT_TRUE(std::any_of(holding.begin(), holding.end(), [](const std::wstring& file) {
        return file.ends_with(L".native.data.log");
    })) << "the record keeps the value written";
    for (const std::wstring& file : holding)
        EXPECT_EQ(EntriesBeyond(file, SecretFileListText()), L"") << WideToUtf8(file);

    std::vector<TLine> named = start;
    named.insert(named.end(), {{L"Set Variable", {L"NATIVE_LOGGING", old}},
                               {L"Edit INI File", {dir.Path(), L"app.ini", L"1", L"Main", L"Again", L"$DB_PASSWORD$"}},
                               {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
    runner.RunLines(named);
    EXPECT_TRUE(FileHolds(old + L".native.data.log", password));
    for (const std::wstring& file : NativeLogFileNames(old))
        EXPECT_EQ(EntriesBeyond(file, SecretFileListText()), L"") << WideToUtf8(file);

    runner.ScriptValues = product;
    std::vector<TLine> removal = start;
    removal.push_back({L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}});
    runner.RunLines(removal);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// A variable kept for later runs lies in the state file in the product
// cache, which every user may read: a state that keeps a password the
// command line gave lets in only the run's user, the system and the
// administrators, as the undo record does.
TEST(ApplyChanges, AStateThatKeepsACommandLinePasswordIsPrivate) {
    TempDir dir;
    const std::wstring cache = dir / L"cache\\";
    const std::wstring password = L"Cobalt" + std::to_wstring(GetCurrentProcessId()) + L"Kept";
    TScriptRunner runner;
    runner.Inputs.CommandLineTail = L"/s DB_PASSWORD=" + password;
    SecretValues().AddCommandLineValue(password);  // as the start of the process does
    runner.ScriptValues = [](CompiledScriptValues& values) {
        values.ProductCode = L"{KF-SECRET-STATE}";
        values.RevisionCode = L"{KF-SECRET-STATE-REV}";
    };
    const std::vector<TLine> start = SecretProductStart(cache, password);
    std::vector<TLine> install = start;
    install.insert(install.end(), {{L"Set Variable", {L"KEPT$VRYN$VRYN$TRUE", L"$DB_PASSWORD$"}},
                                   {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
    runner.RunLines(install);
    ASSERT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS") << TScriptRunner::Var(L"LASTERROR");

    std::vector<std::wstring> states;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
        if (entry.path().extension() == L".dat" && FileHolds(entry.path().wstring(), password))
            states.push_back(entry.path().wstring());
    ASSERT_EQ(states.size(), 1u) << "the state keeps the variable";
    EXPECT_EQ(EntriesBeyond(states[0], SecretFileListText()), L"") << WideToUtf8(states[0]);

    std::vector<TLine> removal = start;
    removal.push_back({L"Apply Changes", {L"FALSE", L"RESULT", L"", L""}});
    runner.RunLines(removal);
    EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
}

// The product was installed into a fresh cache folder ("{revision}-{GUID}",
// in place of one another user held): the removal drops the record that
// leads there, so the product's own record is kept in the revision code's
// folder, where a later removal looks, and that removal undoes what it names.
TEST(ApplyChanges, ARecordKeptFromAFreshFolderGoesWhereALaterRemovalLooks) {
    TempDir dir;
    const std::wstring cache = dir / L"cache\\", folder = cache + L"{KF-FRESH-REV}";
    const std::wstring fresh = folder + L"-{00000000-0000-0000-0000-0000000000F1}";
    const TGroupProduct product(L"FRESH", cache);
    ASSERT_EQ(product.Install(), L"SUCCESS");
    ASSERT_TRUE(MoveFileW(folder.c_str(), fresh.c_str()));
    const std::wstring record = std::wstring(kIdentCacheKey) + L"{KF-FRESH-TEST}", registered = fresh + L"\\";
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, record.c_str(), nullptr, REG_SZ, registered.c_str(),
                              DWORD((registered.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);

    const std::wstring old = OtherLogSet(dir);
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(product.RemoveThrough(old), L"SUCCESS");
    EXPECT_EQ(product.GroupDeletions(), 0);
    EXPECT_FALSE(IsExistingFolder(fresh));
    ASSERT_TRUE(EnsureNativeLogFiles(folder + L"\\{KF-FRESH-TEST}", false));
    EXPECT_EQ(ReadNativeLogSet(folder + L"\\{KF-FRESH-TEST}").Elements, std::vector<std::wstring>{L"Delete Group"});

    EXPECT_EQ(product.Remove(), L"SUCCESS");
    EXPECT_EQ(product.GroupDeletions(), 1);
}

bool NoFolderCanBeMade(const std::wstring&, bool) {
    SetLastError(ERROR_DISK_FULL);
    return false;
}

// The product's own record cannot be written back once its cache folder is
// gone (no folder can be made there: a full disk, a run without the
// rights): the removal does not answer "SUCCESS".
TEST(ApplyChanges, ARemovalThatCannotKeepTheProductsRecordFails) {
    TempDir dir;
    const TGroupProduct product(L"LOST", dir / L"cache\\");
    ASSERT_EQ(product.Install(), L"SUCCESS");
    const std::wstring old = OtherLogSet(dir);
    ASSERT_FALSE(old.empty());
    {
        const TSeamGuard<TCacheFolderCreation> noFolder(SetCacheFolderCreation, NoFolderCanBeMade);
        EXPECT_EQ(product.RemoveThrough(old), L"ERROR");
    }
    EXPECT_NE(TScriptRunner::Var(L"LASTERROR").find(L"undo record"), std::wstring::npos);
}

// Others changed the product's cache folder after the install (its access
// list lets everyone write), or the record's files are gone: the removal
// cannot read the product's record, whether or not a native line ran before
// it. It answers ERROR and keeps the uninstall entry, undoes nothing, makes
// no empty record in place of a missing one, and leaves the folder where it
// is (set aside, it would take the record with it).
TEST(ApplyChanges, ARemovalThatCannotReadTheProductsRecordKeepsItsEntry) {
    for (bool gone : {false, true})
    for (bool lineBefore : {true, false}) {
        SCOPED_TRACE(std::string(gone ? "the record's files are gone" : "others changed its folder") + ", " +
                     (lineBefore ? "a native line before the removal" : "no line before it"));
        TempDir dir;
        const std::wstring cache = dir / L"cache\\", folder = cache + L"{KF-HELD-REV}";
        const TGroupProduct product(L"HELD", cache);
        ASSERT_EQ(product.Install(), L"SUCCESS");
        if (gone) {
            for (const std::wstring& file : NativeLogFileNames(folder + L"\\{KF-HELD-TEST}"))
                ASSERT_TRUE(DeleteFileW(file.c_str())) << file;
        } else {
            ASSERT_TRUE(SetAccessList(folder, kEveryoneMayWrite));
        }
        std::vector<TLine> first;
        if (lineBefore) first.push_back({L"Create Folder", {dir / L"made"}});
        EXPECT_EQ(product.Remove(first), L"ERROR");
        EXPECT_EQ(product.GroupDeletions(), 0);
        const std::wstring entry = std::wstring(kUninstallKey) + L"KF HELD Test";
        EXPECT_TRUE(ReadRegistryText(HKEY_LOCAL_MACHINE, entry, L"DisplayName")) << "the uninstall entry stays";
        EXPECT_EQ(FileNamesIn(cache), std::vector<std::wstring>{L"{KF-HELD-REV}"}) << "nothing set aside";
        EXPECT_EQ(EnsureNativeLogFiles(folder + L"\\{KF-HELD-TEST}", false), !gone);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, entry.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kIdentCacheKey) + L"{KF-HELD-TEST}").c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kIdentCacheKey) + L"{KF-HELD-TEST}").c_str());
    }
}

// The product was installed under a cache root the script named; its
// removal runs without naming one, finds the cache through the product's
// registration and keeps the product's own record (the removal replayed
// another set). The registration goes with the removal, so the record is
// kept under the root later runs look in then, and a later removal undoes
// what it names.
TEST(ApplyChanges, ARecordKeptAtRemovalGoesUnderTheRootLaterRunsLookIn) {
    TempDir dir;
    const std::wstring defaultFolder =
        IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + L"{KF-ROOT-REV}";
    auto clear = [&] {
        if (!IsExistingFolder(defaultFolder)) return;
        SetAccessList(defaultFolder, kEveryoneMayWrite);
        std::filesystem::remove_all(defaultFolder);
    };
    clear();
    ASSERT_EQ(TGroupProduct(L"ROOT", dir / L"cache\\").Install(), L"SUCCESS");
    const TGroupProduct later(L"ROOT", L"");
    const std::wstring old = OtherLogSet(dir);
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(later.RemoveThrough(old), L"SUCCESS");
    EXPECT_EQ(later.GroupDeletions(), 0);
    EXPECT_EQ(later.Remove(), L"SUCCESS");
    EXPECT_EQ(later.GroupDeletions(), 1);
    clear();
}

// With logging off, a removal still replays the product's own record, and
// then that record goes with the cache folder: a later removal finds
// nothing to undo and deletes no group that has the name by then.
TEST(ApplyChanges, ARemovalWithLoggingOffLeavesNoRecordToReplayAgain) {
    TempDir dir;
    const std::wstring cache = dir / L"cache\\", folder = cache + L"{KF-OFF-REV}";
    const TGroupProduct product(L"OFF", cache);
    ASSERT_EQ(product.Install(), L"SUCCESS");
    EXPECT_EQ(product.Remove({{L"Set Variable", {L"NATIVE_LOGGING", L"FALSE"}}}), L"SUCCESS");
    EXPECT_EQ(product.GroupDeletions(), 1);
    EXPECT_FALSE(IsExistingFolder(folder)) << "no record kept";

    product.Remove();
    EXPECT_EQ(product.GroupDeletions(), 1) << "replayed once";
}

// What the product's uninstall entry and IdentCache record name, as a kill
// at that moment would leave them: empty while each names what is there;
// else what is wrong.
std::wstring ProductEntryFault(const std::wstring& name) {
    const std::wstring uninstall = std::wstring(kUninstallKey) + L"KF " + name + L" Test";
    const std::wstring ident = std::wstring(kIdentCacheKey) + L"{KF-" + name + L"-TEST}";
    for (REGSAM view : {REGSAM(0), REGSAM(KEY_WOW64_32KEY)}) {
        if (const auto command = ReadRegistryText(HKEY_LOCAL_MACHINE, uninstall, L"UninstallString", view)) {
            const std::wstring program = command->substr(1, command->find(L'"', 1) - 1);
            if (!IsExistingFile(program)) return L"the uninstall entry names a program that is gone: " + *command;
        }
        const auto folder = ReadRegistryText(HKEY_LOCAL_MACHINE, ident, L"", view);
        if (folder && !IsExistingFolder(*folder))
            return L"the IdentCache record names a folder that is gone: " + *folder;
    }
    return {};
}

std::vector<std::wstring> removalSteps;

void LookAfterRemovalStep(std::wstring_view step) {
    const std::wstring fault = ProductEntryFault(L"ENTRY");
    removalSteps.push_back(std::wstring(step) + (fault.empty() ? L"" : L": " + fault));
}

// Sets the access list of the product's uninstall key; true when set.
bool SetUninstallKeyList(const std::wstring& name, const wchar_t* sddl) {
    const std::wstring path = std::wstring(kUninstallKey) + L"KF " + name + L" Test";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool set = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr) &&
               RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    LocalFree(descriptor);
    RegCloseKey(key);
    return set;
}

// The uninstall entry and the IdentCache record name the cached setup and
// its folder: a removal withdraws them before the cache goes, so that a
// kill after any step (the test looks after each) leaves no entry naming a
// folder that another account could make anew, also where the cache is in
// use and moved aside to be deleted at the restart. An entry that cannot be
// withdrawn keeps the cache it names, and the removal answers ERROR.
TEST(ApplyChanges, ARemovalWithdrawsTheEntriesBeforeTheCacheTheyName) {
    enum class TCase { Free, InUse, EntryStays };
    for (TCase c : {TCase::Free, TCase::InUse, TCase::EntryStays}) {
        SCOPED_TRACE(static_cast<int>(c));
        TempDir dir;
        const std::wstring cache = dir / L"cache\\", folder = cache + L"{KF-ENTRY-REV}";
        const TGroupProduct product(L"ENTRY", cache);
        ASSERT_EQ(product.Install(), L"SUCCESS");
        ASSERT_TRUE(IsExistingFile(folder + L"\\instance.dat"));
        ASSERT_TRUE(
            ReadRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kUninstallKey) + L"KF ENTRY Test", L"DisplayName"));
        ASSERT_EQ(ProductEntryFault(L"ENTRY"), L"");
        UniqueHandle held;
        if (c == TCase::InUse)
            held.Reset(CreateFileW((folder + L"\\instance.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        if (c == TCase::EntryStays) ASSERT_TRUE(SetUninstallKeyList(L"ENTRY", L"D:(D;;SD;;;WD)(A;;KA;;;WD)"));
        removalSteps.clear();
        {
            const TSeamGuard<TRegistrationStepObserver> observer(SetRegistrationStepObserver, LookAfterRemovalStep);
            EXPECT_EQ(product.Remove(), c == TCase::EntryStays ? L"ERROR" : L"SUCCESS");
        }
        EXPECT_EQ(ProductEntryFault(L"ENTRY"), L"");
        held.Reset();
        if (c == TCase::EntryStays) {
            EXPECT_EQ(removalSteps, std::vector<std::wstring>{});
            EXPECT_TRUE(IsExistingFile(folder + L"\\instance.dat")) << "the cache the entry names stays";
            ASSERT_TRUE(SetUninstallKeyList(L"ENTRY", L"D:(A;;KA;;;WD)"));
            EXPECT_EQ(product.Remove(), L"SUCCESS") << "run again, the removal ends";
        } else {
            EXPECT_EQ(removalSteps, (std::vector<std::wstring>{L"product entry withdrawn", L"product cache removed"}));
        }
        RestartFor(dir.Path());
    }
}

}  // namespace
}  // namespace kf::test
