#pragma once
// Shutting Windows down or restarting it. The system call is reached through
// a small interface so that no test can ever call it; the default is the
// real one. The shutdown privilege is enabled only around it.
#include <windows.h>

namespace kf {

class ISystemShutdown {
public:
    virtual ~ISystemShutdown() = default;
    virtual bool EndSession(UINT flags) = 0;
};
// Replaces the shutdown call (tests); null restores the real one.
void SetSystemShutdown(ISystemShutdown* shutdown);

// Sets the shutdown flag, then asks Windows to end the session with Flags
// (EWX_ values); 0 when the request was accepted, else the system's error.
DWORD ExitWindowsPrivileged(UINT flags);
// Set once a shutdown was requested: closing a page then asks no question.
bool IsShutdownRequested();

}  // namespace kf
