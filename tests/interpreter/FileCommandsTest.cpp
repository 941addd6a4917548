// Text and binary files, "Convert Path" and "Sleep".
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "interpreter/ScriptRun.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/WorkerWatchdogs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kf::test {
namespace {

TLine ReadLine(const std::wstring& path) { return {L"Read from Text File", {path, L"LINE", L"EOF"}}; }

TEST(FileCommands, ReadFromTextFileLineByLine) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"three.txt";
    WriteBytes(file, "\xEF\xBB\xBF" "one\r\ntwo\nthree\r\n");
    std::vector<TLine> lines;
    for (int i = 1; i <= 4; ++i) {
        lines.push_back(ReadLine(file));
        lines.push_back({L"Set Variable", {L"L" + std::to_wstring(i), L"$LINE$:$EOF$"}});
    }
    lines.push_back(ReadLine(L"#READALL\\" + file));
    lines.push_back({L"Set Variable", {L"ALL", L"$EOF$"}});
    runner.RunLines(lines);
    EXPECT_EQ(TScriptRunner::Var(L"L1"), L"one:FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"L2"), L"two:FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"L3"), L"three:TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"L4"), L"one:FALSE");
    // Without its prefix the path is the open file's: the rest is read.
    EXPECT_EQ(TScriptRunner::Var(L"LINE"), L"two$NEWLINE$three");
    EXPECT_EQ(TScriptRunner::Var(L"ALL"), L"TRUE");
    EXPECT_TRUE(ScriptRun().ReadText.Name.empty());
}

// A file or folder a command writes or changes, or a file it compresses,
// that is no full path (a misspelt variable stays as written, an unset one
// is empty) is a runtime error of its line: nothing is written where the
// setup happens to stand, and no later line runs.
TEST(FileCommands, AWrittenPathThatIsNotFullIsARuntimeErrorOfItsLine) {
    TempDir elsewhere;
    const std::wstring renamed = elsewhere / L"nf.txt";
    WriteBytes(renamed, "stays");
    // Each line with the path it writes given.
    struct Case {
        std::function<TLine(const std::wstring&)> line;
        const wchar_t* what;
    } cases[] = {
        {[](const std::wstring& path) {
             return TLine{L"Edit XML File",
                          {path, L"", L"0", L"root", L"text", L"", L"2", L"FALSE", L"FALSE", L"FALSE"}};
         },
         L"the file"},
        {[](const std::wstring& path) { return TLine{L"Write to Text File", {path, L"line", L"FALSE"}}; }, L"the file"},
        {[](const std::wstring& path) {
             return TLine{L"Extract 7Zip Archive", {L"C:\\absent.7z", path, L"RESULT", L"", L"TRUE", L"FALSE"}};
         },
         L"the folder"},
        {[](const std::wstring& path) {
             return TLine{L"Compress 7Zip Archive",
                          {path, L"", L"C:\\absent\\*.*", L"", L"1", L"", L"FALSE", L"FALSE", L"FALSE", L"RESULT"}};
         },
         L"the file"},
        {[&](const std::wstring& path) { return TLine{L"Rename File/Folder", {renamed, path}}; }, L"the target"},
        {[&](const std::wstring& path) { return TLine{L"Rename File/Folder", {path, renamed}}; }, L"the source"},
        {[](const std::wstring& path) { return TLine{L"Save Feature Selections", {path}}; }, L"the file"},
        {[](const std::wstring& path) { return TLine{L"Write to Binary File", {path, L"XYZ", L"0", L"FALSE"}}; },
         L"the file"},
        {[](const std::wstring& path) { return TLine{L"Delete 7Zip Archive", {path, L"", L"*", L"RESULT"}}; },
         L"the file"},
        {[](const std::wstring& path) {
             return TLine{L"Set File Attributes", {path, L"TRUE", L"FALSE", L"FALSE", L"FALSE"}};
         },
         L"the file"},
        {[](const std::wstring& path) {
             return TLine{L"Set Access Control", {path, L"FALSE", L"FALSE", L"FALSE", L"FALSE", L"", L"FALSE",
                                                  L"FALSE", L"FALSE", L"FALSE", L"TRUE", L"TRUE", L"FALSE", L"FALSE",
                                                  L"FALSE", L"FALSE"}};
         },
         L"the file"},
        {[](const std::wstring& path) {
             return TLine{L"Set File Compression",
                          {path, L"", L"", L"FALSE", L"TRUE", L"FALSE", L"FALSE", L"FALSE", L"FALSE"}};
         },
         L"the file"},
    };
    TempDir start;
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW((start / L"").c_str());
    SetSilent(true);
    // A misspelt variable stays as written; an unset one is empty.
    const std::pair<const wchar_t*, const wchar_t*> paths[] = {{L"$KFNOSUCH$nf.txt", L"$KFNOSUCH$nf.txt"},
                                                               {L"$KFEMPTY$", L""}};
    for (const Case& c : cases) {
        for (const auto& [path, shown] : paths) {
            const TLine line = c.line(path);
            SCOPED_TRACE(line.Command + L" " + path);
            TScriptRunner runner;
            EXPECT_EQ(
                runner.RunLines({{L"Set Variable", {L"KFEMPTY", L""}}, line, {L"Set Variable", {L"AFTER", L"ran"}}})
                    .ExitCode,
                11);
            EXPECT_TRUE(runner.TraceHas(L"\"" + line.Command + L"\": " + c.what + L" \"" + shown +
                                        L"\" is not a full path"));
            EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"<absent>");
            EXPECT_TRUE(std::filesystem::is_empty(start / L"")) << "nothing where the setup stands";
        }
    }
    // No file to compress: the library would take those of the current folder.
    WriteBytes(start / L"here.txt", "here");
    TScriptRunner compress;
    EXPECT_EQ(compress
                  .RunLines({{L"Set Variable", {L"KFEMPTY", L""}},
                             {L"Compress 7Zip Archive", {elsewhere / L"made.7z", L"", L"$KFEMPTY$", L"", L"0", L"",
                                                         L"FALSE", L"FALSE", L"FALSE", L"RESULT"}}})
                  .ExitCode,
              11);
    EXPECT_TRUE(compress.TraceHas(L"\"Compress 7Zip Archive\": no file to compress is given"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / L"made.7z"));
    SetSilent(false);
    SetCurrentDirectoryW(current);
    EXPECT_EQ(ReadBytes(renamed), "stays");
}

TEST(FileCommands, ReadFromAMissingTextFile) {
    TScriptRunner runner;
    runner.RunLines({{L"Set Variable", {L"LINE", L"kept"}}, ReadLine(runner.Inputs.TempDir + L"missing.txt")});
    EXPECT_EQ(TScriptRunner::Var(L"LINE"), L"kept");
    EXPECT_EQ(TScriptRunner::Var(L"EOF"), L"TRUE");
}

TEST(FileCommands, WriteToTextFile) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"log.txt";
    runner.RunLines({{L"Write to Text File", {file, L"middle", L"FALSE"}},
                     {L"Write to Text File", {file, L"last", L"FALSE"}},
                     {L"Write to Text File", {file, L"first", L"TRUE"}}});
    EXPECT_EQ(ReadBytes(file), "\xEF\xBB\xBF" "first\r\nmiddle\r\nlast\r\n");
}

std::string Utf16(std::u32string_view text, bool bigEndian) {
    return UnicodeBytes(text, bigEndian ? TUnicodeForm::Utf16Be : TUnicodeForm::Utf16Le);
}

std::string Utf32(std::u32string_view text, bool bigEndian) {
    return UnicodeBytes(text, bigEndian ? TUnicodeForm::Utf32Be : TUnicodeForm::Utf32Le);
}

// A line that cannot be added is never a quiet success: the command fails
// with why, in the trace, and the file stays as it was.
TEST(FileCommands, ALineNotAddedFailsTheCommandAndLeavesTheFile) {
    if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is not Windows-1252";
    const struct {
        const wchar_t* Name;
        std::string Before;
        const wchar_t* Line;
        const wchar_t* Why;
    } cases[] = {
        {L"cp1252.txt", "caf\xE9\r\n", L"caf\u00E9 \u65E5\u672C", L"the file's code page lacks \"\u65E5\" (U+65E5)"},
        {L"cp1252 beyond.txt", "caf\xE9\r\n", L"\u20AC\U0001F600", L"code page lacks \"\U0001F600\" (U+1F600)"},
        {L"odd.txt", Utf16(U"caf\u00E9\r\n", false) + "x", L"more", L"do not read as text in its encoding"},
        {L"cut32.txt", Utf32(U"caf\u00E9\r\n", false) + "x", L"more", L"do not read as text in its encoding"},
        {L"beyond32.txt", Utf32(U"caf\u00E9\r\n", true) + std::string("\0\x11\0\0", 4), L"more",
         L"do not read as text in its encoding"},
        {L"broken.txt", "\xEF\xBB\xBF" "caf\xE9\r\n", L"more", L"do not read as text in its encoding"},
    };
    SetSilent(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptRunner runner;
        const std::wstring file = runner.Inputs.TempDir + c.Name;
        WriteBytes(file, c.Before);
        TScriptRunResult result = runner.RunLines({{L"Write to Text File", {file, c.Line, L"FALSE"}}});
        EXPECT_NE(result.ExitCode, 0);
        EXPECT_TRUE(runner.TraceHas(L"\"Write to Text File\": the line was not added to \"" + file + L"\": "));
        EXPECT_TRUE(runner.TraceHas(c.Why));
        EXPECT_EQ(ReadBytes(file), c.Before);
    }
    SetSilent(false);
}

TEST(FileCommands, WriteClosesTheFileBeingRead) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"list.txt";
    WriteBytes(file, "a\r\nb\r\n");
    runner.RunLines({ReadLine(file), {L"Write to Text File", {file, L"c", L"FALSE"}}, ReadLine(file)});
    EXPECT_EQ(TScriptRunner::Var(L"LINE"), L"a");
    EXPECT_EQ(TScriptRunner::Var(L"EOF"), L"FALSE");
}

TEST(FileCommands, ReadFromBinaryFile) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"data.bin";
    WriteBytes(file, std::string("AB\0CDEFG 12 ", 12));
    struct TCase {
        const wchar_t *Offset, *Count, *Result;
    } cases[] = {
        {L"0", L"8", L"AB"},          {L"8", L"4", L"12"},          {L"12", L"1", L"VRYN_SEEK_FAILED"},
        {L"-1", L"1", L"VRYN_SEEK_FAILED"}, {L"9", L"4", L"VRYN_READ_FAILED"}, {L"0", L"0", L"VRYN_READ_FAILED"},
        {L"0", L"-1", L"VRYN_READ_FAILED"},
        // A count is 32 bits: one past them is no count of 2.
        {L"0", L"4294967298", L"VRYN_READ_FAILED"},
    };
    for (const TCase& c : cases) {
        runner.RunLines({{L"Read from Binary File", {file, L"R", c.Offset, c.Count}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Result) << c.Offset << L" " << c.Count;
    }
    runner.RunLines({{L"Read from Binary File", {runner.Inputs.TempDir + L"none.bin", L"R", L"0", L"1"}}});
    EXPECT_EQ(TScriptRunner::Var(L"R"), L"VRYN_OPEN_FAILED");
}

TEST(FileCommands, WriteToBinaryFile) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"data.bin";
    const std::wstring missing = runner.Inputs.TempDir + L"none.bin";
    WriteBytes(file, "0123456789");
    runner.RunLines({{L"Write to Binary File", {file, L"ab", L"2", L"TRUE"}},
                     {L"Write to Binary File", {file, L"XY", L"9", L"FALSE"}},
                     {L"Write to Binary File", {missing, L"ab", L"0", L"FALSE"}}});
    EXPECT_EQ(ReadBytes(file), std::string("01ab\0" "5678XY", 11));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(missing)));
}

// A text file read or a binary file written that fails says why, in the
// trace and in "LASTERROR", and the script goes on; a missing file stays a
// quiet end of the file, or nothing written.
TEST(FileCommands, AFailedReadOrWriteIsToldAndTheScriptGoesOn) {
    TScriptRunner runner;
    const std::wstring held = runner.Inputs.TempDir + L"held.txt", data = runner.Inputs.TempDir + L"data.bin";
    WriteBytes(held, "line\r\n");
    WriteBytes(data, "0123456789");
    UniqueHandle holder(CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder);
    const struct {
        TLine Line;
        std::wstring Told;
        const wchar_t* EndOfFile;
    } cases[] = {
        {ReadLine(held), L"\"" + held + L"\" not read: ", L"TRUE"},
        {{L"Write to Binary File", {held, L"ab", L"0", L"FALSE"}}, L"\"" + held + L"\" not written: ", L"<absent>"},
        {{L"Write to Binary File", {data, L"ab", L"-1", L"FALSE"}}, L"\"" + data + L"\" not written: ", L"<absent>"},
        // Past the largest file a volume holds: the write itself fails.
        {{L"Write to Binary File", {data, L"ab", L"9223372036854775000", L"FALSE"}}, L"\"" + data + L"\" not written: ",
         L"<absent>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line.Command);
        runner.RunLines({{L"Set Variable", {L"LASTERROR", L""}}, c.Line, {L"Set Variable", {L"AFTER", L"ran"}}});
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
        const std::wstring told = TScriptRunner::Var(L"LASTERROR");
        EXPECT_TRUE(told.starts_with(c.Told) && told.size() > c.Told.size()) << told;
        EXPECT_TRUE(runner.TraceHas(c.Line.Command + L": " + told));
        EXPECT_EQ(TScriptRunner::Var(L"EOF"), c.EndOfFile);
    }
    holder.Reset();
    EXPECT_EQ(ReadBytes(held), "line\r\n");
    EXPECT_EQ(ReadBytes(data), "0123456789");
    const std::wstring missing = runner.Inputs.TempDir + L"missing.txt";
    runner.RunLines({{L"Set Variable", {L"LASTERROR", L""}},
                     ReadLine(missing),
                     {L"Write to Binary File", {missing, L"ab", L"0", L"FALSE"}}});
    EXPECT_EQ(TScriptRunner::Var(L"LASTERROR"), L"");
}

TEST(FileCommands, ConvertPath) {
    TScriptRunner runner;
    const std::wstring media = runner.Inputs.TempDir + L"Media Folder";
    std::filesystem::create_directories(std::filesystem::path(media));
    WriteBytes(media + L"\\setup.ini", "x");
    CommandLineOverridesEx = {L"SETUPPATH", media};
    runner.RunLines({{L"Set Variable", {L"FOUND", L"setup.ini"}},
                     {L"Set Variable", {L"MISSING", L"nothing.ini"}},
                     {L"Set Variable", {L"SHORT", media + L"\\..\\Media Folder\\setup.ini"}},
                     {L"Convert Path", {L"FOUND", L"FALSE"}},
                     {L"Convert Path", {L"MISSING", L"FALSE"}},
                     {L"Convert Path", {L"SHORT", L"TRUE"}}});
    EXPECT_TRUE(SameText(TScriptRunner::Var(L"FOUND"), media + L"\\setup.ini")) << TScriptRunner::Var(L"FOUND");
    EXPECT_EQ(TScriptRunner::Var(L"MISSING"), L"");
    std::wstring shortPath = TScriptRunner::Var(L"SHORT");
    EXPECT_TRUE(shortPath.ends_with(L"\\SETUP.INI") || shortPath.ends_with(L"\\setup.ini")) << shortPath;
    EXPECT_EQ(shortPath.find(L".."), std::wstring::npos);
}

TEST(FileCommands, SleepAndCancel) {
    struct TCase {
        const char* Name;
        bool Silent;
        const wchar_t* AbortOnError;
        size_t Boxes;
        const wchar_t* Aborted;
        const wchar_t* After;
    } cases[] = {
        {"cancel, going on", false, L"FALSE", 1, L"TRUE", L"yes"},
        {"cancel, ending the run", false, L"TRUE", 1, L"FALSE", L"<absent>"},
        {"silent: no box", true, L"FALSE", 0, L"TRUE", L"yes"},
    };
    // The cancel ends each sleep at once, in silent mode too, where no
    // watchdog tick can end the wait.
    for (const TCase& c : cases) {
        TScriptRunner runner;
        SetSilent(c.Silent);
        DWORD start = GetTickCount();
        TScriptRunResult result = runner.RunLines({{L"Set Variable", {L"ABORTONERROR", c.AbortOnError}},
                                                   {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                                                   {L"Sleep", {L"60000"}},
                                                   {L"Sleep", {L"60000"}},
                                                   {L"Set Variable", {L"AFTER", L"yes"}}});
        EXPECT_LT(GetTickCount() - start, TWatchdog::kDefaultInterval) << c.Name;
        EXPECT_EQ(result.ExitCode, 11) << c.Name << ": a cancelled run never ends with 0";
        EXPECT_EQ(runner.Host.Boxes.size(), c.Boxes) << c.Name;
        EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), c.Aborted) << c.Name;
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), c.After) << c.Name;
    }
}

TEST(FileCommands, SleepWaits) {
    TScriptRunner runner;
    DWORD start = GetTickCount();
    runner.RunLines({{L"Sleep", {L"200"}}, {L"Sleep", {L"-5"}}});
    EXPECT_GE(GetTickCount() - start, 150u);
    EXPECT_FALSE(WorkerBusy.load());
}

}  // namespace
}  // namespace kf::test
