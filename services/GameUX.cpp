#include "services/GameUX.h"

#include "engine/core/EngineError.h"
#include "engine/core/PathText.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/RawResource.h"
#include "engine/platform/SystemLibrary.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace kf {

namespace {

// Not "gameux.dll": that is the system's own library's name.
constexpr wchar_t kHelperName[] = L"kfgamehelper.dll";

std::wstring helperPath;

using TInstall = int32_t(WINAPI*)(const wchar_t*, const wchar_t*, int32_t);
using TUninstall = int32_t(WINAPI*)(const wchar_t*);

// The helper's export, with the library that keeps it loaded.
template <typename Fn>
Fn HelperExport(TModule& library, const char* name) {
    if (helperPath.empty()) return nullptr;
    library.Reset(LoadLibraryAtPath(helperPath));
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), name))) : nullptr;
}

DWORD timeoutMs = 120000;
constexpr DWORD kStopCheckMs = 100;
// Helper calls whose threads have not ended yet.
std::atomic<int> runningCalls{0};

// The inputs and the result of one helper call on its thread, shared with
// the thread so that a call given up on never outlives its inputs.
struct TGameUX {
    std::wstring FirstPath, SecondPath;
    int32_t Scope = 0;
    bool Install = false;
    int32_t Result = kGameExplorerNotCalled;

    static DWORD WINAPI Execute(void* parameter) {
        std::unique_ptr<std::shared_ptr<TGameUX>> owned(static_cast<std::shared_ptr<TGameUX>*>(parameter));
        TGameUX& call = **owned;
        call.Result = call.Install ? CallGameExplorerInstall(call.FirstPath, call.SecondPath, call.Scope)
                                   : CallGameExplorerUninstall(call.FirstPath);
        --runningCalls;
        return 0;
    }
};

// True when Thread ended within the time-out and before Stop.
bool WaitForHelper(HANDLE thread, const TGameExplorerStop& stop) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (stop && stop()) return false;
        const ULONGLONG passed = GetTickCount64() - start;
        if (passed >= timeoutMs) return false;
        const DWORD step = static_cast<DWORD>(std::min<ULONGLONG>(timeoutMs - passed, kStopCheckMs));
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, step, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) return true;
        if (woken == WAIT_FAILED) return false;
        ProcessPendingMessages();
    }
}

int32_t RunOnThread(std::shared_ptr<TGameUX> call, const TGameExplorerStop& stop) {
    auto* owned = new std::shared_ptr<TGameUX>(call);
    ++runningCalls;
    UniqueHandle thread(CreateThread(nullptr, 0, TGameUX::Execute, owned, 0, nullptr));
    if (!thread) {
        --runningCalls;
        delete owned;
        return kGameExplorerNotCalled;
    }
    return WaitForHelper(thread.Get(), stop) ? call->Result : kGameExplorerNoAnswer;
}

}  // namespace

bool ExtractGameExplorerHelper(const std::wstring& folder, HMODULE module) {
    if (!helperPath.empty()) return false;
    helperPath = IncludeTrailingBackslash(folder) + kHelperName;
    try {
        SaveRawDataResource(module, L"GAMEUX", helperPath);
        return true;
    } catch (const EEngineError&) {
        return false;
    }
}

const std::wstring& GameExplorerHelperPath() { return helperPath; }

void ResetGameExplorerHelper() { helperPath.clear(); }

int32_t CallGameExplorerInstall(const std::wstring& path1, const std::wstring& path2, int32_t scope) {
    TModule library;
    TInstall install = HelperExport<TInstall>(library, "GameExplorerInstallA");
    return install ? install(path1.c_str(), path2.c_str(), scope) : kGameExplorerNotCalled;
}

int32_t CallGameExplorerUninstall(const std::wstring& path) {
    TModule library;
    TUninstall uninstall = HelperExport<TUninstall>(library, "GameExplorerUninstallA");
    return uninstall ? uninstall(path.c_str()) : kGameExplorerNotCalled;
}

int32_t InstallGameExplorerEntry(const std::wstring& path1, const std::wstring& path2, int32_t scope,
                                 const TGameExplorerStop& stop) {
    return RunOnThread(std::make_shared<TGameUX>(TGameUX{path1, path2, scope, true}), stop);
}

int32_t UninstallGameExplorerEntry(const std::wstring& path, const TGameExplorerStop& stop) {
    return RunOnThread(std::make_shared<TGameUX>(TGameUX{path, {}, 0, false}), stop);
}

DWORD SetGameExplorerTimeout(DWORD milliseconds) { return std::exchange(timeoutMs, milliseconds); }

bool IsGameExplorerCallRunning() { return runningCalls > 0; }

}  // namespace kf
