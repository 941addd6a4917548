// Scripts run by the setup executable end to end: packages built by
// tools/mkpackage, started under Wine as child processes.
#include "engine/Text.h"
#include "tests/engine/PackageRun.h"
#include "workers/ArchiveRequests.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf::test {
namespace {

std::vector<std::wstring> TraceLines(const std::wstring& path) {
    std::string bytes = ReadBytes(path);
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    std::vector<std::wstring> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PackageRun, TerminateWithExitCode) {
    TPackageRun run(L"script-exit");
    EXPECT_EQ(run.Run(L"/s"), 7u);
    EXPECT_TRUE(run.TempLeftovers().empty());
}

TEST(PackageRun, AnInvalidScriptEndsWith314AndSaysWhyInTheTrace) {
    TPackageRun run(L"script-invalid");
    const std::wstring trace = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=" + trace), 314u);
    std::vector<std::wstring> lines = TraceLines(trace);
    EXPECT_TRUE(Contains(lines, L"    <CompileScript>"));
    EXPECT_FALSE(Contains(lines, L"    </CompileScript>"));
    EXPECT_TRUE(Contains(lines, L"      Script validation failed (line 2): IF conditional closed outside of IF "
                                L"conditional scope"));
    EXPECT_TRUE(run.TempLeftovers().empty());
}

// In a silent run no box waits for an answer: the run ends at once.
TEST(PackageRun, ARuntimeErrorEndsASilentRunWith11) {
    TPackageRun run(L"script-error");
    EXPECT_EQ(run.Run(L"/s"), 11u);
    EXPECT_TRUE(run.TempLeftovers().empty());
}

TEST(PackageRun, OneRunAtATimeAndNoLockAfterAKilledRun) {
    TPackageRun run(L"script-lock");
    const std::wstring lock = run.Temp() + L"\\{4B465343-4C4F-434B-0000-000000000001}.zov";
    PROCESS_INFORMATION holder = run.Start(L"/s NAP=long");
    for (int waited = 0; waited < 600 && !std::filesystem::exists(lock); ++waited) Sleep(50);
    ASSERT_TRUE(std::filesystem::exists(lock));

    const std::wstring second = run.Package(L"second.log");
    EXPECT_EQ(run.Run(L"/s /l=" + second), 0u);
    EXPECT_FALSE(Contains(TraceLines(second), L"    <vryn>"));

    TerminateProcess(holder.hProcess, 99);
    EXPECT_EQ(TPackageRun::Finish(holder), 99u);
    const std::wstring third = run.Package(L"third.log");
    EXPECT_EQ(run.Run(L"/s /l=" + third), 0u);
    EXPECT_TRUE(Contains(TraceLines(third), L"    </vryn>"));
    EXPECT_FALSE(std::filesystem::exists(lock));
}

// NAME:VALUE holds in every mode, NAME=VALUE only in a silent run.
TEST(PackageRun, CommandLineValuesReachTheScript) {
    struct TCase {
        const wchar_t* Mode;
        const char* Expected;
    } cases[] = {
        {L"/s ", "FX=NONE PLAIN=cmd STRICT=cmd\r\n"},
        {L"", "FX=NONE PLAIN=script STRICT=cmd\r\n"},
    };
    for (const TCase& c : cases) {
        TPackageRun run(L"script-overrides");
        EXPECT_EQ(run.Run(std::wstring(c.Mode) + L"FX=NONE PLAIN=cmd STRICT:cmd"), 0u);
        EXPECT_EQ(ReadBytes(run.Temp() + L"\\values.txt"), std::string("\xEF\xBB\xBF") + c.Expected) << c.Mode;
    }
}

// The package the setup was started from ("/m="), holding the data that the
// start left out: the file to install and the marker of the setup sources.
std::wstring MakeStartPackage(const TPackageRun& run) {
    const std::wstring media = run.Temp() + L"\\media";
    for (const wchar_t* folder : {L"", L"\\data", L"\\data\\Demand", L"\\data\\Demand\\0000000A",
                                  L"\\data\\Demand\\0000000A\\1"})
        CreateDirectoryW((media + folder).c_str(), nullptr);
    WriteBytes(media + L"\\data\\Demand\\0000000A\\1\\a.txt", "A");
    WriteBytes(media + L"\\data\\{6B657374-0000-4000-8000-00000000E001}", "");
    const std::wstring package = run.Temp() + L"\\start.7z";
    ArchiveList include = {media + L"\\*"};
    std::wstring error;
    EXPECT_TRUE(CreateArchiveFiles(package, L"", L"-mx=1", 0, 0, error, &include, nullptr)) << error;
    return package;
}

// The first command that needs the data extracts the package beside the
// setup; a run that needs none, or finds the data there, extracts nothing.
TEST(PackageRun, DataOfAStartPackageIsExtractedWhenAnInstallNeedsIt) {
    TPackageRun run(L"on-demand");
    const std::wstring package = MakeStartPackage(run);
    struct {
        const wchar_t* Need;
        bool Extracts;
    } runs[] = {{L"", false}, {L"NEED:TRUE", true}, {L"NEED:TRUE", false}};
    for (const auto& r : runs) {
        const std::wstring trace = run.Package(L"trace.log");
        EXPECT_EQ(run.Run(L"/s /m=" + package + L" /l=" + trace + L" " + r.Need), 0u);
        EXPECT_EQ(Contains(TraceLines(trace), L"    <DeferredExtraction>"), r.Extracts) << r.Need;
        EXPECT_EQ(std::filesystem::exists(run.Package(L"data\\Demand\\0000000A\\1\\a.txt")), *r.Need != 0);
        EXPECT_EQ(std::filesystem::exists(run.Temp() + L"\\app\\a.txt"), *r.Need != 0) << r.Need;
    }
}

}  // namespace
}  // namespace kf::test
