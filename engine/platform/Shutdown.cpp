#include "engine/platform/Shutdown.h"

#include "engine/platform/UserToken.h"

#include <atomic>

namespace kf {

namespace {

class TWindowsShutdown : public ISystemShutdown {
public:
    bool EndSession(UINT flags) override {
        // Whether the privilege could be enabled does not matter: the call says.
        TScopedPrivilege privilege(SE_SHUTDOWN_NAME);
        return ExitWindowsEx(flags, 0) != FALSE;
    }
};

std::atomic<ISystemShutdown*> shutdownOverride{nullptr};
std::atomic<bool> shutdownRequested{false};

}  // namespace

void SetSystemShutdown(ISystemShutdown* shutdown) { shutdownOverride.store(shutdown); }

bool ExitWindowsPrivileged(UINT flags) {
    static TWindowsShutdown windows;
    shutdownRequested.store(true);
    ISystemShutdown* chosen = shutdownOverride.load();
    return (chosen ? chosen : &windows)->EndSession(flags);
}

bool IsShutdownRequested() { return shutdownRequested.load(); }

}  // namespace kf
