#include "engine/records/NativeLog.h"

#include "engine/core/EngineValues.h"
#include "engine/core/RecordLine.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/Wow64.h"
#include "engine/records/UndoRecordPlace.h"
#include "tests/engine/SeamGuard.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

namespace kf {
namespace {

class FakeProbe : public INativeLogProbe {
public:
    std::set<std::wstring> keys, folders;
    bool RegistryKeyExists(HKEY, std::wstring_view, std::wstring_view key) override {
        return key.empty() || keys.count(std::wstring(key));
    }
    bool FolderExists(std::wstring_view folder) override { return folders.count(std::wstring(folder)); }
    // Values that exist: key + "\\" + name, with their type and data.
    std::map<std::wstring, std::pair<DWORD, std::vector<uint8_t>>> values;
    bool ReadRegistryValue(HKEY, std::wstring_view, std::wstring_view key, std::wstring_view name, DWORD& type,
                           std::vector<uint8_t>& data) override {
        auto found = values.find(std::wstring(key) + L"\\" + std::wstring(name));
        if (found == values.end()) return false;
        std::tie(type, data) = found->second;
        return true;
    }
};

class NativeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetNativeLogProbe(&probe);
        PendingNativeLog().Clear();
        UndoRecordPlace().Reset();
        SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
        SetSetupPlatform(L"Win32");
    }
    void TearDown() override {
        SetNativeLogProbe(nullptr);
        PendingNativeLog().Clear();
    }
    std::vector<std::wstring> Last() {
        auto& log = PendingNativeLog();
        return {log.Elements.back(), log.Data.back(), log.Weight.back(), log.Bitness.back()};
    }
    FakeProbe probe;
    test::TempDir dir;
};

TEST_F(NativeLogTest, EntriesAndWeights) {
    probe.folders = {L"C:\\A", L"C:\\Exists"};
    probe.keys = {L"Software", L"Software\\Vendor"};
    probe.values[L"Software\\Vendor\\Old"] = {REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0}};
    std::wstring hklm = RootKeyText(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(hklm, L"-2147483646");

    WriteNativeLogEntry(L"Create Folder", L"C:\\Exists\\");
    EXPECT_EQ(PendingNativeLog().Count(), 0u);

    struct Case {
        const wchar_t* operation;
        std::wstring data;
        std::vector<std::wstring> entry;
    } cases[] = {
        {L"Create Folder", L"C:\\A\\B\\C", {L"Delete Folder", L"C:\\A\\B\\C,C:\\A\\B", L"2048", L"Win32"}},
        {L"Write Registry", ToCommaText({hklm, L"Software\\Vendor", L"Name", L"value"}),
         {L"Delete Registry", hklm + L",Software\\Vendor,Name", L"512", L"Win32"}},
        {L"Write Registry", ToCommaText({hklm + L"|\\\\pc", L"Software\\Vendor\\App\\Sub\\", L""}),
         {L"Delete Registry", ToCommaText({hklm + L"|\\\\pc", L"Software\\Vendor\\App\\Sub\\", L"",
                                           L"Software\\Vendor\\App\\Sub", L"Software\\Vendor\\App"}),
          L"1536", L"Win32"}},
        {L"Create File", L"C:\\A\\x, y.txt", {L"Delete File", L"\"C:\\A\\x, y.txt\"", L"1024", L"Win32"}},
        {L"Share Self Registering File", L"C:\\A\\s.dll",
         {L"Unshare Self Registering File", L"C:\\A\\s.dll", L"102912", L"Win32"}},
        {L"Edit INI File", ToCommaText({L"C:\\a.ini", L"S", L"K", L"B"}),
         {L"Remove INI Entry", L"\"C:\\a.ini,S,K,B\"", L"10240", L"Win32"}},
        // What the install replaces: the old value's type and data, the
        // backup of a file, the source of a moved file.
        {L"Write Registry", ToCommaText({hklm, L"Software\\Vendor", L"Old", L"new"}),
         {L"Restore Registry",
          ToCommaText({hklm, L"Software\\Vendor", L"Old", L"", L"4F006C006400", L"7", L"610000000000"}), L"512",
          L"Win32"}},
        {L"Replace File", ToCommaText({L"C:\\A\\x.dll", L"C:\\T\\backup\\1"}),
         {L"Restore File", L"\"C:\\A\\x.dll,C:\\T\\backup\\1\"", L"1024", L"Win32"}},
        {L"Move File", ToCommaText({L"C:\\B\\y.txt", L"C:\\A\\y.txt"}),
         {L"Move File Back", L"\"C:\\B\\y.txt,C:\\A\\y.txt\"", L"1024", L"Win32"}},
    };
    for (const auto& c : cases) {
        WriteNativeLogEntry(c.operation, c.data);
        EXPECT_EQ(Last(), c.entry) << c.operation;
    }
    SetSetupPlatform(L"x64");
    WriteNativeLogEntry(L"Create Service", L"svc");
    EXPECT_EQ(Last()[3], L"x64");
    WriteNativeLogEntry(L"Unknown Operation", L"x");
    EXPECT_EQ(PendingNativeLog().Count(), 10u);
}

TEST_F(NativeLogTest, LoggingOffWritesAndRemovesNothing) {
    WriteNativeLogEntry(L"Create File", L"C:\\a");
    SetScriptVariable(L"NATIVE_LOGGING", L"false", L"test");
    WriteNativeLogEntry(L"Create File", L"C:\\b");
    RemoveLastNativeLogEntry();
    EXPECT_EQ(PendingNativeLog().Count(), 1u);
    SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    RemoveLastNativeLogEntry();
    EXPECT_EQ(PendingNativeLog().Count(), 0u);
    EXPECT_TRUE(PendingNativeLog().Bitness.empty());
}

TEST_F(NativeLogTest, AppendCreatesFolderOnlyWithEntriesAndTrimsUnevenSets) {
    std::wstring base = dir / L"cache\\PRODUCT";
    std::wstring created = L"x";
    AppendNativeLogs(base, created);
    EXPECT_EQ(created, L"");
    EXPECT_FALSE(IsExistingFolder(dir / L"cache"));

    WriteNativeLogEntry(L"Create File", L"C:\\one");
    WriteNativeLogEntry(L"Create File", L"C:\\two");
    AppendNativeLogs(base, created);
    EXPECT_EQ(created, dir / L"cache\\");
    EXPECT_EQ(PendingNativeLog().Count(), 0u);
    EXPECT_EQ(ReadNativeLogSet(base).Data, (std::vector<std::wstring>{L"C:\\one", L"C:\\two"}));

    auto files = NativeLogFileNames(base);
    // The weight file one line short: the set is trimmed before the new
    // entry goes in, so that its lines stand together in all four files
    // (appended to the uneven set, its weight was paired with "two").
    SaveUtf8Lines(files[2], {L"1024"}, false);
    WriteNativeLogEntry(L"Create File", L"C:\\three");
    AppendNativeLogs(base, created);
    EXPECT_EQ(created, L"");
    auto set = ReadNativeLogSet(base);
    EXPECT_EQ(set.Data, (std::vector<std::wstring>{L"C:\\one", L"C:\\three"}));
    EXPECT_EQ(LoadUtf8Lines(files[0]).size(), 2u);
    EXPECT_EQ(test::ReadBytes(files[0]).substr(0, 3), std::string(kUtf8Bom));  // rewritten whole
}

// A value the run recorded that holds a carriage return alone (an
// environment variable's former value, written by another program) is one
// entry's data: the set read back holds every entry with its own data.
TEST_F(NativeLogTest, AValueWithACarriageReturnStaysOneEntry) {
    const std::wstring base = dir / L"cache\\PRODUCT";
    std::wstring created;
    const std::wstring former = ToCommaText({L"HKCU", L"Environment", L"KF", L"x", L"1", L"TRUE", L"1", L"first\rsecond"});
    WriteNativeLogEntry(L"Set Environment", former);
    WriteNativeLogEntry(L"Create File", L"C:\\two");
    const std::vector<std::wstring> written = PendingNativeLog().Data;
    ASSERT_EQ(written.size(), 2u);
    ASSERT_TRUE(AppendNativeLogs(base, created));
    const TNativeLogLists set = ReadNativeLogSet(base);
    EXPECT_EQ(set.Data, written);
    EXPECT_EQ(set.Elements, (std::vector<std::wstring>{L"Delete Environment", L"Delete File"}));
}

// Texts a recorded value may hold: line ends of every kind, a NUL, quotes
// and commas, the escape and mark the files use, a byte-order mark where a
// reader would skip one, half a surrogate pair, other scripts, and a value
// longer than any buffer.
std::vector<std::wstring> AwkwardTexts() {
    return {L"first\r\nsecond",
            L"line\nfeed",
            L"trailing\r",
            std::wstring(L"nul\0inside", 10),
            L"\"quoted\", with, commas ",
            L"%000D per cent %41%",
            L"\xFDD0marked",
            L"\xFEFFmarked by order",
            std::wstring(L"half \xD83D pair \xDE00"),
            L"\x00FC\x4E2D\xD83D\xDE00",
            std::wstring(70000, L'x') + L"\r\n" + std::wstring(70000, L'y')};
}

// Every operation that records text, each text in each of its fields (a
// field of a registry entry, the only item, or a field of a comma text
// within it): the set read back holds every entry as it was written, and
// the fields come out of it as they went in.
TEST_F(NativeLogTest, EveryRecordingOperationsTextReadsBackAsItself) {
    const std::wstring hkcu = RootKeyText(HKEY_CURRENT_USER);
    const wchar_t* registry[] = {L"Write Registry", kReplaceAssociation.data(), kAddRegistryItem.data()};
    const wchar_t* others[] = {L"Create File", L"Register File", L"Share File", L"Share Self Registering File",
                               L"Install Assembly", L"Create Service", L"Install ODBC Driver", L"Set Environment",
                               L"Edit INI File", L"Create ODBC DSN", L"Delete Registry", L"Replace File",
                               L"Move File", L"Replace INI Entry", L"Change Service", L"Create User",
                               L"Create Group", L"Create Share", L"Register Assembly", L"Generate Native Images",
                               L"Run .NET Installer Class"};
    struct Written {
        std::wstring operation, text;
        std::vector<std::wstring> fields;  // what the entry's data must give back
        bool nested;                       // the fields are a comma text within its one item
    };
    std::vector<Written> written;
    for (const std::wstring& text : AwkwardTexts()) {
        const std::wstring key = L"Software\\" + text;
        probe.values[key + L"\\" + text] = {REG_SZ, {'o', 0, 0, 0}};  // an association replaced
        for (const wchar_t* operation : registry) {
            const std::wstring type = operation == kAddRegistryItem ? L"APPEND" : L"";
            WriteNativeLogEntry(operation, ToCommaText({hkcu, key, text, text, type}));
            written.push_back({operation, text, {hkcu, key, text}, false});
        }
        WriteNativeLogEntry(L"Create Folder", L"C:\\" + text);
        written.push_back({L"Create Folder", text, {L"C:\\" + text}, false});
        for (const wchar_t* operation : others) {
            WriteNativeLogEntry(operation, text);
            written.push_back({operation, text, {text}, false});
            WriteNativeLogEntry(operation, ToCommaText({text, L"", text}));
            written.push_back({operation, text, {text, L"", text}, true});
        }
    }
    const TNativeLogLists pending = PendingNativeLog();
    ASSERT_EQ(pending.Count(), written.size());
    const std::wstring base = dir / L"cache\\PRODUCT";
    std::wstring created;
    ASSERT_TRUE(AppendNativeLogs(base, created));
    const TNativeLogLists set = ReadNativeLogSet(base);
    ASSERT_EQ(set.Count(), written.size());
    EXPECT_EQ(set.Elements, pending.Elements);
    EXPECT_EQ(set.Weight, pending.Weight);
    for (size_t i = 0; i < written.size(); ++i) {
        const Written& w = written[i];
        SCOPED_TRACE(WideToUtf8(w.operation + L" of " + w.text.substr(0, 20)));
        ASSERT_EQ(set.Data[i], pending.Data[i]);
        std::vector<std::wstring> items = FromCommaText(set.Data[i]);
        if (w.nested) items = FromCommaText(items.at(0));
        items.resize(std::min(items.size(), w.fields.size()));
        EXPECT_EQ(items, w.fields);
    }
}

// Arbitrary texts through the engine's line files, written whole, appended
// to a file that did not exist (no byte-order mark before the first line)
// and recorded as entries: each reads back as itself.
TEST_F(NativeLogTest, ArbitraryTextsRoundTripThroughTheRecordFiles) {
    const std::wstring units =
        std::wstring(L"\r\n\r\n\",,  %%\\$aZ\t\xFDD0\xFEFF\xD83D\xDE00\xDBFF\xDC00\xFFFF\x00E9\x4E2D") + std::wstring(2, L'\0');
    std::mt19937 random(20261217);
    std::vector<std::wstring> texts = AwkwardTexts();
    for (int n = 0; n < 300; ++n) {
        std::wstring text(random() % 200, L'\0');
        for (wchar_t& c : text) c = (random() % 4) ? units[random() % units.size()] : wchar_t(random() % 0x10000);
        texts.push_back(std::move(text));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::wstring whole = dir / (L"whole" + std::to_wstring(i)), appended = dir / (L"appended" + std::to_wstring(i));
        SaveUtf8Lines(whole, {texts[i], L"after"}, false);
        ASSERT_TRUE(AppendUtf8Lines(appended, {texts[i]}));
        ASSERT_TRUE(AppendUtf8Lines(appended, {L"after"}));
        for (const std::wstring& file : {whole, appended})
            ASSERT_EQ(LoadUtf8Lines(file), (std::vector<std::wstring>{texts[i], L"after"})) << "text " << i;
        WriteNativeLogEntry(L"Create File", texts[i]);
        WriteNativeLogEntry(L"Set Environment", ToCommaText({texts[i], texts[i]}));
    }
    std::wstring created;
    ASSERT_TRUE(AppendNativeLogs(dir / L"cache\\PRODUCT", created));
    const TNativeLogLists set = ReadNativeLogSet(dir / L"cache\\PRODUCT");
    ASSERT_EQ(set.Count(), 2 * texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(FromCommaText(set.Data[2 * i]), std::vector<std::wstring>{texts[i]}) << "text " << i;
        EXPECT_EQ(FromCommaText(FromCommaText(set.Data[2 * i + 1]).at(0)), (std::vector<std::wstring>{texts[i], texts[i]}))
            << "text " << i;
    }
}

// A set as an older build wrote it (a CR alone inside a value, per cent
// signs and escapes of its own in plain lines, a line that starts with
// what no escaped line does, values that start with the mark escaped lines
// start with) reads as it did.
TEST_F(NativeLogTest, ARecordAnOlderBuildWroteReadsAsItWas) {
    const std::wstring base = dir / L"old";
    const auto files = NativeLogFileNames(base);
    const std::string mark = "\xEF\xB7\x90";  // U+FDD0 in UTF-8
    const std::vector<std::string> lines[4] = {
        {"Delete Environment", "Delete File", "Delete File", "Delete File", "Delete File"},
        {"\"-2147483647,Environment,KF,x,1,TRUE,1,\"\"first\rsecond\"\"\"", "C:\\%000D\\%41%", "\xC3\xBC%FEFF",
         mark + "C:\\marked", mark + "C:\\%0041%0025"},
        {"1024", "1024", "1024", "1024", "1024"},
        {"Win32", "x64", "Win32", "Win32", "Win32"}};
    for (size_t i = 0; i < 4; ++i) {
        std::string bytes = i % 2 ? std::string(kUtf8Bom) : "";
        for (const std::string& line : lines[i]) bytes += line + "\r\n";
        test::WriteBytes(files[i], bytes);
    }
    const TNativeLogLists set = ReadNativeLogSet(base);
    EXPECT_EQ(set.Elements, (std::vector<std::wstring>{L"Delete Environment", L"Delete File", L"Delete File",
                                                        L"Delete File", L"Delete File"}));
    EXPECT_EQ(set.Data, (std::vector<std::wstring>{
                            L"\"-2147483647,Environment,KF,x,1,TRUE,1,\"\"first\rsecond\"\"\"", L"C:\\%000D\\%41%",
                            L"\x00FC%FEFF", L"\xFDD0" L"C:\\marked", L"\xFDD0" L"C:\\%0041%0025"}));
    EXPECT_EQ(set.Bitness, (std::vector<std::wstring>{L"Win32", L"x64", L"Win32", L"Win32", L"Win32"}));
}

// A marked line the engine would not have written (a value an older build
// wrote that began with the mark, or escapes a damaged file or another
// writer left broken: a "%" that four hexadecimal digits do not follow, an
// escape of a unit a line holds as it is, nothing that needed escaping)
// reads as it stands, the mark included; one it would have written (an
// escape of half a surrogate pair, of a NUL) reads as its text. Either
// stays one entry.
TEST_F(NativeLogTest, AMarkedLineTheEngineWouldNotWriteReadsAsItStands) {
    const std::wstring mark(1, kRecordLineMark);
    const struct {
        std::string line;
        std::wstring text;
    } cases[] = {{"%ZZ and %4", mark + L"%ZZ and %4"},
                 {"ends in %00", mark + L"ends in %00"},
                 {"ends in %", mark + L"ends in %"},
                 {"%g000 %00G0", mark + L"%g000 %00G0"},
                 {"%0041 escaped", mark + L"%0041 escaped"},
                 {"%0025 alone", mark + L"%0025 alone"},
                 {"%d800 in lower case", mark + L"%d800 in lower case"},
                 {"%D800 alone", std::wstring(L"\xD800 alone")},
                 {"nul%0000in", std::wstring(L"nul\0in", 6)},
                 {"\xEF\xB7\x90marked twice", mark + L"marked twice"},
                 {"%%0025%", mark + L"%%0025%"},
                 {"", mark}};
    const std::wstring file = dir / L"broken";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        test::WriteBytes(file, "\xEF\xB7\x90" + c.line + "\r\nnext\r\n");
        EXPECT_EQ(LoadUtf8Lines(file), (std::vector<std::wstring>{c.text, L"next"}));
    }
}

// A log file held open by another process: the entries stay pending, the
// set keeps what it had, and the next append writes them once.
TEST_F(NativeLogTest, AnAppendThatMissesAFileKeepsItsEntries) {
    std::wstring base = dir / L"set", created;
    auto files = NativeLogFileNames(base);
    WriteNativeLogEntry(L"Create File", L"C:\\one");
    AppendNativeLogs(base, created);
    WriteNativeLogEntry(L"Create File", L"C:\\two");
    HANDLE held = CreateFileW(files[2].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    AppendNativeLogs(base, created);
    CloseHandle(held);
    EXPECT_EQ(PendingNativeLog().Count(), 1u);
    EXPECT_EQ(LoadUtf8Lines(files[0]).size(), 2u);  // left for the next repair

    AppendNativeLogs(base, created);
    EXPECT_EQ(PendingNativeLog().Count(), 0u);
    for (const auto& file : files) EXPECT_EQ(LoadUtf8Lines(file).size(), 2u) << file;
    EXPECT_EQ(ReadNativeLogSet(base).Data, (std::vector<std::wstring>{L"C:\\one", L"C:\\two"}));
}

// An append stopped inside a line (a kill, a full disk) leaves a last line
// without its end in any of the four files: it is no entry to any reader,
// and the next append drops it before writing, where its entry's line took
// in the next one's ("C:\\twC:\\three") and a replay undid what the cut
// text named.
TEST_F(NativeLogTest, ALineAnAppendDidNotFinishIsNoEntry) {
    std::wstring created;
    for (size_t cut = 0; cut < 4; ++cut) {
        SCOPED_TRACE("file " + std::to_string(cut));
        const std::wstring base = dir / (L"set" + std::to_wstring(cut));
        const auto files = NativeLogFileNames(base);
        WriteNativeLogEntry(L"Create File", L"C:\\one");
        WriteNativeLogEntry(L"Create File", L"C:\\two");
        ASSERT_TRUE(AppendNativeLogs(base, created));
        std::string bytes = test::ReadBytes(files[cut]);
        test::WriteBytes(files[cut], bytes.substr(0, bytes.size() - 3));  // its line end and a character gone
        EXPECT_EQ(NativeLogEntryCount(base), 1u);
        EXPECT_EQ(ReadNativeLogSet(base).Data, std::vector<std::wstring>{L"C:\\one"});

        WriteNativeLogEntry(L"Create File", L"C:\\three");
        ASSERT_TRUE(AppendNativeLogs(base, created));
        const TNativeLogLists set = ReadNativeLogSet(base);
        EXPECT_EQ(set.Data, (std::vector<std::wstring>{L"C:\\one", L"C:\\three"}));
        EXPECT_EQ(set.Elements, (std::vector<std::wstring>{L"Delete File", L"Delete File"}));
        EXPECT_EQ(set.Bitness, (std::vector<std::wstring>{L"Win32", L"Win32"}));
        for (const auto& file : files) EXPECT_TRUE(test::ReadBytes(file).ends_with("\r\n")) << file;
    }
}

// The end of a run that gave up on the native engine's worker writes the
// pending entries while that worker may still be adding some: an entry
// added while the others are written stays pending for the next append,
// neither lost nor torn.
TEST_F(NativeLogTest, AnEntryAddedDuringAnAppendStaysPending) {
    static int calls;
    calls = 0;
    test::TSeamGuard<TNativeLogAppend> append(
        SetNativeLogAppend, [](std::wstring_view path, const std::vector<std::wstring>& lines) {
            const bool written = AppendUtf8Lines(path, lines);
            if (++calls == 4) std::thread([] { WriteNativeLogEntry(L"Create File", L"C:\\late"); }).join();
            return written;
        });
    std::wstring base = dir / L"set", created;
    WriteNativeLogEntry(L"Create File", L"C:\\early");
    EXPECT_TRUE(AppendNativeLogs(base, created));
    EXPECT_EQ(ReadNativeLogSet(base).Data, std::vector<std::wstring>{L"C:\\early"});
    EXPECT_EQ(PendingNativeLog().Data, std::vector<std::wstring>{L"C:\\late"});
    EXPECT_TRUE(AppendNativeLogs(base, created));
    EXPECT_EQ(ReadNativeLogSet(base).Data, (std::vector<std::wstring>{L"C:\\early", L"C:\\late"}));
}

TEST_F(NativeLogTest, EnsureNeverCompletesAPartialSet) {
    std::wstring base = dir / L"logs";
    EXPECT_FALSE(EnsureNativeLogFiles(L"nofolder", true));
    auto files = NativeLogFileNames(base);
    test::WriteBytes(files[1], "");
    EXPECT_FALSE(EnsureNativeLogFiles(base, true));
    EXPECT_FALSE(IsExistingFile(files[0]));
    DeleteFileW(files[1].c_str());
    EXPECT_FALSE(EnsureNativeLogFiles(base, false));
    EXPECT_TRUE(EnsureNativeLogFiles(base, true));
    EXPECT_TRUE(EnsureNativeLogFiles(base, false));
}

TEST_F(NativeLogTest, EnsureTakesBackASetItCouldNotFinish) {
    std::wstring base = dir / L"logs";
    auto files = NativeLogFileNames(base);
    CreateDirectoryW(files[2].c_str(), nullptr);  // the weight file cannot be made
    EXPECT_FALSE(EnsureNativeLogFiles(base, true));
    EXPECT_FALSE(IsExistingFile(files[0]));
    EXPECT_FALSE(IsExistingFile(files[1]));
}

// A script's change of the log base: pending entries go to the set in use
// before the change, a new base first gets its four files, and a base whose
// files cannot be made is not taken.
TEST_F(NativeLogTest, ChangingTheLogBase) {
    Engine().Script.ProductCode = L"{P}";
    Engine().Script.RevisionCode = L"R";
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    std::wstring defaultBase = dir / L"R\\{P}", newBase = dir / L"new";
    WriteNativeLogEntry(L"Create File", L"C:\\one");

    EXPECT_EQ(ChangeNativeLogging(dir / L"missing\\set"), L"");
    EXPECT_EQ(PendingNativeLog().Count(), 1u);
    EXPECT_EQ(ChangeNativeLogging(L"False"), L"False");
    EXPECT_EQ(PendingNativeLog().Count(), 1u);

    EXPECT_EQ(ChangeNativeLogging(newBase), newBase);
    EXPECT_TRUE(EnsureNativeLogFiles(newBase, false));
    EXPECT_EQ(ReadNativeLogSet(newBase).Count(), 0u);
    EXPECT_EQ(ReadNativeLogSet(defaultBase).Data, std::vector<std::wstring>{L"C:\\one"});

    SetScriptVariable(L"NATIVE_LOGGING", newBase, L"test");
    WriteNativeLogEntry(L"Create File", L"C:\\two");
    EXPECT_EQ(ChangeNativeLogging(L""), L"");
    EXPECT_EQ(ReadNativeLogSet(newBase).Data, std::vector<std::wstring>{L"C:\\two"});
    EXPECT_EQ(PendingNativeLog().Count(), 0u);
    SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

// The log set that a removal carries across the removal of its cache folder
// goes back only into a folder that the cache's checks allow. Another user
// who made a folder in its place meanwhile, and holds it open so that it
// cannot be set aside, gets nothing written into it.
TEST_F(NativeLogTest, ASavedLogSetGoesIntoNoFolderTheCacheRefuses) {
    Engine().Script.ProductCode = L"{P}";
    Engine().Script.RevisionCode = L"R";
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    SetScriptVariable(L"ALLUSERS", L"", L"test");
    const std::wstring folder = dir / L"R";
    const std::wstring base = folder + L"\\{P}";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    WriteNativeLogEntry(L"Create File", L"C:\\made.txt");
    std::wstring created;
    AppendNativeLogs(base, created);
    ASSERT_TRUE(EnsureNativeLogFiles(base, false));
    LoadNativeLogs();

    for (const std::wstring& file : NativeLogFileNames(base)) DeleteFileW(file.c_str());
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(test::SetAccessList(folder, test::kEveryoneMayWrite));
    HANDLE held = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SaveNativeLogs();
    for (const std::wstring& file : NativeLogFileNames(base)) EXPECT_FALSE(IsExistingFile(file)) << file;
    CloseHandle(held);
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

// The run's record where the script names it and the product's cache:
// the run's own support folder, the cache root, the product's codes.
class UndoRecordPlaceTest : public NativeLogTest {
protected:
    void SetUp() override {
        NativeLogTest::SetUp();
        support = Engine().SupportDir;
        Engine().SupportDir = dir / L"support\\";
        ForceDirectoriesLongPath(Engine().SupportDir);
        Engine().Script.ProductCode = L"{P}";
        Engine().Script.RevisionCode = L"R";
        SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    }
    void TearDown() override {
        SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
        SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
        Engine().SupportDir = support;
        UndoRecordPlace().Reset();
        NativeLogTest::TearDown();
    }
    std::wstring support;
};

// The folder of the set the script named passed when it was named, and
// others may change it by the time entries come: it is refused as it
// stands. The entries go to the run's own folder, which does not outlive
// the run, so the run's record is not kept; and it stays there when the
// script names another place.
TEST_F(UndoRecordPlaceTest, ANamedFolderThatFailsAtItsAppendIsRefusedAsItStands) {
    const std::wstring folder = dir / L"named", base = folder + L"\\set";
    ForceDirectoriesLongPath(folder);
    ASSERT_TRUE(EnsureNativeLogFiles(base, true));
    SetScriptVariable(L"NATIVE_LOGGING", base, L"test");
    ASSERT_EQ(UndoRecordPlace().Home(), TUndoRecordHome::Named);
    ASSERT_TRUE(test::SetAccessList(folder, test::kEveryoneMayWrite));
    WriteNativeLogEntry(L"Create File", L"C:\\one");

    const TUndoRecordAppend appended = UndoRecordPlace().Append();
    EXPECT_TRUE(appended.Written);
    EXPECT_EQ(appended.Base, Engine().SupportDir + L"undo\\{P}");
    EXPECT_FALSE(UndoRecordPlace().OutlivesRun());
    EXPECT_FALSE(UndoRecordPlace().RunRecordKept());
    EXPECT_NE(UndoRecordPlace().Refusal().find(folder), std::wstring::npos);
    EXPECT_TRUE(IsExistingFolder(folder));
    for (const std::wstring& file : NativeLogFileNames(base)) EXPECT_EQ(test::ReadBytes(file), "") << file;
    EXPECT_EQ(ReadNativeLogSet(appended.Base).Data, std::vector<std::wstring>{L"C:\\one"});

    // Named elsewhere, the run's record stays whole where its entries are.
    SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    EXPECT_EQ(UndoRecordPlace().Base(), appended.Base);
}

// A set loaded where the run's record lived while its cache folder was
// refused (the run's own folder) is kept, at a removal, where later runs
// look: the product's cache folder of the revision code, made anew as the
// cache makes it. Never back into the support folder.
TEST_F(UndoRecordPlaceTest, ASetLoadedFromTheRunsOwnFolderIsKeptWhereLaterRunsLook) {
    const std::wstring folder = dir / L"R", base = folder + L"\\{P}";
    ForceDirectoriesLongPath(folder);
    test::WriteBytes(NativeLogFileNames(base)[0], "");
    ASSERT_TRUE(test::SetAccessList(folder, test::kEveryoneMayWrite));
    WriteNativeLogEntry(L"Create File", L"C:\\one");
    {
        // Another user holds the folder open meanwhile: it cannot be set aside.
        UniqueHandle held(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(held);
        ASSERT_EQ(UndoRecordPlace().Append().Base, Engine().SupportDir + L"undo\\{P}");
    }

    LoadNativeLogs();
    EXPECT_TRUE(SaveNativeLogs());
    EXPECT_EQ(UndoRecordPlace().KeptBase(), base);
    ASSERT_TRUE(EnsureNativeLogFiles(base, false));
    EXPECT_EQ(ReadNativeLogSet(base).Data, std::vector<std::wstring>{L"C:\\one"});
}

// A native engine worker given up while it writes the record (stalled in
// the append) and the run's end, which writes what is pending: each entry
// reaches the record once. A doubled "Unshare File" would lower a shared
// count twice at the removal.
HANDLE appendInside = nullptr, appendReleased = nullptr;
std::atomic<bool> appendStalls{false};

TEST_F(UndoRecordPlaceTest, AnEntryIsWrittenOnceWhileAStalledAppendHoldsIt) {
    UniqueHandle inside(CreateEventW(nullptr, TRUE, FALSE, nullptr)), released(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    appendInside = inside.Get();
    appendReleased = released.Get();
    const test::TSeamGuard<TNativeLogAppend> stalling(
        SetNativeLogAppend, [](std::wstring_view path, const std::vector<std::wstring>& lines) {
            if (!lines.empty() && appendStalls.exchange(false)) {
                SetEvent(appendInside);
                WaitForSingleObject(appendReleased, INFINITE);
            }
            return AppendUtf8Lines(path, lines);
        });
    WriteNativeLogEntry(L"Share File", L"C:\\shared.dll");
    appendStalls = true;
    struct TReleasedWorker {
        HANDLE released;
        std::thread thread;
        ~TReleasedWorker() {
            SetEvent(released);
            if (thread.joinable()) thread.join();
        }
    } worker{released.Get(), std::thread([] { UndoRecordPlace().Append(); })};
    ASSERT_EQ(WaitForSingleObject(inside.Get(), 30000), WAIT_OBJECT_0);

    EXPECT_FALSE(UndoRecordPlace().Append().Written) << "the stalled append has the entries";
    SetEvent(released.Get());
    worker.thread.join();
    EXPECT_EQ(ReadNativeLogSet(dir / L"R\\{P}").Data, std::vector<std::wstring>{L"C:\\shared.dll"});
    EXPECT_EQ(PendingNativeLog().Count(), 0u);
}

TEST_F(NativeLogTest, LogBaseNeedsAllFourFiles) {
    Engine().Script.ProductCode = L"{P}";
    Engine().Script.RevisionCode = L"R";
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    std::wstring other = dir / L"other";
    SetScriptVariable(L"NATIVE_LOGGING", other, L"test");
    test::WriteBytes(NativeLogFileNames(other)[0], "");
    EXPECT_EQ(UndoRecordPlace().Base(), dir / L"R\\{P}");
    for (const auto& file : NativeLogFileNames(other)) test::WriteBytes(file, "");
    SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    EXPECT_EQ(UndoRecordPlace().Base(), dir / L"R\\{P}");
    SetScriptVariable(L"NATIVE_LOGGING", other, L"test");
    EXPECT_EQ(UndoRecordPlace().Base(), other) << "decided again once the script names the whole set";
    SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

TEST_F(NativeLogTest, ProductStateNeedsTheWholeRegisteredSet) {
    std::wstring code = L"{KF-NATIVELOG-TEST}";
    std::wstring folder = dir.Path() + L"\\";
    HKEY key = nullptr;
    std::wstring keyPath = std::wstring(L"SOFTWARE\\Pellowbrin\\Kestrelforge\\Ident.Cache\\") + code;
    RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    auto files = NativeLogFileNames(folder + code);
    for (size_t i = 0; i < 3; ++i) test::WriteBytes(files[i], "");
    EXPECT_EQ(QueryNativeProductState(code), kProductAbsent);
    test::WriteBytes(files[3], "");
    EXPECT_EQ(QueryNativeProductState(code), kProductInstalled);
    RegDeleteKeyW(HKEY_CURRENT_USER, keyPath.c_str());
    EXPECT_EQ(QueryNativeProductState(code), kProductAbsent);
}

}  // namespace
}  // namespace kf
