// The setup executable end to end: packages built by tools/mkpackage, run
// under Wine as a child process with a private temporary folder.
#include "engine/core/Text.h"
#include "tests/engine/PackageRun.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kf;
namespace fs = std::filesystem;

namespace {

using test::TPackageRun;
using test::TopLevelWindows;
using test::WindowClass;
constexpr DWORD kTimeoutMs = test::kPackageTimeoutMs;

// The trace file's bytes for these lines: UTF-16LE, CR LF, no byte-order mark.
std::string TraceBytes(const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const std::wstring& line : lines) {
        for (wchar_t c : line + L"\r\n") {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
    }
    return bytes;
}

const std::vector<std::wstring> kStartOfRun = {L"<Kestrelforge>", L"    <SupportDir>", L"    </SupportDir>",
                                               L"    <StubSize>"};
const std::vector<std::wstring> kScriptReadLines = {
    L"    </StubSize>", L"    <StubData>", L"    </StubData>", L"    <GlobalLists>", L"  <SetupSplash>",
    L"    </GlobalLists>", L"    <ExtractArchive>"};
const std::vector<std::wstring> kRunLines = {
    L"    </ExtractArchive>", L"    <ResourcePath>", L"    </ResourcePath>", L"    <Dialogs>",
    L"    </Dialogs>", L"  </SetupSplash>", L"  <RunScript>",
    // The interpreter's run of the (empty) script.
    L"    <Variables>", L"    </Variables>", L"    <CompileScript>", L"    </CompileScript>", L"    <BootStrap>",
    L"    </BootStrap>", L"    <vryn>", L"    </vryn>", L"    <ExitScript>", L"    </ExitScript>",
    L"  </RunScript>", L"  <Free>", L"  </Free>"};
const std::vector<std::wstring> kEndOfRun = {L"  <CachedSupportDir>", L"  </CachedSupportDir>", L"</Kestrelforge>"};

std::vector<std::wstring> Join(std::initializer_list<std::vector<std::wstring>> parts) {
    std::vector<std::wstring> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The shown top-level window of Process with the class of a message box.
HWND FindMessageBox(DWORD processId) {
    for (HWND window : TopLevelWindows(processId))
        if (IsWindowVisible(window) && WindowClass(window) == L"#32770") return window;
    return nullptr;
}

struct TShownBox {
    std::wstring caption, text;
    bool owned = false;  // by another window of the same process
};

// Waits for the child's message box, reads it and presses OK.
TShownBox AnswerMessageBox(const PROCESS_INFORMATION& process) {
    for (DWORD waited = 0; waited < kTimeoutMs; waited += 50) {
        if (HWND box = FindMessageBox(process.dwProcessId)) {
            wchar_t caption[256], text[1024];
            GetWindowTextW(box, caption, 256);
            GetDlgItemTextW(box, 0xFFFF, text, 1024);
            DWORD ownerProcess = 0;
            HWND owner = GetWindow(box, GW_OWNER);
            if (owner) GetWindowThreadProcessId(owner, &ownerProcess);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return {caption, text, ownerProcess == process.dwProcessId};
        }
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    return {};
}

}  // namespace

TEST(SetupRun, NormalRunTracesEveryStepAndLeavesNothingBehind) {
    const std::vector<std::wstring> expected = Join({kStartOfRun, kScriptReadLines, kRunLines, kEndOfRun});
    TPackageRun run(L"plain");
    std::wstring absolute = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=\"" + absolute + L"\""), 0u);
    EXPECT_EQ(test::ReadBytes(absolute), TraceBytes(expected));
    EXPECT_TRUE(run.TempLeftovers().empty()) << fs::path(run.TempLeftovers().front()).string();

    // A relative name is taken from the current folder at start; shown, the
    // start-up window changes nothing of the trace.
    EXPECT_EQ(run.Run(L"-l=Trace.LOG"), 0u);
    EXPECT_EQ(test::ReadBytes(run.CurrentFolder() + L"\\trace.log"), TraceBytes(expected));
    EXPECT_TRUE(run.TempLeftovers().empty());
}

// Command-line values that are the trace's own words leave them whole: they
// say nothing of the values. A one-letter value too.
TEST(SetupRun, CommandLineValuesThatAreTheTracesOwnWordsLeaveItWhole) {
    TPackageRun run(L"plain");
    const std::wstring trace = run.Package(L"trace.log");
    EXPECT_EQ(run.Run(L"/s /l=\"" + trace + L"\" A=Variables B=supportdir C=KESTRELFORGE D=Free E=e"), 0u);
    EXPECT_EQ(test::ReadBytes(trace), TraceBytes(Join({kStartOfRun, kScriptReadLines, kRunLines, kEndOfRun})));
}

bool HasHostAppMark(const std::wstring& key) {
    return RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"IsHostApp", RRF_RT_REG_SZ, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// A run marks its executable as a host application for its own windows
// (docs/behaviour.md): one that leaves no product takes back the mark it
// wrote, however it ends, and leaves one that was there before. The
// package runs under a name of this test's own, which no other program's
// run writes meanwhile.
TEST(SetupRun, ARunThatInstallsNothingTakesBackItsHostApplicationMark) {
    TPackageRun run(L"plain");
    const std::wstring base = L"hostmark" + std::to_wstring(GetCurrentProcessId());
    const std::wstring key = L"Applications\\" + base + L".exe";
    fs::copy_file(run.Package(L"setup.exe"), run.Package(base + L".exe"));
    fs::copy_file(run.Package(L"setup.res"), run.Package(base + L".res"));
    auto runSilently = [&] { return TPackageRun::Finish(run.StartCommand(L"\"" + run.Package(base + L".exe") + L"\" /s")); };
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());

    EXPECT_EQ(runSilently(), 0u);
    EXPECT_FALSE(HasHostAppMark(key));
    HKEY left = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &left), ERROR_FILE_NOT_FOUND);
    if (left) RegCloseKey(left);
    fs::remove(run.Package(base + L".res"));
    EXPECT_EQ(runSilently(), 14u);
    EXPECT_FALSE(HasHostAppMark(key));

    ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), L"IsHostApp", REG_SZ, L"", sizeof(wchar_t)),
              ERROR_SUCCESS);
    EXPECT_EQ(runSilently(), 14u);
    EXPECT_TRUE(HasHostAppMark(key));
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
}

// The trace file's lines; a line expected with a final "*" matches every
// line that begins with the text before it.
void ExpectTraceLines(const std::string& bytes, const std::vector<std::wstring>& expected) {
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    std::vector<std::wstring> lines;
    for (size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), expected.size()) << WideToUtf8(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& want = expected[i];
        if (!want.empty() && want.back() == L'*') {
            EXPECT_TRUE(lines[i].starts_with(want.substr(0, want.size() - 1))) << WideToUtf8(lines[i]);
        } else {
            EXPECT_EQ(lines[i], want);
        }
    }
}

// Each failure's text is in the trace, in a silent run too.
TEST(SetupRun, StartupFailuresEndWithTheirCodesAndRemoveTheSupportFolder) {
    struct Case {
        const wchar_t* name;
        const wchar_t* fixture;
        void (*damage)(const TPackageRun&);
        DWORD exitCode;
        std::vector<std::wstring> trace;
    } cases[] = {
        {L"no script", L"bare", [](const TPackageRun&) {}, 13,
         Join({kStartOfRun, {L"      For internal use only"}})},
        {L"no payload", L"plain", [](const TPackageRun& r) { fs::remove(r.Package(L"setup.res")); }, 14,
         Join({kStartOfRun, kScriptReadLines,
               {L"      Setup resource not found (language file): the payload archive setup.res is missing beside the "
                L"setup (*"}})},
        {L"corrupt payload", L"plain",
         [](const TPackageRun& r) { test::WriteBytes(r.Package(L"setup.res"), "7z\xBC\xAF\x27\x1C not really"); }, 15,
         Join({kStartOfRun, kScriptReadLines, {L"      Setup resource decompression failure (language file)"}})},
        {L"no archive library", L"plain", [](const TPackageRun& r) { fs::remove(r.Package(L"zov.lib")); }, 15,
         Join({kStartOfRun, kScriptReadLines,
               {L"      Setup resource decompression failure: the archive library zov.lib is missing beside the setup (*"}})},
        {L"archive library that does not load", L"plain",
         [](const TPackageRun& r) { test::WriteBytes(r.Package(L"zov.lib"), "MZ not really"); }, 15,
         Join({kStartOfRun, kScriptReadLines,
               {L"      Setup resource decompression failure: the archive library zov.lib beside the setup cannot be "
                L"loaded (*"}})},
        {L"corrupt script", L"bare",
         [](const TPackageRun& r) {
             test::WriteBytes(r.Package(L"setup.exe"), test::ReadBytes(r.Package(L"setup.exe")) + "no script\r\n");
         },
         11, Join({kStartOfRun, {L"    </StubSize>", L"    <StubData>", L"    </StubData>", L"    <GlobalLists>",
                                 L"      Runtime error in install: *"},
                   kEndOfRun})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.name).string());
        TPackageRun run(c.fixture);
        c.damage(run);
        EXPECT_EQ(run.Run(L"/qn /l=" + run.Package(L"trace.log")), c.exitCode);
        ExpectTraceLines(test::ReadBytes(run.Package(L"trace.log")), c.trace);
        EXPECT_TRUE(run.TempLeftovers().empty());
    }
}

TEST(SetupRun, InteractiveFailuresShowTheirMessageBox) {
    TPackageRun bare(L"bare");
    PROCESS_INFORMATION process = bare.Start(L"");
    TShownBox box = AnswerMessageBox(process);
    EXPECT_EQ(box.caption, L"Kestrelforge Wizard");
    EXPECT_EQ(box.text, L"For internal use only");
    EXPECT_FALSE(box.owned);
    EXPECT_EQ(TPackageRun::Finish(process), 13u);
    EXPECT_TRUE(bare.TempLeftovers().empty());

    // The texts come from the language file appended to the archive library;
    // the box belongs to the start-up window.
    TPackageRun plain(L"plain");
    fs::remove(plain.Package(L"setup.res"));
    process = plain.Start(L"");
    box = AnswerMessageBox(process);
    EXPECT_EQ(box.text, L"Setup resource not found (language file): the payload archive setup.res is missing beside "
                        L"the setup (" + plain.Package(L"") + L")");
    EXPECT_TRUE(box.owned);
    EXPECT_EQ(TPackageRun::Finish(process), 14u);
    EXPECT_TRUE(plain.TempLeftovers().empty());
}

// A page whose side file of rules is missing ends the start-up with its
// error (exit code 11), traced with its text, in a silent run without a
// trace file too. The pages it had loaded were freed only with the
// process's static objects, after what they use: the process crashed or
// not depending on the current folder's length.
TEST(SetupRun, APageWithoutItsSideFileEndsTheStartupWithItsError) {
    TPackageRun run(L"page-without-rules");
    std::wstring folder = run.Temp() + L"\\..\\c";
    for (int length = 1; length <= 12; ++length) {
        SCOPED_TRACE(length);
        folder += L"d";
        run.UseCurrentFolder(folder);
        EXPECT_EQ(run.Run(L"/s"), 11u);
        EXPECT_TRUE(run.TempLeftovers().empty());
    }
    EXPECT_EQ(run.Run(L"/s /l=" + run.Package(L"trace.log")), 11u);
    std::string trace = test::ReadBytes(run.Package(L"trace.log"));
    std::wstring text(reinterpret_cast<const wchar_t*>(trace.data()), trace.size() / 2);
    EXPECT_NE(text.find(L"    <Dialogs>\r\n      Runtime error in install: Cannot open file \""), std::wstring::npos);
    EXPECT_NE(text.find(L"welcome.dfm.zovf\"."), std::wstring::npos);
}

TEST(SetupRun, ExtractionMode) {
    TPackageRun run(L"plain");
    EXPECT_EQ(run.Run(L"OutOfProcessExtract"), 1u);
    EXPECT_EQ(run.Run(L"OutOfProcessExtract \"" + run.Package(L"none.req") + L"\""), 1u);

    const std::wstring request = run.Package(L"{REQUEST}");
    const std::wstring target = run.Package(L"out\\");
    auto writeRequest = [&](const std::wstring& archive) {
        test::WriteBytes(request, WideToUtf8(archive + L"\r\n\r\n" + target + L"\r\nTRUE\r\nTRUE\r\n"));
    };
    writeRequest(run.Package(L"missing.res"));
    EXPECT_EQ(run.Run(L"OutOfProcessExtract \"" + request + L"\""), 2u);

    writeRequest(run.Package(L"setup.res"));
    EXPECT_EQ(run.Run(L"OutOfProcessExtract \"" + request + L"\""), 0u);
    EXPECT_EQ(test::ReadBytes(request), "\r\n");
    EXPECT_EQ(test::ReadBytes(target + L"readme.txt"), "Read me.\r\n");
    EXPECT_EQ(test::ReadBytes(target + L"docs\\note.txt"), "A file in a folder of the payload.\r\n");
    EXPECT_TRUE(run.TempLeftovers().empty()) << "extraction mode creates no support folder";
}

// A payload archive that a damaged download cut short: exit code 15 at
// every cut, nothing of the script's install done, the support folder gone.
TEST(SetupRun, PayloadCutShortEndsWith15AndInstallsNothing) {
    {
        TPackageRun whole(L"payload-cut");
        const std::wstring target = whole.Temp() + L"\\..\\installed";
        EXPECT_EQ(whole.Run(L"/s \"TARGETDIR=" + target + L"\""), 0u);
        EXPECT_EQ(test::ReadBytes(target + L"\\installed.txt"), "A file the setup installs.\r\n");
        EXPECT_TRUE(fs::is_directory(target + L"\\logs"));
    }
    const uintmax_t size = fs::file_size(std::wstring(KF_BUILT_FIXTURES) + L"\\packages\\payload-cut\\setup.res");
    ASSERT_GT(size, 1000u);
    // In the signature, at the start header's end, then evenly through the
    // packed data and the header after it.
    std::vector<uintmax_t> cuts = {1, 6, 31, 32};
    for (uintmax_t k = 1; cuts.size() < 10; ++k) cuts.push_back(32 + (size - 33) * k / 6);
    for (uintmax_t cut : cuts) {
        SCOPED_TRACE(cut);
        TPackageRun run(L"payload-cut");
        const std::wstring res = run.Package(L"setup.res"), target = run.Temp() + L"\\..\\installed";
        fs::resize_file(res, cut);
        EXPECT_EQ(run.Run(L"/s \"TARGETDIR=" + target + L"\""), 15u);
        EXPECT_FALSE(fs::exists(target)) << "something was installed";
        EXPECT_TRUE(run.TempLeftovers().empty()) << "the support folder is left";
        EXPECT_EQ(fs::file_size(res), cut) << "the payload was changed";
    }
}
