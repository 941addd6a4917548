// Scripts run by the setup executable end to end: packages built by
// tools/mkpackage, started under Wine as child processes.
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/ShellFolders.h"
#include "engine/startup/SetupCommandLine.h"
#include "interpreter/ScriptInterpreter.h"
#include "tests/MessagePumping.h"
#include "tests/engine/PackageRun.h"
#include "tests/interpreter/AssemblyPackage.h"
#include "workers/ArchiveRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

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

// In a silent run no box waits for an answer: the run ends at once, and
// the trace says why.
TEST(PackageRun, ARuntimeErrorEndsASilentRunWith11) {
    TPackageRun run(L"script-error");
    const std::wstring trace = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=" + trace), 11u);
    EXPECT_TRUE(run.TempLeftovers().empty());
    std::vector<std::wstring> lines = TraceLines(trace);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.starts_with(L"      Runtime error in setup script: Source File: setup Line Number: ");
    }));
}

// Compiled lines reach what their parameters say: the component size the
// build recorded counts in the space figures, the script text of "Run
// Script" has its variable expanded (the file it writes lands in the
// temporary folder, not in the current folder under a name holding
// "$TEMPDIR$"), and a "Set Access Control" line for a share (its parameter
// 13) compiles and runs (Wine's share security calls change nothing).
TEST(PackageRun, CompiledLinesReachWhatTheirParametersSay) {
    TPackageRun run(L"script-commands");
    EXPECT_EQ(run.Run(L"/s"), 0u);
    EXPECT_EQ(ReadBytes(run.Temp() + L"\\commands.txt"), "\xEF\xBB\xBFSIZE=1048576 NEEDED=1048576 RAN=COMPLETE\r\n");
    EXPECT_EQ(ReadBytes(run.Temp() + L"\\script-ran.txt"), "ran\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(run.CurrentFolder())));
}

// A misspelt variable leaves "$TARGETDIRR$\docs" relative to wherever the
// setup is started: the line is refused as a runtime error naming its
// source line, and nothing lands in the current folder.
TEST(PackageRun, ARelativeTargetFolderIsARuntimeErrorAndInstallsNothing) {
    TPackageRun run(L"relative-target");
    const std::wstring trace = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=" + trace), 11u);
    EXPECT_TRUE(std::filesystem::is_empty(run.CurrentFolder()));
    EXPECT_TRUE(Contains(TraceLines(trace),
                         L"      Runtime error in setup script: Source File: setup Line Number: 15 \"Install Files\": "
                         L"the folder \"$TARGETDIRR$\\docs\" is not a full path (a misspelt or unset variable?)"));
    EXPECT_TRUE(run.TempLeftovers().empty());
}

// A silent run given an empty target folder on its command line, as an
// unset variable of a deployment line gives it, is refused at "Install
// Files" as a runtime error naming its source line: nothing lands where
// the setup stands, and no uninstall entry is registered.
TEST(PackageRun, AnEmptyTargetFolderIsARuntimeErrorAndInstallsNothing) {
    const std::wstring entry = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrelforge Empty Target";
    for (const wchar_t* empty : {L"TARGETDIR=", L"TARGETDIR:"}) {
        SCOPED_TRACE(empty);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, entry.c_str());  // an earlier run's, that installed
        TPackageRun run(L"empty-target");
        const std::wstring trace = run.Package(L"trace.log");
        EXPECT_EQ(run.Run(L"/s " + std::wstring(empty) + L" /l=" + trace), 11u);
        EXPECT_TRUE(std::filesystem::is_empty(run.CurrentFolder()));
        EXPECT_TRUE(Contains(TraceLines(trace),
                             L"      Runtime error in setup script: Source File: setup Line Number: 21 \"Install Files\": "
                             L"the folder \"\" is not a full path (a misspelt or unset variable?)"));
        HKEY key = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, entry.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        if (key) RegCloseKey(key);
        EXPECT_TRUE(run.TempLeftovers().empty());
    }
}

TEST(PackageRun, OneRunAtATimeAndNoLockAfterAKilledRun) {
    TPackageRun run(L"script-lock");
    const std::wstring lock = InstanceLockName(L"{4B465343-4C4F-434B-0000-000000000001}");
    auto held = [&] {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, lock.c_str());
        if (mutex) CloseHandle(mutex);
        return mutex != nullptr;
    };
    PROCESS_INFORMATION holder = run.Start(L"/s NAP=long");
    ASSERT_TRUE(test::PumpMessagesUntil(held));

    const std::wstring second = run.Package(L"second.log");
    EXPECT_EQ(run.Run(L"/s /l=" + second), 0u);
    EXPECT_FALSE(Contains(TraceLines(second), L"    <vryn>"));

    TerminateProcess(holder.hProcess, 99);
    EXPECT_EQ(TPackageRun::Finish(holder), 99u);
    const std::wstring third = run.Package(L"third.log");
    EXPECT_EQ(run.Run(L"/s /l=" + third), 0u);
    EXPECT_TRUE(Contains(TraceLines(third), L"    </vryn>"));
    EXPECT_FALSE(held());
}

// A run resumed after a restart opens the arguments its resume entry
// sealed before anything reads them; one this user cannot open ends the
// run with the runtime error's code before a line runs.
TEST(PackageRun, SealedArgumentsOfAResumedRunReachTheScript) {
    TPackageRun run(L"script-overrides");
    const std::optional<std::wstring> sealed = SealedArgument(L"\"PLAIN=two words\"");
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(run.Run(L"/s FX=NONE " + *sealed + L" STRICT:cmd"), 0u);
    EXPECT_EQ(ReadBytes(run.Temp() + L"\\values.txt"), "\xEF\xBB\xBF" "FX=NONE PLAIN=two words STRICT=cmd\r\n");

    TPackageRun foreign(L"script-overrides");
    const std::wstring trace = foreign.Package(L"trace.log");
    EXPECT_EQ(foreign.Run(L"/s /l=" + trace + L" /sealed=AAAAAAAAAAAAAAAAAAAAAA== STRICT:cmd"), 11u);
    EXPECT_FALSE(std::filesystem::exists(foreign.Temp() + L"\\values.txt"));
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

// A variable copied from a command-line value, or holding one, shows in the
// trace no more of it than the command line does, and a password no more
// once a command took it, nor the pieces of it a text command kept: every
// line that names them has the value masked, whatever its case.
TEST(PackageRun, TheTraceShowsNoValueCopiedFromTheCommandLine) {
    TPackageRun run(L"script-secrets");
    const std::wstring trace = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=" + trace + L" MYPASS=Kite9Secret"), 0u);
    const std::vector<std::wstring> lines = TraceLines(trace);
    EXPECT_TRUE(Contains(lines, L"        Terminate Program [********] [user=********;]: no such window"));
    EXPECT_TRUE(Contains(lines, L"        Terminate Process user=********;.exe: not ended"));
    // A password is a secret by the command that takes it, whatever holds
    // it, and so are the pieces of it a split or a replacement keeps.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::wstring& line) {
                                return line.starts_with(L"        Terminate Program [********] [");
                            }),
              3);
    EXPECT_TRUE(Contains(lines, L"        Terminate Program [Zq-********] [x]: no such window"));
    // Of an address a web block fetches from, its credentials and its password alone.
    EXPECT_TRUE(Contains(lines, L"        Terminate Program [http://********@127.0.0.1:9/b.7zip] [x]: no such window"));
    EXPECT_TRUE(Contains(lines, L"        Terminate Process ********.exe: not ended"));
    for (const std::wstring& line : lines) {
        EXPECT_EQ(FindText(line, L"Kite9Secret"), std::wstring::npos) << line;
        EXPECT_EQ(FindText(line, L"Sesame"), std::wstring::npos) << line;
        EXPECT_EQ(FindText(line, L"Pw9Mirror"), std::wstring::npos) << line;
    }
}

// The package the setup was started from ("/m="), holding the data that the
// start left out: the file to install, the plug-in of the block "Plugins"
// and the marker of the setup sources.
std::wstring MakeStartPackage(const TPackageRun& run) {
    const std::wstring media = run.Temp() + L"\\media";
    const std::wstring data = media + L"\\data";
    for (const std::wstring& folder : {media, data, data + L"\\Plugins", data + L"\\Demand",
                                       data + L"\\Demand\\0000000A", data + L"\\Demand\\0000000A\\1"})
        CreateDirectoryW(folder.c_str(), nullptr);
    WriteBytes(data + L"\\Demand\\0000000A\\1\\a.txt", "A");
    WriteBytes(data + L"\\{6B657374-0000-4000-8000-00000000E001}", "");
    CopyFileW((std::wstring(KF_WORKERS_FIXTURES) + L"\\plugins\\wide.dll").c_str(),
              (data + L"\\Plugins\\wide.dll").c_str(), FALSE);
    const std::wstring package = run.Temp() + L"\\start.7z";
    ArchiveList include = {media + L"\\*"};
    std::wstring error;
    EXPECT_TRUE(CreateArchiveFiles(package, L"", L"-mx=1", 0, 0, error, &include, nullptr)) << error;
    return package;
}

// The first command that needs the data extracts the package beside the
// setup: an install, a plug-in of an offline block, "Apply Changes"; a run
// that needs none, or finds the data there, extracts nothing.
TEST(PackageRun, DataOfAStartPackageIsExtractedWhenACommandNeedsIt) {
    struct {
        bool Fresh;
        const wchar_t* Need;
        bool Extracts;
        const wchar_t* Made;  // a file the run leaves in its temporary folder
        const char* Content;
    } runs[] = {
        {true, L"", false, nullptr, nullptr},
        {false, L"INSTALL", true, L"app\\a.txt", "A"},
        {false, L"INSTALL", false, L"app\\a.txt", "A"},
        {true, L"PLUGIN", true, L"plugin.txt", "\xEF\xBB\xBFhello\r\n"},
        {true, L"APPLY", true, nullptr, nullptr},
    };
    std::unique_ptr<TPackageRun> run;
    for (const auto& r : runs) {
        SCOPED_TRACE(r.Need);
        if (r.Fresh) run = std::make_unique<TPackageRun>(L"on-demand");
        const std::wstring package = MakeStartPackage(*run);
        const std::wstring trace = run->Package(L"trace.log");
        EXPECT_EQ(run->Run(L"/s /m=" + package + L" /l=" + trace + L" NEED:" + r.Need), 0u);
        EXPECT_EQ(Contains(TraceLines(trace), L"    <DeferredExtraction>"), r.Extracts);
        EXPECT_EQ(std::filesystem::exists(run->Package(L"data")), *r.Need != 0);
        if (r.Made) {
            EXPECT_EQ(ReadBytes(run->Temp() + L"\\" + r.Made), r.Content);
        }
    }
}

// A plug-in that stops answering after a cancel is given up at the
// watchdog's tick and the setup ends with 11 at once, silent or not: the
// line after it never runs, although errors do not abort this run, and the
// trace says why.
TEST(PackageRun, AStalledPlugInEndsTheSetupWith11) {
    for (const wchar_t* silent : {L"/s ", L""}) {
        SCOPED_TRACE(silent);
        TPackageRun run(L"on-demand");
        const std::wstring package = MakeStartPackage(run);
        const std::wstring trace = run.Package(L"trace.log");
        EXPECT_EQ(run.Run(silent + (L"/m=" + package + L" /l=" + trace + L" NEED:STALL")), 11u);
        EXPECT_FALSE(std::filesystem::exists(run.Temp() + L"\\plugin.txt"));
        std::vector<std::wstring> lines = TraceLines(trace);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
            return line.find(L"A worker did not stop after the cancel") != std::wstring::npos;
        }));
    }
}

// A standard user's run that keeps a variable makes the folder of its
// state (which only "Apply Changes" writes whole) in its own cache: never
// the all-users product cache folder, which an elevated run would later
// find and trust. An elevated run makes that folder itself, private.
TEST(PackageRun, ARunThatIsNotElevatedNeverMakesTheAllUsersCacheFolder) {
    const std::wstring revision = L"{4B465343-5354-4154-0000-000000000002}";
    const std::wstring common = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + revision;
    const std::wstring own = IncludeTrailingBackslash(GetShellFolder(CSIDL_LOCAL_APPDATA)) + revision;
    auto clear = [&] {
        for (const std::wstring& folder : {common, own}) DeleteTree(folder + L"\\*.*");
    };
    clear();
    TPackageRun run(L"script-state");
    const std::optional<DWORD> exitCode = run.RunNotElevated(L"/s");
    if (!exitCode) GTEST_SKIP() << "needs an elevated process with a limited token linked to it";
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_FALSE(std::filesystem::exists(common));
    EXPECT_TRUE(std::filesystem::is_directory(own));

    DeleteTree(own + L"\\*.*");
    EXPECT_EQ(run.Run(L"/s"), 0u);
    EXPECT_EQ(CheckPrivateFolder(common), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(std::filesystem::exists(own));
    clear();
}

// An uninstall whose package lists assemblies that no assembly-cache
// utility here removes: the trace says why, and the script goes on to its
// "Apply Changes" (which has no installed product to remove, hence ERROR)
// and its exit code.
TEST(PackageRun, AnUninstallGoesOnPastAssembliesItCannotRemove) {
    TPackageRun run(L"remove-assemblies");
    MakeAssemblyPackage(run.Package(L"setup.msi"), true);
    const std::wstring trace = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=" + trace), 7u);
    EXPECT_EQ(ReadBytes(run.Temp() + L"\\removed.txt"), "\xEF\xBB\xBFremoved: ERROR\r\n");
    const std::vector<std::wstring> lines = TraceLines(trace);
    const std::wstring gacutil = L"Microsoft.NET\\Framework\\v1.1.4322\\gacutil.exe ended with exit code";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::wstring& line) { return line.find(gacutil) != std::wstring::npos; }));
    EXPECT_TRUE(run.TempLeftovers() == std::vector<std::wstring>{L"removed.txt"});
}

}  // namespace
}  // namespace kf::test
