#include "engine/records/NativeReplay.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/FolderTree.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/UserToken.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "engine/records/ReplayMark.h"
#include "engine/records/UndoRecordPlace.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestKeys.h"
#include "tests/engine/TestLinks.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace kf {
namespace {

const std::wstring kTestKey = test::OwnSoftwareKey(L"KfReplayTest");
const std::wstring kSharedDlls = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

// The replay's entries of the administration back-ends are not replayed
// here: each would fail.
class NoAdminUndo : public INativeAdminUndo {
public:
    NET_API_STATUS DeleteUser(const std::wstring&, const std::wstring&) override { return ERROR_NOT_SUPPORTED; }
    NET_API_STATUS DeleteGroup(const std::wstring&, const std::wstring&) override { return ERROR_NOT_SUPPORTED; }
    NET_API_STATUS DeleteShare(const std::wstring&, const std::wstring&) override { return ERROR_NOT_SUPPORTED; }
    DWORD StopService(SC_HANDLE, const std::function<bool()>&) override { return ERROR_NOT_SUPPORTED; }
    DWORD RestoreServiceSetting(SC_HANDLE, const std::vector<std::wstring>&) override { return ERROR_NOT_SUPPORTED; }
    bool RemoveDataSource(WORD, const std::wstring&, const std::wstring&) override { return false; }
};

class RecordingHost : public INativeReplayHost {
public:
    std::vector<std::wstring> progress, errors;
    bool keepGoing = true;
    bool abortOnError = false;
    NoAdminUndo admin;
    INativeAdminUndo& AdminUndo() override { return admin; }
    bool AddNativeProgress(std::wstring_view text, long long amount) override {
        progress.push_back(std::wstring(text) + L"=" + std::to_wstring(amount));
        return keepGoing;
    }
    bool HandleOperationError(std::wstring_view text, bool& retry, DWORD) override {
        errors.emplace_back(text);
        retry = false;
        return abortOnError;
    }
};

void SetText(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    HKEY opened = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr);
    RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

void SetNumber(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) {
    HKEY opened = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr);
    RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(opened);
}

bool KeyExists(HKEY root, const std::wstring& key) { return bool(OpenKeyForRead(root, key)); }

class NativeReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().Script.ProductCode = L"{REPLAY}";
        Engine().Script.RevisionCode = L"REV";
        SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
        SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
        SetScriptVariable(L"NATIVE_PROGRESS", L"7", L"test");
        SetSetupPlatform(L"Win32");
        PendingNativeLog().Clear();
        UndoRecordPlace().Reset();
        Trace().SetFileName(dir / L"trace.log");
    }
    void TearDown() override {
        Trace().SetFileName(L"");
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str());
        SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
    }
    std::wstring TraceText() {
        std::string bytes = test::ReadBytes(dir / L"trace.log");
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    }
    // The product's record as its install left it, empty: a removal reads it.
    void MakeLogFolder() {
        CreateDirectoryW((dir / L"REV").c_str(), nullptr);
        EnsureNativeLogFiles(dir / L"REV\\{REPLAY}", true);
    }
    test::TempDir dir;
    RecordingHost host;
};

TEST_F(NativeReplayTest, EmptySetReplaysNothing) {
    MakeLogFolder();
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(TraceText(), L"");
    EXPECT_EQ(GetScriptVariable(L"NATIVE_PROGRESS"), L"7");
}

TEST_F(NativeReplayTest, MissingSetWithNothingPendingFails) {
    EXPECT_THROW(UndoNativeLog(host, true), EEngineError);
}

TEST_F(NativeReplayTest, RollbackUndoesNewestFirstAndRemovesTheLogFolderItMade) {
    std::wstring app = dir / L"App", sub = dir / L"App\\Sub", file = dir / L"App\\Sub\\a.txt";
    WriteNativeLogEntry(L"Create Folder", sub);
    ForceDirectoriesLongPath(sub);
    WriteNativeLogEntry(L"Create File", file);
    test::WriteFileWithAttributes(file, "x", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    test::WriteBytes(dir / L"App\\kept.txt", "not ours");  // App must stay

    SetSetupPlatform(L"x64");
    EXPECT_EQ(UndoNativeLog(host, false), 1);
    EXPECT_FALSE(IsExistingFile(file));
    EXPECT_FALSE(IsExistingFolder(sub));
    EXPECT_TRUE(IsExistingFile(dir / L"App\\kept.txt"));
    EXPECT_FALSE(IsExistingFolder(dir / L"REV"));  // made by the replay's own append
    EXPECT_EQ(GetSetupPlatform(), L"x64");
    EXPECT_EQ(host.progress, (std::vector<std::wstring>{file + L"=1024", sub + L"=2048"}));
    std::wstring expected = L"        <Delete File>\r\n        < " + file + L" >\r\n          < " + file +
                            L" >\r\n        </Delete File>\r\n        <Delete Folder>\r\n        < " + sub + L"," +
                            app + L" >\r\n          < " + sub + L" >\r\n        </Delete Folder>\r\n";
    EXPECT_EQ(TraceText(), expected);
}

// The file the record names may now be another name of someone else's
// read-only file: the undo never clears that file's attributes to delete
// the name, so the name is set aside for the restart instead.
TEST_F(NativeReplayTest, AFileWithAnotherNameKeepsItsAttributes) {
    const std::wstring theirs = dir / L"theirs.txt", file = dir / L"App\\a.txt";
    ForceDirectoriesLongPath(dir / L"App");
    WriteNativeLogEntry(L"Create File", file);
    test::WriteFileWithAttributes(theirs, "theirs", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    const DWORD attributes = GetFileAttributesW(theirs.c_str());
    ASSERT_TRUE(CreateHardLinkW(file.c_str(), theirs.c_str(), nullptr));
    EXPECT_EQ(UndoNativeLog(host, false), 1);
    EXPECT_EQ(GetFileAttributesW(theirs.c_str()), attributes);
    EXPECT_EQ(test::ReadBytes(theirs), "theirs");
}

TEST_F(NativeReplayTest, RegistryKeepsKeysOthersStillUse) {
    MakeLogFolder();
    std::wstring key = std::wstring(kTestKey) + L"\\A\\B";
    std::wstring root = RootKeyText(HKEY_CURRENT_USER);
    WriteNativeLogEntry(L"Write Registry", ToCommaText({root, key, L"Mine"}));
    SetText(HKEY_CURRENT_USER, key, L"Mine", L"1");
    SetText(HKEY_CURRENT_USER, std::wstring(kTestKey) + L"\\A", L"Theirs", L"2");
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));  // emptied by our value's removal
    EXPECT_TRUE(ReadRegistryText(HKEY_CURRENT_USER, std::wstring(kTestKey) + L"\\A", L"Theirs"));
    EXPECT_EQ(host.progress.size(), 1u);
    EXPECT_EQ(host.progress[0], L"HKEY_CURRENT_USER\\" + key + L"\\Mine=2048");  // three keys made
}

TEST_F(NativeReplayTest, SharedCountsGoDownAndTheLastRemovesTheFile) {
    MakeLogFolder();
    SetSetupPlatform(L"x64");  // the entries use the 64-bit registry view the test writes to
    std::wstring three = dir / L"three.dll", one = dir / L"one.dll", missing = dir / L"missing.dll";
    for (const auto& f : {three, one, missing}) {
        test::WriteBytes(f, "dll");
        WriteNativeLogEntry(L"Share File", f);
    }
    SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, three, 3);
    SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, one, 1);
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    EXPECT_EQ(ReadRegistryDWord(HKEY_LOCAL_MACHINE, kSharedDlls, three), 2u);
    EXPECT_TRUE(IsExistingFile(three));
    EXPECT_FALSE(ReadRegistryDWord(HKEY_LOCAL_MACHINE, kSharedDlls, one));
    EXPECT_FALSE(IsExistingFile(one));
    EXPECT_TRUE(IsExistingFile(missing));
    EXPECT_EQ(host.progress.size(), 3u);
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSharedDlls.c_str(), 0, KEY_WRITE, &key);
    RegDeleteValueW(key, three.c_str());
    RegCloseKey(key);
}

TEST_F(NativeReplayTest, EnvironmentAndIniAdditionsAreTakenOut) {
    MakeLogFolder();
    std::wstring root = RootKeyText(HKEY_CURRENT_USER);
    std::wstring envKey = std::wstring(kTestKey) + L"\\Env";
    SetText(HKEY_CURRENT_USER, envKey, L"PATH", L"C:\\Bin;C:\\Tools;D:\\X");
    WriteNativeLogEntry(L"Set Environment", ToCommaText({root, envKey, L"PATH", L";C:\\Tools", L"1", L"FALSE"}));
    std::wstring ini = dir / L"app.ini";
    WritePrivateProfileStringW(L"S", L"Two", L"A, B", ini.c_str());
    WritePrivateProfileStringW(L"S", L"One", L"B", ini.c_str());
    WriteNativeLogEntry(L"Edit INI File", ToCommaText({ini, L"S", L"Two", L"B"}));
    WriteNativeLogEntry(L"Edit INI File", ToCommaText({ini, L"S", L"One", L"B"}));
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    EXPECT_EQ(ReadRegistryText(HKEY_CURRENT_USER, envKey, L"PATH"), L"C:\\Bin;D:\\X");
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"S", L"Two", L"none", value, 64, ini.c_str());
    EXPECT_STREQ(value, L"A");
    GetPrivateProfileStringW(L"S", L"One", L"none", value, 64, ini.c_str());
    EXPECT_STREQ(value, L"none");
}

// An INI file held without sharing cannot be read: the text appended to
// its list is not taken for gone, the failure is answered by the error
// policy, and a later replay takes the text out.
TEST_F(NativeReplayTest, AnIniListThatCannotBeReadIsAskedAboutAndTakenOutLater) {
    MakeLogFolder();
    const std::wstring ini = dir / L"app.ini";
    WritePrivateProfileStringW(L"S", L"List", L"A, B", ini.c_str());
    WriteNativeLogEntry(L"Edit INI File", ToCommaText({ini, L"S", L"List", L"B"}));
    UndoRecordPlace().Append();
    {
        UniqueHandle held(CreateFileW(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        host.abortOnError = true;
        EXPECT_EQ(UndoNativeLog(host, false), 0);
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_NE(host.errors[0].find(ini), std::wstring::npos) << WideToUtf8(host.errors[0]);
    }
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"S", L"List", L"none", value, 64, ini.c_str());
    EXPECT_STREQ(value, L"A, B");
    host.abortOnError = false;
    EXPECT_EQ(UndoNativeLog(host, false), 1);
    GetPrivateProfileStringW(L"S", L"List", L"none", value, 64, ini.c_str());
    EXPECT_STREQ(value, L"A");
}

TEST_F(NativeReplayTest, CancelStopsAnUninstallButNotARollback) {
    MakeLogFolder();
    for (const wchar_t* name : {L"a.txt", L"b.txt"}) {
        WriteNativeLogEntry(L"Create File", dir / name);
        test::WriteBytes(dir / name, "x");
    }
    host.keepGoing = false;
    UndoRecordPlace().Append();
    EXPECT_EQ(UndoNativeLog(host, true), 0);
    EXPECT_TRUE(IsExistingFile(dir / L"a.txt"));
    EXPECT_FALSE(IsExistingFile(dir / L"b.txt"));
    EXPECT_EQ(UndoNativeLog(host, false), 1);
    EXPECT_FALSE(IsExistingFile(dir / L"a.txt"));
}

TEST_F(NativeReplayTest, FailuresGoThroughTheErrorPolicyAndAbortStops) {
    MakeLogFolder();
    WriteNativeLogEntry(L"Create File", dir / L"first.txt");
    test::WriteBytes(dir / L"first.txt", "x");
    std::wstring busy = dir / L"Busy";
    WriteNativeLogEntry(L"Create Folder", busy);
    CreateDirectoryW(busy.c_str(), nullptr);
    {
        // Held open without delete sharing: the removal fails while the folder stays.
        UniqueHandle held(CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(held);
        host.abortOnError = true;
        EXPECT_EQ(UndoNativeLog(host, false), 0);
        EXPECT_TRUE(IsExistingFile(dir / L"first.txt"));

        // The entry the abort left is not counted undone: the next replay
        // tries it again.
        host.abortOnError = false;
        EXPECT_EQ(UndoNativeLog(host, false), 1);  // ignored: the replay goes on
        EXPECT_FALSE(IsExistingFile(dir / L"first.txt"));
        ASSERT_EQ(host.errors.size(), 2u);
        EXPECT_NE(host.errors[1].find(L"\r\r" + busy), std::wstring::npos);
    }
    EXPECT_TRUE(IsExistingFolder(busy));
}

TEST_F(NativeReplayTest, ElevatedReplayRefusesALogSetOthersCouldWrite) {
    if (!IsProcessElevated()) GTEST_SKIP() << "needs an elevated process";
    MakeLogFolder();
    std::wstring file = dir / L"ours.txt";
    WriteNativeLogEntry(L"Create File", file);
    test::WriteBytes(file, "x");
    UndoRecordPlace().Append();
    auto setAccess = [&](const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
        TLocalMemory memory(descriptor);
        ASSERT_TRUE(SetFileSecurityW(NativeLogFileNames(dir / L"REV\\{REPLAY}")[0].c_str(), DACL_SECURITY_INFORMATION,
                                     descriptor));
    };
    setAccess(L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;WD)");  // everyone may write
    EXPECT_THROW(UndoNativeLog(host, true), EEngineError);
    EXPECT_TRUE(IsExistingFile(file));
    EXPECT_NE(TraceText().find(L"Log set refused"), std::wstring::npos);

    setAccess(L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FR;;;WD)");
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    EXPECT_FALSE(IsExistingFile(file));
}

// Entries of a run that was cut short: a rollback puts back only what left
// its place. A backup that was never made leaves the target alone, a
// replacement waiting for the restart is called off, and a move that did
// not happen is not undone. An uninstall removes the targets.
TEST_F(NativeReplayTest, ARollbackPutsBackOnlyWhatLeftItsPlace) {
    MakeLogFolder();
    const std::wstring uncut = dir / L"uncut.txt", kept = dir / L"kept.txt", busy = dir / L"busy.txt";
    const std::wstring staging = dir / L"move.0", moved = dir / L"to\\moved.txt", source = dir / L"from\\moved.txt";
    const std::wstring unmoved = dir / L"to\\unmoved.txt", unmovedSource = dir / L"from\\unmoved.txt";
    ForceDirectoriesLongPath(dir / L"to");
    ForceDirectoriesLongPath(dir / L"from");
    for (const auto& [file, bytes] : std::vector<std::pair<std::wstring, std::string>>{
             {uncut, "original"}, {kept, "new"}, {dir / L"backup1", "old"}, {busy, "in use"},
             {staging, "waits for the restart"}, {moved, "moved"}, {unmovedSource, "stayed"}})
        test::WriteBytes(file, bytes);
    WriteNativeLogEntry(L"Replace File", ToCommaText({uncut, dir / L"backup0"}));
    WriteNativeLogEntry(L"Replace File", ToCommaText({kept, dir / L"backup1"}));
    WriteNativeLogEntry(L"Replace File", ToCommaText({busy, L"", staging}));
    WriteNativeLogEntry(L"Move File", ToCommaText({moved, source}));
    WriteNativeLogEntry(L"Move File", ToCommaText({unmoved, unmovedSource}));
    UndoRecordPlace().Append();

    EXPECT_EQ(UndoNativeLog(host, false), 1);
    EXPECT_EQ(test::ReadBytes(uncut), "original");
    EXPECT_EQ(test::ReadBytes(kept), "old");
    EXPECT_FALSE(IsExistingFile(dir / L"backup1"));
    EXPECT_EQ(test::ReadBytes(busy), "in use");
    EXPECT_FALSE(IsExistingFile(staging));
    EXPECT_EQ(test::ReadBytes(source), "moved");
    EXPECT_FALSE(IsExistingFile(moved));
    EXPECT_EQ(test::ReadBytes(unmovedSource), "stayed");
    EXPECT_TRUE(host.errors.empty());

    // The same record replayed anew, as an uninstall.
    ASSERT_TRUE(DeleteFileW(ReplayMarkFileName(dir / L"REV\\{REPLAY}").c_str()));
    test::WriteBytes(moved, "moved");
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    for (const auto& file : {uncut, kept, busy, moved}) EXPECT_FALSE(IsExistingFile(file)) << file;
    EXPECT_TRUE(IsExistingFile(source));
}

// A rollback whose cache folder the append refuses (the way to it is one
// that others could change) writes the record into the run's own folder
// and takes it back from there, leaving that folder as it found it.
TEST_F(NativeReplayTest, ARollbackReadsItsRecordWhereTheAppendWroteIt) {
    ForceDirectoriesLongPath(dir / L"theirs");
    ASSERT_TRUE(test::SetAccessList(dir / L"theirs", test::kEveryoneMayWrite));
    SetScriptVariable(L"OVERRIDECACHE", dir / L"theirs\\root\\", L"test");
    const std::wstring support = dir / L"support\\", made = dir / L"App";
    ForceDirectoriesLongPath(support);
    const std::wstring previousSupport = std::exchange(Engine().SupportDir, support);
    WriteNativeLogEntry(L"Create Folder", made);
    ForceDirectoriesLongPath(made);
    EXPECT_EQ(UndoNativeLog(host, false), 1);
    Engine().SupportDir = previousSupport;
    EXPECT_FALSE(IsExistingFolder(made));
    EXPECT_FALSE(IsExistingFolder(dir / L"theirs\\root"));
    EXPECT_FALSE(IsExistingFolder(support + L"undo")) << "made by the replay's own append";
}

// A removal of a product whose record lies in several sets reads the list
// of them its state keeps: a set listed twice is replayed once (an item
// appended to an INI list is taken out once, the other product's copy
// stays), and a list naming a place that depends on the current folder, or
// one in a folder others could change (an elevated run, as every run under
// Wine is), stops the removal before anything is undone.
TEST_F(NativeReplayTest, TheRecordsListedSetsAreEachReplayedOnceAndOnlyFromSoundPlaces) {
    const std::wstring base = dir / L"REV\\{REPLAY}", other = dir / L"other\\set", theirs = dir / L"theirs\\set";
    const std::wstring ini = dir / L"app.ini", made = dir / L"App";
    ForceDirectoriesLongPath(dir / L"theirs");
    ASSERT_TRUE(test::SetAccessList(dir / L"theirs", test::kEveryoneMayWrite));
    const struct {
        const char* name;
        std::vector<std::wstring> places;
        const wchar_t* error;  // null: the removal succeeds
    } cases[] = {{"listed twice", {other, base, other}, nullptr},
                 {"no full path", {L"other\\set", base}, L"The uninstall log set is no full path: \"other\\set\""},
                 {"empty", {L"", base}, L"The uninstall log set is no full path: \"\""},
                 {"in a folder others could change", {theirs, base}, L"could have been written by other users"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PendingNativeLog().Clear();
        WriteNativeLogEntry(L"Create Folder", made);
        WriteNativeLogSet(base, PendingNativeLog());
        PendingNativeLog().Clear();
        WriteNativeLogEntry(L"Edit INI File", ToCommaText({ini, L"S", L"List", L"B"}));
        for (const std::wstring& set : {other, theirs}) WriteNativeLogSet(set, PendingNativeLog());
        PendingNativeLog().Clear();
        ForceDirectoriesLongPath(made);
        WritePrivateProfileStringW(L"S", L"List", L"A, B, B", ini.c_str());
        SetScriptVariable(L"VRYN_NATIVELOGSETS", ToCommaText(c.places), L"test");
        UndoRecordPlace().Reset();
        wchar_t list[64] = {};
        if (!c.error) {
            EXPECT_EQ(UndoNativeLog(host, true), 1);
            GetPrivateProfileStringW(L"S", L"List", L"gone", list, 64, ini.c_str());
            EXPECT_STREQ(list, L"A, B");
            EXPECT_FALSE(IsExistingFolder(made));
            continue;
        }
        try {
            UndoNativeLog(host, true);
            ADD_FAILURE() << "the removal went on";
        } catch (const EEngineError& error) {
            EXPECT_NE(error.Message().find(c.error), std::wstring::npos) << WideToUtf8(error.Message());
        }
        GetPrivateProfileStringW(L"S", L"List", L"gone", list, 64, ini.c_str());
        EXPECT_STREQ(list, L"A, B, B") << "nothing undone";
        EXPECT_TRUE(IsExistingFolder(made));
    }
    SetScriptVariable(L"VRYN_NATIVELOGSETS", L"", L"test");
}

TEST_F(NativeReplayTest, FolderAlreadyGoneCountsAsRemoved) {
    MakeLogFolder();
    std::wstring deep = dir / L"P\\Q";
    WriteNativeLogEntry(L"Create Folder", deep);
    ForceDirectoriesLongPath(deep);
    RemoveDirectoryW(deep.c_str());
    EXPECT_EQ(UndoNativeLog(host, true), 1);
    EXPECT_FALSE(IsExistingFolder(dir / L"P"));
    EXPECT_EQ(host.progress.size(), 1u);
}

// A replay stopped at any point (the test stops it at each progress step
// and on either side of each write of its mark, as a killed process would) and then run
// again leaves the machine as one whole replay does: a shared count, a
// driver's usage count, a text taken out of a variable, an INI list and a
// multi-string are each lowered or taken out once, though another product
// holds the same count or text.
struct TStopped {};

int replayEvents = 0;
int stopAtEvent = 0;
TReplayMarkWrite markWrite = nullptr;

void CountEvent() {
    if (++replayEvents == stopAtEvent) throw TStopped{};
}

// Stops before the mark is written and just after.
bool StoppingMarkWrite(HANDLE file, long long offset, const std::string& slot) {
    CountEvent();
    const bool written = markWrite(file, offset, slot);
    CountEvent();
    return written;
}

class StoppingHost : public RecordingHost {
public:
    bool AddNativeProgress(std::wstring_view text, long long amount) override {
        CountEvent();
        return RecordingHost::AddNativeProgress(text, amount);
    }
};

const std::wstring kOdbcDriver = test::OwnName(L"KfReplayDriver");
const std::wstring kOdbcKey = L"SOFTWARE\\ODBC\\ODBCINST.INI\\" + kOdbcDriver;

class InterruptedReplayTest : public NativeReplayTest {
protected:
    void SetUp() override {
        NativeReplayTest::SetUp();
        markWrite = SetReplayMarkWrite(StoppingMarkWrite);
    }
    void TearDown() override {
        SetReplayMarkWrite(markWrite);
        Clean();
        NativeReplayTest::TearDown();
    }
    std::wstring Shared(const wchar_t* name) { return dir / (L"App\\" + std::wstring(name)); }
    void Clean() {
        CleanMachine();
        DeleteTree(dir / L"REV\\*.*");
    }
    void CleanMachine() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOdbcKey.c_str());
        for (const wchar_t* name : {L"two.dll", L"one.dll"})
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDlls, Shared(name), KEY_WOW64_64KEY);
        DeleteTree(dir / L"App\\*.*");
        DeleteFileW(Ini().c_str());
    }
    // The product's record and the machine as its install left them; each
    // count and text is held by another product too.
    void Install() {
        Clean();
        Record();
    }
    // The install's changes and its record, which its append makes.
    void Record() {
        PendingNativeLog().Clear();
        UndoRecordPlace().Reset();
        SetSetupPlatform(L"x64");
        const std::wstring root = RootKeyText(HKEY_CURRENT_USER), key = std::wstring(kTestKey) + L"\\W";
        WriteNativeLogEntry(L"Create Folder", dir / L"App");
        ForceDirectoriesLongPath(dir / L"App");
        WriteNativeLogEntry(L"Create File", dir / L"App\\a.txt");
        test::WriteBytes(dir / L"App\\a.txt", "a");
        WriteNativeLogEntry(L"Write Registry", ToCommaText({root, key, L"Mine"}));
        SetText(HKEY_CURRENT_USER, key, L"Mine", L"1");
        for (auto [name, count] : {std::pair{L"two.dll", 2}, std::pair{L"one.dll", 1}}) {
            WriteNativeLogEntry(L"Share File", Shared(name));
            test::WriteBytes(Shared(name), "dll");
            SetNumber(HKEY_LOCAL_MACHINE, kSharedDlls, Shared(name), DWORD(count));
        }
        WriteNativeLogEntry(L"Set Environment", ToCommaText({root, key, L"PATH", L";C:\\Tools", L"1", L"FALSE"}));
        SetText(HKEY_CURRENT_USER, key, L"PATH", L"C:\\Bin;C:\\Tools;C:\\Tools");
        WriteNativeLogEntry(L"Edit INI File", ToCommaText({Ini(), L"S", L"List", L"B"}));
        WritePrivateProfileStringW(L"S", L"List", L"A, B, B", Ini().c_str());
        SetList(std::wstring_view(L"X\0Y\0", 4));
        WriteNativeLogEntry(kAddRegistryItem, ToCommaText({root, key, L"Items", L"Y", L"APPEND"}));
        SetList(std::wstring_view(L"X\0Y\0Y\0", 6));
        WriteNativeLogEntry(L"Install ODBC Driver", ToCommaText({kOdbcDriver, Shared(L"driver.dll"), L""}));
        test::WriteBytes(Shared(L"driver.dll"), "driver");
        SetNumber(HKEY_LOCAL_MACHINE, kOdbcKey, L"UsageCount", 2);
        UndoRecordPlace().Append();
        PendingNativeLog().Clear();
        UndoRecordPlace().Reset();
    }
    std::wstring Ini() { return dir / L"app.ini"; }
    void SetList(std::wstring_view items) {
        HKEY opened = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kTestKey) + L"\\W").c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &opened, nullptr);
        RegSetValueExW(opened, L"Items", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(items.data()),
                       DWORD((items.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(opened);
    }
    // The files, values and counts the record names.
    std::map<std::wstring, std::wstring> Machine() {
        std::map<std::wstring, std::wstring> state;
        for (const wchar_t* name : {L"a.txt", L"two.dll", L"one.dll", L"driver.dll"})
            state[name] = IsExistingFile(Shared(name)) ? L"there" : L"gone";
        const std::wstring key = std::wstring(kTestKey) + L"\\W";
        state[L"Mine"] = ReadRegistryText(HKEY_CURRENT_USER, key, L"Mine").value_or(L"gone");
        state[L"PATH"] = ReadRegistryText(HKEY_CURRENT_USER, key, L"PATH").value_or(L"gone");
        wchar_t items[64] = {};
        DWORD size = sizeof items;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Items", RRF_RT_REG_MULTI_SZ, nullptr, items, &size))
            size = 0;
        state[L"Items"] = std::wstring(items, size / sizeof(wchar_t));
        wchar_t list[64] = {};
        GetPrivateProfileStringW(L"S", L"List", L"gone", list, 64, Ini().c_str());
        state[L"List"] = list;
        for (const wchar_t* name : {L"two.dll", L"one.dll"})
            state[std::wstring(L"count ") + name] = std::to_wstring(
                ReadRegistryDWord(HKEY_LOCAL_MACHINE, kSharedDlls, Shared(name), KEY_WOW64_64KEY).value_or(0));
        state[L"usage"] =
            std::to_wstring(ReadRegistryDWord(HKEY_LOCAL_MACHINE, kOdbcKey, L"UsageCount", KEY_WOW64_64KEY).value_or(0));
        return state;
    }
    // A removal as a new process runs it.
    int Remove(int stopAt) {
        UndoRecordPlace().Reset();
        replayEvents = 0;
        stopAtEvent = stopAt;
        StoppingHost removal;
        return UndoNativeLog(removal, true);
    }
};

TEST_F(InterruptedReplayTest, AReplayStoppedAnywhereAndRunAgainEndsAsOneWholeReplay) {
    Install();
    ASSERT_EQ(Remove(0), 1);
    const int events = replayEvents;
    const auto whole = Machine();
    // What each product holding the same count or text keeps.
    EXPECT_EQ(whole.at(L"count two.dll"), L"1");
    EXPECT_EQ(whole.at(L"two.dll"), L"there");
    EXPECT_EQ(whole.at(L"count one.dll"), L"0");
    EXPECT_EQ(whole.at(L"one.dll"), L"gone");
    EXPECT_EQ(whole.at(L"usage"), L"1");
    EXPECT_EQ(whole.at(L"driver.dll"), L"there");
    EXPECT_EQ(whole.at(L"PATH"), L"C:\\Bin;C:\\Tools");
    EXPECT_EQ(whole.at(L"List"), L"A, B");
    EXPECT_EQ(whole.at(L"Items"), std::wstring(L"X\0Y\0\0", 5));
    EXPECT_EQ(whole.at(L"Mine"), L"gone");
    // The last stop is after the whole replay: a second one does nothing.
    for (int stopAt = 1; stopAt <= events + 1; ++stopAt) {
        Install();
        try {
            Remove(stopAt);
        } catch (const TStopped&) {
        }
        EXPECT_EQ(Remove(0), 1) << "stopped at " << stopAt;
        EXPECT_EQ(Machine(), whole) << "stopped at " << stopAt << " of " << events;
    }
}

// A record deleted (a cleaner of "*.log" files) and made anew by the next
// install under the same name, with the same entries: the mark the former
// one left marks none of them undone.
TEST_F(InterruptedReplayTest, ARecordMadeAnewIsReplayedWhole) {
    Install();
    ASSERT_EQ(Remove(0), 1);
    const auto whole = Machine();
    CleanMachine();
    for (const std::wstring& file : NativeLogFileNames(dir / L"REV\\{REPLAY}")) ASSERT_TRUE(DeleteFileW(file.c_str()));
    Record();
    EXPECT_EQ(Remove(0), 1);
    EXPECT_EQ(Machine(), whole);
}

// A record that grew after a replay stopped (a later run appended to it):
// the new entry is undone, and those the stopped replay undid are not
// undone again.
TEST_F(InterruptedReplayTest, EntriesAppendedAfterAStoppedReplayAreUndoneToo) {
    Install();
    ASSERT_EQ(Remove(0), 1);
    const auto whole = Machine();
    Install();
    EXPECT_THROW(Remove(12), TStopped);
    WriteNativeLogEntry(L"Create File", Shared(L"later.txt"));
    test::WriteBytes(Shared(L"later.txt"), "later");
    UndoRecordPlace().Append();
    EXPECT_EQ(Remove(0), 1);
    EXPECT_FALSE(IsExistingFile(Shared(L"later.txt")));
    EXPECT_EQ(Machine(), whole);
}

// A power loss that tears the mark's newest slot leaves the slot before
// it: here the announcement of the driver's lowered count, whose entry's
// mark was torn, so that the count is not lowered twice.
TEST_F(InterruptedReplayTest, ATornMarkFallsBackToTheOneBefore) {
    Install();
    ASSERT_EQ(Remove(0), 1);
    const auto whole = Machine();
    Install();
    // The driver's entry is the newest: its progress step, the write of its
    // announcement and the write of its mark, each write with a stop before
    // and after it.
    EXPECT_THROW(Remove(5), TStopped);
    const std::wstring mark = ReplayMarkFileName(dir / L"REV\\{REPLAY}");
    std::string bytes = test::ReadBytes(mark);
    ASSERT_EQ(bytes.size(), 8192u);
    bytes.replace(0, 9, "torn torn");  // the second write went to the first slot
    test::WriteBytes(mark, bytes);
    EXPECT_EQ(Remove(0), 1);
    EXPECT_EQ(Machine(), whole);
}

// A mark whose record was changed under it (the entries it names differ)
// is not the record's: the replay undoes every entry, and says so.
TEST_F(InterruptedReplayTest, AMarkOfAnotherRecordMarksNothing) {
    Install();
    ASSERT_EQ(Remove(0), 1);
    const std::wstring base = dir / L"REV\\{REPLAY}";
    TNativeLogLists log = ReadNativeLogSet(base);
    log.Weight[0] = L"1";
    WriteNativeLogSet(base, log);
    test::WriteBytes(Shared(L"a.txt"), "a");
    EXPECT_EQ(Remove(0), 1);
    EXPECT_FALSE(IsExistingFile(Shared(L"a.txt")));
    EXPECT_NE(TraceText().find(L"The replay mark belongs to another record"), std::wstring::npos);
}

// A mark that cannot be made or written stops the replay: a change it
// could not announce is not made.
TEST_F(InterruptedReplayTest, AMarkThatCannotBeWrittenStopsTheReplay) {
    Install();
    const auto installed = Machine();
    SetReplayMarkWrite([](HANDLE, long long, const std::string&) { return false; });
    EXPECT_THROW(Remove(0), EEngineError);
    EXPECT_EQ(Machine(), installed);

    SetReplayMarkWrite(StoppingMarkWrite);
    const std::wstring mark = ReplayMarkFileName(dir / L"REV\\{REPLAY}");
    ASSERT_TRUE(DeleteFileW(mark.c_str()));
    ASSERT_TRUE(CreateDirectoryW(mark.c_str(), nullptr));
    EXPECT_THROW(Remove(0), EEngineError);
    EXPECT_EQ(Machine(), installed);
}

// A mark planted as another name of someone else's file (a hard link, or a
// symbolic link where the system makes one) in a folder the script names,
// which no check makes over, is not written through: the replay stops
// before it undoes anything, and the file keeps its bytes.
TEST_F(InterruptedReplayTest, AMarkThatIsALinkIsNotWrittenThrough) {
    const std::wstring named = dir / L"named\\set", mark = ReplayMarkFileName(named), theirs = dir / L"theirs.txt";
    ForceDirectoriesLongPath(dir / L"named");
    using TMakeLink = bool (*)(const std::wstring&, const std::wstring&);
    const std::pair<const char*, TMakeLink> links[] = {
        {"hard link", [](const std::wstring& link, const std::wstring& target) {
             return bool(CreateHardLinkW(link.c_str(), target.c_str(), nullptr));
         }},
        {"symbolic link", [](const std::wstring& link, const std::wstring& target) {
             return bool(CreateSymbolicLinkW(link.c_str(), target.c_str(), 0));
         }}};
    for (const auto& [name, makeLink] : links) {
        SCOPED_TRACE(name);
        Clean();
        ASSERT_TRUE(EnsureNativeLogFiles(named, true));
        SetScriptVariable(L"NATIVE_LOGGING", named, L"test");
        Record();
        const auto installed = Machine();
        test::WriteBytes(theirs, "their own bytes");
        // Wine shows a symbolic link to a file as that file.
        if (!makeLink(mark, theirs) || (name[0] == 's' && !test::IsLink(mark))) {
            std::fprintf(stderr, "no %s shown as one here\n", name);
            DeleteFileW(mark.c_str());
            continue;
        }
        EXPECT_THROW(Remove(0), EEngineError);
        EXPECT_EQ(test::ReadBytes(theirs), "their own bytes");
        EXPECT_EQ(Machine(), installed) << "nothing undone";
        DeleteFileW(mark.c_str());
        for (const std::wstring& file : NativeLogFileNames(named)) DeleteFileW(file.c_str());
        SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    }
}

// A mark file that holds no slot that reads whole (both torn, or bytes of
// something else, however many) marks nothing, and the trace says so: the
// replay undoes every entry.
TEST_F(InterruptedReplayTest, AMarkThatHoldsNoWholeSlotMarksNothingAndSaysSo) {
    Install();
    ASSERT_EQ(Remove(0), 1);
    const auto whole = Machine();
    const std::wstring mark = ReplayMarkFileName(dir / L"REV\\{REPLAY}");
    for (const std::string& bytes : {std::string(100000, 'x'), std::string("KFREPLAY1 1 9 0 - -\n")}) {
        Install();
        test::WriteBytes(mark, bytes);
        const size_t traced = TraceText().size();
        EXPECT_EQ(Remove(0), 1);
        EXPECT_EQ(Machine(), whole);
        EXPECT_NE(TraceText().find(L"The replay mark holds no mark that reads whole, no entry counts as undone: " + mark,
                                   traced),
                  std::wstring::npos);
    }
}

}  // namespace
}  // namespace kf
