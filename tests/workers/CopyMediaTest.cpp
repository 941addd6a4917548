// The offline media copy into the product cache, on small trees.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "tests/TestTrees.h"
#include "tests/engine/TestFiles.h"
#include "workers/CopyMediaThread.h"
#include "workers/Watchdog.h"
#include "workers/WorkerSlots.h"
#include "workers/WorkerWait.h"

#include <gtest/gtest.h>

#include <memory>

namespace kf {
namespace {

using trees::kFolderMarker;
using trees::ReadTree;
using trees::Tree;
using trees::WriteTree;
using test::TempDir;

const Tree kMedia = {{L"offline", kFolderMarker},      {L"offline\\a.txt", "A"},
                     {L"offline\\sub", kFolderMarker}, {L"offline\\sub\\b.txt", "B"},
                     {L"mergemod", kFolderMarker},     {L"mergemod\\m.msm", "M"}};

// Offline files under "offline\", merge modules in the cache root, each
// with its subfolders.
const Tree kCached = {{L"offline", kFolderMarker},      {L"offline\\a.txt", "A"},
                      {L"offline\\sub", kFolderMarker}, {L"offline\\sub\\b.txt", "B"},
                      {L"m.msm", "M"}};

// The notification window's null message after the first file asks the
// copy to terminate.
LRESULT CALLBACK TerminatingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NULL && CopyMediaWorker.Thread) CopyMediaWorker.Thread->Terminate();
    return DefWindowProcW(window, message, wParam, lParam);
}

class CopyMedia : public ::testing::Test {
protected:
    void TearDown() override {
        Engine() = EngineValues{};
        for (const wchar_t* name : {L"COPYWEBLOCK", L"SFXPATH", L"SFXFILE"}) SetScriptVariable(name, L"", L"test");
    }

    // The media below Work\setup\media, the cache in Work\cache.
    static void MakeMedia(const TempDir& work) {
        CreateDirectoryW((work / L"setup").c_str(), nullptr);
        WriteTree(work / L"setup\\media", kMedia);
    }

    static bool Run(const TempDir& work, const std::wstring& source, HWND notify = nullptr) {
        CopyMediaInputs = {work / source, work / L"cache\\", false, notify};
        CopyMediaOutcome = {};
        TWatchdog watchdog(CopyMediaWorker, TWatchdogKind::Rearming);
        CopyMediaWorker.Start(std::make_shared<TCopyMedia>());
        WaitForWorker(CopyMediaWorker, watchdog);
        return CopyMediaOutcome.Succeeded;
    }
};

// Named directly or by a subfolder of the folder that holds the media; the
// sources are moved unless a web build keeps them, and then copied: the
// cache never shares a file with the media, which others may change.
TEST_F(CopyMedia, BringsOfflineAndMergeModuleFiles) {
    struct {
        const wchar_t* source;
        int buildMode;
        const wchar_t* cacheSources;
        bool sourcesStay;
    } cases[] = {
        {L"setup\\media", 0, L"TRUE", false},
        {L"setup\\media\\elsewhere", 0, L"", false},
        {L"setup\\media", kWebBuild, L"true", true},
        {L"setup\\media", kWebBuild, L"FALSE", false},
    };
    for (const auto& c : cases) {
        TempDir work;
        MakeMedia(work);
        Engine().Script.BuildMode = c.buildMode;
        Engine().Script.BuildConstants.Clear();
        Engine().Script.BuildConstants.Add(L"CACHESOURCES");
        Engine().Script.BuildConstants.Add(c.cacheSources);
        EXPECT_TRUE(Run(work, c.source)) << c.source;
        EXPECT_EQ(ReadTree(work / L"cache"), kCached) << c.source;
        EXPECT_EQ(test::FileExists(work / L"setup\\media\\offline\\sub\\b.txt"), c.sourcesStay) << c.source;
        EXPECT_EQ(test::LinkCount(work / L"cache\\offline\\sub\\b.txt"), 1u) << "a copy, not the media file";
    }
}

// A file already in the cache stays as it is; "COPYWEBLOCK" receives the
// setup file that "SFXPATH" and "SFXFILE" name.
TEST_F(CopyMedia, KeepsCachedFilesAndCopiesTheSetupFile) {
    TempDir work;
    MakeMedia(work);
    WriteTree(work / L"cache", {{L"m.msm", "old"}});
    test::WriteBytes(work / L"setup\\setup.exe", "EXE");
    SetScriptVariable(L"SFXPATH", work / L"setup", L"test");
    SetScriptVariable(L"SFXFILE", L"setup.exe", L"test");
    SetScriptVariable(L"COPYWEBLOCK", work / L"copies", L"test");
    EXPECT_TRUE(Run(work, L"setup\\media"));
    EXPECT_EQ(test::ReadBytes(work / L"cache\\m.msm"), "old");
    EXPECT_EQ(test::ReadBytes(work / L"copies\\setup.exe"), "EXE");
}

// A file that can neither be moved nor copied (a folder holds its place)
// fails the copy, and a terminate request ends it before the next file:
// either way the cache is not reported complete.
TEST_F(CopyMedia, FailsWhenAFileDoesNotArriveOrOnTerminate) {
    {
        TempDir work;
        MakeMedia(work);
        WriteTree(work / L"cache", {{L"offline", kFolderMarker}, {L"offline\\a.txt", kFolderMarker},
                                    {L"offline\\a.txt\\in", "I"}});
        EXPECT_FALSE(Run(work, L"setup\\media"));
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TerminatingWindow;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KfTerminatingCopy";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"KfTerminatingCopy", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    TempDir work;
    MakeMedia(work);
    EXPECT_FALSE(Run(work, L"setup\\media", window));
    EXPECT_EQ(ReadTree(work / L"cache").count(L"m.msm"), 0u);
    DestroyWindow(window);
}

}  // namespace
}  // namespace kf
