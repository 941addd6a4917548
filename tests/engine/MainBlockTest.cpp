// The main block in this process, with fakes for the parts it calls: the
// preload, the start-up windows, the exit road and the start-up values.
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/startup/StubImage.h"
#include "engine/startup/zovstub.h"
#include "tests/engine/RecordingMessageBoxes.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace kf;
namespace fs = std::filesystem;
using Strings = std::vector<std::wstring>;

namespace {

const HWND kStartupWindow = reinterpret_cast<HWND>(0x5150);

class TFakeWindows : public IStartupWindows {
public:
    void Prepare(const std::wstring& exeFolder, const std::wstring& supportDir) override {
        calls.push_back(L"Prepare " + exeFolder + L" " + supportDir);
        prepared = true;
    }
    void Show(const std::wstring& exeFolder, const std::wstring& supportDir) override {
        calls.push_back(L"Show " + exeFolder + L" " + supportDir);
        if (onShow) onShow();
    }
    // Called on the extraction's thread: recorded apart from the calls.
    void WriteLogo(const std::wstring& supportDir) override {
        logoFolder = supportDir;
        logoThread = GetCurrentThreadId();
    }
    HWND Window() const override { return kStartupWindow; }
    void ReloadLogo(const std::wstring& pngFile) override { calls.push_back(L"ReloadLogo " + pngFile); }
    void SetProgressRange(int count) override { calls.push_back(L"Range " + std::to_wstring(count)); }
    void StepProgress() override { calls.push_back(L"Step"); }
    void Close() override { calls.push_back(L"Close"); }
    Strings calls;
    std::atomic<bool> prepared{false};
    std::function<void()> onShow;
    std::wstring logoFolder;
    std::atomic<DWORD> logoThread{0};
};

class TFakePreloader : public IDialogPreloader {
public:
    void InitDialogRuntime(const std::wstring& dialogFolder) override { calls.push_back(L"Init " + dialogFolder); }
    intptr_t RegisterDialogPage(const std::wstring& pageName, const std::wstring& formFile) override {
        calls.push_back(pageName + L" " + formFile);
        if (!error.empty()) throw EEngineError(error);
        return -1;
    }
    void FreeDialogRuntime() override { calls.push_back(L"Free"); }
    std::wstring error;
    Strings calls;
};

class TFakeRunner : public IScriptRunner {
public:
    void RunSetupScript(ScriptLists& lists, const ListSet& listSet, const std::wstring& packagePath) override {
        this->packagePath = packagePath;
        supportDir = Engine().SupportDir;
        lineCount = lists.CommandNames.Count();
        DWORD attributes = GetFileAttributesW(packagePath.c_str());
        packageCopied = attributes != INVALID_FILE_ATTRIBUTES &&
                        !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        if (!error.empty()) throw EEngineError(error);
    }
    std::wstring error, packagePath, supportDir;
    size_t lineCount = 0;
    bool packageCopied = false;
};

// Runs the main block on a package built by tools/mkpackage, with its own
// temporary folder and the process-wide start-up state reset.
class MainBlock : public testing::Test {
protected:
    void SetUp() override {
        SetEnvironmentVariableW(L"TMP", (folder_ / L"tmp").c_str());
        fs::create_directories(folder_ / L"tmp");
        previousSeam_ = SetMessageBoxSeam(&boxes_);
        services_.ExtractPayload = [this](const std::wstring& archive, const std::wstring& target, std::wstring& error) {
            extracted_.push_back(archive + L" > " + target);
            error = extractError_;
            return extractError_.empty();
        };
        services_.RunExtractionMode = [this](const std::wstring& requestPath) {
            extracted_.push_back(L"extraction mode " + requestPath);
            return 7;
        };
        services_.Windows = &windows_;
        services_.Preloader = &preloader_;
        services_.Runner = &runner_;
    }
    void TearDown() override {
        SetMessageBoxSeam(previousSeam_);
        Trace().SetFileName(L"");
        SetSilent(false);
        SetEnvironmentVariableW(L"TMP", nullptr);
    }

    int Run(const wchar_t* fixture, const Strings& arguments) {
        Startup() = TStartupValues();
        Engine().SupportDir.clear();
        SetSilent(false);
        std::wstring exe = std::wstring(KF_BUILT_FIXTURES) + L"\\packages\\" + fixture + L"\\setup.exe";
        HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        TMainBlockInput input;
        input.ExePath = exe;
        input.StubSize = GetStubSize(image);
        FreeLibrary(image);
        input.RawCommandLine = L"\"" + exe + L"\"";
        for (const std::wstring& argument : arguments) input.RawCommandLine += L" " + argument;
        input.Arguments = arguments;
        return RunMainBlock(input, services_);
    }

    std::wstring ExeFolder(const wchar_t* fixture) const {
        return std::wstring(KF_BUILT_FIXTURES) + L"\\packages\\" + fixture + L"\\";
    }
    std::wstring Temp() const { return (folder_ / L"tmp") + L"\\"; }
    bool TempIsEmpty() const { return fs::is_empty(folder_ / L"tmp"); }

    test::TempDir folder_;
    test::TRecordingMessageBoxes boxes_;
    IMessageBoxSeam* previousSeam_ = nullptr;
    TFakeWindows windows_;
    TFakePreloader preloader_;
    TFakeRunner runner_;
    TStartupServices services_;
    Strings extracted_;
    std::wstring extractError_;
};

}  // namespace

TEST_F(MainBlock, PreloadsTheDialogLinesAndRunsTheScript) {
    const std::wstring installer = ExeFolder(L"dialogs") + L"setup.msi";
    SetFileAttributesW(installer.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Run(L"dialogs", {}), 0);
    SetFileAttributesW(installer.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::wstring support = Temp() + L"zov1\\";
    EXPECT_EQ(runner_.supportDir, support);
    EXPECT_EQ(runner_.lineCount, 5u);
    EXPECT_EQ(runner_.packagePath, support + L"setup.msi");
    EXPECT_TRUE(runner_.packageCopied) << "the installer package beside the setup, with normal attributes";
    EXPECT_EQ(extracted_, Strings{ExeFolder(L"dialogs") + L"setup.res > " + support});

    EXPECT_EQ(preloader_.calls, (Strings{L"Init " + support, L"0 " + support + L"welcome.dfm",
                                         L"4 " + support + L"finish.dfm"}));
    EXPECT_EQ(windows_.calls, (Strings{L"Prepare " + ExeFolder(L"dialogs") + L" " + support,
                                       L"Show " + ExeFolder(L"dialogs") + L" " + support,
                                       L"ReloadLogo " + support + L"kestrelforge.png", L"Range 2", L"Step",
                                       L"Step", L"Close"}));
    EXPECT_EQ(Startup().DataDir, ExeFolder(L"dialogs") + L"data\\");
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_TRUE(TempIsEmpty());
}

// The language file's read loads the archive library; the extraction finds
// it loaded instead of loading it again.
TEST_F(MainBlock, TheArchiveLibraryStaysLoadedForTheExtraction) {
    const std::wstring library = ExeFolder(L"dialogs") + L"zov.lib";
    bool loadedAtExtraction = false;
    services_.ExtractPayload = [&](const std::wstring&, const std::wstring&, std::wstring&) {
        loadedAtExtraction = GetModuleHandleW(library.c_str()) != nullptr;
        return true;
    };
    EXPECT_EQ(Run(L"dialogs", {}), 0);
    EXPECT_TRUE(loadedAtExtraction);
    EXPECT_EQ(GetModuleHandleW(library.c_str()), nullptr) << "the main block's reference ends with it";
}

// The payload is extracted on a second thread while the start-up window is
// shown, once the window is made; that thread writes the window's logo into
// the support folder first (a logo of the payload replaces it).
TEST_F(MainBlock, ThePayloadIsExtractedWhileTheStartupWindowIsShown) {
    UniqueHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> preparedFirst{false}, logoFirst{false};
    bool extractingDuringShow = false;
    services_.ExtractPayload = [&](const std::wstring&, const std::wstring&, std::wstring&) {
        preparedFirst = windows_.prepared.load();
        logoFirst = windows_.logoThread == GetCurrentThreadId();
        SetEvent(started.Get());
        return true;
    };
    windows_.onShow = [&] { extractingDuringShow = WaitForSingleObject(started.Get(), 20000) == WAIT_OBJECT_0; };
    EXPECT_EQ(Run(L"dialogs", {}), 0);
    EXPECT_TRUE(preparedFirst);
    EXPECT_TRUE(logoFirst) << "the logo is written on the extraction's thread, before the payload";
    EXPECT_EQ(windows_.logoFolder, Temp() + L"zov1\\");
    EXPECT_TRUE(extractingDuringShow);
}

// A start-up window that fails ends the run once the extraction has ended:
// what it wrote goes with the support folder.
TEST_F(MainBlock, AStartupWindowThatFailsWaitsForTheExtraction) {
    UniqueHandle failed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    services_.ExtractPayload = [&](const std::wstring&, const std::wstring& target, std::wstring&) {
        WaitForSingleObject(failed.Get(), 20000);
        test::WriteBytes(target + L"late.txt", "written after the failure");
        return true;
    };
    windows_.onShow = [&] {
        SetEvent(failed.Get());
        throw EEngineError(L"Cannot read \"setup.bmp\"");
    };
    EXPECT_EQ(Run(L"dialogs", {}), kExitRuntimeError);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(MainBlock, SilentAndUpdateShowNoWindowsButStillPreload) {
    for (const wchar_t* argument : {L"/s", L"-UPDATE", L"/updatesetup"}) {
        windows_.calls.clear();
        preloader_.calls.clear();
        EXPECT_EQ(Run(L"dialogs", {argument}), 0) << argument;
        EXPECT_TRUE(windows_.calls.empty()) << argument;
        EXPECT_EQ(windows_.logoThread, 0u) << argument;
        EXPECT_EQ(preloader_.calls.size(), 3u) << argument;
    }
}

TEST_F(MainBlock, CloakedLoaderShowsNothingAndTracesNoSplash) {
    const std::wstring trace = folder_ / L"trace.log";
    EXPECT_EQ(Run(L"cloaked", {L"/l=" + trace}), 0);
    EXPECT_TRUE(windows_.calls.empty());
    std::string bytes = test::ReadBytes(trace);
    EXPECT_NE(bytes.find("<\0D\0i\0a\0l\0o\0g\0s\0>", 0, 18), std::string::npos);
    EXPECT_EQ(bytes.find("S\0p\0l\0a\0s\0h\0", 0, 12), std::string::npos);
}

TEST_F(MainBlock, AnErrorOfTheRunEndsWithCode11AndItsMessage) {
    runner_.error = L"the state could not be saved";
    EXPECT_EQ(Run(L"plain", {}), kExitRuntimeError);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Owner, nullptr);
    EXPECT_EQ(boxes_.Shown[0].Text, L"Runtime error in install: the state could not be saved");
    EXPECT_EQ(boxes_.Shown[0].Caption, GetWizardTitle());
    EXPECT_EQ(boxes_.Shown[0].Style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(TempIsEmpty());

    boxes_.Shown.clear();
    EXPECT_EQ(Run(L"plain", {L"-S"}), kExitRuntimeError);
    EXPECT_TRUE(boxes_.Shown.empty());
    EXPECT_TRUE(TempIsEmpty());
}

// Every error that ends the run is in the trace with its text, silent or
// not; an error of the preload frees the pages it made before the end.
TEST_F(MainBlock, ErrorsThatEndTheRunAreTracedWithTheirText) {
    const std::wstring trace = folder_ / L"trace.log";
    auto traced = [&] {
        std::string bytes = test::ReadBytes(trace);
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    };
    preloader_.error = L"Cannot open file \"welcome.dfm.zovf\".";
    EXPECT_EQ(Run(L"dialogs", {L"/s", L"/l=" + trace}), kExitRuntimeError);
    EXPECT_NE(traced().find(L"    <Dialogs>\r\n      Runtime error in install: Cannot open file "
                            L"\"welcome.dfm.zovf\".\r\n  <CachedSupportDir>"),
              std::wstring::npos);
    EXPECT_EQ(preloader_.calls.back(), L"Free");
    preloader_.error.clear();

    fs::remove(trace);
    extractError_ = L"#2";
    EXPECT_EQ(Run(L"plain", {L"/s", L"/l=" + trace}), kExitPayloadFailed);
    EXPECT_TRUE(traced().ends_with(L"    <ExtractArchive>\r\n      " +
                                   MessageText(kMsgSetupResourceDecompressionFailure) + L"\r\n"));
}

TEST_F(MainBlock, PayloadFailureBoxIsOwnedByTheStartupWindow) {
    extractError_ = L"#2";
    EXPECT_EQ(Run(L"plain", {}), kExitPayloadFailed);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Owner, kStartupWindow);
    EXPECT_EQ(boxes_.Shown[0].Text, MessageText(kMsgSetupResourceDecompressionFailure));
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(MainBlock, MissingPartsOfTheEngineAreErrorsNotSilentSuccess) {
    services_.Preloader = nullptr;
    EXPECT_EQ(Run(L"dialogs", {L"/s"}), kExitRuntimeError);
    services_.Runner = nullptr;
    EXPECT_EQ(Run(L"plain", {L"/s"}), 0) << "a script of no lines needs no interpreter";
}

TEST_F(MainBlock, ExtractionModeDoesNothingElse) {
    EXPECT_EQ(Run(L"plain", {L"OutOfProcessExtract", L"C:\\req"}), 7);
    EXPECT_EQ(Run(L"plain", {L"OutOfProcessExtract"}), 7);
    EXPECT_EQ(extracted_, (Strings{L"extraction mode C:\\req", L"extraction mode "}));
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_TRUE(Engine().SupportDir.empty());
    // Only the exact spelling selects the mode.
    EXPECT_EQ(Run(L"plain", {L"outofprocessextract", L"/s"}), 0);
}

TEST_F(MainBlock, CommandLineReachesTheStartupValues) {
    CommandLineOverrides.clear();
    CommandLineOverridesEx.clear();
    fs::create_directories(folder_ / L"cwd");
    SetCurrentDirectoryW((folder_ / L"cwd").c_str());
    EXPECT_EQ(Run(L"plain", {L"/s", L"PATH=C:\\x", L"/G=C:\\Path\\file", L"/m=D:\\Media\\Setup.exe",
                             L"-p=\\\\Server\\Share", L"/l=Run.log"}),
              0);
    EXPECT_EQ(CommandLineOverrides, (Strings{L"PATH", L"C:\\x"}));
    EXPECT_EQ(CommandLineOverridesEx, (Strings{L"PATH=C", L"\\x"}));
    EXPECT_EQ(Startup().GpoValue, L"c:\\path\\file");
    EXPECT_EQ(Startup().SfxValue, L"d:\\media\\setup.exe");
    EXPECT_EQ(Startup().PatchSourceOverride, L"\\\\server\\share");
    EXPECT_EQ(Startup().CommandLineTail.substr(0, 14), L"/s PATH=C:\\x /");
    EXPECT_TRUE(IsSilent());
    EXPECT_EQ(Trace().FileName(), (folder_ / L"cwd") + L"\\run.log");
    SetCurrentDirectoryW(KF_BUILT_FIXTURES);
}

TEST_F(MainBlock, SupportFolderSkipsNamesThatAreTaken) {
    test::WriteBytes(Temp() + L"zov1", "a file");
    EXPECT_EQ(Run(L"plain", {L"/s"}), 0);
    EXPECT_EQ(runner_.supportDir, Temp() + L"zov2\\");
    EXPECT_FALSE(fs::exists(Temp() + L"zov2"));
    EXPECT_TRUE(fs::exists(Temp() + L"zov1"));
}
