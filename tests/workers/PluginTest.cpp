#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ScriptVariables.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/VariableManager.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "workers/PluginRunner.h"
#include "workers/PluginThread.h"
#include "workers/WorkerWait.h"
#include "workers/WorkerWatchdogs.h"

namespace kf {
namespace {

std::wstring PluginPath(const wchar_t* name) { return std::wstring(KF_BUILT_FIXTURES) + L"\\plugins\\" + name; }

std::wstring Get(const wchar_t* name) { return GlobalVariables().GetItem(name); }

// What a plug-in command does around the thread: the snapshot, the run,
// and the returned variables applied.
void RunPlugin(const std::wstring& file, const std::wstring& parameters) {
    PluginFile = file;
    PluginVariables = ExportVariablesCommaText();
    PluginParameters = parameters;
    ScriptWorker.Start(std::make_shared<TScriptThread>());
    WaitForWorker(ScriptWorker, WorkerWatchdogs().plugTimer);
    if (!PluginResult.empty()) ImportVariablesCommaText(PluginResult);
}

class PluginTest : public testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"KF_OUT", L"KF_SAW_IN", L"KF_GO_ON", L"KF_STOPPED"}) GlobalVariables().Delete(name);
        GlobalVariables().SetItem(L"KF_IN", L"given");
        GlobalVariables().SetItem(L"VRYN_thCancelled", L"FALSE");
        GlobalVariables().SetItem(L"VRYN_IsCancelled", L"FALSE");
    }
};

TEST_F(PluginTest, EntriesAndFailuresGiveTheVariablesOfTheirCase) {
    struct Case {
        const wchar_t* library;
        bool applies;  // a working entry returns the variables; a failure applies nothing
    };
    const Case cases[] = {
        {L"wide.dll", true}, {L"ansi.dll", true}, {L"none.dll", false},
        {L"fails.dll", false}, {L"raises.dll", false}, {L"missing.dll", false},
    };
    const std::wstring parameters = L"a b,\"c\"";
    for (const Case& c : cases) {
        SetUp();
        RunPlugin(PluginPath(c.library), parameters);
        EXPECT_EQ(Get(L"KF_OUT"), c.applies ? SafeCommaText(parameters) : L"") << c.library;
        EXPECT_EQ(Get(L"KF_SAW_IN"), c.applies ? L"TRUE" : L"") << c.library;
        EXPECT_EQ(Get(L"KF_GO_ON"), c.applies ? L"TRUE" : L"") << c.library;
        EXPECT_EQ(Get(L"KF_IN"), L"given") << c.library;
        EXPECT_TRUE(ScriptWorker.Finished);
    }
}

TEST_F(PluginTest, ProgressIsReportedAndACancelReachesThePlugin) {
    GlobalVariables().SetItem(L"VRYN_thCancelled", L"TRUE");
    RunPlugin(PluginPath(L"wide.dll"), L"loop");
    EXPECT_EQ(Get(L"KF_GO_ON"), L"FALSE");
    EXPECT_EQ(Get(L"KF_STOPPED"), L"TRUE");
    EXPECT_EQ(Get(L"PROGRESS"), L"75");
    EXPECT_EQ(Get(L"PROGRESSTEXT"), L"looping");
}

// A loader without the system-folder search (Windows 7 without its loader
// update): it refuses the flag, and loads as asked otherwise.
std::vector<std::pair<std::wstring, DWORD>> oldLoads;
HMODULE WINAPI OldLoader(LPCWSTR path, HANDLE, DWORD flags) {
    oldLoads.emplace_back(path, flags);
    if (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(path, nullptr, flags);
}

// There a plug-in from outside still runs, with the library it imports
// taken from where it was checked, loaded by its path before it, never the
// one planted beside it; the trace says why it was loaded so.
TEST_F(PluginTest, AnOldLoaderLoadsTheCheckedImportsByTheirPathsFirst) {
    test::TempDir folder;
    const std::wstring plugin = folder / L"tool.dll", helper = PluginPath(L"kfhelper.dll");
    ASSERT_TRUE(CopyFileW(PluginPath(L"importer.dll").c_str(), plugin.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(PluginPath(L"planted\\kfhelper.dll").c_str(), (folder / L"kfhelper.dll").c_str(), FALSE));
    SetEnvironmentVariableW(L"KF_PLANTED_RAN", nullptr);
    Trace().SetFileName(folder / L"trace.log");
    SetConfinedLibraryLoader(OldLoader);
    PluginConfined = true;
    PluginCheckedImports = {helper};
    RunPlugin(plugin, L"x");
    PluginConfined = false;
    PluginCheckedImports.clear();
    SetConfinedLibraryLoader(nullptr);
    Trace().SetFileName(L"");

    EXPECT_EQ(Get(L"KF_OUT"), L"x");
    EXPECT_EQ(Get(L"KF_HELPER"), L"genuine");
    EXPECT_EQ(GetEnvironmentVariableW(L"KF_PLANTED_RAN", nullptr, 0), 0u) << "the planted library ran";
    const std::vector<std::pair<std::wstring, DWORD>> expected = {{helper, LOAD_LIBRARY_SEARCH_SYSTEM32},
                                                                  {helper, LOAD_WITH_ALTERED_SEARCH_PATH},
                                                                  {plugin, LOAD_WITH_ALTERED_SEARCH_PATH}};
    EXPECT_EQ(oldLoads, expected);
    const std::string trace = test::ReadBytes(folder / L"trace.log");
    const std::wstring text(reinterpret_cast<const wchar_t*>(trace.data()), trace.size() / sizeof(wchar_t));
    EXPECT_NE(text.find(L"cannot confine a plug-in's imports to the system folder"), std::wstring::npos) << text;
}

TEST(PluginRunner, AMissingFailingOrRaisingEntryLeavesTheResult) {
    std::wstring result = L"untouched";
    TPluginProgressW progress = PluginProgressWide;
    EXPECT_EQ(CallPluginWide(nullptr, PluginPath(L"none.dll"), L"", L"", progress, nullptr, result), 0);
    EXPECT_EQ(CallPluginWide(nullptr, PluginPath(L"fails.dll"), L"", L"", progress, nullptr, result), -1);
    EXPECT_EQ(CallPluginWide(nullptr, PluginPath(L"raises.dll"), L"", L"", progress, nullptr, result), -1);
    EXPECT_EQ(result, L"untouched");
    EXPECT_EQ(CallPluginAnsi(nullptr, PluginPath(L"none.dll"), L"", L"", PluginProgressAnsi, nullptr, result), -1);
}

// On a worker thread, as the plug-in thread calls it, an entry that
// overflows its stack fails as one that raises does: the call returns,
// and so does a second one on the same thread.
TEST(PluginRunner, AnOverflowingEntryFailsOnAWorkerThread) {
    static int32_t lengths[2];
    lengths[0] = lengths[1] = 0;
    const UniqueHandle worker(CreateThread(nullptr, 0, [](void*) -> DWORD {
        std::wstring result = L"untouched";
        for (int32_t& length : lengths)
            length = CallPluginWide(nullptr, PluginPath(L"overflows.dll"), L"", L"", PluginProgressWide, nullptr, result);
        return result == L"untouched";
    }, nullptr, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(worker.Get(), test::kFaultBoundMs), WAIT_OBJECT_0) << "the worker hangs";
    DWORD untouched = 0;
    GetExitCodeThread(worker.Get(), &untouched);
    EXPECT_EQ(lengths[0], -1) << "the call never returned";
    EXPECT_EQ(lengths[1], -1) << "the second call never returned";
    EXPECT_EQ(untouched, 1u);
}

}  // namespace
}  // namespace kf
