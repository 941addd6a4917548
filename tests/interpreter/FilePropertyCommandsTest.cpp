// "Get File Version", "Check File Version", "Get File Size", "Set File
// Attributes", "Set File Compression", "Rename File/Folder", "Verify Code
// Signature" and "Get Folder Location" from a compiled script and from
// scripts built in memory.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/FileCompression.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ShellFolders.h"
#include "engine/platform/Wow64.h"
#include "interpreter/FolderLocation.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/SignatureCheck.h"

#include <gtest/gtest.h>

#include <softpub.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kf::test {
namespace {

namespace fs = std::filesystem;

std::wstring SystemFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + name;
}

TEST(FilePropertyCommands, CompiledScript) {
    TScriptRunner runner;
    const std::wstring work = runner.Inputs.TempDir + L"work";
    fs::create_directories(fs::path(work));
    WriteBytes(work + L"\\five.txt", "12345");
    WriteBytes(work + L"\\taken.txt", "x");
    CommandLineOverridesEx = {L"WORK", work, L"SYSFILE", SystemFile(L"kernel32.dll")};
    runner.Run(L"file-property-commands");
    CommandLineOverridesEx.clear();

    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring expected[][2] = {
        {L"NOVERSION", L""}, {L"NEWER", L"TRUE"}, {L"NOTNEWER", L"FALSE"}, {L"SIZE", L"5"}, {L"NOSIZE", L"0"},
        {L"SIGNER", L""}, {L"TRUSTED", L"FALSE"}, {L"WINDOWS", IncludeTrailingBackslash(windows)},
        {L"BEFOREFAILURE", L"yes"}, {L"AFTERFAILURE", L"<absent>"},
    };
    for (const auto& e : expected) EXPECT_EQ(TScriptRunner::Var(e[0]), e[1]) << e[0];
    const std::wstring version = TScriptRunner::Var(L"VERSION");
    EXPECT_EQ(std::count(version.begin(), version.end(), L'.'), 3) << version;
    const DWORD attributes = GetFileAttributesW((work + L"\\five.txt").c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    SetFileAttributesW((work + L"\\five.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(fs::exists(fs::path(work + L"\\renamed.txt")));
    EXPECT_FALSE(fs::exists(fs::path(work + L"\\other.txt")));
    // A folder number that is no number is a runtime error of its line.
    ASSERT_EQ(runner.Host.Boxes.size(), 1u);
    EXPECT_NE(runner.Host.Boxes[0].Text.find(L"Runtime error in setup script:"), std::wstring::npos);
}

TEST(FilePropertyCommands, FileVersions) {
    TScriptRunner runner;
    const std::wstring system = SystemFile(L"kernel32.dll");
    const std::wstring missing = runner.Inputs.TempDir + L"missing.dll";
    const std::wstring plain = runner.Inputs.TempDir + L"plain.txt";
    WriteBytes(plain, "no version");
    runner.RunLines({{L"Get File Version", {system, L"V"}},
                     {L"Get File Version", {missing, L"$MISSING$"}},
                     {L"Get File Version", {plain, L"PLAIN"}}});
    const std::wstring version = TScriptRunner::Var(L"V");
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(std::count(version.begin(), version.end(), L'.'), 3) << version;
    EXPECT_EQ(TScriptRunner::Var(L"MISSING"), L"");
    EXPECT_EQ(TScriptRunner::Var(L"PLAIN"), L"");

    // Result, file, compare with a file, second file, version text.
    struct TCase {
        std::wstring File, WithFile, Other, Text;
        const wchar_t* Expected;
    } cases[] = {
        {system, L"FALSE", L"", version, L"FALSE"},  // equal is not newer
        {system, L"FALSE", L"", L"0.9", L"TRUE"},
        {system, L"FALSE", L"", L"65535.0", L"FALSE"},
        {system, L"TRUE", system, L"", L"FALSE"},
        {system, L"TRUE", missing, L"99.0", L"TRUE"},  // a missing file is 0.0.0.0
        {missing, L"FALSE", L"", L"0.0.0.1", L"FALSE"},
        {missing, L"FALSE", L"", L"", L"FALSE"},
    };
    for (const TCase& c : cases) {
        runner.RunLines({{L"Check File Version", {L"R", c.File, c.WithFile, c.Other, c.Text}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Expected) << c.File << L" " << c.Other << L" " << c.Text;
    }
}

TEST(FilePropertyCommands, FileSizeAttributesAndRename) {
    TScriptRunner runner;
    const std::wstring dir = runner.Inputs.TempDir;
    WriteBytes(dir + L"five.txt", "12345");
    WriteBytes(dir + L"taken.txt", "x");
    fs::create_directories(fs::path(dir + L"folder"));
    runner.RunLines({{L"Set Variable", {L"DIR", dir}},
                     {L"Get File Size", {L"SIZE", L"$DIR$\\five.txt"}},
                     {L"Get File Size", {L"NONE", L"$DIR$\\missing.txt"}},
                     {L"Get File Size", {L"", L"$DIR$\\five.txt"}},
                     {L"Rename File/Folder", {L"$DIR$\\five.txt", L"$DIR$\\renamed.txt"}},
                     {L"Rename File/Folder", {L"$DIR$\\renamed.txt", L"$DIR$\\taken.txt"}},
                     {L"Rename File/Folder", {L"$DIR$\\folder", L"$DIR$\\moved"}},
                     {L"Rename File/Folder", {L"$DIR$\\missing.txt", L"$DIR$\\other.txt"}}});
    EXPECT_EQ(TScriptRunner::Var(L"SIZE"), L"5");
    EXPECT_EQ(TScriptRunner::Var(L"NONE"), L"0");
    EXPECT_TRUE(fs::exists(fs::path(dir + L"renamed.txt")));  // no overwrite
    EXPECT_EQ(fs::file_size(fs::path(dir + L"taken.txt")), 1u);
    EXPECT_TRUE(fs::is_directory(fs::path(dir + L"moved")));
    EXPECT_FALSE(fs::exists(fs::path(dir + L"other.txt")));

    struct TCase {
        std::vector<std::wstring> Flags;  // read-only, archive, hidden, system
        DWORD Attributes;
    } cases[] = {
        {{L"TRUE", L"FALSE", L"TRUE", L"FALSE"}, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {{L"FALSE", L"-1", L"FALSE", L"true"}, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM},
        {{L"FALSE", L"FALSE", L"FALSE", L"FALSE"}, FILE_ATTRIBUTE_NORMAL},
    };
    const std::wstring file = dir + L"taken.txt";
    for (const TCase& c : cases) {
        std::vector<std::wstring> params = {file};
        params.insert(params.end(), c.Flags.begin(), c.Flags.end());
        runner.RunLines({{L"Set File Attributes", params}});
        // Wine reports every file as to be archived.
        DWORD mask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        EXPECT_EQ(GetFileAttributesW(file.c_str()) & mask, c.Attributes & mask) << c.Flags[0] << c.Flags[2];
    }
    // A missing file changes nothing and the script goes on.
    TScriptRunResult result = runner.RunLines({{L"Set File Attributes", {dir + L"none", L"TRUE", L"", L"", L""}},
                                               {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
}

// The control calls a compression makes, with their inputs.
class TRecordingControl : public IFileSystemControl {
public:
    struct TCall {
        DWORD Code;
        std::vector<BYTE> Input;
    };
    std::vector<TCall> Calls;
    ULONG BackingProvider = 0;  // 0: not externally backed

    DWORD Control(HANDLE, DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize) override {
        const BYTE* bytes = static_cast<const BYTE*>(input);
        Calls.push_back({code, std::vector<BYTE>(bytes, bytes + inputSize)});
        if (code != FSCTL_GET_EXTERNAL_BACKING) return ERROR_SUCCESS;
        if (BackingProvider == 0) return ERROR_OBJECT_NOT_EXTERNALLY_BACKED;
        if (outputSize < sizeof(WOF_EXTERNAL_INFO)) return ERROR_INSUFFICIENT_BUFFER;
        WOF_EXTERNAL_INFO info{WOF_CURRENT_VERSION, BackingProvider};
        std::memcpy(output, &info, sizeof info);
        return ERROR_SUCCESS;
    }
    // The calls that change the file: code and the input's numbers.
    std::vector<std::wstring> Changes() const {
        std::vector<std::wstring> changes;
        for (const TCall& call : Calls) {
            if (call.Code == FSCTL_SET_COMPRESSION)
                changes.push_back(L"compression " + std::to_wstring(*reinterpret_cast<const USHORT*>(call.Input.data())));
            if (call.Code == FSCTL_SET_EXTERNAL_BACKING) {
                ULONG words[5];
                std::memcpy(words, call.Input.data(), sizeof words);
                changes.push_back(L"wof " + std::to_wstring(words[1]) + L" algorithm " + std::to_wstring(words[3]));
            }
            if (call.Code == FSCTL_DELETE_EXTERNAL_BACKING) changes.push_back(L"unbacked");
        }
        return changes;
    }
};

TLine Compression(const std::wstring& file, int flag) {
    std::vector<std::wstring> params = {file, L"", L""};
    for (int n = 4; n <= 9; ++n) params.push_back(n == flag ? L"TRUE" : L"FALSE");
    return {L"Set File Compression", params};
}

// A rename that fails replaces nothing and says why, in the trace and in
// "LASTERROR"; the script goes on.
TEST(FilePropertyCommands, AFailedRenameIsToldAndTheScriptGoesOn) {
    TScriptRunner runner;
    const std::wstring dir = runner.Inputs.TempDir;
    WriteBytes(dir + L"a.txt", "a");
    WriteBytes(dir + L"b.txt", "b");
    WriteBytes(dir + L"held.txt", "h");
    UniqueHandle holder(CreateFileW((dir + L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr));
    ASSERT_TRUE(holder);
    const std::pair<std::wstring, std::wstring> cases[] = {
        {dir + L"a.txt", dir + L"b.txt"},          // the new name is taken
        {dir + L"none.txt", dir + L"c.txt"},       // no such file
        {dir + L"a.txt", dir + L"none\\c.txt"},    // no such folder
        {dir + L"held.txt", dir + L"c.txt"},       // another program holds it open
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(from + L" " + to);
        runner.RunLines({{L"Set Variable", {L"LASTERROR", L""}},
                         {L"Rename File/Folder", {from, to}},
                         {L"Set Variable", {L"AFTER", L"ran"}}});
        EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"ran");
        const std::wstring told = TScriptRunner::Var(L"LASTERROR"), start = L"\"" + from + L"\" not renamed to \"" + to + L"\": ";
        EXPECT_TRUE(told.starts_with(start) && told.size() > start.size()) << told;
        EXPECT_TRUE(runner.TraceHas(L"Rename File/Folder: " + told));
    }
    holder.Reset();
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "a");
    EXPECT_EQ(ReadBytes(dir + L"b.txt"), "b");
    EXPECT_FALSE(FileExists(dir + L"c.txt"));
}

TEST(FilePropertyCommands, CompressionChoosesTheModeOfTheFirstFlag) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"data.bin";
    WriteBytes(file, "data");
    TRecordingControl control;
    SetFileSystemControl(&control);
    runner.RunLines({Compression(file, 5), Compression(file, 0), Compression(file, 4), Compression(file, 6),
                     Compression(file, 7), Compression(file, 8), Compression(file, 9)});
    EXPECT_EQ(control.Changes(), (std::vector<std::wstring>{L"compression 2", L"compression 2", L"compression 0",
                                                            L"wof 2 algorithm 0", L"wof 2 algorithm 2",
                                                            L"wof 2 algorithm 3", L"wof 2 algorithm 1"}));
    // From Windows 8 on, a WOF-compressed file loses its backing before
    // LZNT1 and a file of another provider (a WIM image) is left alone;
    // before, no backing is asked about.
    control.Calls.clear();
    control.BackingProvider = WOF_PROVIDER_FILE;
    runner.RunLines({Compression(file, 5)});
    control.BackingProvider = 1;  // the WIM provider
    runner.RunLines({Compression(file, 5), Compression(file, 6)});
    TWindowsVersion version = GetWindowsVersion();
    if (version.major > 6 || (version.major == 6 && version.minor >= 2))
        EXPECT_EQ(control.Changes(), (std::vector<std::wstring>{L"unbacked", L"compression 2"}));
    else
        EXPECT_EQ(control.Changes(),
                  (std::vector<std::wstring>{L"compression 2", L"compression 2", L"wof 2 algorithm 0"}));
    SetFileSystemControl(nullptr);
}

TEST(FilePropertyCommands, CompressionFailuresAreNotReported) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"data.bin";
    WriteBytes(file, "data");
    TScriptRunResult result = runner.RunLines({Compression(file, 6), Compression(runner.Inputs.TempDir + L"none", 5),
                                               {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    EXPECT_EQ(fs::file_size(fs::path(file)), 4u);
}

// A compression of a large file: the system's call comes back only when
// the test lets it.
class TSlowControl : public IFileSystemControl {
public:
    UniqueHandle Released{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle Returned{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    DWORD Control(HANDLE, DWORD code, const void*, DWORD, void*, DWORD) override {
        if (code != FSCTL_SET_COMPRESSION) return ERROR_OBJECT_NOT_EXTERNALLY_BACKED;
        WaitForSingleObject(Released.Get(), INFINITE);
        SetEvent(Returned.Get());
        return ERROR_SUCCESS;
    }
};

// Slow is not stalled: after a cancel the compression goes on alone, the
// worker ends, and the run goes on as after any cancel, where the watchdog
// once took the compression for a stalled worker (five seconds on) and
// ended the setup.
TEST(FilePropertyCommands, ASlowCompressionIsNoStalledWorker) {
    TScriptRunner runner;
    const std::wstring file = runner.Inputs.TempDir + L"large.bin";
    WriteBytes(file, "data");
    static TSlowControl control;  // its call may outlive a failing test
    SetFileSystemControl(&control);
    // Whatever happens, later tests compress through the system again, and
    // the held call comes back.
    struct TRelease {
        ~TRelease() {
            SetEvent(control.Released.Get());
            SetFileSystemControl(nullptr);
        }
    } release;
    runner.RunLines({{L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
                     {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                     Compression(file, 5),
                     {L"Set Variable", {L"AFTER", L"yes"}}});
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"yes");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    SetEvent(control.Released.Get());
    EXPECT_EQ(WaitForSingleObject(control.Returned.Get(), 30000), WAIT_OBJECT_0);
}

LONG WINAPI TrustEverything(HWND, GUID*, void*) { return 0; }
LONG WINAPI TrustNothing(HWND, GUID*, void*) { return TRUST_E_NOSIGNATURE; }

TEST(FilePropertyCommands, VerifyCodeSignature) {
    const std::wstring signedFile = std::wstring(KF_WORKERS_FIXTURES) + L"\\plugins\\signed.dll";
    const std::wstring unsignedFile = std::wstring(KF_WORKERS_FIXTURES) + L"\\plugins\\wide.dll";
    struct TCase {
        std::wstring File, Signer;
        bool Trusted;
        const wchar_t* Expected;
    } cases[] = {
        {unsignedFile, L"?", false, L""},
        {unsignedFile, L"", false, L"FALSE"},
        {unsignedFile, L"?", true, L""},  // trusted but without a signer
        {signedFile, L"?", false, L""},
        {signedFile, L"?", true, L"Kestrel Test Signer"},
        {signedFile, L"Kestrel Test Signer", true, L"TRUE"},
        {signedFile, L"kestrel test signer", true, L"FALSE"},
        {signedFile, L"Kestrel Test Signer", false, L"FALSE"},
        {signedFile, L"", true, L"TRUE"},
    };
    for (const TCase& c : cases) {
        SetWinVerifyTrustCall(c.Trusted ? TrustEverything : TrustNothing);
        TScriptRunner runner;
        runner.RunLines({{L"Verify Code Signature", {c.File, c.Signer, L"R"}}});
        EXPECT_EQ(TScriptRunner::Var(L"R"), c.Expected) << c.File << L" " << c.Signer << L" " << c.Trusted;
    }
    SetWinVerifyTrustCall(nullptr);
}

std::wstring LongForm(const std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetLongPathNameW(path.c_str(), buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : path;
}

// The program-files folders follow the registry view the setup's platform selects.
std::wstring InSetupView(int csidl) {
    ApplyRegistryView();
    std::wstring folder = GetShellFolder(csidl);
    UseRegistryView32();
    return folder;
}

TEST(FilePropertyCommands, GetFolderLocation) {
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    struct TCase {
        const wchar_t *Number, *AllUsers;
        std::wstring Expected;
    } cases[] = {
        {L"25", L"FALSE", std::wstring(windows) + L"\\"},
        {L"20", L"TRUE", InSetupView(CSIDL_PROGRAM_FILES_COMMON)},
        {L"20", L"FALSE", InSetupView(CSIDL_PROGRAM_FILES)},
        {L"15", L"TRUE", GetShellFolder(CSIDL_COMMON_APPDATA)},
        {L"15", L"FALSE", GetShellFolder(CSIDL_APPDATA)},
        {L"18", L"TRUE", GetShellFolder(CSIDL_FONTS)},
        {L"99", L"FALSE", L""},
        {L"-1", L"FALSE", L""},
    };
    for (const TCase& c : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Get Folder Location", {L"R", c.Number, c.AllUsers}}});
        EXPECT_TRUE(SameText(LongForm(TScriptRunner::Var(L"R")), LongForm(IncludeTrailingBackslash(c.Expected))))
            << c.Number << L" " << TScriptRunner::Var(L"R") << L" " << c.Expected;
        EXPECT_NE(c.Expected, L"\\");
    }
    // The system folder follows the setup's platform: the 32-bit one for a
    // "Win32" setup on a 64-bit system.
    TScriptRunner runner;
    runner.RunLines({{L"Get Folder Location", {L"WIN32", L"23", L"FALSE"}}});
    EXPECT_TRUE(EndsWithText(TScriptRunner::Var(L"WIN32"), L"\\syswow64\\")) << TScriptRunner::Var(L"WIN32");
    SetSetupPlatform(L"x64");
    EXPECT_TRUE(EndsWithText(FolderLocation(23, false), L"\\system32")) << FolderLocation(23, false);
    SetSetupPlatform(L"Win32");
    // A folder number that is no number is a runtime error.
    EXPECT_EQ(runner.RunLines({{L"Get Folder Location", {L"R", L"desktop", L"FALSE"}}}).ExitCode, 11);
}

}  // namespace
}  // namespace kf::test
