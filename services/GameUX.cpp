#include "services/GameUX.h"

#include "engine/EngineError.h"
#include "engine/MessagePump.h"
#include "engine/PathText.h"
#include "engine/RawResource.h"
#include "engine/SystemLibrary.h"
#include "engine/WinHandle.h"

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

// The inputs and the result of one helper call on its thread.
struct TGameUX {
    std::wstring FirstPath, SecondPath;
    int32_t Scope = 0;
    bool Install = false;
    int32_t Result = kGameExplorerNotCalled;

    static DWORD WINAPI Execute(void* parameter) {
        auto* call = static_cast<TGameUX*>(parameter);
        call->Result = call->Install ? CallGameExplorerInstall(call->FirstPath, call->SecondPath, call->Scope)
                                     : CallGameExplorerUninstall(call->FirstPath);
        return 0;
    }
};

int32_t RunOnThread(TGameUX& call) {
    UniqueHandle thread(CreateThread(nullptr, 0, TGameUX::Execute, &call, 0, nullptr));
    if (!thread) return kGameExplorerNotCalled;
    HANDLE handle = thread.Get();
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        ProcessPendingMessages();
    return call.Result;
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

int32_t InstallGameExplorerEntry(const std::wstring& path1, const std::wstring& path2, int32_t scope) {
    TGameUX call{path1, path2, scope, true};
    return RunOnThread(call);
}

int32_t UninstallGameExplorerEntry(const std::wstring& path) {
    TGameUX call{path, {}, 0, false};
    return RunOnThread(call);
}

}  // namespace kf
