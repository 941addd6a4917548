#include "engine/core/TraceLog.h"

#include "engine/core/SecretValues.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"

using namespace kf;

namespace {

// The trace file's bytes for the given lines: UTF-16LE, CR LF, no BOM.
std::string TraceBytes(std::initializer_list<std::wstring_view> lines) {
    std::string out;
    for (std::wstring_view line : lines) {
        for (wchar_t c : std::wstring(line) + L"\r\n") {
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>(c >> 8));
        }
    }
    return out;
}

}  // namespace

TEST(TraceLog, WritesNothingWithoutAFileName) {
    test::TempDir dir;
    TTraceLog trace;
    trace.Append(L"<Kestrelforge>");
    // The first write is still to come: the file named later is emptied.
    std::wstring file = dir / L"trace.log";
    test::WriteBytes(file, "old content");
    trace.SetFileName(file);
    trace.Append(L"<Kestrelforge>");
    EXPECT_EQ(test::ReadBytes(file), TraceBytes({L"<Kestrelforge>"}));
}

// A trace of its own: the process's trace has had its first write as soon
// as any earlier test of the program ran a setup with a trace file.
TEST(TraceLog, FirstWriteEmptiesTheFileAndLinesAreExactUtf16) {
    test::TempDir dir;
    std::wstring file = dir / L"setup.log";
    test::WriteBytes(file, "an earlier run's trace, longer than the new one");
    TTraceLog trace;
    trace.SetFileName(file);
    trace.Append(L"<Kestrelforge>");
    trace.Append(L"    <SupportDir> \u00e9\u65e5");
    trace.Append(L"");
    std::string expected("<\0K\0e\0s\0t\0r\0e\0l\0f\0o\0r\0g\0e\0>\0\r\0\n\0", 32);
    expected += TraceBytes({L"    <SupportDir> \u00e9\u65e5", L""});
    EXPECT_EQ(test::ReadBytes(file), expected);
}

TEST(TraceLog, AChangedFileNameMovesTheTraceAndAppends) {
    test::TempDir dir;
    std::wstring first = dir / L"first.log", moved = dir / L"moved.log", fresh = dir / L"fresh.log";
    TTraceLog trace;
    trace.SetFileName(first);
    trace.Append(L"<Kestrelforge>");
    trace.Append(L"  <RunScript>");

    // The script sets "LOGGED" to a file that exists: its content stays.
    test::WriteBytes(moved, "KEEP");
    trace.SetFileName(moved);
    trace.Append(L"    <vryn>");
    // ... and then to a new file, which is created.
    trace.SetFileName(fresh);
    trace.Append(L"    </vryn>");
    // An empty "LOGGED" stops the trace.
    trace.SetFileName(L"");
    trace.Append(L"  </RunScript>");

    EXPECT_EQ(test::ReadBytes(first), TraceBytes({L"<Kestrelforge>", L"  <RunScript>"}));
    EXPECT_EQ(test::ReadBytes(moved), "KEEP" + TraceBytes({L"    <vryn>"}));
    EXPECT_EQ(test::ReadBytes(fresh), TraceBytes({L"    </vryn>"}));
}

TEST(TraceLog, AFailedFirstWriteStillEndsTheFirstWriteState) {
    test::TempDir dir;
    TTraceLog trace;
    trace.SetFileName(dir / L"no such folder\\trace.log");
    trace.Append(L"<Kestrelforge>");
    std::wstring file = dir / L"trace.log";
    test::WriteBytes(file, "KEEP");
    trace.SetFileName(file);
    trace.Append(L"<Kestrelforge>");
    EXPECT_EQ(test::ReadBytes(file), "KEEP" + TraceBytes({L"<Kestrelforge>"}));
    EXPECT_FALSE(trace.TakeFirstWrite());
}

TEST(TraceLog, AWriterThatTookTheFirstWriteLeavesTheFileAsItIs) {
    test::TempDir dir;
    std::wstring file = dir / L"trace.log";
    test::WriteBytes(file, "HEADER");
    TTraceLog trace;
    trace.SetFileName(file);
    EXPECT_TRUE(trace.TakeFirstWrite());
    EXPECT_FALSE(trace.TakeFirstWrite());
    trace.Append(L"x");
    EXPECT_EQ(test::ReadBytes(file), "HEADER" + TraceBytes({L"x"}));
}

TEST(TraceLog, LinesFromSeveralThreadsNeverInterleave) {
    test::TempDir dir;
    std::wstring file = dir / L"trace.log";
    TTraceLog trace;
    trace.SetFileName(file);
    constexpr int kThreads = 4, kLines = 50;
    const std::wstring lines[kThreads] = {std::wstring(300, L'a'), std::wstring(300, L'b'), std::wstring(300, L'c'),
                                          std::wstring(300, L'd')};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) trace.Append(lines[t]);
        });
    for (std::thread& t : threads) t.join();

    std::string bytes = test::ReadBytes(file);
    std::string lineBytes[kThreads];
    for (int t = 0; t < kThreads; ++t) lineBytes[t] = TraceBytes({lines[t]});
    ASSERT_EQ(bytes.size(), kThreads * kLines * lineBytes[0].size());
    for (size_t at = 0; at < bytes.size(); at += lineBytes[0].size()) {
        std::string_view line(bytes.data() + at, lineBytes[0].size());
        EXPECT_TRUE(line == lineBytes[0] || line == lineBytes[1] || line == lineBytes[2] || line == lineBytes[3])
            << "line at byte " << at;
    }
}

// Every line is written with the secret values in it masked, whatever
// their case and wherever they stand; a command-line value too short or too
// common to tell a secret, or a full path, is not looked for, nor an
// address but for its credentials; a named secret's is, whatever its length.
TEST(TraceLog, LinesAreWrittenWithTheSecretValuesMasked) {
    test::TempDir dir;
    const std::wstring file = dir / L"trace.log";
    SecretValues().Clear();
    for (const wchar_t* value : {L"Kite9Secret", L"Kite9", L"de", L"True", L"abc", L"C:\\App", L"\\\\srv\\share",
                                 L"http://host/a", L"ftp://me:pw9@host/b"})
        SecretValues().AddCommandLineValue(value);
    SecretValues().AddNamedValue(L"pw");
    TTraceLog trace;
    trace.SetFileName(file);
    trace.Append(L"copy=KITE9SECRET holder=user=Kite9;x");
    trace.Append(L"Resume TRUE in de, abc and pw from C:\\App\\x and \\\\srv\\share!");
    trace.Append(L"from http://host/a and ftp://me:pw9@host/b");
    SecretValues().Clear();
    EXPECT_EQ(test::ReadBytes(file),
              TraceBytes({L"copy=******** holder=user=********;x",
                          L"Resume TRUE in de, abc and ******** from C:\\App\\x and \\\\srv\\share!",
                          L"from http://host/a and ftp://********@host/b"}));
}

// A secret that is one of the engine's own words leaves those words whole,
// on an error's line too, and is masked wherever a value shows it, a value
// that reaches into those words included; a one-letter command-line value
// is looked for nowhere.
TEST(TraceLog, ASecretThatIsOneOfTheEnginesOwnWordsIsMaskedOnlyInTheValues) {
    test::TempDir dir;
    const std::wstring file = dir / L"trace.log";
    SecretValues().Clear();
    for (const wchar_t* value : {L"resume", L"RESTART", L"File", L"e"}) SecretValues().AddCommandLineValue(value);
    SecretValues().AddNamedValue(L"undo");
    const std::wstring program = L"C:\\Resume\\setup.exe";
    TTraceLog trace;
    trace.SetFileName(file);
    trace.Append({L"        Resume after restart: \"", program, L"\" /s CMD=", std::wstring(L"resume")});
    trace.Append({L"      The undo record file: ", std::wstring(L"undone file")});
    trace.Append({L"      Restart", std::wstring(L"ed"), L" to res", std::wstring(L"ume")});
    trace.AppendError({L"Could not restart\r\n", std::wstring(L"undone\r\nfile")});
    SecretValues().Clear();
    EXPECT_EQ(test::ReadBytes(file),
              TraceBytes({L"        Resume after restart: \"C:\\********\\setup.exe\" /s CMD=********",
                          L"      The undo record file: ********ne ********", L"      Restarted to ********",
                          L"      Could not restart ********ne ********"}));
}
