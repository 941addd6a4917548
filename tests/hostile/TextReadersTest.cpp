// The line-based readers under hostile input: the compiled script (with the
// component sizes it seeds), the language file, the state file with the
// component table it fills, the native install logs that an uninstall or
// rollback replays and the mark of how far a replay got, the text files a script reads and adds lines to, and
// the record beside a partial download.
#include "engine/core/CompiledScript.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TextLines.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/Wow64.h"
#include "engine/records/ComponentTable.h"
#include "engine/records/NativeLog.h"
#include "engine/records/NativeReplay.h"
#include "engine/records/ReplayMark.h"
#include "engine/records/StateFile.h"
#include "engine/records/WrittenLogSets.h"
#include "workers/NativeAdminUndo.h"
#include "workers/PartRecord.h"
#include "tests/TestTrees.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"
#include "tests/hostile/HostileRun.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>

namespace kf::hostile {
namespace {

using trees::ReadTree;
using trees::Tree;

std::vector<std::wstring> VariablePairs() {
    std::vector<std::wstring> pairs;
    GlobalVariables().ListPairs(pairs);
    return pairs;
}

TEST(Hostile, CompiledScript) {
    std::vector<TSeed> seeds;
    for (const wchar_t* name : {L"roundtrip.kfc", L"roundtrip-nobom.kfc"})
        seeds.push_back(TextSeed(WideToUtf8(name), test::ReadBytes(std::wstring(KF_BUILT_FIXTURES) + L"\\" + name)));
    ScriptLists lists;
    CompiledScriptValues values;
    // Each mutant is read as the setup reads it: appended to a stub and
    // followed by more than a read chunk of what a signature might hold.
    test::TempDir folder;
    const std::wstring setup = folder / L"setup.exe";
    const std::string stub = "MZ stub", tail = std::string(70000, 'x') + "\r\n$\r\n" + std::string(3, '\0');
    RunMutants<EScriptFormatError>(
        "compiled script", seeds, RandomMutationCount(60),
        [&](const std::string& bytes) {
            lists = {};
            lists.CommandNames.Add(L"untouched");
            values = {};
            values.ProductCode = L"untouched";
            test::WriteBytes(setup, stub + bytes + tail);
            const std::string script = ReadAppendedScript(setup, stub.size());
            EXPECT_EQ(script, (bytes + tail).substr(0, script.size()));
            ParseCompiledScript(script, lists, values);
        },
        [&](const std::string&, bool refused) {
            if (refused) {
                EXPECT_EQ(lists.CommandNames.Lines(), std::vector<std::wstring>{L"untouched"});
                EXPECT_EQ(values.ProductCode, L"untouched");
                return;
            }
            // What the interpreter indexes by script line lines up.
            const size_t lines = lists.CommandNames.Count();
            EXPECT_EQ(lists.ParameterKeys.Count(), lines);
            EXPECT_EQ(lists.LineFlags.Count(), lines);
            EXPECT_EQ(lists.WebMediaBlocks.Count(), lines);
            // The component sizes seed the component table whole, or not at all.
            Components().Sizes = {L"untouched"};
            try {
                SeedComponentSizes(values.ComponentSizes.Lines());
                EXPECT_EQ(Components().Sizes, values.ComponentSizes.Lines());
            } catch (const EEngineError&) {
                EXPECT_EQ(Components().Sizes, std::vector<std::wstring>{L"untouched"});
            }
            Components().Sizes.clear();
        });
}

// A first block of every message line and a named block after it.
std::string LanguageFile() {
    std::string text = "\xEF\xBB\xBF";
    for (int line = 1; line <= kMessageBlockLines; ++line) text += "Zeile " + std::to_string(line) + "\r\n";
    text += "German\r\n";
    for (int line = 1; line <= kMessageBlockLines; ++line) text += "Deutsch " + std::to_string(line) + "\r\n";
    return text;
}

TEST(Hostile, LanguageFile) {
    test::TempDir dir;
    const std::wstring file = dir / L"lang.loc";
    TMessageTable table;
    RunMutants<EEngineError>(
        "language file", {TextSeed("lang.loc", LanguageFile())}, RandomMutationCount(15),
        [&](const std::string& bytes) {
            test::WriteBytes(file, bytes);
            table = TMessageTable();
            table.Load(file, L"German");
        },
        [&](const std::string& bytes, bool refused) {
            EXPECT_EQ(test::ReadBytes(file), bytes);
            if (!refused) return;
            const TMessageTable defaults;
            for (int line = 1; line <= kMessageBlockLines; ++line) EXPECT_EQ(table.Text(line), defaults.Text(line)) << line;
        });
}

// A text file in each encoding a script's text commands tell apart: each
// seed reads as the text it holds, what is read is one line per line break
// at most, and a file a rewrite accepts takes a new line without a byte
// before it changing, and reads in its own encoding again.
TEST(Hostile, ScriptTextFiles) {
    const std::u32string held = U"caf\u00E9\r\n\U0001F600 2\r\n";
    const std::wstring heldText = L"caf\u00E9\r\n\U0001F600 2\r\n";
    std::vector<TSeed> seeds;
    seeds.push_back(TextSeed("utf-8", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n\xF0\x9F\x98\x80 2\r\n"));
    seeds.push_back(TextSeed("utf-8 without mark", "caf\xC3\xA9\r\n\xF0\x9F\x98\x80 2\r\n"));
    for (auto [name, form] : {std::pair{"utf-16", test::TUnicodeForm::Utf16Le}, {"utf-16be", test::TUnicodeForm::Utf16Be},
                              {"utf-32", test::TUnicodeForm::Utf32Le}, {"utf-32be", test::TUnicodeForm::Utf32Be}})
        seeds.push_back(TextSeed(name, test::UnicodeBytes(held, form)));
    seeds.push_back(TextSeed("code page", "caf\xE9\r\nline 2\r\n"));
    TTextEncoding encoding{};
    std::wstring text;
    std::optional<std::wstring> exact;
    std::vector<std::wstring> lines;
    RunMutants<EEngineError>(
        "script text file", seeds, RandomMutationCount(40),
        [&](const std::string& bytes) {
            encoding = DetectTextEncoding(bytes);
            text = DecodeText(bytes, encoding);
            exact = DecodeTextExactly(bytes, encoding);
            lines = SplitLines(text);
        },
        [&](const std::string& bytes, bool) {
            if (std::any_of(seeds.begin(), seeds.end() - 1, [&](const TSeed& seed) { return seed.Bytes == bytes; })) {
                EXPECT_EQ(exact, heldText);
            }
            const auto ends = std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r'; });
            EXPECT_LE(lines.size(), static_cast<size_t>(ends) + 1);
            if (!exact) return;
            const std::optional<std::string> again = EncodeText(*exact + L"added\r\n", encoding);
            ASSERT_TRUE(again) << "an ASCII line the encoding cannot hold";
            if (exact->empty() || exact->ends_with(L'\n')) {
                EXPECT_EQ(again->substr(0, bytes.size()), bytes);
            }
            EXPECT_EQ(DetectTextEncoding(*again), encoding);
        });
}

// A record of no use: refused.
struct TNoPartRecord {};

size_t PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PeakWorkingSetSize;
}

// The record beside a partial download: what is read is a record that reads
// back the same once written, or none; and a file far larger than a record
// is not read at all, whatever it holds.
TEST(Hostile, DownloadPartRecord) {
    test::TempDir work;
    const std::wstring part = work / L"block.7zip";
    TPartRecord record;
    RunMutants<TNoPartRecord>(
        "download part record", {TextSeed("record", "\"5f2a\"\r\n100000\r\nhttp://mirror.example/b/block.7zip\r\n")},
        RandomMutationCount(40),
        [&](const std::string& bytes) {
            test::WriteBytes(PartRecordFile(part), bytes);
            record = ReadPartRecord(part);
            if (record.Validator.empty()) throw TNoPartRecord();
        },
        [&](const std::string&, bool refused) {
            if (refused) return;
            EXPECT_GE(record.Total, -1);
            WritePartRecord(part, record);
            const TPartRecord again = ReadPartRecord(part);
            EXPECT_EQ(again.Validator, record.Validator);
            EXPECT_EQ(again.Total, record.Total);
            EXPECT_EQ(again.Address, record.Address);
        });

    {
        UniqueHandle file(CreateFileW(PartRecordFile(part).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        size.QuadPart = 256LL << 20;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
    }
    const size_t before = PeakMemory();
    EXPECT_TRUE(ReadPartRecord(part).Validator.empty());
    EXPECT_LT(PeakMemory(), before + (16u << 20));
}

TComponentTable SampleTable() {
    TComponentTable table;
    table.DefineComponent(L"Program", L"The program", true);
    table.DefineComponent(L"Program\\Help", L"Its help", false);
    table.DefineComponent(L"Samples", L"", true);
    table.SetComponentSize(L"Program", 1048576);
    table.SetComponentSize(L"Program\\Help", 4096);
    table.DeleteComponent(L"Samples");
    table.SetComponentChoice(L"Program", false);
    table.SetComponentVisibility(L"Program\\Help", false);
    return table;
}

std::string StateFile() {
    TStateValues values;
    values.TargetDir = L"C:\\Program Files\\Sample";
    values.AllUsers = L"TRUE";
    values.StartMenu = L"Sample";
    values.ShortDataDir = L"C:\\DATA~1";
    values.Persistent = {{L"HOSTILE_KEPT", L"two\r\nlines"}, {L"HOSTILE_OTHER", L"x"}};
    values.OverrideCache = L"";
    values.NativeEngine = L"TRUE";
    return JoinUtf8Lines(FormatStateFile(SampleTable(), values));
}

// Reading a state file into a table, appended to an empty one or merged
// into the defined components; an accepted file leaves a table whose
// feature tree, check list and sizes can be read.
TEST(Hostile, StateFileAndComponentTable) {
    test::TempDir dir;
    const std::wstring file = dir / L"setup.dat";
    for (bool merge : {false, true}) {
        TComponentTable table;
        TStateTrailer trailer;
        std::vector<std::wstring> variables;
        RunMutants<EEngineError>(
            merge ? "state file (merged)" : "state file (appended)", {TextSeed("setup.dat", StateFile())},
            RandomMutationCount(60),
            [&](const std::string& bytes) {
                test::WriteBytes(file, bytes);
                table = merge ? SampleTable() : TComponentTable();
                trailer = {};
                variables = VariablePairs();
                LoadStateFile(file, merge, false, table, trailer);
            },
            [&](const std::string& bytes, bool refused) {
                EXPECT_EQ(test::ReadBytes(file), bytes);
                if (refused) {
                    EXPECT_EQ(table.Names, merge ? SampleTable().Names : std::vector<std::wstring>{});
                    EXPECT_EQ(table.States, merge ? SampleTable().States : std::vector<std::wstring>{});
                    EXPECT_EQ(VariablePairs(), variables) << "variables set from a refused file";
                    return;
                }
                EXPECT_EQ(table.States.size(), table.Names.size());
                try {
                    table.LoadComponentTree();
                    auto checks = table.LoadComponentCheckList();
                    table.StoreComponentChecks(checks);
                    table.GetRequiredSpace();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "the accepted table fails: " << e.what();
                }
            });
    }
}

class RecordingHost : public INativeReplayHost {
public:
    INativeAdminUndo& AdminUndo() override { return SystemAdminUndo(); }
    bool AddNativeProgress(std::wstring_view, long long) override { return true; }
    bool HandleOperationError(std::wstring_view, bool& retry, DWORD) override {
        retry = false;
        return false;
    }
};

// The removal of a log set with one file of the four damaged (one of its
// lines written escaped), as a removal in a process of its own reads it (a
// rollback reads only the entries its run wrote): files and folders not in
// the log stay, and a refused set is left as it was.
TEST(Hostile, NativeInstallLogs) {
    test::TempDir dir;
    Engine().Script.ProductCode = L"{HOSTILE}";
    Engine().Script.RevisionCode = L"REV";
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    SetScriptVariable(L"NATIVE_LOGGING", L"", L"test");
    SetSetupPlatform(L"Win32");
    const std::wstring app = dir / L"App", base = dir / L"REV\\{HOSTILE}";
    const Tree installed = {{L"Sub", trees::kFolderMarker}, {L"Sub\\a.txt", "a"}, {L"Sub\\b.txt", "b"},
                            {L"Data", trees::kFolderMarker}, {L"kept.txt", "not ours"}};
    // Each replay starts with no entry marked undone.
    auto install = [&] {
        trees::DeleteTree(app);
        trees::WriteTree(app, installed);
        DeleteFileW(ReplayMarkFileName(base).c_str());
    };

    trees::DeleteTree(app);
    PendingNativeLog().Clear();
    WriteNativeLogEntry(L"Create Folder", app + L"\\Sub");
    WriteNativeLogEntry(L"Create File", app + L"\\Sub\\a.txt");
    WriteNativeLogEntry(L"Create File", app + L"\\Sub\\b.txt");
    WriteNativeLogEntry(L"Create File", app + L"\\Sub\\line\r\nend %41.txt");  // written escaped
    WriteNativeLogEntry(L"Create Folder", app + L"\\Data");
    WriteNativeLogSet(base, PendingNativeLog());
    PendingNativeLog().Clear();
    const std::vector<std::wstring> files = NativeLogFileNames(base);
    std::vector<std::string> logs;
    for (const std::wstring& name : files) logs.push_back(test::ReadBytes(name));

    RecordingHost host;
    Tree logsBefore;
    for (size_t damaged = 0; damaged < files.size(); ++damaged) {
        const std::string name = WideToUtf8(ExtractFileName(files[damaged]));
        RunMutants<EEngineError>(
            ("native install log " + name).c_str(), {TextSeed(name, logs[damaged])}, RandomMutationCount(3),
            [&](const std::string& bytes) {
                install();
                for (size_t i = 0; i < files.size(); ++i) test::WriteBytes(files[i], i == damaged ? bytes : logs[i]);
                ForgetWrittenLogSet(base);
                logsBefore = ReadTree(dir / L"REV");
                UndoNativeLog(host, true);
            },
            [&](const std::string&, bool refused) {
                EXPECT_EQ(test::ReadBytes(app + L"\\kept.txt"), "not ours");
                if (!refused) return;
                // The replay's repair may have cut the files to a common line count first.
                const Tree after = ReadTree(dir / L"REV");
                for (const auto& [path, content] : logsBefore) {
                    const auto lines = SplitUtf8Lines(content);
                    const auto kept = SplitUtf8Lines(after.count(path) ? after.at(path) : "");
                    EXPECT_TRUE(kept.size() <= lines.size() && std::equal(kept.begin(), kept.end(), lines.begin()))
                        << "the refused log set changed: " << WideToUtf8(path);
                }
            });
    }

    // The mark of how far a replay got, damaged: one that does not read back
    // whole marks nothing, and no entry is undone twice.
    install();
    for (size_t i = 0; i < files.size(); ++i) test::WriteBytes(files[i], logs[i]);
    UndoNativeLog(host, false);
    const std::string mark = test::ReadBytes(ReplayMarkFileName(base));
    RunMutants<EEngineError>(
        "replay mark", {TextSeed("replay mark", mark)}, RandomMutationCount(3),
        [&](const std::string& bytes) {
            install();
            for (size_t i = 0; i < files.size(); ++i) test::WriteBytes(files[i], logs[i]);
            test::WriteBytes(ReplayMarkFileName(base), bytes);
            UndoNativeLog(host, false);
        },
        [&](const std::string&, bool) { EXPECT_EQ(test::ReadBytes(app + L"\\kept.txt"), "not ours"); });
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

}  // namespace
}  // namespace kf::hostile
