#include "engine/platform/Wow64.h"

#include "engine/core/WinHandle.h"
#include "engine/platform/Platform.h"

#include <atomic>
#include <mutex>

namespace kf {

namespace {

class TKernelRedirection : public IWow64FsRedirection {
public:
    bool Available() override { return disable_ && revert_; }
    bool Disable(void*& saved) override { return disable_(&saved) != FALSE; }
    bool Revert(void* saved) override { return revert_(saved) != FALSE; }

private:
    using TDisable = BOOL(WINAPI*)(PVOID*);
    using TRevert = BOOL(WINAPI*)(PVOID);
    TDisable disable_ = LookupProc<TDisable>(L"kernel32.dll", "Wow64DisableWow64FsRedirection");
    TRevert revert_ = LookupProc<TRevert>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
};

std::mutex platformLock;
std::wstring setupPlatform = L"Win32";
std::atomic<uint32_t> registryViewFlag{0};
std::atomic<IWow64FsRedirection*> redirectionOverride{nullptr};

// Redirection belongs to a thread, so what a thread turned off and the value
// it saved are kept per thread: a worker never hands another thread's value
// to the system.
thread_local bool redirectionOff = false;
thread_local void* savedRedirection = nullptr;

IWow64FsRedirection& Redirection() {
    static TKernelRedirection kernel;
    IWow64FsRedirection* chosen = redirectionOverride.load();
    return chosen ? *chosen : kernel;
}

bool RedirectionApplies() { return !IsSetup32Bit() && Is64BitWindows(false) && Redirection().Available(); }

}  // namespace

std::wstring GetSetupPlatform() {
    std::lock_guard lock(platformLock);
    return setupPlatform;
}

void SetSetupPlatform(std::wstring_view platform) {
    std::lock_guard lock(platformLock);
    setupPlatform = platform;
}

bool IsSetup32Bit() { return GetSetupPlatform() == L"Win32"; }

uint32_t RegistryViewFlag() { return registryViewFlag.load(); }

void ApplyRegistryView() {
    uint32_t flag = 0;
    if (Is64BitWindows(false)) flag = IsSetup32Bit() ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    registryViewFlag.store(flag);
}

void UseRegistryView32() { registryViewFlag.store(Is64BitWindows(false) ? KEY_WOW64_32KEY : 0); }

void DisableWow64Redirection(bool force) {
    if (!RedirectionApplies()) return;
    if (force) {
        Redirection().Disable(savedRedirection);
    } else if (!redirectionOff) {
        redirectionOff = Redirection().Disable(savedRedirection);
    }
}

void RevertWow64Redirection(bool force) {
    if (!RedirectionApplies()) return;
    if (force) {
        Redirection().Revert(savedRedirection);
    } else if (redirectionOff) {
        redirectionOff = !Redirection().Revert(savedRedirection);
    }
}

void SetWow64FsRedirection(IWow64FsRedirection* redirection) { redirectionOverride.store(redirection); }

}  // namespace kf
