#include "workers/RestartThread.h"

#include <restartmanager.h>

#include <atomic>

#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemLibrary.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/platform/Wow64.h"
#include "workers/WorkerSlots.h"

namespace kf {

bool RestartShutdownMode = true;
bool RestartForce = false;
std::vector<std::wstring> RestartFiles;
std::wstring RestartSessionText;

namespace {

// The header declares the callback without a calling convention: cdecl.
void ReportRestartProgress(UINT percent) { ReportThreadProgress(L"$IGNORE$", percent, 100, 0); }

template <typename Fn>
Fn RestartFunction(const char* name) {
    return SystemFunction<Fn>(L"rstrtmgr.dll", name);
}

class TSystemRestartManager : public IRestartManager {
public:
    bool Available() override {
        return start_ && register_ && shutdown_ && restart_ && end_;
    }
    DWORD StartSession(DWORD& session) override {
        // Room beyond the key's 33 characters costs nothing.
        wchar_t key[132] = L"";
        return start_(&session, 0, key);
    }
    DWORD RegisterFiles(DWORD session, const std::vector<std::wstring>& files) override {
        std::vector<LPCWSTR> names;
        for (const std::wstring& file : files) names.push_back(file.c_str());
        return register_(session, static_cast<UINT>(names.size()), names.data(), 0, nullptr, 0, nullptr);
    }
    DWORD Shutdown(DWORD session, ULONG flags) override { return shutdown_(session, flags, ReportRestartProgress); }
    DWORD Restart(DWORD session) override { return restart_(session, 0, ReportRestartProgress); }
    DWORD EndSession(DWORD session) override { return end_(session); }

private:
    using StartFn = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
    using RegisterFn = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
    using ShutdownFn = DWORD(WINAPI*)(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK);
    using RestartFn = DWORD(WINAPI*)(DWORD, DWORD, RM_WRITE_STATUS_CALLBACK);
    using EndFn = DWORD(WINAPI*)(DWORD);

    StartFn start_ = RestartFunction<StartFn>("RmStartSession");
    RegisterFn register_ = RestartFunction<RegisterFn>("RmRegisterResources");
    ShutdownFn shutdown_ = RestartFunction<ShutdownFn>("RmShutdown");
    RestartFn restart_ = RestartFunction<RestartFn>("RmRestart");
    EndFn end_ = RestartFunction<EndFn>("RmEndSession");
};

std::atomic<IRestartManager*> managerOverride{nullptr};

IRestartManager& Manager() {
    static TSystemRestartManager system;
    IRestartManager* chosen = managerOverride.load();
    return chosen ? *chosen : system;
}

std::wstring WindowsFolder() {
    wchar_t folder[MAX_PATH] = L"";
    UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    return IncludeTrailingBackslash(std::wstring(folder, length < MAX_PATH ? length : 0));
}

// A 64-bit setup on 64-bit Windows names the native system folder; the
// Restart Manager, asked from a 32-bit process, would see its own.
std::vector<std::wstring> RegisteredPaths(std::vector<std::wstring> files) {
    if (!Is64BitWindows(false) || IsSetup32Bit()) return files;
    const std::wstring windows = WindowsFolder();
    for (std::wstring& file : files) file = ReplaceAll(file, windows + L"system32\\", windows + L"sysnative\\", true);
    return files;
}

}  // namespace

void SetRestartManager(IRestartManager* manager) { managerOverride.store(manager); }

TRestartThread::TRestartThread()
    : TWorkerThread(RestartWorker), shutdown_(RestartShutdownMode), force_(RestartForce) {
    if (shutdown_) {
        files_ = RegisteredPaths(RestartFiles);
        return;
    }
    long long session = 0;
    hasSession_ = !RestartSessionText.empty() && TryTextToInt(GetScriptVariable(RestartSessionText), session) &&
                  session >= 0 && session <= MAXDWORD;
    session_ = static_cast<DWORD>(session);
}

void TRestartThread::Execute() {
    IRestartManager& manager = Manager();
    if (!manager.Available()) return;
    if (shutdown_) {
        ShutDown(manager);
    } else if (hasSession_) {
        manager.Restart(session_);
        manager.EndSession(session_);
    }
}

// The session stays open after a shutdown, so that the restart half can
// bring the applications back; a failed shutdown restarts what it closed.
void TRestartThread::ShutDown(IRestartManager& manager) {
    DWORD session = 0;
    if (manager.StartSession(session) != ERROR_SUCCESS) return;
    if (manager.RegisterFiles(session, files_) != ERROR_SUCCESS) {
        manager.EndSession(session);
        return;
    }
    if (manager.Shutdown(session, force_ ? RmForceShutdown : RmShutdownOnlyRegistered) != ERROR_SUCCESS) {
        manager.Restart(session);
        manager.EndSession(session);
        return;
    }
    result_ = IntToText(session);
}

void TRestartThread::PublishResults() {
    if (shutdown_) RestartSessionText = result_;
}

}  // namespace kf
