#include "workers/NativeThread.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileSearch.h"
#include "engine/platform/InheritedAccess.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/PrivateStaging.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/RestartFiles.h"
#include "services/admin/ODBC.h"
#include "tests/engine/PendingRestartOperations.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestKeys.h"
#include "workers/NativeQueue.h"
#include "workers/NativeSpooler.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerThread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace kf {
namespace {

using test::LinkCount;

class FakePrompts : public INativePrompts {
public:
    std::vector<TPromptAnswer> answers;
    int asked = 0;
    std::function<void()> whileShown;  // what the user does meanwhile
    std::vector<std::wstring> errorsShown;
    TPromptAnswer AskError(const std::wstring& text) override {
        errorsShown.push_back(text);
        return Next();
    }
    TPromptAnswer AskOverwrite(const std::wstring&) override { return Next(); }
    TPromptAnswer Next() {
        if (whileShown) whileShown();
        return answers.at(asked++);
    }
};

// Script lines whose parameters the spooler reads: line N holds Params[N-1].
class ScriptLines {
public:
    void Add(const std::vector<std::wstring>& params) {
        std::wstring key = L"L" + std::to_wstring(keys.Count() + 1);
        store.Add(key);
        for (const auto& p : params) store.Add(p);
        for (size_t i = params.size(); i < 15; ++i) store.Add(L"");
        keys.Add(key);
    }
    ListSet Lists() const { return {&store}; }
    TTextList store{true};
    TTextList keys;
};

class NativeThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSilent(true);
        SetNativePrompts(&prompts);
        Engine().Script.ProductCode = L"{NATIVE-THREAD}";
        Engine().Script.RevisionCode = L"REV";
        Engine().Script.NativeProgressTotal = 100000;
        SetScriptVariable(L"OVERRIDECACHE", dir / L"cache\\", L"test");
        Engine().SupportDir = dir / L"support\\";
        ForceDirectoriesLongPath(Engine().SupportDir);
        for (const wchar_t* name : {L"NATIVE_LOGGING", L"NATIVE_ERROR", L"NATIVE_OVERWRITE", L"VRYN_IsCancelled",
                                    L"ABORTONERROR", L"ABORTEDONERROR", L"NATIVE_OVERWRITE_OLDER"})
            SetScriptVariable(name, L"", L"test");
        SetScriptVariable(L"NATIVE_ENGINE", L"TRUE", L"test");
        SetScriptVariable(L"NATIVE_PROGRESS", L"0", L"test");
        PendingNativeLog().Clear();
        NativeQueue() = TNativeQueue{};
        NativeResult = 1;
        Trace().SetFileName(dir / L"trace.log");
    }
    void TearDown() override {
        Trace().SetFileName(L"");
        SetNativePrompts(nullptr);
        SetSilent(false);
        PendingNativeLog().Clear();
        NativeQueue() = TNativeQueue{};
        SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
        Engine().SupportDir.clear();
    }
    std::wstring TraceText() {
        std::string bytes = test::ReadBytes(dir / L"trace.log");
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    }
    bool Run(const wchar_t* operation, bool queue, int line) {
        return RunNativeSpooler(operation, lines.Lists(), &lines.keys, queue, line);
    }
    test::TempDir dir;
    FakePrompts prompts;
    ScriptLines lines;
};

TEST_F(NativeThreadTest, ImmediateOperationWritesItsTagsAndUndoRecord) {
    std::wstring folder = dir / L"App\\Data";
    lines.Add({folder});
    EXPECT_TRUE(Run(L"Create Folder", false, 1));
    EXPECT_EQ(NativeResult, 1);
    EXPECT_TRUE(IsExistingFolder(folder));
    EXPECT_EQ(TraceText(), L"      <NATIVE INSTALL>\r\n        <Create Folder>\r\n        < " + folder +
                               L" >\r\n        </Create Folder>\r\n      </NATIVE INSTALL>\r\n");
    ASSERT_EQ(PendingNativeLog().Count(), 1u);
    EXPECT_EQ(PendingNativeLog().Data[0], ToCommaText({folder, dir / L"App"}));
    EXPECT_EQ(GetScriptVariable(L"NATIVE_PROGRESS"), L"1024");
}

TEST_F(NativeThreadTest, FailedDelayedInstallRollsBackToTheStateBefore) {
    std::wstring source = dir / L"src", target = dir / L"Target";
    ForceDirectoriesLongPath(source + L"\\sub");
    test::WriteBytes(source + L"\\a.txt", "aaa");
    test::WriteBytes(source + L"\\sub\\b.txt", "bb");
    ForceDirectoriesLongPath(target);
    test::WriteBytes(target + L"\\old.txt", "keep me");
    test::WriteBytes(dir / L"blocker", "a file where a folder is wanted");

    lines.Add({target + L"\\New"});                                                  // Create Folder
    lines.Add({source, L"*.txt", target + L"\\New", L"", L"TRUE", L"|TRUE"});        // Copy/Move
    lines.Add({dir / L"blocker\\inside"});                                           // fails
    lines.Add({target, L"old.txt"});                                                 // never runs
    EXPECT_TRUE(Run(L"Create Folder", true, 1));
    EXPECT_TRUE(Run(L"Copy/Move Local Files", true, 2));
    EXPECT_TRUE(Run(L"Create Folder", true, 3));
    EXPECT_TRUE(Run(L"Delete Files", true, 4));
    EXPECT_EQ(NativeQueue().Weight, 1024u + 5u + 1024u + 102400u);

    SetScriptVariable(L"NATIVE_ERROR", L"ABORT", L"test");
    SetScriptVariable(L"ABORTONERROR", L"TRUE", L"test");
    SetSetupPlatform(L"Win32");
    EXPECT_FALSE(Run(L"DELAYEDINSTALL", false, 0));  // cancelled by the abort, script ends
    EXPECT_EQ(NativeResult, 0);
    EXPECT_TRUE(IsExistingFile(target + L"\\New\\sub\\b.txt"));
    EXPECT_TRUE(IsExistingFile(target + L"\\old.txt"));
    EXPECT_EQ(Engine().Script.NativeProgressTotal, 100000);

    SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"test");
    RunNativeRollback();
    EXPECT_EQ(GetScriptVariable(L"VRYN_IsCancelled"), L"TRUE");
    EXPECT_FALSE(IsExistingFolder(target + L"\\New"));
    EXPECT_TRUE(IsExistingFile(target + L"\\old.txt"));
    EXPECT_TRUE(IsExistingFile(source + L"\\sub\\b.txt"));
    EXPECT_FALSE(IsExistingFolder(dir / L"cache\\REV"));  // the log folder the rollback made is gone
    std::wstring trace = TraceText();
    for (const wchar_t* line : {L"      <NATIVE DELAYEDINSTALL>", L"        <NATIVE ERROR>", L"      <NATIVE ROLLBACK>",
                                L"        <Delete File>", L"        <Delete Folder>", L"      </NATIVE ROLLBACK>"})
        EXPECT_NE(trace.find(line), std::wstring::npos) << line;
    EXPECT_EQ(trace.find(L"</NATIVE DELAYEDINSTALL>"), std::wstring::npos);
    EXPECT_EQ(trace.find(L"<Delete Files>"), std::wstring::npos);
}

TEST_F(NativeThreadTest, SilentOverwriteCopiesOnlyANewerSource) {
    std::wstring source = dir / L"src", target = dir / L"dst";
    ForceDirectoriesLongPath(source);
    ForceDirectoriesLongPath(target);
    test::WriteBytes(source + L"\\new.txt", "new source");
    test::WriteBytes(target + L"\\new.txt", "old target");
    test::WriteBytes(source + L"\\old.txt", "old source");
    test::WriteBytes(target + L"\\old.txt", "new target");
    auto setTime = [](const std::wstring& path, ULONGLONG ticks) {
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME time{DWORD(ticks), DWORD(ticks >> 32)};
        SetFileTime(file, nullptr, nullptr, &time);
        CloseHandle(file);
    };
    setTime(source + L"\\new.txt", 133000000000000000ULL);
    setTime(target + L"\\new.txt", 132000000000000000ULL);
    setTime(source + L"\\old.txt", 132000000000000000ULL);
    setTime(target + L"\\old.txt", 133000000000000000ULL);
    TFileAge age;
    EXPECT_TRUE(IsSourceNewer(source + L"\\new.txt", target + L"\\new.txt", age));
    EXPECT_FALSE(IsSourceNewer(source + L"\\old.txt", target + L"\\old.txt", age));
    EXPECT_EQ(age.SourceVersion, L"<no version information>");

    lines.Add({source, L"*.txt", target, L"TRUE", L"", L"FALSE"});
    SetScriptVariable(L"NATIVE_OVERWRITE_OLDER", L"TRUE", L"test");  // would prompt
    EXPECT_TRUE(Run(L"Copy/Move Local Files", false, 1));
    EXPECT_EQ(prompts.asked, 0);
    EXPECT_EQ(test::ReadBytes(target + L"\\new.txt"), "new source");
    EXPECT_EQ(test::ReadBytes(target + L"\\old.txt"), "new target");
}

TEST_F(NativeThreadTest, ErrorPolicyAndPromptAnswers) {
    TNativeThread thread(NativeWorker, L"Create Folder", L"", {}, nullptr, 0);
    bool retry = true;
    EXPECT_FALSE(thread.HandleOperationError(L"x", retry, 0));
    EXPECT_FALSE(retry);
    struct Case {
        const wchar_t* mode;
        bool silent;
        TPromptAnswer answer;
        bool abort, retry;
        const wchar_t* remembered;
    } cases[] = {
        {L"RETRY", true, {}, false, true, L"RETRY"},
        {L"ignore", true, {}, false, false, L"ignore"},
        {L"ABORT", true, {}, true, false, L"ABORT"},
        {L"", true, {}, false, false, L""},
        {L"", false, TPromptAnswer::Yes, false, true, L""},
        {L"", false, TPromptAnswer::NoToAll, false, false, L"IGNORE"},
        {L"", false, TPromptAnswer::Cancel, true, false, L""},
    };
    for (const auto& c : cases) {
        SetScriptVariable(L"NATIVE_ERROR", c.mode, L"test");
        SetScriptVariable(L"VRYN_IsCancelled", L"", L"test");
        SetSilent(c.silent);
        prompts.answers = {c.answer};
        prompts.asked = 0;
        EXPECT_EQ(thread.HandleOperationError(L"failed", retry, 5), c.abort) << c.mode << int(c.answer);
        EXPECT_EQ(retry, c.retry) << c.mode << int(c.answer);
        EXPECT_EQ(GetScriptVariable(L"NATIVE_ERROR"), c.remembered);
        EXPECT_EQ(IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")), c.abort);
    }
}

// A data source that cannot be created (no such driver) is shown with its
// attributes: its password stays masked in the prompt as in the trace.
TEST_F(NativeThreadTest, ADataSourceThatFailsIsShownWithItsPasswordMasked) {
    SetSetupPlatform(L"Win32");  // created through ODBC's installer, whose error the prompt shows
    SecretValues().Clear();
    SecretValues().AddConnectionPasswords(L"Database=kf\r\nPWD=Dsn7Secret");
    lines.Add({L"KfNoDsn", L"Kf No Such Driver", L"FALSE", L"Database=kf$NEWLINE$PWD=Dsn7Secret"});
    SetSilent(false);
    prompts.answers = {TPromptAnswer::No};
    EXPECT_TRUE(Run(L"Create ODBC DSN", false, 1));
    SecretValues().Clear();
    ASSERT_EQ(prompts.errorsShown.size(), 1u);
    const std::wstring& shown = prompts.errorsShown[0];
    EXPECT_NE(shown.find(L"Kf No Such Driver=DSN=KfNoDsn;Database=kf;PWD=********;"), std::wstring::npos) << shown;
    EXPECT_EQ(FindText(shown, L"Dsn7Secret"), std::wstring::npos) << shown;
    EXPECT_EQ(TraceText().find(L"Dsn7Secret"), std::wstring::npos);
}

// Each call of ODBC's installer, as "request driver DSN=name".
std::vector<std::wstring> odbcCalls;
bool RecordOdbcCall(HWND, WORD request, const std::wstring& driver, const std::wstring& attributes) {
    odbcCalls.push_back(std::to_wstring(request) + L" " + driver + L" " + attributes.substr(0, attributes.find(L'\0')));
    return true;
}

// A user data source that is there already (another product's of that
// name, listed in either registry view) is set as asked through ODBC's
// installer but gets no undo entry: the removal would delete it. A new one
// gets its entry.
TEST_F(NativeThreadTest, ADataSourceThereAlreadyGetsNoUndoEntry) {
    SetSetupPlatform(L"Win32");  // created through ODBC's installer
    const std::wstring theirs = test::OwnName(L"KfTheirs"), ours = test::OwnName(L"KfOurs");
    const std::wstring sources = L"Software\\ODBC\\ODBC.INI\\ODBC Data Sources";
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, sources.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, theirs.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Their Driver"), 26);
        RegCloseKey(key);
    }
    odbcCalls.clear();
    const TOdbcConfigCall former = SetOdbcConfigCall(RecordOdbcCall);
    lines.Add({theirs, L"Kf Driver", L"FALSE", L"Database=ours"});
    lines.Add({ours, L"Kf Driver", L"FALSE", L"Database=ours"});
    EXPECT_TRUE(Run(L"Create ODBC DSN", false, 1));
    EXPECT_TRUE(Run(L"Create ODBC DSN", false, 2));
    SetOdbcConfigCall(former);
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, sources.c_str(), 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS) continue;
        RegDeleteValueW(key, theirs.c_str());
        RegCloseKey(key);
    }
    EXPECT_EQ(odbcCalls, (std::vector<std::wstring>{L"1 Kf Driver DSN=" + theirs, L"1 Kf Driver DSN=" + ours}));
    ASSERT_EQ(PendingNativeLog().Count(), 1u);
    EXPECT_EQ(PendingNativeLog().Elements[0], L"Remove ODBC DSN");
    EXPECT_NE(PendingNativeLog().Data[0].find(ours), std::wstring::npos) << PendingNativeLog().Data[0];
}

// "Edit INI File" of a file held without sharing, in each mode, asks
// about the file it cannot read and leaves it, where taking an item out of
// a list read as empty answered success and changed nothing.
TEST_F(NativeThreadTest, AnIniFileThatCannotBeReadIsAskedAboutInEveryMode) {
    const std::wstring ini = dir / L"app.ini";
    for (const wchar_t* mode : {L"0", L"1", L"2", L"3", L"4"}) lines.Add({dir.Path(), L"app.ini", mode, L"S", L"List", L"B"});
    SetSilent(false);
    for (int line = 1; line <= 5; ++line) {
        SCOPED_TRACE(line);
        test::WriteBytes(ini, "[S]\r\nList=A, B\r\n");
        prompts.answers = {TPromptAnswer::No};
        prompts.asked = 0;
        prompts.errorsShown.clear();
        {
            UniqueHandle held(CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held);
            EXPECT_TRUE(Run(L"Edit INI File", false, line));
        }
        ASSERT_EQ(prompts.errorsShown.size(), 1u);
        EXPECT_NE(prompts.errorsShown[0].find(ini), std::wstring::npos) << WideToUtf8(prompts.errorsShown[0]);
        EXPECT_EQ(test::ReadBytes(ini), "[S]\r\nList=A, B\r\n");
    }
    EXPECT_EQ(PendingNativeLog().Count(), 0u) << "nothing recorded for an edit not made";
}

TEST_F(NativeThreadTest, AnIntegerThatIsNoThirtyTwoBitNumberFailsWith1700AndWritesNothing) {
    const std::wstring key = test::OwnSoftwareKey(L"KfIntegerTest");
    for (const wchar_t* data : {L"4294967296", L"2147483648", L"12x", L""})
        lines.Add({L"", L"1", key, data, data, L"FALSE", L"INTEGER"});
    lines.Add({L"", L"1", key, L"Low", L"-2147483648", L"FALSE", L"INTEGER"});
    for (int line = 1; line <= 5; ++line) EXPECT_TRUE(Run(L"Write Registry", false, line)) << line;
    std::wstring trace = TraceText();
    for (const wchar_t* data : {L"4294967296", L"2147483648", L"12x", L""})
        EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, key, data)) << data;
    for (const wchar_t* data : {L"4294967296", L"2147483648", L"12x"}) {
        EXPECT_NE(trace.find(SystemErrorText(1700) + L"\r\rHKEY_CURRENT_USER\\" + key + L"\\" + data + L"\\" + data),
                  std::wstring::npos) << data;
    }
    DWORD low = 0, error = 0;
    EXPECT_TRUE(RegistryReadDWord(HKEY_CURRENT_USER, key, L"Low", low, error));
    EXPECT_EQ(low, 0x80000000u);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST_F(NativeThreadTest, InstallFilesCountsSharedFilesPerProduct) {
    std::wstring source = dir / L"data", target = dir / L"Program";
    ForceDirectoriesLongPath(source + L"\\lib");
    test::WriteBytes(source + L"\\lib\\shared.dll", "shared library");
    test::WriteBytes(source + L"\\readme.txt", "read me");
    test::WriteBytes(source + L"\\notes.txt", "notes");
    SetScriptVariable(L"DATADIR", source, L"test");
    Engine().Script.PayloadHeaders = TTextList();
    // The compiled script gives every file of a header a group of its own.
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"lib\\shared.dll", L"bin", L"H2", L"NEWHEADER",
                                L"readme.txt", L"", L"H2", L"NEWHEADER", L"notes.txt", L"", L"H3", L"NEWHEADER"})
        Engine().Script.PayloadHeaders.Add(line);
    SetSetupPlatform(L"x64");  // the count lives in the 64-bit view the test reads
    const std::wstring sharedDlls = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";
    std::wstring dll = target + L"\\bin\\shared.dll";
    auto count = [&] {
        DWORD value = 0, size = sizeof(value);
        return RegGetValueW(HKEY_LOCAL_MACHINE, sharedDlls.c_str(), dll.c_str(), RRF_RT_REG_DWORD, nullptr, &value,
                            &size) == 0 ? int(value) : 0;
    };
    lines.Add({L"", L"", target, L"TRUE", L"", L"", L"", L"", L"", L"TRUE", L"", L""});  // shared, read-only
    lines.Add({L"", L"", target});
    std::wstring first = dir / L"logs1\\P", second = dir / L"logs2\\P";
    for (const auto& base : {first, second}) {
        ForceDirectoriesLongPath(ExtractFilePath(base));
        EnsureNativeLogFiles(base, true);
        SetScriptVariable(L"NATIVE_LOGGING", base, L"test");
        NativeQueue().PreArguments = {L"H1"};
        EXPECT_TRUE(Run(L"Install Files", false, 1));
        NativeQueue().PreArguments = {L"H2"};
        EXPECT_TRUE(Run(L"Install Files", false, 2));
        std::wstring created;
        AppendNativeLogs(base, created);
    }
    EXPECT_EQ(count(), 2);  // the second product left the file as it was
    EXPECT_TRUE(GetFileAttributesW(dll.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(test::ReadBytes(target + L"\\readme.txt"), "read me");
    EXPECT_EQ(test::ReadBytes(target + L"\\notes.txt"), "notes");

    SetScriptVariable(L"NATIVE_LOGGING", second, L"test");
    EXPECT_TRUE(Run(L"UNINSTALL", false, 0));
    EXPECT_EQ(NativeResult, 1);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(IsExistingFile(dll));
    EXPECT_TRUE(IsExistingFile(target + L"\\readme.txt"));  // the second product did not create it
    SetScriptVariable(L"NATIVE_LOGGING", first, L"test");
    EXPECT_TRUE(Run(L"UNINSTALL", false, 0));
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(IsExistingFile(dll));
    EXPECT_FALSE(IsExistingFile(target + L"\\readme.txt"));

    NativeQueue().PreArguments = {L"H3"};  // a header without files completes at once
    EXPECT_TRUE(Run(L"Install Files", false, 2));
    EXPECT_EQ(NativeResult, 1);
    NativeQueue().PreArguments.clear();
    SetSetupPlatform(L"Win32");
}

// Every entry below Root with the content of each file, for comparing states.
std::map<std::wstring, std::string> TreeState(const std::wstring& root) {
    std::map<std::wstring, std::string> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        state[entry.path().wstring()] = entry.is_directory() ? "<dir>" : test::ReadBytes(entry.path().wstring());
    return state;
}

TEST_F(NativeThreadTest, AnUnwritableTargetMidInstallRollsBackExactly) {
    std::wstring source = dir / L"data", target = dir / L"Program";
    ForceDirectoriesLongPath(source);
    ForceDirectoriesLongPath(target + L"\\b.txt");  // a folder where the file must go
    test::WriteBytes(source + L"\\a.txt", "a");
    test::WriteBytes(source + L"\\b.txt", "b");
    test::WriteBytes(target + L"\\old.txt", "not ours");
    SetScriptVariable(L"DATADIR", source, L"test");
    Engine().Script.PayloadHeaders = TTextList();
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"a.txt", L"New", L"b.txt", L""})
        Engine().Script.PayloadHeaders.Add(line);
    lines.Add({target + L"\\New\\Deeper"});
    lines.Add({L"", L"", target});
    EXPECT_TRUE(Run(L"Create Folder", true, 1));
    NativeQueue().PreArguments = {L"H1"};
    EXPECT_TRUE(Run(L"Install Files", true, 2));
    NativeQueue().PreArguments.clear();
    auto before = TreeState(target);

    SetScriptVariable(L"NATIVE_ERROR", L"ABORT", L"test");
    SetScriptVariable(L"ABORTONERROR", L"TRUE", L"test");
    SetSetupPlatform(L"Win32");
    EXPECT_FALSE(Run(L"DELAYEDINSTALL", false, 0));
    EXPECT_EQ(test::ReadBytes(target + L"\\New\\a.txt"), "a");  // the first file went in
    RunNativeRollback();
    EXPECT_EQ(TreeState(target), before);
    std::wstring trace = TraceText();
    size_t at = 0;
    for (const std::wstring& line : std::vector<std::wstring>{
             L"      <NATIVE DELAYEDINSTALL>", L"        <Create Folder>", L"        <Install Files>",
          L"        < " + target + L"\\New\\a.txt >", L"        <NATIVE ERROR>", L"      <NATIVE ROLLBACK>",
          L"        <Delete File>", L"        <Delete Folder>", L"      </NATIVE ROLLBACK>"}) {
        at = trace.find(line, at);
        EXPECT_NE(at, std::wstring::npos) << line;
    }
}

// A folder the install makes holds only what it put there, but the second
// file of the same name (another case, another source folder) still finds
// the first: here kept, as the line asks.
TEST_F(NativeThreadTest, AFileInstalledTwiceIntoANewFolderFindsTheFirst) {
    std::wstring source = dir / L"data", target = dir / L"Program";
    ForceDirectoriesLongPath(source + L"\\a");
    ForceDirectoriesLongPath(source + L"\\b");
    ForceDirectoriesLongPath(target);
    test::WriteBytes(source + L"\\a\\x.txt", "first");
    test::WriteBytes(source + L"\\b\\X.TXT", "second");
    SetScriptVariable(L"DATADIR", source, L"test");
    Engine().Script.PayloadHeaders = TTextList();
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"a\\x.txt", L"New", L"b\\X.TXT", L"new"})
        Engine().Script.PayloadHeaders.Add(line);
    lines.Add({L"", L"", target, L"", L"", L"", L"", L"", L"", L"", L"", L"TRUE"});  // keep existing files
    NativeQueue().PreArguments = {L"H1"};
    EXPECT_TRUE(Run(L"Install Files", false, 1));
    NativeQueue().PreArguments.clear();
    EXPECT_EQ(test::ReadBytes(target + L"\\New\\x.txt"), "first");
}

// The user cancels the setup while the error about the second file is
// shown (the wizard stays live during the install) and then lets the
// error pass: nothing more is copied, the queued folder is not made, and
// the rollback leaves the target as it was.
TEST_F(NativeThreadTest, ACancelMidCopyStopsTheInstallAndTheRollbackUndoesIt) {
    std::wstring source = dir / L"data", target = dir / L"Program";
    ForceDirectoriesLongPath(source);
    ForceDirectoriesLongPath(target);
    test::WriteBytes(target + L"\\old.txt", "not ours");
    for (const wchar_t* name : {L"1.txt", L"2.txt", L"3.txt", L"4.txt", L"5.txt"})
        test::WriteBytes(source + L"\\" + name, "x");
    std::vector<std::wstring> order = CollectFilesByMask(source + L"\\*.txt", false);
    ASSERT_EQ(order.size(), 5u);
    UniqueHandle locked(CreateFileW(order[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    lines.Add({source, L"*.txt", target + L"\\New", L"", L"TRUE", L""});  // copy, no subfolders
    lines.Add({target + L"\\After"});
    EXPECT_TRUE(Run(L"Copy/Move Local Files", true, 1));
    EXPECT_TRUE(Run(L"Create Folder", true, 2));
    auto before = TreeState(target);

    SetSilent(false);  // the wait looks for a cancel between messages, as under a wizard
    SetScriptVariable(L"ABORTONERROR", L"TRUE", L"test");
    SetSetupPlatform(L"Win32");
    prompts.answers = {TPromptAnswer::No};
    prompts.whileShown = [] {
        SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"test");
        SetScriptVariable(L"ABORTEDONERROR", L"TRUE", L"test");  // no "Setup cancelled" box in a test
        PostMessageW(ApplicationWindow(), WM_NULL, 0, 0);
        for (int i = 0; i < 1000 && !TWorkerThread::CurrentTerminated(); ++i) Sleep(10);
    };
    EXPECT_FALSE(Run(L"DELAYEDINSTALL", false, 0));
    EXPECT_EQ(NativeResult, 0);
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_TRUE(IsExistingFile(target + L"\\New\\" + ExtractFileName(order[0])));
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_FALSE(IsExistingFile(target + L"\\New\\" + ExtractFileName(order[i]))) << i;
    EXPECT_FALSE(IsExistingFolder(target + L"\\After"));
    locked.Reset();

    SetSilent(true);
    RunNativeRollback();
    EXPECT_EQ(TreeState(target), before);
}

// Hidden and system subfolders are copied like any other, keep those
// attributes, and count in the queue's weight; the undo removes them.
TEST_F(NativeThreadTest, RecursiveCopyTakesHiddenAndSystemFoldersWithTheirAttributes) {
    std::wstring source = dir / L"data", target = dir / L"Program";
    const struct {
        const wchar_t* Folder;
        DWORD Attributes;
    } folders[] = {{L"hidden", FILE_ATTRIBUTE_HIDDEN}, {L"system", FILE_ATTRIBUTE_SYSTEM}, {L"system\\plain", 0}};
    for (const auto& f : folders) ForceDirectoriesLongPath(source + L"\\" + f.Folder);
    test::WriteBytes(source + L"\\hidden\\a.txt", "aa");
    test::WriteBytes(source + L"\\system\\plain\\b.txt", "bbb");
    test::WriteBytes(source + L"\\top.txt", "t");
    for (const auto& f : folders)
        ASSERT_TRUE(!f.Attributes || SetFileAttributesW((source + L"\\" + f.Folder).c_str(), f.Attributes));
    lines.Add({source, L"*.txt", target, L"", L"TRUE", L"|TRUE"});  // copy with subfolders
    EXPECT_TRUE(Run(L"Copy/Move Local Files", true, 1));
    EXPECT_EQ(NativeQueue().Weight, 6u);

    SetSetupPlatform(L"Win32");
    EXPECT_TRUE(Run(L"DELAYEDINSTALL", false, 0));
    EXPECT_EQ(NativeResult, 1);
    EXPECT_EQ(test::ReadBytes(target + L"\\hidden\\a.txt"), "aa");
    EXPECT_EQ(test::ReadBytes(target + L"\\system\\plain\\b.txt"), "bbb");
    EXPECT_EQ(test::ReadBytes(target + L"\\top.txt"), "t");
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const auto& f : folders)
        EXPECT_EQ(GetFileAttributesW((target + L"\\" + f.Folder).c_str()) & kept, f.Attributes) << f.Folder;

    RunNativeRollback();
    EXPECT_FALSE(IsExistingFolder(target));
}

// The copy clears the attributes through its own handle; a source the
// system may mark again at the end of the copy is cleared by its path.
TEST_F(NativeThreadTest, CopiedFilesLoseReadOnlyHiddenAndSystemWhateverTheSourceHad) {
    std::wstring source = dir / L"data", target = dir / L"Program";
    const struct {
        const wchar_t* Name;
        DWORD Attributes;
    } files[] = {{L"plain.txt", FILE_ATTRIBUTE_ARCHIVE},
                 {L"locked.txt", FILE_ATTRIBUTE_READONLY},
                 {L"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}};
    ForceDirectoriesLongPath(source);
    for (const auto& f : files) {
        test::WriteBytes(source + L"\\" + f.Name, "data");
        ASSERT_TRUE(SetFileAttributesW((source + L"\\" + f.Name).c_str(), f.Attributes));
    }
    lines.Add({source, L"*.txt", target, L"", L"TRUE", L""});  // copy, no subfolders
    EXPECT_TRUE(Run(L"Copy/Move Local Files", false, 1));
    const DWORD kCleared = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const auto& f : files) {
        std::wstring copy = target + L"\\" + f.Name;
        EXPECT_EQ(test::ReadBytes(copy), "data") << f.Name;
        EXPECT_EQ(GetFileAttributesW(copy.c_str()) & kCleared, 0u) << f.Name;
    }
    for (const auto& f : files) SetFileAttributesW((source + L"\\" + f.Name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Media beside the setup are copied whatever "NATIVE_HARDLINK" says, so a
// change to the installed file leaves them as they were. The setup's own
// private staging copy is moved into place once, with the list its target
// folder gives a new file (Wine stores lists without enforcing them: read
// back); a second place gets a copy of it.
TEST_F(NativeThreadTest, OnlyThePrivateStagingCopyIsMovedIntoPlace) {
    SetScriptVariable(L"NATIVE_HARDLINK", L"TRUE", L"test");
    const std::wstring source = dir / L"data", program = dir / L"Program";
    ForceDirectoriesLongPath(source);
    ForceDirectoriesLongPath(program + L"\\A");
    ASSERT_TRUE(test::SetAccessList(program + L"\\A", test::kEveryoneMayWrite));
    for (const wchar_t* name : {L"media.txt", L"staged.txt"}) test::WriteBytes(source + L"\\" + name, "payload");
    AddPrivateStagingFile(source + L"\\staged.txt");
    const std::wstring stagingList = test::FileSecurityText(source + L"\\staged.txt");
    SetScriptVariable(L"DATADIR", source, L"test");
    Engine().Script.PayloadHeaders = TTextList();
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"media.txt", L"A", L"staged.txt", L"A", L"H2", L"NEWHEADER",
                                L"staged.txt", L"B"})
        Engine().Script.PayloadHeaders.Add(line);
    lines.Add({L"", L"", program});
    NativeQueue().PreArguments = {L"H1"};
    EXPECT_TRUE(Run(L"Install Files", false, 1));
    NativeQueue().PreArguments = {L"H2"};
    EXPECT_TRUE(Run(L"Install Files", false, 1));
    NativeQueue().PreArguments.clear();
    ForgetPrivateStagingFiles();

    EXPECT_EQ(LinkCount(source + L"\\media.txt"), 1u);
    test::WriteBytes(program + L"\\A\\media.txt", "changed");
    EXPECT_EQ(test::ReadBytes(source + L"\\media.txt"), "payload");
    EXPECT_FALSE(IsExistingFile(source + L"\\staged.txt")) << "the staging copy is the installed file";
    // Wine keeps only what a file's mode holds of a list: a file given the
    // folder's list directly reads back the same. (Wine gives a copied file
    // the mode of any new file, not what its folder passes on, so the copy
    // beside it shows nothing here.)
    TNewFileAccess access;
    ASSERT_EQ(ReadNewFileAccess(program + L"\\A", access), 0u);
    const std::wstring reference = program + L"\\A\\reference.txt";
    test::WriteBytes(reference, "");
    UniqueHandle file(
        CreateFileW(reference.c_str(), WRITE_DAC | WRITE_OWNER, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_EQ(SetFileAccess(file.Get(), access), 0u);
    const std::wstring installedList = test::FileSecurityText(program + L"\\A\\staged.txt");
    EXPECT_EQ(installedList, test::FileSecurityText(reference));
    EXPECT_NE(installedList, stagingList) << "not the staging copy's list";
    EXPECT_EQ(test::ReadBytes(program + L"\\B\\staged.txt"), "payload") << "given away once, then copied";
    EXPECT_EQ(LinkCount(program + L"\\B\\staged.txt"), 1u);
}

// A staging copy moved into place whose new list cannot be set goes back
// under its staging name; where even that fails, it is not left at its
// target with the staging list and no undo record: it is deleted, and the
// file counts as not installed.
TEST_F(NativeThreadTest, AStagingCopyThatGetsNeitherItsListNorItsWayBackLeavesNothingAtItsTarget) {
    class TFailingPlacement : public IStagingPlacement {
    public:
        int Renames = 0;
        bool Rename(void* file, std::wstring_view name) override {
            if (++Renames == 1) return RenameOpenFile(file, name);
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        DWORD SetAccess(void*, const TNewFileAccess&) override { return ERROR_ACCESS_DENIED; }
    } placement;
    SetScriptVariable(L"NATIVE_HARDLINK", L"TRUE", L"test");
    SetScriptVariable(L"NATIVE_ERROR", L"IGNORE", L"test");
    const std::wstring source = dir / L"data", program = dir / L"Program";
    ForceDirectoriesLongPath(source);
    ForceDirectoriesLongPath(program);
    test::WriteBytes(source + L"\\staged.txt", "payload");
    AddPrivateStagingFile(source + L"\\staged.txt");
    SetScriptVariable(L"DATADIR", source, L"test");
    Engine().Script.PayloadHeaders = TTextList();
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"staged.txt", L""}) Engine().Script.PayloadHeaders.Add(line);
    lines.Add({L"", L"", program});
    NativeQueue().PreArguments = {L"H1"};
    SetStagingPlacement(&placement);
    EXPECT_TRUE(Run(L"Install Files", false, 1));
    SetStagingPlacement(nullptr);
    NativeQueue().PreArguments.clear();
    ForgetPrivateStagingFiles();

    EXPECT_EQ(placement.Renames, 2);
    EXPECT_FALSE(IsExistingFile(program + L"\\staged.txt"));
    EXPECT_EQ(PendingNativeLog().Count(), 0u) << "nothing installed, nothing to undo";
}

TEST_F(NativeThreadTest, ALockedTargetIsReplacedAtTheNextRestart) {
    std::wstring pendingBefore = test::PendingRestartOperations();
    std::wstring source = dir / L"data", target = dir / L"Program\\app.dll";
    ForceDirectoriesLongPath(source);
    ForceDirectoriesLongPath(dir / L"Program");
    test::WriteBytes(source + L"\\app.dll", "new version");
    test::WriteBytes(target, "old version");
    SetScriptVariable(L"DATADIR", source, L"test");
    SetScriptVariable(L"NATIVE_OVERWRITE", L"ALWAYS", L"test");
    SetScriptVariable(L"NATIVE_OVERWRITE_OLDER", L"TRUE", L"test");  // also over a newer target
    Engine().Script.PayloadHeaders = TTextList();
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"app.dll", L""}) Engine().Script.PayloadHeaders.Add(line);
    lines.Add({L"", L"", dir / L"Program"});
    NativeQueue().PreArguments = {L"H1"};
    RebootNeeded = false;
    {
        // Held open without sharing: neither deleted nor moved aside now.
        UniqueHandle held(CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_TRUE(Run(L"Install Files", false, 1));
    }
    NativeQueue().PreArguments.clear();
    EXPECT_EQ(NativeResult, 1);
    EXPECT_TRUE(RebootNeeded);
    EXPECT_EQ(test::ReadBytes(target), "old version");
    std::wstring staging = dir / L"cache\\REV\\move.0";
    EXPECT_EQ(test::ReadBytes(staging), "new version");
    std::wstring pending = test::PendingRestartOperations();
    size_t from = pending.find(staging);
    ASSERT_NE(from, std::wstring::npos);
    EXPECT_NE(pending.find(target, from), std::wstring::npos);  // the move over the target follows
    EXPECT_NE(TraceText().find(L"        < " + target + L" >"), std::wstring::npos);
    RebootNeeded = false;
    test::SetPendingRestartOperations(pendingBefore);
}

HANDLE WINAPI FailingThreadCreation(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// A run whose thread cannot start is an error, and leaves neither the
// engine marked busy nor the user's cancel suspended for a rollback.
TEST_F(NativeThreadTest, AThreadThatCannotStartLeavesTheCancelAndBusyFlagAsTheyWere) {
    lines.Add({dir / L"never"});
    SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"test");
    const TThreadCreation previous = SetWorkerThreadCreation(FailingThreadCreation);
    EXPECT_THROW(RunNativeSpooler(L"ROLLBACK", {}, nullptr, false, 0), EEngineError);
    EXPECT_FALSE(WorkerBusy);
    EXPECT_EQ(GetScriptVariable(L"VRYN_IsCancelled"), L"TRUE");
    SetScriptVariable(L"VRYN_IsCancelled", L"", L"test");
    EXPECT_THROW(Run(L"Create Folder", false, 1), EEngineError);
    EXPECT_FALSE(WorkerBusy);
    SetWorkerThreadCreation(previous);
    EXPECT_TRUE(Run(L"Create Folder", false, 1));
    EXPECT_TRUE(IsExistingFolder(dir / L"never"));
}

// Files below Root with their contents, the shared-file counts of its
// files in both registry views, and the values below the test's key.
struct TSystemState {
    std::map<std::wstring, std::string> Files;
    std::map<std::wstring, DWORD> Counts;
    std::map<std::wstring, std::pair<DWORD, std::string>> Values;
};

const std::wstring kFaultKey = test::OwnSoftwareKey(L"KfFaultTest");

// Every key and value below Key, with each value's type and data.
void AddRegistryState(HKEY root, const std::wstring& key, std::map<std::wstring, std::pair<DWORD, std::string>>& values) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
    values[key] = {REG_NONE, "<key>"};
    wchar_t name[256];
    BYTE data[1024];
    for (DWORD i = 0, length = 256, type = 0, size = sizeof(data);
         RegEnumValueW(opened, i, name, &length, nullptr, &type, data, &size) == ERROR_SUCCESS;
         ++i, length = 256, size = sizeof(data))
        values[key + L"\\" + name] = {type, std::string(reinterpret_cast<char*>(data), size)};
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0, length = 256; RegEnumKeyExW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) ==
                                    ERROR_SUCCESS;
         ++i, length = 256)
        subkeys.push_back(key + L"\\" + name);
    RegCloseKey(opened);
    for (const auto& subkey : subkeys) AddRegistryState(root, subkey, values);
}

// The shared-file counts of files below Prefix, by view; with Remove, taken
// out (a folder name of an earlier run's test may come again).
std::map<std::wstring, DWORD> SharedCounts(const std::wstring& prefix, bool remove = false) {
    std::map<std::wstring, DWORD> counts;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls", 0,
                          KEY_READ | KEY_SET_VALUE | view, &key) != ERROR_SUCCESS)
            continue;
        wchar_t name[1024];
        DWORD length = 1024, value = 0, size = sizeof(value);
        for (DWORD i = 0; RegEnumValueW(key, i, name, &length, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                        &size) == ERROR_SUCCESS;
             ++i, length = 1024, size = sizeof(value))
            if (StartsWithText(name, prefix)) counts[(view == KEY_WOW64_64KEY ? L"64 " : L"32 ") + std::wstring(name)] = value;
        for (const auto& [name, value] : counts)
            if (remove) RegDeleteValueW(key, name.substr(3).c_str());
        RegCloseKey(key);
    }
    return counts;
}

TSystemState SystemState(const std::wstring& root) {
    TSystemState state{TreeState(root), SharedCounts(root), {}};
    AddRegistryState(HKEY_CURRENT_USER, kFaultKey, state.Values);
    state.Files.erase(root + L"\\trace.log");
    return state;
}

// Every attempt of a system change in an install of folders, payload files
// into subfolders (one over a file that is there), a shared file counted in
// the registry, copied and moved local files, registry values (new, over
// one of another type, appended to a list) and INI edits (a new key, one
// over a key that is there) fails in turn; the rollback after each leaves
// the system as before. Aborted, the install stops at the fault; ignored,
// it goes on without the failed step and is rolled back at its end.
TEST_F(NativeThreadTest, EveryInjectedFaultRollsBackToTheStateBefore) {
    const std::wstring program = dir / L"Program", payload = dir / L"payload", local = dir / L"local";
    ForceDirectoriesLongPath(payload + L"\\sub");
    ForceDirectoriesLongPath(payload + L"\\lib");
    ForceDirectoriesLongPath(local + L"\\moving");
    ForceDirectoriesLongPath(program + L"\\docs");
    for (const auto& [file, bytes] : std::map<std::wstring, std::string>{
             {payload + L"\\a.txt", "a"}, {payload + L"\\sub\\b.txt", "bb"}, {payload + L"\\lib\\shared.dll", "dll"},
             {local + L"\\x.txt", "x"}, {local + L"\\y.txt", "yy"}, {program + L"\\keep.txt", "not ours"},
             {payload + L"\\c.txt", "new c"}, {program + L"\\c.txt", "old c"},
             {local + L"\\moving\\m.txt", "m"}, {program + L"\\app.ini", "[Main]\r\nname=old\r\nlist=a, b\r\ngone=x\r\n"}})
        test::WriteBytes(file, bytes);
    RegDeleteTreeW(HKEY_CURRENT_USER, kFaultKey.c_str());
    const std::wstring expandable = L"%OLD%", list = std::wstring(L"one\0", 5);
    RegSetKeyValueW(HKEY_CURRENT_USER, kFaultKey.c_str(), L"Kept", REG_EXPAND_SZ, expandable.c_str(),
                    DWORD((expandable.size() + 1) * 2));
    RegSetKeyValueW(HKEY_CURRENT_USER, kFaultKey.c_str(), L"List", REG_MULTI_SZ, list.c_str(),
                    DWORD((list.size() + 1) * 2));
    SetScriptVariable(L"NATIVE_OVERWRITE", L"ALWAYS", L"test");
    SetScriptVariable(L"NATIVE_OVERWRITE_OLDER", L"TRUE", L"test");
    SetScriptVariable(L"DATADIR", payload, L"test");
    Engine().Script.PayloadHeaders = TTextList();
    for (const wchar_t* line : {L"H1", L"NEWHEADER", L"a.txt", L"", L"H1", L"NEWHEADER", L"sub\\b.txt", L"docs\\deep",
                                L"H2", L"NEWHEADER", L"lib\\shared.dll", L"bin", L"H1", L"NEWHEADER", L"c.txt", L""})
        Engine().Script.PayloadHeaders.Add(line);
    lines.Add({program + L"\\logs\\today"});
    lines.Add({L"", L"", program});
    lines.Add({L"", L"", program, L"", L"", L"", L"", L"", L"", L"TRUE"});  // shared
    lines.Add({local, L"*.txt", program + L"\\copies", L"", L"TRUE"});  // copied
    lines.Add({L"", L"1", kFaultKey + L"\\New", L"Fresh", L"new", L"TRUE"});
    lines.Add({L"", L"1", kFaultKey, L"Kept", L"new", L"TRUE"});
    lines.Add({L"", L"1", kFaultKey, L"List", L"two", L"", L"APPEND"});
    lines.Add({program, L"app.ini", L"0", L"Main", L"added", L"new"});
    lines.Add({program, L"app.ini", L"0", L"Main", L"name", L"new"});
    lines.Add({local + L"\\moving", L"*.txt", program + L"\\moved", L"", L"FALSE"});  // moved
    lines.Add({program, L"app.ini", L"2", L"Main", L"gone", L""});  // deleted
    lines.Add({program, L"app.ini", L"4", L"Main", L"list", L"b"});  // taken out of the list
    SetSetupPlatform(L"x64");
    SharedCounts(dir.Path(), true);
    const TSystemState before = SystemState(dir.Path());

    for (const wchar_t* policy : {L"ABORT", L"IGNORE"}) {
        long faults = 0;
        for (long n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message() << "policy " << policy << ", fault at attempt " << n);
            SetScriptVariable(L"NATIVE_ERROR", policy, L"test");
            SetScriptVariable(L"ABORTONERROR", L"TRUE", L"test");
            NativeQueue() = TNativeQueue{};
            EXPECT_TRUE(Run(L"Create Folder", true, 1));
            for (int line : {2, 3}) {
                NativeQueue().PreArguments = {line == 2 ? L"H1" : L"H2"};
                EXPECT_TRUE(Run(L"Install Files", true, line));
            }
            NativeQueue().PreArguments.clear();
            EXPECT_TRUE(Run(L"Copy/Move Local Files", true, 4));
            for (int line : {5, 6, 7}) EXPECT_TRUE(Run(L"Write Registry", true, line));
            for (int line : {8, 9}) EXPECT_TRUE(Run(L"Edit INI File", true, line));
            EXPECT_TRUE(Run(L"Copy/Move Local Files", true, 10));
            for (int line : {11, 12}) EXPECT_TRUE(Run(L"Edit INI File", true, line));
            NativeFaults.Reset(n);
            const bool completed = Run(L"DELAYEDINSTALL", false, 0);
            const bool injected = NativeFaults.Attempts >= n;
            NativeFaults.Reset(0);
            if (policy == std::wstring(L"ABORT")) {
                EXPECT_EQ(completed, !injected);
            }
            if (!injected) {
                EXPECT_NE(SystemState(dir.Path()).Files, before.Files) << "the whole install changed nothing";
            }
            RunNativeRollback();
            const TSystemState after = SystemState(dir.Path());
            EXPECT_EQ(after.Files, before.Files);
            EXPECT_EQ(after.Counts, before.Counts);
            EXPECT_EQ(after.Values, before.Values);
            SetScriptVariable(L"VRYN_IsCancelled", L"", L"test");
            SetScriptVariable(L"ABORTEDONERROR", L"", L"test");
            if (!injected || HasFailure()) break;
            ++faults;
        }
        std::printf("[ faults   ] %ls: %ld injected faults, each rolled back\n", policy, faults);
    }
    SetSetupPlatform(L"Win32");
    RegDeleteTreeW(HKEY_CURRENT_USER, kFaultKey.c_str());
}

}  // namespace
}  // namespace kf
