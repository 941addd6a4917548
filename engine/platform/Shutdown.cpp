#include "engine/platform/Shutdown.h"

#include "engine/platform/UserToken.h"

#include <atomic>

namespace kf {

namespace {

class TWindowsShutdown : public ISystemShutdown {
public:
    bool EndSession(UINT flags) override { return ExitWindowsEx(flags, 0) != FALSE; }
};

std::atomic<ISystemShutdown*> shutdownOverride{nullptr};
std::atomic<bool> shutdownRequested{false};

}  // namespace

void SetSystemShutdown(ISystemShutdown* shutdown) { shutdownOverride.store(shutdown); }

DWORD ExitWindowsPrivileged(UINT flags) {
    static TWindowsShutdown windows;
    shutdownRequested.store(true);
    ISystemShutdown* chosen = shutdownOverride.load();
    // Whether the privilege could be enabled does not matter: the call says,
    // and its error is read while the privilege is still held.
    const TScopedPrivilege privilege(SE_SHUTDOWN_NAME);
    if ((chosen ? chosen : &windows)->EndSession(flags)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error ? error : DWORD(ERROR_GEN_FAILURE);
}

bool IsShutdownRequested() { return shutdownRequested.load(); }

}  // namespace kf
